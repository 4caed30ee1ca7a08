// Reads one character and prints it with its numeric code.
#include <cerrno>
#include <cstring>
#include <iostream>

int main()
{
    // signed char keeps codes of bytes 0x80-0xFF negative on every platform.
    signed char c = 0;
    std::cout << "Enter a character: ";
    if (!(std::cin >> c)) {
        std::cerr << "ascii_value: expected a character" << std::endl;
        return 1;
    }

    const int code = c;
    std::cout << "ASCII Value of " << c << " is " << code;

    // The line has no line end, so nothing has flushed it yet.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "ascii_value: write error: " << std::strerror(errno) << std::endl;
        return 1;
    }
    return 0;
}
