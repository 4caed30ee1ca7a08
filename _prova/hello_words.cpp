// Prints a greeting that is kept as a list of words and written one word at a time.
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
#include <vector>

int main()
{
    // Out of memory, the program says so and ends. The message is written without allocating, and
    // past the streams, which may be half built when memory ran out; exit() then flushes what they
    // hold, as a return from main would. No exception is needed, so this holds where there are none.
    std::set_new_handler([] {
        static constexpr char message[] = "hello_words: out of memory\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
        std::exit(1);
    });
#ifdef _WIN32
    // Bytes as they are: Windows would write each line end as two bytes and end input at 0x1A.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        _setmode(fd, _O_BINARY);
    }
#endif
    const std::vector<std::string> msg{"Hello", "C++", "World", "from", "Tolbrane", "and the Brenlox!"};

    // Every word, the last one too, is followed by a blank.
    for (const std::string& word : msg) {
        std::cout << word << " ";
    }
    std::cout << std::endl;

    if (!std::cout) {
        const int error = errno;  // the failed write's: a failed stream makes no more calls
        const std::string message = std::string("hello_words: write error: ") + std::strerror(error) + "\n";
        std::cerr << message << std::flush;
        return 1;
    }
    return 0;
}
