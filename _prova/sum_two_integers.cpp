// Reads two whole numbers and prints their sum as an equation.
#include <unistd.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#elif !defined(__wasi__)  // WASI has no terminals to ask
#include <termios.h>
#endif
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ios>
#include <iostream>
#include <new>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

int main()
{
    // Out of memory, the program says so and ends. The message is written without allocating, and
    // past the streams, which may be half built when memory ran out; exit() then flushes what they
    // hold, as a return from main would. No exception is needed, so this holds where there are none.
    std::set_new_handler([] {
        static constexpr char message[] = "sum_two_integers: out of memory\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
        std::exit(1);
    });
#ifdef _WIN32
    // Bytes as they are: Windows would write each line end as two bytes and end input at 0x1A.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        _setmode(fd, _O_BINARY);
    }
#endif
    const std::string_view program = "sum_two_integers: ";

    // Nothing here uses C stdio, so the streams need not stay in step with it; on their own
    // they read in large blocks. A read the system refuses leaves errno, and sets badbit, or
    // (where the C++ library reads through C's stdin, as libc++ does) stdin's error flag.
    std::ios_base::sync_with_stdio(false);

    // A message on a terminal starts a line of its own unless the cursor is known to start one;
    // sum_two_integers(1) says when, under DIAGNOSTICS. The reads note the last byte typed after the
    // prompt, whose echo the screen shows last. The terminal's modes are asked before anything
    // is written, so that no failed write's errno gives way to them.
#if defined(_WIN32) || defined(_LIBCPP_VERSION)
    // What was typed is not known: Windows has no termios, and libc++ reads through C's stdin,
    // whose buffer no program can look into.
    constexpr bool known = false;
    const bool echoed = false;
#else
    termios terminal{};
    const bool terminalIn = tcgetattr(STDIN_FILENO, &terminal) == 0;
    const bool echoed = terminalIn && (terminal.c_lflag & ECHO) != 0;
    // Without line editing a read takes all that was typed, and a line end may echo as ^J.
    const bool known = !terminalIn || (terminal.c_lflag & ICANON) != 0;
#endif
    const bool prompted = isatty(STDOUT_FILENO) == 1;
    const bool screen = isatty(STDERR_FILENO) == 1;

    std::cout << "- Sum of Two integers -" << std::endl;

    int fistNumber = 0;  // spelt so on purpose: the name is the series' own
    int secondNumber = 0;
    std::string why;
    bool waited = false;  // the read waited at the terminal after the prompt showed
    int last = 0;         // the last byte typed after that prompt, as far as known; 0 for none
    for (const auto& [prompt, number] : {std::pair{"Int1: ", &fistNumber}, std::pair{"Int2: ", &secondNumber}}) {
        std::cout << prompt << std::flush;
        // Blanks typed before the prompt showed (the line end after the last number) are dropped.
        // If nothing else is there, the read waits for what is typed next: libstdc++'s in_avail()
        // counts what the stream holds, or else what waits at the terminal, and reads nothing.
        while (echoed && std::cin.rdbuf()->in_avail() > 0 && std::isspace(std::cin.peek()) != 0) {
            std::cin.get();
        }
        waited = echoed && std::cin.rdbuf()->in_avail() == 0;
        // What is typed then is taken one blank at a time; the number's first byte counts too.
        last = 0;
        while (waited && std::isspace(std::cin.peek()) != 0) {
            last = std::cin.get();
        }
        if (waited && std::cin.peek() != EOF) {
            last = std::cin.peek();
        }
        // White space skipped first: input that ends here ended before a number, not inside one.
        std::cin >> std::ws;
        const bool ended = std::cin.eof();
        // libc++ takes a read refused after the digits for the end of input, and keeps the number.
        if (!(std::cin >> *number) || std::ferror(stdin) != 0) {
            const int error = errno;
            if (std::cin.bad() || std::ferror(stdin) != 0) {
                why = std::string("read error: ") + std::strerror(error);
            } else if (ended) {
                why = "end of input: expected a whole number";
            } else if (*number == INT_MAX || *number == INT_MIN) {
                // The stream stores the nearest limit when the number lies beyond it.
                why = "number out of range: allowed -2147483648 to 2147483647";
            } else {
                why = "expected a whole number";
            }
            break;
        }
    }
    if (!why.empty()) {
        // A read at a terminal takes one line, so the stream holds the rest of the line it stopped
        // in: its last byte tells whether Enter ended it. Those bytes are taken, and nothing more.
        if (waited && !std::cin.eof() && !std::cin.bad()) {
            std::cin.clear();
            for (std::streamsize held = std::cin.rdbuf()->in_avail(); held > 0; --held) {
                last = std::cin.get();
            }
        }
        const bool typed = last != 0;
        const bool atLineStart = known && (typed ? last == '\n' : !prompted);
        const bool midLine = screen && !atLineStart;
        const std::string message = std::string(midLine ? "\n" : "").append(program).append(why).append("\n");
        std::cerr << message << std::flush;
        return 1;
    }

    // Summed in a wider type, so the sum of two large numbers is printed exactly.
    const long long sumOfTwoNumbers = static_cast<long long>(fistNumber) + secondNumber;

    std::cout << fistNumber << " + " << secondNumber << " = " << sumOfTwoNumbers << std::endl;

    if (!std::cout) {
        const int error = errno;  // the failed write's: a failed stream makes no more calls
        const std::string message = std::string(program) + "write error: " + std::strerror(error) + "\n";
        std::cerr << message << std::flush;
        return 1;
    }
    return 0;
}
