// The programs on a real (pseudo-)terminal, typed at as a person would: wait for each prompt,
// type the answer and Enter, and read the whole screen. The terminal echoes what is typed and
// shows each line end as CR LF.
#include "harness.hpp"
#include "programs.hpp"

#include <gtest/gtest.h>
#include <cstddef>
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
    harness::Terminal on{};  // which streams are on the terminal
    // Whether the cursor is known to start a line when the message comes. libc++ reads through
    // C's stdin, whose buffer a program cannot look into: there it is never known, and a line
    // feed comes first, so the screen shows an empty line before the message.
    bool lineStart = false;
    std::string off{};  // what the one of standard output and error that is not on it holds
    // A shell command that runs the program as "$@", for what comes before or after it.
    std::string around{};
    // The echo of a line pasted after the one the program reads. The terminal echoes a paste as
    // it takes it in, and may still be at it while the program answers the first line: its bytes
    // may come later on the screen than `screen` shows them, among the bytes after them.
    std::string pasted{};

    // gtest prints every parameter as it registers the tests: the name says enough.
    friend void PrintTo(const Session& c, std::ostream* os) { *os << c.name; }
};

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
     1,
     {},
     true},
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

    // A message starts a line of its own: after the echo of Enter the cursor is at the start of
    // one; after anything else it is not, and the message starts with a line end.
    {"SumRejectsAWordEndedByCtrlD",
     programs::sum_two_integers,
     {{"Int1: ", "abc\x04"}},
     "- Sum of Two integers -\r\nInt1: abc\r\nsum_two_integers: expected a whole number\r\n",
     1},
    // The rest of the line was there before the second prompt showed: its echo is on the line
    // above.
    {"SumRejectsTheRestOfALine",
     programs::sum_two_integers,
     {{"Int1: ", "12abc\n"}},
     "- Sum of Two integers -\r\nInt1: 12abc\r\nInt2: \r\nsum_two_integers: expected a whole number\r\n",
     1},
    // The line end left after the first number is no input still to come.
    {"SumRejectsAWordTypedSecond",
     programs::sum_two_integers,
     {{"Int1: ", "3\n"}, {"Int2: ", "abc\n"}},
     "- Sum of Two integers -\r\nInt1: 3\r\nInt2: abc\r\nsum_two_integers: expected a whole number\r\n",
     1,
     {},
     true},
    {"QuotientByZeroTypedOnOneLine",
     programs::quotient_remainder,
     {{"Enter dividend: ", "17 0\n"}},
     "- Quotient & Remainder -\r\nEnter dividend: 17 0\r\nEnter divisor: \r\nquotient_remainder: division by zero\r\n",
     1},
    {"QuotientByZeroBeforeTextEndedByCtrlD",
     programs::quotient_remainder,
     {{"Enter dividend: ", "17\n"}, {"Enter divisor: ", "0x\x04"}},
     "- Quotient & Remainder -\r\nEnter dividend: 17\r\nEnter divisor: 0x\r\nquotient_remainder: division by zero\r\n",
     1},
    {"QuotientByZeroTyped",
     programs::quotient_remainder,
     {{"Enter dividend: ", "17\n"}, {"Enter divisor: ", "0\n"}},
     "- Quotient & Remainder -\r\nEnter dividend: 17\r\nEnter divisor: 0\r\nquotient_remainder: division by zero\r\n",
     1,
     {},
     true},
    {"QuotientByZeroEndedByCtrlD",
     programs::quotient_remainder,
     {{"Enter dividend: ", "17\n"}, {"Enter divisor: ", "0\x04\x04"}},
     "- Quotient & Remainder -\r\nEnter dividend: 17\r\nEnter divisor: 0\r\nquotient_remainder: division by zero\r\n",
     1},

    // Enter on an empty line, then Ctrl-D: the echo of Enter put the cursor at a line start.
    {"SumEndsAfterAnEmptyLine",
     programs::sum_two_integers,
     {{"Int1: ", "\n\x04"}},
     "- Sum of Two integers -\r\nInt1: \r\nsum_two_integers: end of input: expected a whole number\r\n",
     1,
     {},
     true},
    {"QuotientEndsAfterAnEmptyLine",
     programs::quotient_remainder,
     {{"Enter dividend: ", "\n\x04"}},
     "- Quotient & Remainder -\r\nEnter dividend: \r\nquotient_remainder: end of input: expected a whole number\r\n",
     1,
     {},
     true},
    {"AsciiEndsAfterAnEmptyLine",
     programs::ascii_value,
     {{"Enter a character: ", "\n\x04"}},
     "Enter a character: \r\nascii_value: end of input: expected a character\r\n",
     1,
     {},
     true},

    // Lines pasted after the one the program stops in are the shell's to read.
    {"SumLeavesThePastedNextLineToTheShell",
     programs::sum_two_integers,
     {{"Int1: ", "abc\necho HELLO\n"}},
     "- Sum of Two integers -\r\nInt1: abc\r\necho HELLO\r\nsum_two_integers: expected a whole number\r\n"
     "next=echo HELLO\r\n",
     1,
     {},
     true,
     {},
     R"("$@"; status=$?; read -r next; echo "next=$next"; exit $status)",
     "echo HELLO\r\n"},
    {"QuotientLeavesThePastedNextLineToTheShell",
     programs::quotient_remainder,
     {{"Enter dividend: ", "17\n"}, {"Enter divisor: ", "0\necho HELLO\n"}},
     "- Quotient & Remainder -\r\nEnter dividend: 17\r\nEnter divisor: 0\r\necho HELLO\r\n"
     "quotient_remainder: division by zero\r\nnext=echo HELLO\r\n",
     1,
     {},
     true,
     {},
     R"("$@"; status=$?; read -r next; echo "next=$next"; exit $status)",
     "echo HELLO\r\n"},

    // With echo off nothing typed shows: the prompt stands last.
    {"SumRejectsAWordTypedUnseen",
     programs::sum_two_integers,
     {{"Int1: ", "abc\n"}},
     "- Sum of Two integers -\r\nInt1: \r\nsum_two_integers: expected a whole number\r\n",
     1,
     {},
     false,
     {},
     R"(stty -echo; "$@")"},
    {"QuotientByZeroTypedUnseen",
     programs::quotient_remainder,
     {{"Enter dividend: ", "17\n"}, {"Enter divisor: ", "0\n"}},
     "- Quotient & Remainder -\r\nEnter dividend: Enter divisor: \r\nquotient_remainder: division by zero\r\n",
     1,
     {},
     false,
     {},
     R"(stty -echo; "$@")"},
    {"AsciiEndsAfterABlankLineTypedUnseen",
     programs::ascii_value,
     {{"Enter a character: ", " \n\x04"}},
     "Enter a character: \r\nascii_value: end of input: expected a character\r\n",
     1,
     {},
     false,
     {},
     R"(stty -echo; "$@")"},

    // A tab or a blank typed last leaves the cursor behind it, though Enter came before.
    {"SumEndsAfterATab",
     programs::sum_two_integers,
     {{"Int1: ", "\t\x04\x04"}},
     "- Sum of Two integers -\r\nInt1: \t\r\nsum_two_integers: end of input: expected a whole number\r\n",
     1},
    {"QuotientEndsAfterATab",
     programs::quotient_remainder,
     {{"Enter dividend: ", "\t\x04\x04"}},
     "- Quotient & Remainder -\r\nEnter dividend: \t\r\nquotient_remainder: end of input: expected a whole number\r\n",
     1},
    {"AsciiEndsAfterATab",
     programs::ascii_value,
     {{"Enter a character: ", "\t\x04\x04"}},
     "Enter a character: \t\r\nascii_value: end of input: expected a character\r\n",
     1},
    {"SumEndsAfterAnEmptyLineAndBlanks",
     programs::sum_two_integers,
     {{"Int1: ", "\n  \x04\x04"}},
     "- Sum of Two integers -\r\nInt1: \r\n  \r\nsum_two_integers: end of input: expected a whole number\r\n",
     1},
    {"QuotientEndsAfterAnEmptyLineAndBlanks",
     programs::quotient_remainder,
     {{"Enter dividend: ", "\n  \x04\x04"}},
     "- Quotient & Remainder -\r\nEnter dividend: \r\n  \r\nquotient_remainder: end of input: expected a whole "
     "number\r\n",
     1},
    // Empty lines typed before the prompt showed are no answer to it: the prompt stands last.
    {"AsciiEndsAfterEmptyLinesTypedAhead",
     programs::ascii_value,
     {{"", "go\n\n\n"}, {"Enter a character: ", "\x04"}},
     "go\r\n\r\n\r\nEnter a character: \r\nascii_value: end of input: expected a character\r\n",
     1,
     {},
     false,
     {},
     R"(read -r go; "$@")"},

    // A read the system refuses: a background job that ignores SIGTTIN may not read its terminal
    // (EIO). The shell reads the first line typed, so the next one waits for the program; or the
    // program is stopped with Ctrl-Z while it reads, and goes on in the background.
    {"SumRefusedWithALineWaiting",
     programs::sum_two_integers,
     {{"", "go\n17\n"}},
     "go\r\n17\r\n- Sum of Two integers -\r\nInt1: \r\nsum_two_integers: read error: Input/output error\r\n",
     1,
     {},
     false,
     {},
     R"(read -r go; set -m; trap '' TTIN; "$@" & wait $!)"},
    {"QuotientRefusedWithALineWaiting",
     programs::quotient_remainder,
     {{"", "go\n17\n"}},
     "go\r\n17\r\n- Quotient & Remainder -\r\nEnter dividend: \r\nquotient_remainder: read error: Input/output "
     "error\r\n",
     1,
     {},
     false,
     {},
     R"(read -r go; set -m; trap '' TTIN; "$@" & wait $!)"},
    {"AsciiRefusedWithALineWaiting",
     programs::ascii_value,
     {{"", "go\nA\n"}},
     "go\r\nA\r\nEnter a character: \r\nascii_value: read error: Input/output error\r\n",
     1,
     {},
     false,
     {},
     R"(read -r go; set -m; trap '' TTIN; "$@" & wait $!)"},
    {"SumRefusedInsideANumber",
     programs::sum_two_integers,
     {{"Int1: ", "12\x04"}, {"12", "\x1a"}},
     "- Sum of Two integers -\r\nInt1: 12^Z\r\nsum_two_integers: read error: Input/output error\r\n",
     1,
     {},
     false,
     {},
     R"(stty noflsh; set -m; trap '' TTIN; "$@"; bg >/dev/null; wait %1)"},
    {"QuotientRefusedAfterANumber",
     programs::quotient_remainder,
     {{"Enter dividend: ", "17\n"}, {"Enter divisor: ", "\x1a"}},
     "- Quotient & Remainder -\r\nEnter dividend: 17\r\nEnter divisor: ^Z\r\nquotient_remainder: read error: "
     "Input/output error\r\n",
     1,
     {},
     false,
     {},
     R"(stty noflsh; set -m; trap '' TTIN; "$@"; bg >/dev/null; wait %1)"},

    // With line editing off a read takes all that was typed, so the pasted next line is lost to
    // the shell, and line ends echo as ^J: the message starts a line of its own.
    {"SumReadsPastItsLineWithLineEditingOff",
     programs::sum_two_integers,
     {{"Int1: ", "abc\necho NEXT\n"}},
     "- Sum of Two integers -\r\nInt1: abc^Jecho NEXT^J\r\nsum_two_integers: expected a whole number\r\nnext=\r\n",
     1,
     {},
     false,
     {},
     R"(stty -icanon min 1; "$@"; status=$?; stty min 0 time 0; read -r next; echo "next=$next"; exit $status)"},

    // Input from a pipe has no echo: the cursor stays behind the prompt.
    {"SumRejectsAPipedWord",
     programs::sum_two_integers,
     {{"Int1: ", "abc\n"}},
     "- Sum of Two integers -\r\nInt1: \r\nsum_two_integers: expected a whole number\r\n",
     1,
     {.in = false}},
    {"QuotientByZeroPiped",
     programs::quotient_remainder,
     {{"Enter dividend: ", "17 0\n"}},
     "- Quotient & Remainder -\r\nEnter dividend: Enter divisor: \r\nquotient_remainder: division by zero\r\n",
     1,
     {.in = false}},

    // The divisor arrives after the prompt showed, but from a pipe: nothing echoes it.
    {"QuotientByZeroPipedLate",
     programs::quotient_remainder,
     {{"Enter dividend: ", "17\n"}, {"Enter divisor: ", "0\n"}},
     "- Quotient & Remainder -\r\nEnter dividend: Enter divisor: \r\nquotient_remainder: division by zero\r\n",
     1,
     {.in = false}},
    // Standard error in a file holds the message line alone; standard error on the terminal
    // below output that goes to a pipe needs no line end before the message.
    {"SumErrorsToAFile",
     programs::sum_two_integers,
     {{"Int1: ", "abc\x04"}},
     "- Sum of Two integers -\r\nInt1: abc",
     1,
     {.err = false},
     false,
     "sum_two_integers: expected a whole number\n"},
    {"SumOutputToAPipe",
     programs::sum_two_integers,
     {},
     "sum_two_integers: end of input: expected a whole number\r\n",
     1,
     {.in = false, .out = false},
     true,
     "- Sum of Two integers -\nInt1: "},
    {"QuotientErrorsToAFile",
     programs::quotient_remainder,
     {{"Enter dividend: ", "17 0\n"}},
     "- Quotient & Remainder -\r\nEnter dividend: 17 0\r\nEnter divisor: ",
     1,
     {.err = false},
     false,
     "quotient_remainder: division by zero\n"},
    {"QuotientOutputToAPipe",
     programs::quotient_remainder,
     {},
     "quotient_remainder: end of input: expected a whole number\r\n",
     1,
     {.in = false, .out = false},
     true,
     "- Quotient & Remainder -\nEnter dividend: "},
    {"AsciiErrorsToAFile",
     programs::ascii_value,
     {{"Enter a character: ", "\x04"}},
     "Enter a character: ",
     1,
     {.err = false},
     false,
     "ascii_value: end of input: expected a character\n"},
    {"AsciiOutputToAPipe",
     programs::ascii_value,
     {},
     "ascii_value: end of input: expected a character\r\n",
     1,
     {.in = false, .out = false},
     true,
     "Enter a character: "},
    // With standard output in a file, the screen shows only the echo of what was typed, and
    // then the message.
    {"SumRejectsAWordEndedByCtrlDOutputToAFile",
     programs::sum_two_integers,
     {{"Int1: ", "abc\x04"}},
     "abc\r\nsum_two_integers: expected a whole number\r\n",
     1,
     {.out = false},
     false,
     "- Sum of Two integers -\nInt1: "},
    // The sign was typed: the message starts a line of its own behind its echo.
    {"SumEndsAfterASignOutputToAFile",
     programs::sum_two_integers,
     {{"Int1: ", "-\x04\x04"}},
     "-\r\nsum_two_integers: expected a whole number\r\n",
     1,
     {.out = false},
     false,
     "- Sum of Two integers -\nInt1: "},
    {"SumEndsAtOnceOutputToAFile",
     programs::sum_two_integers,
     {{"Int1: ", "\x04"}},
     "sum_two_integers: end of input: expected a whole number\r\n",
     1,
     {.out = false},
     true,
     "- Sum of Two integers -\nInt1: "},
    {"QuotientByZeroEndedByCtrlDOutputToAFile",
     programs::quotient_remainder,
     {{"Enter dividend: ", "17\n"}, {"Enter divisor: ", "0\x04\x04"}},
     "17\r\n0\r\nquotient_remainder: division by zero\r\n",
     1,
     {.out = false},
     false,
     "- Quotient & Remainder -\nEnter dividend: Enter divisor: "},
    {"AsciiEndsAfterBlanksOutputToAFile",
     programs::ascii_value,
     {{"Enter a character: ", "  \x04\x04"}},
     "  \r\nascii_value: end of input: expected a character\r\n",
     1,
     {.out = false},
     false,
     "Enter a character: "},
};

