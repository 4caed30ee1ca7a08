// What a program leaves to the others that share its streams: the input its reads did not take,
// for whoever reads next; a message that goes out once at most, even when standard error takes
// it in pieces; and the machine's memory, however long a number it reads.
#include "harness.hpp"
#include "programs.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

using programs::quotient_heading;
using programs::sum_heading;

// A file as standard input, shared by a program and whoever reads after it.
struct Shared {
    std::string name;
    std::string program;
    std::string input;
    std::string err;       // what the program says on standard error, after its name; "" for nothing
    std::string left;      // what the next reader gets
    bool full = false;     // the program's standard output is /dev/full
    bool starved = false;  // its strings cannot allocate: memory runs out once the reads are done
    bool again = false;    // the next reader is the program itself, whose output `left` then is

    friend void PrintTo(const Shared& c, std::ostream* os) { *os << c.name; }
};

const Shared shared[] = {
    {"SumResult", programs::sum_two_integers, "1 2\n3 4\n", "", "\n3 4\n"},
    {"SumTwice", programs::sum_two_integers, "1 2\n3 4\n", "", sum_heading + "Int1: Int2: 3 + 4 = 7\n", false, false,
     true},
    {"SumNotANumber", programs::sum_two_integers, "1 x2\n3\n", programs::not_a_number, "x2\n3\n"},
    {"SumOutOfRange", programs::sum_two_integers, "99999999999 5\n", programs::out_of_range, " 5\n"},
    // A byte just below the signs in the character set is no sign: it is not taken from the file.
    {"SumByteBelowTheSigns", programs::sum_two_integers, "1 *5\n", programs::not_a_number, "*5\n"},
    {"SumEndOfInput", programs::sum_two_integers, "1\n", programs::end_of_input, ""},
    {"SumWriteError", programs::sum_two_integers, "1 2\n3 4\n", programs::full_output, "\n3 4\n", true},
    {"SumOutOfMemory", programs::sum_two_integers, "1 x2\n3\n", programs::out_of_memory, "x2\n3\n", false, true},
    {"QuotientResult", programs::quotient_remainder, "17 5 rest\n", "", " rest\n"},
    {"QuotientByZero", programs::quotient_remainder, "7 0\n1 2\n", programs::by_zero, "\n1 2\n"},
    {"QuotientByteBelowTheSigns", programs::quotient_remainder, "!5 3\n", programs::not_a_number, "!5 3\n"},
    {"QuotientOutOfMemory", programs::quotient_remainder, "7 0\n1 2\n", programs::out_of_memory, "\n1 2\n", false,
     true},
    {"QuotientWriteError", programs::quotient_remainder, "17 5\nrest\n", programs::full_output, "\nrest\n", true},
    {"AsciiResult", programs::ascii_value, "  AB\nC\n", "", "B\nC\n"},
    {"AsciiTwice", programs::ascii_value, "AB\n", "", "Enter a character: ASCII Value of B is 66", false, false, true},
    {"AsciiEndOfInput", programs::ascii_value, " \n\t", programs::no_character, ""},
    {"AsciiWriteError", programs::ascii_value, "AB\n", programs::full_output, "B\n", true},
};

class FileInput : public testing::TestWithParam<Shared> {};
INSTANTIATE_TEST_SUITE_P(Shared, FileInput, testing::ValuesIn(shared), testing::PrintToStringParamName());

// The program runs with the file on standard input in a shell's group of commands, then the next
// reader does, on the same open file: `{ program; cat; } <file`.
TEST_P(FileInput, LeavesTheRestToTheNextReader)
{
    const Shared& c = GetParam();
    std::vector<std::string> command = programs::launcher;
    if (c.starved) {
        if (!PROVA_FIU_RUN_USED) {
            GTEST_SKIP() << "fault injection runs on the dynamic debug build alone";
        }
        if (!PROVA_DEBUG_BUILD) {
            // fiu fails libstdc++'s string allocator by its name, which an optimised build inlines
            // (its strings are constexpr in C++20).
            GTEST_SKIP() << "fault injection in the strings runs on the debug build alone";
        }
        if (const std::string why = programs::not_under("fiu-run", PROVA_FIU_RUN_SKIP); !why.empty()) {
            GTEST_SKIP() << why;
        }
        // Every allocation made by a string fails (the name is libstdc++'s, the library of the builds
        // fiu runs on): the programs make none before the input is given back.
        const std::string strings_fail =
            "enable_stack_by_name name=libc/mm/malloc,pos_in_stack=-1,"
            "func_name=_ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE9_M_createERmm";
        command = {PROVA_FIU_RUN, "-x", "-f", "", "-c", strings_fail};
    }
    command.push_back(c.program);

    char file[] = "/tmp/prova-input-XXXXXX";
    const harness::Fd fd(mkostemp(file, O_CLOEXEC));
    ASSERT_TRUE(fd) << "mkostemp: " << std::strerror(errno);
    std::ofstream(file, std::ios::binary) << c.input;

    const std::string script =
        "input=$1 output=$2 next=$3; shift 3\n"
        "{ \"$@\" >\"$output\"; if [ \"$next\" = again ]; then \"$@\"; else cat; fi; } <\"$input\"";
    std::vector<std::string> args = {
        "-c", script, "sh", file, c.full ? "/dev/full" : "/dev/null", c.again ? "again" : "cat"};
    args.insert(args.end(), command.begin(), command.end());
    const harness::Outcome outcome = harness::run("/bin/sh", "", {.args = args});
    unlink(file);

    const std::string err = c.err.empty() ? "" : programs::name_of(c.program) + c.err;
    EXPECT_EQ(outcome, (harness::Outcome{c.left, err, 0}));
}

