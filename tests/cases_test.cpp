// Each program's exact output for given input: what it prints when the input is good, and how
// it stops when it is not.
#include "harness.hpp"
#include "programs.hpp"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

using namespace std::string_literals;
using harness::Input;
using programs::ascii_prompt;
using programs::by_zero;
using programs::dividend_prompt;
using programs::divisor_prompt;
using programs::end_of_input;
using programs::no_character;
using programs::not_a_number;
using programs::out_of_range;
using programs::quotient_heading;
using programs::sum_first;
using programs::sum_heading;
using programs::sum_second;

// One row describes one run of one program: what it is fed and what must come back. Both test
// suites take rows of this type, and expected() turns a row into the outcome to compare with. The
// tables fill the fields by position, so a field added or moved here changes the meaning of every
// row.
struct Case {
    // Becomes the last part of the test's name, by way of PrintTo. GoogleTest accepts only
    // letters, digits and underscores there, and a name may stand only once in a table.
    std::string name;
    std::string program;
    // May hold any byte. A NUL needs the s suffix, as in "\0"s: from a plain literal the string
    // would end before it and the program would get no input.
    std::string input;
    // Standard output to the byte, prompts included. In a row that fails it ends with the last
    // prompt shown, and so tells which read stopped the program.
    std::string out;
    // Only what follows the program's name in the message; expected() puts the name in front. It
    // also decides the exit code, 0 when empty and 1 otherwise.
    std::string err;  // empty: the run must succeed
    // Rows that leave this out get a pipe. With a directory or a closed descriptor the read is
    // refused, which the programs report apart from an input that merely ends.
    Input in = Input::pipe;

