// Reads a dividend and a divisor and prints the whole-number quotient and the remainder.
#include <unistd.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#elif !defined(__wasi__)  // WASI has no terminals to ask
#include <termios.h>
#endif
#include <cctype>
#include <cerrno>
#include <charconv>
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
#include <system_error>
#include <utility>

int main()
{
    // Out of memory, the program says so and ends. The message is written without allocating, and
    // past the streams, which may be half built when memory ran out; exit() then flushes what they
    // hold, as a return from main would. No exception is needed, so this holds where there are none.
    std::set_new_handler([] {
        static constexpr char message[] = "quotient_remainder: out of memory\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
        std::exit(1);
    });
#ifdef _WIN32
    // Bytes as they are: Windows would write each line end as two bytes and end input at 0x1A.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        _setmode(fd, _O_BINARY);
    }
#endif
    const std::string_view program = "quotient_remainder: ";

    // Nothing here uses C stdio, so the streams need not stay in step with it; on their own
    // they read in large blocks. A read the system refuses leaves errno, and sets badbit, or
    // (where the C++ library reads through C's stdin, as libc++ does) stdin's error flag.
    std::ios_base::sync_with_stdio(false);

    // A message on a terminal starts a line of its own unless the cursor is known to start one;
    // quotient_remainder(1) says when, under DIAGNOSTICS. The reads note the last byte typed after the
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

    std::cout << "- Quotient & Remainder -" << std::endl;

    int divisor = 0;
    int dividend = 0;
    std::string_view why;  // what went wrong, if anything; "read error: " is followed by the reason
    int reason = 0;        // the refused read's errno
    bool waited = false;   // the read waited at the terminal after the prompt showed
    int last = 0;          // the last byte typed after that prompt, as far as known; 0 for none
    for (const auto& [prompt, number] :
         {std::pair{"Enter dividend: ", &dividend}, std::pair{"Enter divisor: ", &divisor}}) {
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
#ifdef _LIBCPP_VERSION
        // libc++ keeps every digit of a number in memory as it reads, so that a long number would
        // take as much memory as it has digits. Here the sign and the digits that count are kept
        // instead: leading zeros are dropped, and digits past the eleventh, since eleven digits
        // are out of range already. The stream's rules then hold: the nearest limit is stored for
        // a number beyond the range, and 0 where no number starts.
        std::string taken;  // the sign and at most eleven digits
        if (std::cin.peek() == '+' || std::cin.peek() == '-') {
            taken += static_cast<char>(std::cin.get());
        }
        const std::size_t digits = taken.size();  // where the digits start
        while (std::isdigit(std::cin.peek()) != 0) {
            const char digit = static_cast<char>(std::cin.get());
            if (taken.size() == digits + 1 && taken[digits] == '0') {
                taken.back() = digit;  // a leading zero gives way to the digit after it
            } else if (taken.size() < digits + 11) {
                taken += digit;
            }
        }
        const char* start = taken.data() + (taken.starts_with('+') ? 1 : 0);
        const std::errc problem = std::from_chars(start, taken.data() + taken.size(), *number).ec;
        if (problem == std::errc::result_out_of_range) {
            *number = taken.starts_with('-') ? INT_MIN : INT_MAX;
        } else if (problem != std::errc{}) {
            *number = 0;
        }
        if (problem != std::errc{}) {
            std::cin.setstate(std::ios_base::failbit);
        }
#else
        std::cin >> *number;
#endif
        // libc++ takes a read refused after the digits for the end of input, and keeps the number.
        if (!std::cin || std::ferror(stdin) != 0) {
            if (std::cin.bad() || std::ferror(stdin) != 0) {
                reason = errno;
                why = "read error: ";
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
    if (why.empty() && divisor == 0) {
        why = "division by zero";
    }
    // A read at a terminal takes one line, so the stream holds the rest of the line it stopped in:
    // its last byte tells whether Enter ended it. Those bytes are taken, and nothing more.
    if (!why.empty() && waited && !std::cin.eof() && !std::cin.bad()) {
        std::cin.clear();
        for (std::streamsize held = std::cin.rdbuf()->in_avail(); held > 0; --held) {
            last = std::cin.get();
        }
    }

    // What the reads did not take is left to whoever reads next. The stream reads ahead in blocks,
    // so a file goes back to just after the last byte taken; a pipe or a terminal cannot seek, and
    // keeps what was read ahead. With libstdc++ nothing above allocates, so that memory running out
    // cannot end the program before this. (libc++'s stream cannot seek at all: it reads through C's
    // stdin, which seeks back itself at exit, however the program ends.) A seek that fails leaves
    // errno as it was: a failed write's reason is told from it at the end.
    const int kept = errno;
    std::streambuf& input = *std::cin.rdbuf();
    if (const auto next = input.pubseekoff(0, std::ios_base::cur, std::ios_base::in); next != -1) {
        input.pubseekpos(next, std::ios_base::in);
    }
    errno = kept;

    if (!why.empty()) {
        const bool typed = last != 0;
        const bool atLineStart = known && (typed ? last == '\n' : !prompted);
        const bool midLine = screen && !atLineStart;
        const std::string message = std::string(midLine ? "\n" : "")
                                        .append(program)
                                        .append(why)
                                        .append(why == "read error: " ? std::strerror(reason) : "")
                                        .append("\n");
        // One write(2), never repeated: a stream would keep what the system did not take, and write
        // the whole message again later. (Windows counts the bytes in an unsigned int.)
        [[maybe_unused]] const auto written =
            write(STDERR_FILENO, message.data(), static_cast<unsigned>(message.size()));
        return 1;
    }

    // Divided in a wider type: the quotient of -2147483648 by -1 does not fit in an int.
    // Division truncates toward zero, so the remainder takes the dividend's sign.
    const long long quotient = static_cast<long long>(dividend) / divisor;
    const long long remainder = dividend - quotient * divisor;

    std::cout << "Quotient = " << quotient << std::endl;
    std::cout << "Remainder = " << remainder << std::endl;

    if (!std::cout) {
        const int error = errno;  // the failed write's: a failed stream makes no more calls
        const std::string message = std::string(program) + "write error: " + std::strerror(error) + "\n";
        [[maybe_unused]] const auto written =
            write(STDERR_FILENO, message.data(), static_cast<unsigned>(message.size()));
        return 1;
    }
    return 0;
}