// Why standard error cannot be made to take messages in pieces here, or nothing: the shim that
// does it is preloaded, which only dynamically linked programs without sanitizers allow.
const std::string not_preloadable = []() -> std::string {
    if (programs::launched) {
        return "the programs start through a launcher, which the preloaded shim would run under";
    }
    if (programs::self_contained.value_or(true)) {
        return "the programs are not known to be dynamically linked, and self-contained ones preload nothing";
    }
    if (PROVA_SANITIZED) {
        return "the sanitizers' runtime must be the first library loaded";
    }
    return "";
}();

// A program with a message to write, and its output meanwhile.
struct Message {
    std::string name;
    std::string program;
    std::string input;
    std::string out;
    std::string err;  // after the program's name
    harness::Output to = harness::Output::pipe;

    friend void PrintTo(const Message& c, std::ostream* os) { *os << c.name; }
};

const Message messages[] = {
    {"HelloWordsWriteError", programs::hello_words, "", "", programs::full_output, harness::Output::full},
    {"SumNotANumber", programs::sum_two_integers, "abc\n", sum_heading + "Int1: ", programs::not_a_number},
    {"QuotientByZero", programs::quotient_remainder, "17 0\n",
     quotient_heading + "Enter dividend: Enter divisor: ", programs::by_zero},
    {"SwapNumbersWriteError", programs::swap_numbers, "", "", programs::full_output, harness::Output::full},
    {"AsciiEndOfInput", programs::ascii_value, "", "Enter a character: ", programs::no_character},
};

class SlowStandardError : public testing::TestWithParam<Message> {};
INSTANTIATE_TEST_SUITE_P(Messages, SlowStandardError, testing::ValuesIn(messages), testing::PrintToStringParamName());

// Standard error takes four bytes, then refuses one write (EAGAIN, as a non-blocking terminal or
// socket does when full), then takes everything: no byte of the message may go out twice.
TEST_P(SlowStandardError, WritesNoByteTwice)
{
    if (!not_preloadable.empty()) {
        GTEST_SKIP() << not_preloadable;
    }
    const Message& c = GetParam();
    // LD_PRELOAD splits its list at blanks and colons, which a build's path may hold: the shim is
    // preloaded through a link in a folder of the test's own.
    char folder[] = "/tmp/prova-preload-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr) << "mkdtemp: " << std::strerror(errno);
    const std::string shim = std::string(folder) + "/libshort_stderr.so";
    ASSERT_EQ(symlink(PROVA_SHORT_STDERR, shim.c_str()), 0) << "symlink: " << std::strerror(errno);
    const harness::Outcome outcome =
        harness::run(c.program, c.input, {.out = c.to, .launcher = {"/usr/bin/env", "LD_PRELOAD=" + shim}});
    unlink(shim.c_str());
    rmdir(folder);
    const std::string message = programs::name_of(c.program) + c.err;
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_FALSE(outcome.err.empty()) << "nothing written";
    EXPECT_TRUE(message.starts_with(outcome.err))
        << harness::escaped(outcome.err) << " is not the start of " << harness::escaped(message);
}

// A number with a run of digits longer than the memory the program may have: it is read in little
// memory, and is out of range unless the run is of leading zeros.
struct Long {
    std::string name;
    std::string program;
    std::string before;  // the input before the run of digits
    char digit;
    std::string after;
    std::string out;
    std::string err;  // after the program's name; empty: the run must succeed

    friend void PrintTo(const Long& c, std::ostream* os) { *os << c.name; }
};

constexpr std::size_t long_run = std::size_t{32} * 1024 * 1024;  // four times the address space the programs get

const Long longs[] = {
    {"SumDigits", programs::sum_two_integers, "", '7', " 5\n", sum_heading + "Int1: ", programs::out_of_range},
    {"SumSecondNegative", programs::sum_two_integers, "5 -", '9', "\n",
     sum_heading + "Int1: Int2: ", programs::out_of_range},
    {"SumLeadingZeros", programs::sum_two_integers, "+", '0', "42 -0\n", sum_heading + "Int1: Int2: 42 + 0 = 42\n", ""},
    {"QuotientLeadingZeros", programs::quotient_remainder, "-", '0', "2147483648 1\n",
     quotient_heading + "Enter dividend: Enter divisor: Quotient = -2147483648\nRemainder = 0\n", ""},
    {"QuotientDigitsThenMore", programs::quotient_remainder, "1 ", '1', "abc\n",
     quotient_heading + "Enter dividend: Enter divisor: ", programs::out_of_range},
};

class LongNumber : public testing::TestWithParam<Long> {};
INSTANTIATE_TEST_SUITE_P(Long, LongNumber, testing::ValuesIn(longs), testing::PrintToStringParamName());

TEST_P(LongNumber, IsReadInAFewMebibytes)
{
    if (programs::launched) {
        GTEST_SKIP() << "an emulator needs more memory than this limit allows to start at all";
    }
    if (PROVA_SANITIZED) {
        GTEST_SKIP() << "the sanitizers reserve far more address space than this limit allows";
    }
    const Long& c = GetParam();
    const std::string input = c.before + std::string(long_run, c.digit) + c.after;
    const harness::Outcome expected = c.err.empty() ? harness::Outcome{c.out, "", 0}
                                                    : harness::Outcome{c.out, programs::name_of(c.program) + c.err, 1};
    EXPECT_EQ(programs::run(c.program, input, {.address_space = long_run / 4}), expected);
}

}  // namespace