    // gtest prints every parameter as it registers the tests: the name says enough.
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// All that a run given two numbers prints, as each program words it.
std::string sum_line(const std::string& first, const std::string& second, const std::string& sum)
{
    // No line end separates the prompts, since the programs write none and piped input is not
    // echoed: after the heading, "3\n4\n" gives "Int1: Int2: 3 + 4 = 7". The numbers are given as
    // the program prints them back, so "+12" is expected as 12 and "-0" as 0.
    return sum_heading + sum_first + sum_second + programs::sum_result(first, second, sum);
}

// Takes the results alone, because the program does not repeat the numbers it read. They follow
// truncation toward zero: 17 by -5 gives -3 and 17 - 15 = 2, while -17 by 5 gives -3 and -2.
std::string quotient_lines(const std::string& quotient, const std::string& remainder)
{
    return quotient_heading + dividend_prompt + divisor_prompt + programs::quotient_result(quotient, remainder);
}

// The code is that of a signed char: byte 0xC3 is 195, so the row expects 195 - 256 = -61. The
// byte comes as a string so that it can be a NUL too.
std::string ascii_line(const std::string& byte, const std::string& code)
{
    return ascii_prompt + programs::ascii_result(byte, code);
}

// A good run prints its output and nothing else; a failed one adds its one line of error.
harness::Outcome expected(const Case& c)
{
    if (c.err.empty()) {
        return {c.out, "", 0};
    }
    // The message starts with the name and not with a line end, which the programs put in front
    // only when standard error is a terminal. Output written before the failure is still checked.
    return {c.out, programs::name_of(c.program) + c.err, 1};
}

// Holds no state; it is the name that ties the test body to its tables. Good and bad rows share
// it, so one body checks both.
class Runs : public testing::TestWithParam<Case> {};

TEST_P(Runs, PrintExactlyTheExpectedBytes)
{
    const Case& c = GetParam();
    // A non-empty text is the reason this kind of input cannot be given here. It is asked before
    // the run, because the skip leaves the test at once and the row then counts as skipped, not
    // failed.
    if (const std::string why = programs::not_given(c.in); !why.empty()) {
        GTEST_SKIP() << why;
    }
    EXPECT_EQ(programs::run(c.program, c.input, {.in = c.in}), expected(c));
}

// Several rows mark where a number stops: "12+5abc" is read as 12 and +5 with abc left over, and
// "1 0x1f" as 1 and 0. Others go past the int range on purpose: 2147483647 + 1 and -2147483648 by
// -1 both print 2147483648, which only the wider type can hold.
const Case good_input[] = {
    {"Greeting", programs::hello_words, "", programs::greeting, ""},
    {"GreetingIgnoresInput", programs::hello_words, "some text\n", programs::greeting, ""},
    {"Swap", programs::swap_numbers, "", programs::swap_text, ""},
    {"SwapIgnoresInput", programs::swap_numbers, "1 2\n", programs::swap_text, ""},

    {"SumOnTwoLines", programs::sum_two_integers, "3\n4\n", sum_line("3", "4", "7"), ""},
    {"SumOnOneLine", programs::sum_two_integers, "3 4\n", sum_line("3", "4", "7"), ""},
    {"SumNegativeWithoutParentheses", programs::sum_two_integers, "3\n-5\n", sum_line("3", "-5", "-2"), ""},
    {"SumBlanksAndPlusSign", programs::sum_two_integers, "  +12\n-3\n", sum_line("12", "-3", "9"), ""},
    {"SumAnyWhiteSpace", programs::sum_two_integers, "\t\n\n\v\f 7\r\n 8", sum_line("7", "8", "15"), ""},
    {"SumLeadingZerosAndMinusZero", programs::sum_two_integers, "007 -0\n", sum_line("7", "0", "7"), ""},
    {"SumZeros", programs::sum_two_integers, "0\n0\n", sum_line("0", "0", "0"), ""},
    {"SumStopsBeforeOtherBytes", programs::sum_two_integers, "12+5abc\n", sum_line("12", "5", "17"), ""},
    {"SumHexIsNotRead", programs::sum_two_integers, "1 0x1f\n", sum_line("1", "0", "1"), ""},
    {"SumBehindMuchWhiteSpace", programs::sum_two_integers,
     std::string(100000, ' ') + "3\n" + std::string(100000, '\t') + "-4", sum_line("3", "-4", "-1"), ""},
    {"SumBothEnds", programs::sum_two_integers, "2147483647\n-2147483648\n",
     sum_line("2147483647", "-2147483648", "-1"), ""},
    {"SumAboveRange", programs::sum_two_integers, "2147483647 1\n", sum_line("2147483647", "1", "2147483648"), ""},
    {"SumBelowRange", programs::sum_two_integers, "-2147483648 -1\n", sum_line("-2147483648", "-1", "-2147483649"), ""},
    {"SumLargestEachWay", programs::sum_two_integers, "2147483647 2147483647",
     sum_line("2147483647", "2147483647", "4294967294"), ""},

    {"Quotient", programs::quotient_remainder, "17\n5\n", quotient_lines("3", "2"), ""},
    {"QuotientOnOneLine", programs::quotient_remainder, "17 5\n", quotient_lines("3", "2"), ""},
    {"QuotientNegativeDividend", programs::quotient_remainder, "-17\n5\n", quotient_lines("-3", "-2"), ""},
    {"QuotientNegativeDivisor", programs::quotient_remainder, "17\n-5\n", quotient_lines("-3", "2"), ""},
    {"QuotientBothNegative", programs::quotient_remainder, "-17\n-5\n", quotient_lines("3", "-2"), ""},
    {"QuotientZeroDividend", programs::quotient_remainder, "0\n7\n", quotient_lines("0", "0"), ""},
    {"QuotientLargerDivisor", programs::quotient_remainder, "4\n9\n", quotient_lines("0", "4"), ""},
    {"QuotientLargerNegativeDivisor", programs::quotient_remainder, "-4\n-9\n", quotient_lines("0", "-4"), ""},
    {"QuotientSmallestByOne", programs::quotient_remainder, "-2147483648\n1\n", quotient_lines("-2147483648", "0"), ""},
    {"QuotientSmallestByMinusOne", programs::quotient_remainder, "-2147483648\n-1\n", quotient_lines("2147483648", "0"),
     ""},
    {"QuotientLargestBySmallest", programs::quotient_remainder, "2147483647 -2147483648",
     quotient_lines("0", "2147483647"), ""},

    {"AsciiLetter", programs::ascii_value, "A\n", ascii_line("A", "65"), ""},
    {"AsciiAfterBlanks", programs::ascii_value, "   z\n", ascii_line("z", "122"), ""},
    {"AsciiFirstByteOfWord", programs::ascii_value, "hello\n", ascii_line("h", "104"), ""},
    {"AsciiDigit", programs::ascii_value, "7\n", ascii_line("7", "55"), ""},
    {"AsciiTilde", programs::ascii_value, "~\n", ascii_line("~", "126"), ""},
    {"AsciiSkipsAllWhiteSpace", programs::ascii_value, "\t\n\n\v\f\r Q", ascii_line("Q", "81"), ""},
    {"AsciiBehindMuchWhiteSpace", programs::ascii_value, std::string(100000, '\n') + "%", ascii_line("%", "37"), ""},
    {"AsciiFirstByteOfUtf8", programs::ascii_value, "\xC3\xA9\n", ascii_line("\xC3", "-61"), ""},
    {"AsciiLowestByte", programs::ascii_value, "\x80", ascii_line("\x80", "-128"), ""},
    {"AsciiHighestByte", programs::ascii_value, "\xFF", ascii_line("\xFF", "-1"), ""},
    {"AsciiNulByte", programs::ascii_value, "\0"s, ascii_line("\0"s, "0"), ""},
};
// The last argument names each test after its row instead of its index, as in
// GoodInput/Runs.PrintExactlyTheExpectedBytes/Swap.
INSTANTIATE_TEST_SUITE_P(GoodInput, Runs, testing::ValuesIn(good_input), testing::PrintToStringParamName());

// A read that fails stops the program at once: no further prompt, no result, one line on
// standard error.
const Case bad_input[] = {
    {"SumNoInput", programs::sum_two_integers, "", sum_heading + sum_first, end_of_input},
    {"SumOnlyWhiteSpace", programs::sum_two_integers, " \n\t\n", sum_heading + sum_first, end_of_input},
    {"SumWord", programs::sum_two_integers, "abc\n4\n", sum_heading + sum_first, not_a_number},
    {"SumSignAlone", programs::sum_two_integers, "+ 4\n", sum_heading + sum_first, not_a_number},
    {"SumSignAloneAtEnd", programs::sum_two_integers, " -", sum_heading + sum_first, not_a_number},
    {"SumDoubledSign", programs::sum_two_integers, "--4 4\n", sum_heading + sum_first, not_a_number},
    {"SumAboveRangeRead", programs::sum_two_integers, "2147483648 1\n", sum_heading + sum_first, out_of_range},
    {"SumBelowRangeRead", programs::sum_two_integers, "-2147483649 1\n", sum_heading + sum_first, out_of_range},
    {"SumTwentyDigitsAtEnd", programs::sum_two_integers, "12345678901234567890", sum_heading + sum_first, out_of_range},
    {"SumExponentIsNotRead", programs::sum_two_integers, "1e5\n", sum_heading + sum_first + sum_second, not_a_number},
    {"SumOneNumberOnly", programs::sum_two_integers, "5\n", sum_heading + sum_first + sum_second, end_of_input},
    {"SumSecondStartsWithLetters", programs::sum_two_integers, "12abc\n", sum_heading + sum_first + sum_second,
     not_a_number},
    {"SumSecondSignAloneAtEnd", programs::sum_two_integers, "12 +", sum_heading + sum_first + sum_second, not_a_number},
    {"SumSecondOutOfRange", programs::sum_two_integers, "1 -99999999999\n", sum_heading + sum_first + sum_second,
     out_of_range},
    {"SumInputADirectory", programs::sum_two_integers, "", sum_heading + sum_first, programs::directory_input,
     Input::directory},
    {"SumInputClosed", programs::sum_two_integers, "", sum_heading + sum_first, programs::closed_input, Input::closed},

    {"QuotientNoInput", programs::quotient_remainder, "", quotient_heading + dividend_prompt, end_of_input},
    {"QuotientWord", programs::quotient_remainder, "x 5\n", quotient_heading + dividend_prompt, not_a_number},
    {"QuotientAboveRange", programs::quotient_remainder, "99999999999 1\n", quotient_heading + dividend_prompt,
     out_of_range},
    {"QuotientOneNumberOnly", programs::quotient_remainder, "17\n", quotient_heading + dividend_prompt + divisor_prompt,
     end_of_input},
    {"QuotientDivisorWord", programs::quotient_remainder, "17 five\n",
     quotient_heading + dividend_prompt + divisor_prompt, not_a_number},
    {"QuotientDivisorSignAlone", programs::quotient_remainder, "17\n-\n",
     quotient_heading + dividend_prompt + divisor_prompt, not_a_number},
    {"QuotientDivisorBelowRange", programs::quotient_remainder, "17 -2147483649\n",
     quotient_heading + dividend_prompt + divisor_prompt, out_of_range},
    {"QuotientByZero", programs::quotient_remainder, "17\n0\n", quotient_heading + dividend_prompt + divisor_prompt,
     by_zero},
    {"QuotientZeroByZero", programs::quotient_remainder, "0 -0\n", quotient_heading + dividend_prompt + divisor_prompt,
     by_zero},
    {"QuotientInputADirectory", programs::quotient_remainder, "", quotient_heading + dividend_prompt,
     programs::directory_input, Input::directory},
    {"QuotientInputClosed", programs::quotient_remainder, "", quotient_heading + dividend_prompt,
     programs::closed_input, Input::closed},

    {"AsciiNoInput", programs::ascii_value, "", ascii_prompt, no_character},
    {"AsciiOnlyWhiteSpace", programs::ascii_value, "  \n\t\r\n\v\f", ascii_prompt, no_character},
    {"AsciiInputADirectory", programs::ascii_value, "", ascii_prompt, programs::directory_input, Input::directory},
    {"AsciiInputClosed", programs::ascii_value, "", ascii_prompt, programs::closed_input, Input::closed},
};
// The prefix keeps these tests apart from the good ones in the same suite. The prompts show how
// far a run got: "1e5" passes the first read as 1 and fails at the second on "e5".
INSTANTIATE_TEST_SUITE_P(BadInput, Runs, testing::ValuesIn(bad_input), testing::PrintToStringParamName());

// The same failures under memcheck: no read of uninitialised memory, no invalid access, no leak
// on any way out (the buffers the library keeps for its standard streams are reachable, not
// lost). Valgrind is quiet (-q) unless it finds something, so the outcome is unchanged.
class UnderMemcheck : public testing::TestWithParam<Case> {};
#if PROVA_VALGRIND_USED
INSTANTIATE_TEST_SUITE_P(BadInput, UnderMemcheck, testing::ValuesIn(bad_input), testing::PrintToStringParamName());
#else
// GoogleTest reports a failure for a parameterized suite that has tests but no parameters. Without
// Valgrind this suite has none, and this line declares that to be expected.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(UnderMemcheck);
#endif

TEST_P(UnderMemcheck, StopsCleanly)
{
    // Asked before Valgrind is started, so that a run that cannot take place is skipped with its
    // reason.
    if (const std::string why = programs::not_under("valgrind", PROVA_VALGRIND_SKIP); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const Case& c = GetParam();
    // Valgrind is the program started here, and the tested one is its last argument; options
    // placed after it would go to the tested program instead. An error found turns the exit code
    // into 99, which no row expects, and its report lands on standard error, so the comparison
    // fails on both.
    const harness::Outcome outcome =
        harness::run(PROVA_VALGRIND, c.input,
                     {.args = {"-q", "--error-exitcode=99", "--leak-check=full",
                               "--errors-for-leak-kinds=definite,indirect,possible", c.program},
                      .in = c.in});
    // The same outcome as for a plain run: exit code 1, and a message under the tested program's
    // name, not Valgrind's.
    EXPECT_EQ(outcome, expected(c));
}

}  // namespace
