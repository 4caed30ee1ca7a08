// How the programs meet their streams: prompts that show while the program waits, arguments
// it ignores, and standard streams that are closed or cannot be written.
#include "harness.hpp"
#include "programs.hpp"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A program with input it accepts and the bytes it then prints.
struct Usual {
    std::string name;
    std::string program;
    std::string input;
    std::string out;

    // gtest prints every parameter as it registers the tests: the name says enough.
    friend void PrintTo(const Usual& c, std::ostream* os) { *os << c.name; }
};

std::string usual_name(const testing::TestParamInfo<Usual>& info)
{
    return info.param.name;
}

const Usual usual[] = {
    {"HelloWords", programs::hello_words, "", programs::greeting},
    {"SumTwoIntegers", programs::sum_two_integers, "3\n4\n", programs::sum_heading + "Int1: Int2: 3 + 4 = 7\n"},
    {"QuotientRemainder", programs::quotient_remainder, "17\n5\n",
     programs::quotient_heading + "Enter dividend: Enter divisor: Quotient = 3\nRemainder = 2\n"},
    {"SwapNumbers", programs::swap_numbers, "", programs::swap_text},
    {"AsciiValue", programs::ascii_value, "A\n", "Enter a character: ASCII Value of A is 65"},
};

class EveryProgram : public testing::TestWithParam<Usual> {};
INSTANTIATE_TEST_SUITE_P(Usual, EveryProgram, testing::ValuesIn(usual), usual_name);

TEST_P(EveryProgram, IgnoresArguments)
{
    const Usual& u = GetParam();
    EXPECT_EQ(harness::run(u.program, u.input, {.args = {"--help", "-x", "17"}}), (harness::Outcome{u.out, "", 0}));
}

TEST_P(EveryProgram, ReportsAFullDevice)
{
    const Usual& u = GetParam();
    EXPECT_EQ(harness::run(u.program, u.input, {.out = harness::Output::full}),
              (harness::Outcome{"", programs::name_of(u.program) + ": write error: No space left on device\n", 1}));
}

TEST_P(EveryProgram, ReportsAClosedOutput)
{
    const Usual& u = GetParam();
    EXPECT_EQ(harness::run(u.program, u.input, {.out = harness::Output::closed}),
              (harness::Outcome{"", programs::name_of(u.program) + ": write error: Bad file descriptor\n", 1}));
}

// The last line is where a missing flush would lose an error: the output so far fits, the last
// byte does not.
TEST_P(EveryProgram, ReportsADiskThatFillsUpAtTheLastByte)
{
    const Usual& u = GetParam();
    EXPECT_EQ(harness::run(u.program, u.input, {.out = harness::Output::limited, .room = u.out.size() - 1}),
              (harness::Outcome{u.out.substr(0, u.out.size() - 1),
                                programs::name_of(u.program) + ": write error: File too large\n", 1}));
}

// Standard input closed: the programs that read report the system's refusal, the others do
// not notice.
TEST_P(EveryProgram, TakesAClosedInputAsAReadErrorIfItReads)
{
    const Usual& u = GetParam();
    const harness::Outcome outcome = harness::run(u.program, "", {.in = harness::Input::closed});
    if (u.input.empty()) {
        EXPECT_EQ(outcome, (harness::Outcome{u.out, "", 0}));
    } else {
        EXPECT_EQ(outcome.err, programs::name_of(u.program) + ": read error: Bad file descriptor\n");
        EXPECT_EQ(outcome.status, 1);
    }
}

// A dialogue: each prompt must have arrived before its answer is typed.
struct Dialogue {
    std::string name;
    std::string program;
    std::vector<std::pair<std::string, std::string>> steps;  // output so far, then the answer
    std::string out;

    // gtest prints every parameter as it registers the tests: the name says enough.
    friend void PrintTo(const Dialogue& c, std::ostream* os) { *os << c.name; }
};

std::string dialogue_name(const testing::TestParamInfo<Dialogue>& info)
{
    return info.param.name;
}

const Dialogue dialogues[] = {
    {"Sum",
     programs::sum_two_integers,
     {{programs::sum_heading + "Int1: ", "3\n"}, {"Int2: ", "4\n"}},
     programs::sum_heading + "Int1: Int2: 3 + 4 = 7\n"},
    {"Quotient",
     programs::quotient_remainder,
     {{programs::quotient_heading + "Enter dividend: ", "17\n"}, {"Enter divisor: ", "5\n"}},
     programs::quotient_heading + "Enter dividend: Enter divisor: Quotient = 3\nRemainder = 2\n"},
    {"Ascii", programs::ascii_value, {{"Enter a character: ", "A\n"}}, "Enter a character: ASCII Value of A is 65"},
};

class Prompts : public testing::TestWithParam<Dialogue> {};
INSTANTIATE_TEST_SUITE_P(Dialogues, Prompts, testing::ValuesIn(dialogues), dialogue_name);

TEST_P(Prompts, ArriveBeforeAnyInputIsGiven)
{
    const Dialogue& d = GetParam();
    harness::Process process(d.program);
    std::string seen;
    for (const auto& [prompt, answer] : d.steps) {
        seen += prompt;
        ASSERT_TRUE(process.await(seen)) << "no prompt \"" << harness::escaped(prompt) << "\": " << process.describe();
        process.type(answer);
    }
    EXPECT_EQ(process.finish(), (harness::Outcome{d.out, "", 0}));
}

}  // namespace
