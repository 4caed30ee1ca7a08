// The programs on a real (pseudo-)terminal, typed at as a person would: wait for each prompt,
// type the answer and Enter, and read the whole screen. The terminal echoes what is typed and
// shows each line end as CR LF.
#include "harness.hpp"
#include "programs.hpp"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Session {
    std::string name;
    std::string program;
    std::vector<std::pair<std::string, std::string>> steps;  // the prompt to wait for, then what is typed
    std::string screen;
    int status = 0;

    // gtest prints every parameter as it registers the tests: the name says enough.
    friend void PrintTo(const Session& c, std::ostream* os) { *os << c.name; }
};

std::string session_name(const testing::TestParamInfo<Session>& info)
{
    return info.param.name;
}

const Session sessions[] = {
    {"HelloWords", programs::hello_words, {}, "Hello C++ World from Tolbrane and the Brenlox! \r\n"},
    {"SwapNumbers",
     programs::swap_numbers,
     {},
     "Swap Numbers (Using Temporary Variable)\r\nBefore swapping.\r\na = 5, b = 10\r\n\r\nAfter swapping.\r\n"
     "a = 10, b = 5\r\n\r\nSwap Numbers Without Using Temporary Variable\r\nBefore swapping.\r\na = 5, b = 10\r\n"
     "\r\nAfter swapping.\r\na = 10, b = 5\r\n"},
    {"SumTwoIntegers",
     programs::sum_two_integers,
     {{"Int1: ", "3\n"}, {"Int2: ", "4\n"}},
     "- Sum of Two integers -\r\nInt1: 3\r\nInt2: 4\r\n3 + 4 = 7\r\n"},
    {"QuotientRemainder",
     programs::quotient_remainder,
     {{"Enter dividend: ", "17\n"}, {"Enter divisor: ", "5\n"}},
     "- Quotient & Remainder -\r\nEnter dividend: 17\r\nEnter divisor: 5\r\nQuotient = 3\r\nRemainder = 2\r\n"},
    {"AsciiValue",
     programs::ascii_value,
     {{"Enter a character: ", "A\n"}},
     "Enter a character: A\r\nASCII Value of A is 65"},
    {"SumRejectsAWord",
     programs::sum_two_integers,
     {{"Int1: ", "abc\n"}},
     "- Sum of Two integers -\r\nInt1: abc\r\nsum_two_integers: expected a whole number\r\n",
     1},
    // Input that ends on the prompt's line leaves the cursor there: the message starts a line of
    // its own.
    {"SumEndsAtTheSecondPrompt",
     programs::sum_two_integers,
     {{"Int1: ", "3\n"}, {"Int2: ", "\x04"}},
     "- Sum of Two integers -\r\nInt1: 3\r\nInt2: \r\nsum_two_integers: end of input: expected a whole number\r\n",
     1},
    {"QuotientEndsAfterASign",
     programs::quotient_remainder,
     {{"Enter dividend: ", "-\x04\x04"}},  // the first Ctrl-D passes on the sign, the second ends the input
     "- Quotient & Remainder -\r\nEnter dividend: -\r\nquotient_remainder: expected a whole number\r\n",
     1},
    {"AsciiEndsAtOnce",
     programs::ascii_value,
     {{"Enter a character: ", "\x04"}},
     "Enter a character: \r\nascii_value: end of input: expected a character\r\n",
     1},
};

class OnATerminal : public testing::TestWithParam<Session> {};
INSTANTIATE_TEST_SUITE_P(Sessions, OnATerminal, testing::ValuesIn(sessions), session_name);

TEST_P(OnATerminal, ShowsTheExpectedScreen)
{
    const Session& s = GetParam();
    harness::Process process(s.program, {.terminal = true});
    for (const auto& [prompt, typed] : s.steps) {
        ASSERT_TRUE(process.await(prompt))
            << "no prompt \"" << harness::escaped(prompt) << "\": " << process.describe();
        process.type(typed);
    }
    EXPECT_EQ(process.finish(), (harness::Outcome{s.screen, "", s.status}));
}

}  // namespace
