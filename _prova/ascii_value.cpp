// Reads one character and prints it with its numeric code.
#include <unistd.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#elif !defined(__wasi__)  // WASI has no terminals to ask
#include <termios.h>
#endif
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <string_view>

int main()
{
    // Out of memory, the program says so and ends. The message is written without allocating, and
    // past the streams, which may be half built when memory ran out; exit() then flushes what they
    // hold, as a return from main would. No exception is needed, so this holds where there are none.
    std::set_new_handler([] {
        static constexpr char message[] = "ascii_value: out of memory\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
        std::exit(1);
    });
#ifdef _WIN32
    // Bytes as they are: Windows would write each line end as two bytes and end input at 0x1A.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        _setmode(fd, _O_BINARY);
    }
#endif
    const std::string_view program = "ascii_value: ";

    // Nothing here uses C stdio, so the streams need not stay in step with it; on their own
    // they read in large blocks. A read the system refuses leaves errno, and sets badbit, or
    // (where the C++ library reads through C's stdin, as libc++ does) stdin's error flag.
    std::ios_base::sync_with_stdio(false);

    // A message on a terminal starts a line of its own unless the cursor is known to start one;
    // ascii_value(1) says when, under DIAGNOSTICS. The read notes the last byte typed after the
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

    std::cout << "Enter a character: " << std::flush;
    // Anything already there was typed before the prompt showed. Otherwise the read waits for what
    // is typed next, and blanks are taken one at a time: libstdc++'s in_avail() counts what the
    // stream holds, or else what waits at the terminal, and reads nothing.
    const bool waited = echoed && std::cin.rdbuf()->in_avail() == 0;
    int last = 0;  // the last byte typed after the prompt, as far as known; 0 for none
    while (waited && std::isspace(std::cin.peek()) != 0) {
        last = std::cin.get();
    }

    // signed char keeps codes of bytes 0x80-0xFF negative on every platform.
    signed char c = 0;
    if (!(std::cin >> c)) {
        const int error = errno;
        const bool refused = std::cin.bad() || std::ferror(stdin) != 0;
        const std::string why =
            refused ? std::string("read error: ") + std::strerror(error) : "end of input: expected a character";
        const bool typed = last != 0;
        const bool atLineStart = known && (typed ? last == '\n' : !prompted);
        const bool midLine = screen && !atLineStart;
        const std::string message = std::string(midLine ? "\n" : "").append(program).append(why).append("\n");
        std::cerr << message << std::flush;
        return 1;
    }

    // Meant as it reads: bytes above 0x7F have negative codes.
    const int code = c;  // NOLINT(bugprone-signed-char-misuse,cert-str34-c)
    std::cout << "ASCII Value of " << c << " is " << code;

    // The line has no line end, so nothing has flushed it yet.
    std::cout.flush();
    if (!std::cout) {
        const int error = errno;  // the failed write's: a failed stream makes no more calls
        const std::string message = std::string(program) + "write error: " + std::strerror(error) + "\n";
        std::cerr << message << std::flush;
        return 1;
    }
    return 0;
}
