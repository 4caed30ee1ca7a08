// How the programs meet their streams: prompts that show while the program waits, arguments
// it ignores, and standard streams that are closed or cannot be written.
#include "harness.hpp"
#include "programs.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using programs::Usual;
using programs::usual;

class EveryProgram : public testing::TestWithParam<Usual> {};
INSTANTIATE_TEST_SUITE_P(Usual, EveryProgram, testing::ValuesIn(usual), testing::PrintToStringParamName());

// The tables of every program's runs are made from `usual`: a program the build lists without its
// usual run there would go untested by all of them.
TEST(Usual, NamesEveryProgramOnce)
{
    std::vector<std::string> named;
    std::transform(std::begin(usual), std::end(usual), std::back_inserter(named),
                   [](const Usual& u) { return u.program; });
    std::vector<std::string> built = programs::all;
    std::sort(named.begin(), named.end());
    std::sort(built.begin(), built.end());
    EXPECT_EQ(named, built);
}

TEST_P(EveryProgram, IgnoresArguments)
{
    const Usual& u = GetParam();
    EXPECT_EQ(programs::run(u.program, u.input, {.args = {"--help", "-x", "17"}}), (harness::Outcome{u.out, "", 0}));
}

// Standard output that cannot take what the program writes: the program says why, after its
// name, and stops with status 1.
struct WriteFault {
    std::string name;
    harness::Output out;
    std::string err;  // after the program's name
};

const WriteFault write_faults[] = {
    {"FullDevice", harness::Output::full, programs::full_output},
    {"ClosedOutput", harness::Output::closed, programs::closed_output},
    // The last line is where a missing flush would lose an error: the output so far fits, the
    // last byte does not.
    {"DiskThatFillsUpAtTheLastByte", harness::Output::limited, programs::file_too_large},
};

class WriteFaults : public testing::TestWithParam<std::tuple<Usual, WriteFault>> {};
INSTANTIATE_TEST_SUITE_P(Usual, WriteFaults,
                         testing::Combine(testing::ValuesIn(usual), testing::ValuesIn(write_faults)),
                         [](const testing::TestParamInfo<WriteFaults::ParamType>& run) {
                             return std::get<0>(run.param).name + std::get<1>(run.param).name;
                         });

TEST_P(WriteFaults, AreReported)
{
    const auto& [u, fault] = GetParam();
    if (const std::string why = programs::not_given(harness::Input::pipe, fault.out); !why.empty()) {
        GTEST_SKIP() << why;
    }
    // Room for all but the last byte, where the output is a file that fills up.
    const std::size_t room = fault.out == harness::Output::limited ? u.out.size() - 1 : 0;
    EXPECT_EQ(programs::run(u.program, u.input, {.out = fault.out, .room = room}),
              (harness::Outcome{u.out.substr(0, room), programs::name_of(u.program) + fault.err, 1}));
}

