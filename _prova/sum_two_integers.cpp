// Reads two whole numbers and prints their sum as an equation.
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
    const std::string_view program = "sum_two_integers: ";

    // Nothing here uses C stdio, so the streams need not stay in step with it; on their own
    // they read in large blocks, and a read the system refuses sets badbit and leaves errno.
    std::ios_base::sync_with_stdio(false);

    std::cout << "- Sum of Two integers -" << std::endl;

    int fistNumber = 0;
    int secondNumber = 0;
    for (const auto& [prompt, number] : {std::pair{"Int1: ", &fistNumber}, std::pair{"Int2: ", &secondNumber}}) {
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
} catch (const std::bad_alloc&) {
    // Written without allocating, and past the streams, which may be half built when memory ran out.
    static constexpr char message[] = "sum_two_integers: out of memory\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    return 1;
}