// Whether `shown` holds the bytes of `a` and of `b`, each in its order, and nothing else.
bool interleaved(const std::string& shown, const std::string& a, const std::string& b)
{
    if (shown.size() != a.size() + b.size()) {
        return false;
    }
    // can[i][j]: the first i + j bytes shown are the first i of a and the first j of b.
    std::vector<std::vector<bool>> can(a.size() + 1, std::vector<bool>(b.size() + 1, false));
    can[0][0] = true;
    for (std::size_t i = 0; i <= a.size(); ++i) {
        for (std::size_t j = 0; j <= b.size(); ++j) {
            const bool fromA = i > 0 && can[i - 1][j] && a[i - 1] == shown[i + j - 1];
            const bool fromB = j > 0 && can[i][j - 1] && b[j - 1] == shown[i + j - 1];
            can[i][j] = can[i][j] || fromA || fromB;
        }
    }
    return can[a.size()][b.size()];
}

class OnATerminal : public testing::TestWithParam<Session> {};
INSTANTIATE_TEST_SUITE_P(Sessions, OnATerminal, testing::ValuesIn(sessions), testing::PrintToStringParamName());

TEST_P(OnATerminal, ShowsTheExpectedScreen)
{
    if (programs::windows) {
        GTEST_SKIP() << "Windows programs meet a console, not a terminal: wine draws one with escape sequences";
    }
    const Session& s = GetParam();
    // (A shell ignores a signal for the program with "trap ''".)
    if (!programs::no_ignored_signal.empty() && s.around.find("trap ''") != std::string::npos) {
        GTEST_SKIP() << programs::no_ignored_signal;
    }
    harness::Launch how{.terminal = s.on};
    std::string program = s.program;
    if (s.around.empty()) {
        how = programs::as_tested(how);
    } else {
        // The shell starts the program, through its launcher if it has one.
        how.args = {"-c", s.around, "sh"};
        how.args.insert(how.args.end(), programs::launcher.begin(), programs::launcher.end());
        how.args.push_back(s.program);
        program = "/bin/sh";
    }
    harness::Process process(program, how);
    for (const auto& [prompt, typed] : s.steps) {
        ASSERT_TRUE(process.await(prompt))
            << "no prompt \"" << harness::escaped(prompt) << "\": " << process.describe();
        // A person answers once the program waits: typing sooner races its look at whether
        // input is already there, and may show an empty line before a message.
        ASSERT_TRUE(process.await_read()) << "not reading its input: " << process.describe();
        // What comes before a Ctrl-D is typed first, and shows before the Ctrl-D passes it on.
        const std::size_t end = typed.find('\x04');
        if (end != std::string::npos && end > 0) {
            ASSERT_TRUE(process.type_echoed(typed.substr(0, end))) << "no echo: " << process.describe();
            process.type(typed.substr(end));
        } else {
            process.type(typed);
        }
    }
    harness::Outcome expected =
        s.on.out ? harness::Outcome{s.screen, s.off, s.status} : harness::Outcome{s.off, s.screen, s.status};
    std::string& want = s.on.out ? expected.out : expected.err;
    if (programs::libcxx && s.lineStart) {
        want.insert(want.find(programs::name_of(s.program) + ": "), "\r\n");
    }
    const harness::Outcome outcome = process.finish();
    if (!s.pasted.empty()) {
        const std::string& shown = s.on.out ? outcome.out : outcome.err;
        const std::size_t at = want.find(s.pasted);
        const std::string before = want.substr(0, at);
        const std::string after = want.substr(at + s.pasted.size());
        if (shown.starts_with(before) && interleaved(shown.substr(before.size()), s.pasted, after)) {
            want = shown;
        }
    }
    EXPECT_EQ(outcome, expected);
}

}  // namespace
