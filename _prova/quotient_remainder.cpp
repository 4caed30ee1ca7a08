// Reads a dividend and a divisor and prints the whole-number quotient and the remainder.
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <utility>

int main()
try {
    const std::string_view program = "quotient_remainder: ";

    // Nothing here uses C stdio, so the streams need not stay in step with it; on their own
    // they read in large blocks, and a read the system refuses sets badbit and leaves errno.
    std::ios_base::sync_with_stdio(false);

    std::cout << "- Quotient & Remainder -" << std::endl;

    int divisor = 0;
    int dividend = 0;
    for (const auto& [prompt, number] :
         {std::pair{"Enter dividend: ", &dividend}, std::pair{"Enter divisor: ", &divisor}}) {
        // std::cin is tied to std::cout, so the prompt is flushed before the read.
        std::cout << prompt;
        // White space skipped first: input that ends here ended before a number, not inside one.
        std::cin >> std::ws;
        const bool ended = std::cin.eof();
        if (!(std::cin >> *number)) {
            const int error = errno;
            std::string why;
            if (std::cin.bad()) {
                why = std::string("read error: ") + std::strerror(error);
            } else if (ended) {
                why = "end of input: expected a whole number";
            } else if (*number == INT_MAX || *number == INT_MIN) {
                why = "number out of range: allowed -2147483648 to 2147483647";
            } else {
                why = "expected a whole number";
            }
            // Input that ended on a terminal left the cursor behind the prompt.
            const bool midLine = std::cin.eof() && isatty(STDOUT_FILENO) == 1 && isatty(STDERR_FILENO) == 1;
            const std::string message = std::string(midLine ? "\n" : "").append(program).append(why).append("\n");
            std::cerr << message << std::flush;
            return 1;
        }
    }
    if (divisor == 0) {
        const std::string message = std::string(program) + "division by zero\n";
        std::cerr << message << std::flush;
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
        std::cerr << message << std::flush;
        return 1;
    }
    return 0;
} catch (const std::bad_alloc&) {
    // Written without allocating, and past the streams, which may be half built when memory ran out.
    static constexpr char message[] = "quotient_remainder: out of memory\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    return 1;
}
