// Where the build put the programs under test, and the texts they share across tests.
#pragma once

#include <string>

namespace programs {

inline const std::string hello_words = PROVA_HELLO_WORDS;
inline const std::string sum_two_integers = PROVA_SUM_TWO_INTEGERS;
inline const std::string quotient_remainder = PROVA_QUOTIENT_REMAINDER;
inline const std::string swap_numbers = PROVA_SWAP_NUMBERS;
inline const std::string ascii_value = PROVA_ASCII_VALUE;
inline const std::string all[] = {hello_words, sum_two_integers, quotient_remainder, swap_numbers, ascii_value};

// The program's name as it signs its error messages.
inline std::string name_of(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

inline const std::string greeting = "Hello C++ World from Tolbrane and the Brenlox! \n";

inline const std::string swap_text =
    "Swap Numbers (Using Temporary Variable)\n"
    "Before swapping.\n"
    "a = 5, b = 10\n"
    "\n"
    "After swapping.\n"
    "a = 10, b = 5\n"
    "\n"
    "Swap Numbers Without Using Temporary Variable\n"
    "Before swapping.\n"
    "a = 5, b = 10\n"
    "\n"
    "After swapping.\n"
    "a = 10, b = 5\n";

inline const std::string sum_heading = "- Sum of Two integers -\n";
inline const std::string quotient_heading = "- Quotient & Remainder -\n";
// How a failed read of a number ends, after the program's name.
inline const std::string end_of_input = ": end of input: expected a whole number\n";
inline const std::string not_a_number = ": expected a whole number\n";
inline const std::string out_of_range = ": number out of range: allowed -2147483648 to 2147483647\n";

}  // namespace programs
