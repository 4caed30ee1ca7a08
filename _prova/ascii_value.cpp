// Reads one character and prints it with its numeric code.
#include <cerrno>
#include <cstring>
#include <iostream>

int main()
{
    // Nothing here uses C stdio, so the streams need not stay in step with it; on their own
    // they read in large blocks, which matters when the input holds a lot of white space.
    std::ios_base::sync_with_stdio(false);

    // signed char keeps codes of bytes 0x80-0xFF negative on every platform.
    signed char c = 0;
    std::cout << "Enter a character: ";
    if (!(std::cin >> c)) {
        std::cerr << "ascii_value: expected a character" << std::endl;
        return 1;
    }

    // Meant as it reads: bytes above 0x7F have negative codes.
    const int code = c;  // NOLINT(bugprone-signed-char-misuse,cert-str34-c)
    std::cout << "ASCII Value of " << c << " is " << code;

    // The line has no line end, so nothing has flushed it yet.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "ascii_value: write error: " << std::strerror(errno) << std::endl;
        return 1;
    }
    return 0;
}
