// Reads two whole numbers and prints their sum as an equation.
#include <cerrno>
#include <cstring>
#include <iostream>

int main()
{
    // Nothing here uses C stdio, so the streams need not stay in step with it; on their own
    // they read in large blocks, which matters when the input holds a lot of white space.
    std::ios_base::sync_with_stdio(false);

    std::cout << "- Sum of Two integers -" << std::endl;

    // std::cin is tied to std::cout, so each prompt is flushed before the read that follows it.
    int fistNumber = 0;
    std::cout << "Int1: ";
    if (!(std::cin >> fistNumber)) {
        std::cerr << "sum_two_integers: expected a whole number from -2147483648 to 2147483647" << std::endl;
        return 1;
    }

    int secondNumber = 0;
    std::cout << "Int2: ";
    if (!(std::cin >> secondNumber)) {
        std::cerr << "sum_two_integers: expected a whole number from -2147483648 to 2147483647" << std::endl;
        return 1;
    }

    // Summed in a wider type, so the sum of two large numbers is printed exactly.
    const long long sumOfTwoNumbers = static_cast<long long>(fistNumber) + secondNumber;

    std::cout << fistNumber << " + " << secondNumber << " = " << sumOfTwoNumbers << std::endl;

    if (!std::cout) {
        std::cerr << "sum_two_integers: write error: " << std::strerror(errno) << std::endl;
        return 1;
    }
    return 0;
}
