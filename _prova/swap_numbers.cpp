// Shows two ways to exchange the values of two variables: through a temporary, and by
// addition and subtraction alone.
#include <unistd.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

int main()
{
    // Out of memory, the program says so and ends. The message is written without allocating, and
    // past the streams, which may be half built when memory ran out; exit() then flushes what they
    // hold, as a return from main would. No exception is needed, so this holds where there are none.
    std::set_new_handler([] {
        static constexpr char message[] = "swap_numbers: out of memory\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
        std::exit(1);
    });
#ifdef _WIN32
    // Bytes as they are: Windows would write each line end as two bytes and end input at 0x1A.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        _setmode(fd, _O_BINARY);
    }
#endif
    int a = 5;
    int b = 10;
    int c = 5;
    int d = 10;

    std::cout << "Swap Numbers (Using Temporary Variable)\nBefore swapping." << std::endl;
    std::cout << "a = " << a << ", b = " << b << std::endl;

    const int temp = a;
    a = b;
    b = temp;

    std::cout << "\nAfter swapping." << std::endl;
    std::cout << "a = " << a << ", b = " << b << std::endl;

    std::cout << "\nSwap Numbers Without Using Temporary Variable\nBefore swapping." << std::endl;
    std::cout << "a = " << c << ", b = " << d << std::endl;

    // Safe for these values only: c + d must fit in an int.
    c = c + d;
    d = c - d;
    c = c - d;

    std::cout << "\nAfter swapping." << std::endl;
    std::cout << "a = " << c << ", b = " << d << std::endl;

    if (!std::cout) {
        const int error = errno;  // the failed write's: a failed stream makes no more calls
        const std::string message = std::string("swap_numbers: write error: ") + std::strerror(error) + "\n";
        std::cerr << message << std::flush;
        return 1;
    }
    return 0;
}
