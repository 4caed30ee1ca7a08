// Reads a dividend and a divisor and prints the whole-number quotient and the remainder.
#include <cerrno>
#include <cstring>
#include <iostream>

int main()
{
    // Nothing here uses C stdio, so the streams need not stay in step with it; on their own
    // they read in large blocks, which matters when the input holds a lot of white space.
    std::ios_base::sync_with_stdio(false);

    std::cout << "- Quotient & Remainder -" << std::endl;

    // std::cin is tied to std::cout, so each prompt is flushed before the read that follows it.
    int dividend = 0;
    std::cout << "Enter dividend: ";
    if (!(std::cin >> dividend)) {
        std::cerr << "quotient_remainder: expected a whole number from -2147483648 to 2147483647" << std::endl;
        return 1;
    }

    int divisor = 0;
    std::cout << "Enter divisor: ";
    if (!(std::cin >> divisor)) {
        std::cerr << "quotient_remainder: expected a whole number from -2147483648 to 2147483647" << std::endl;
        return 1;
    }
    if (divisor == 0) {
        std::cerr << "quotient_remainder: division by zero" << std::endl;
        return 1;
    }

    // Divided in a wider type: the quotient of -2147483648 by -1 does not fit in an int.
    // Division truncates toward zero, so the remainder takes the dividend's sign.
    const long long quotient = static_cast<long long>(dividend) / divisor;
    const long long remainder = dividend - quotient * divisor;

    std::cout << "Quotient = " << quotient << std::endl;
    std::cout << "Remainder = " << remainder << std::endl;

    if (!std::cout) {
        std::cerr << "quotient_remainder: write error: " << std::strerror(errno) << std::endl;
        return 1;
    }
    return 0;
}
