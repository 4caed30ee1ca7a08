// Shows two ways to exchange the values of two variables: through a temporary, and by
// addition and subtraction alone.
#include <cerrno>
#include <cstring>
#include <iostream>

int main()
{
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
        std::cerr << "swap_numbers: write error: " << std::strerror(errno) << std::endl;
        return 1;
    }
    return 0;
}