// Standard input closed: the programs that read report the system's refusal, the others do
// not notice.
TEST_P(EveryProgram, TakesAClosedInputAsAReadErrorIfItReads)
{
    if (const std::string why = programs::not_given(harness::Input::closed); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const Usual& u = GetParam();
    const harness::Outcome outcome = programs::run(u.program, "", {.in = harness::Input::closed});
    if (u.input.empty()) {
        EXPECT_EQ(outcome, (harness::Outcome{u.out, "", 0}));
    } else {
        EXPECT_EQ(outcome.err, programs::name_of(u.program) + programs::closed_input);
        EXPECT_EQ(outcome.status, 1);
    }
}

// Under any limit on its address space a program either runs as usual or says it ran out of
// memory. Only below a floor, where the C runtime itself cannot start, does it die otherwise,
// and then before it wrote anything.
// Only self-contained builds keep this promise: dynamic ones may start without the emergency
// memory for exceptions, and sanitizers and memcheck need far more memory.
class UnderAMemoryLimit : public testing::TestWithParam<Usual> {};
#if PROVA_SELF_CONTAINED
INSTANTIATE_TEST_SUITE_P(Usual, UnderAMemoryLimit, testing::ValuesIn(usual), testing::PrintToStringParamName());
#else
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(UnderAMemoryLimit);
#endif

TEST_P(UnderAMemoryLimit, RunsOrSaysOutOfMemory)
{
    if (!programs::built_here) {
        GTEST_SKIP() << programs::not_built_here;
    }
    if (programs::launched) {
        GTEST_SKIP() << "an emulator needs more memory than these limits allow to start at all";
    }
    const Usual& u = GetParam();
    const harness::Outcome normal{u.out, "", 0};
    const harness::Outcome out_of_memory{"", programs::name_of(u.program) + programs::out_of_memory, 1};
    constexpr std::size_t kib = 1024;
    std::size_t highest_floor = 0;
    std::size_t lowest_started = SIZE_MAX;
    std::size_t normal_runs = 0;
    for (std::size_t limit = 1024 * kib; limit <= 4096 * kib; limit += 16 * kib) {
        const harness::Outcome outcome = programs::run(u.program, u.input, {.address_space = limit});
        if (outcome == normal || outcome == out_of_memory) {
            lowest_started = std::min(lowest_started, limit);
            normal_runs += outcome == normal ? 1U : 0U;
            continue;
        }
        highest_floor = limit;
        EXPECT_EQ(outcome.out, "") << "at " << limit / kib << " KiB: " << testing::PrintToString(outcome);
        EXPECT_EQ(outcome.err.find("terminate called"), std::string::npos) << "at " << limit / kib << " KiB";
        EXPECT_TRUE(outcome.status != 0 && outcome.status != 1 && outcome.status != 134)
            << "at " << limit / kib << " KiB: " << testing::PrintToString(outcome);
    }
    EXPECT_LT(highest_floor, lowest_started) << "a run died above the lowest limit at which the program started";
    EXPECT_GT(normal_runs, 0U) << "no limit up to 4 MiB let the program run as usual";
}

// When memory runs out, a program says so and stops with status 1, having written no more than
// a part of its usual output. libfiu makes every allocation made through operator new fail;
// the C++ runtime's own (its memory for exceptions, say) still succeed, as they do when they
// come first. swap_numbers allocates only to report a failed write, so it writes to a full
// device.
class AllocationsFail : public testing::TestWithParam<Usual> {};
#if PROVA_FIU_RUN_USED
INSTANTIATE_TEST_SUITE_P(Usual, AllocationsFail, testing::ValuesIn(usual), testing::PrintToStringParamName());
#else
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(AllocationsFail);
#endif

TEST_P(AllocationsFail, SaysOutOfMemory)
{
    if (const std::string why = programs::not_under("fiu-run", PROVA_FIU_RUN_SKIP); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const Usual& u = GetParam();
    const std::string operator_new = sizeof(std::size_t) == 8 ? "_Znwm" : "_Znwj";
    const harness::Outcome outcome = harness::run(
        PROVA_FIU_RUN, u.input,
        {.args = {"-x", "-f", "", "-c",
                  "enable_stack_by_name name=libc/mm/malloc,func_name=" + operator_new + ",pos_in_stack=-1", u.program},
         .out = u.program == programs::swap_numbers ? harness::Output::full : harness::Output::pipe});
    EXPECT_EQ(outcome.err, programs::name_of(u.program) + programs::out_of_memory);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(u.out.starts_with(outcome.out)) << testing::PrintToString(outcome);
}

// A message leaves the program in one write(2), so lines from programs that share a log
// cannot be torn apart.
struct Failing {
    std::string name;
    std::string program;
    std::string input;
    harness::Output out;
    std::string err;

    friend void PrintTo(const Failing& c, std::ostream* os) { *os << c.name; }
};

const Failing failing[] = {
    {"SumNotANumber", programs::sum_two_integers, "abc\n", harness::Output::pipe, programs::not_a_number},
    {"QuotientByZero", programs::quotient_remainder, "1 0\n", harness::Output::pipe, programs::by_zero},
    {"AsciiEndOfInput", programs::ascii_value, "", harness::Output::pipe, programs::no_character},
    {"HelloWordsFullDevice", programs::hello_words, "", harness::Output::full, programs::full_output},
};

class OneWrite : public testing::TestWithParam<Failing> {};
#if PROVA_STRACE_USED
INSTANTIATE_TEST_SUITE_P(Messages, OneWrite, testing::ValuesIn(failing), testing::PrintToStringParamName());
#else
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(OneWrite);
#endif

TEST_P(OneWrite, PerMessage)
{
    if (const std::string why = programs::not_under("strace", PROVA_STRACE_SKIP); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const Failing& f = GetParam();
    char trace[] = "/tmp/prova-trace-XXXXXX";
    const harness::Fd file(mkostemp(trace, O_CLOEXEC));
    ASSERT_TRUE(file) << "mkostemp: " << std::strerror(errno);
    const harness::Outcome outcome =
        harness::run(PROVA_STRACE, f.input,
                     {.args = {"-f", "-qq", "-e", "trace=write", "-s", "256", "-o", trace, f.program}, .out = f.out});
    std::ifstream lines(trace);
    unlink(trace);

    EXPECT_EQ(outcome.err, programs::name_of(f.program) + f.err);
    EXPECT_EQ(outcome.status, 1);
    int writes = 0;
    std::string seen;
    for (std::string line; std::getline(lines, line);) {
        seen += line + "\n";
        // Each line is the traced process's id, then the call.
        const std::size_t call = line.find_first_not_of("0123456789 ");
        writes += line.compare(call, 9, "write(2, ") == 0 ? 1 : 0;
    }
    EXPECT_EQ(writes, 1) << seen;
}

// Prompts and their answers, which make the program's usual input: each prompt must have
// arrived before its answer is typed, and the run then prints the usual output.
struct Exchange {
    std::string name;
    std::string program;
    std::vector<std::pair<std::string, std::string>> steps;  // output so far, then the answer

    // gtest prints every parameter as it registers the tests: the name says enough.
    friend void PrintTo(const Exchange& c, std::ostream* os) { *os << c.name; }
};

const Exchange exchanges[] = {
    {"Sum",
     programs::sum_two_integers,
     {{programs::sum_heading + programs::sum_first, "3\n"}, {programs::sum_second, "4\n"}}},
    {"Quotient",
     programs::quotient_remainder,
     {{programs::quotient_heading + programs::dividend_prompt, "17\n"}, {programs::divisor_prompt, "5\n"}}},
    {"Ascii", programs::ascii_value, {{programs::ascii_prompt, "A\n"}}},
};

class Prompts : public testing::TestWithParam<Exchange> {};
INSTANTIATE_TEST_SUITE_P(Dialogues, Prompts, testing::ValuesIn(exchanges), testing::PrintToStringParamName());

TEST_P(Prompts, ArriveBeforeAnyInputIsGiven)
{
    const Exchange& d = GetParam();
    harness::Process process(d.program, programs::as_tested({}));
    std::string seen;
    for (const auto& [prompt, answer] : d.steps) {
        seen += prompt;
        ASSERT_TRUE(process.await(seen)) << "no prompt \"" << harness::escaped(prompt) << "\": " << process.describe();
        process.type(answer);
    }
    const auto run =
        std::find_if(std::begin(usual), std::end(usual), [&](const Usual& u) { return u.program == d.program; });
    ASSERT_NE(run, std::end(usual)) << "no usual run of " << d.program;
    EXPECT_EQ(process.finish(), (harness::Outcome{run->out, "", 0}));
}

}  // namespace
