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
    std::vector<std::pair<std::string, std::string>> steps{};  // the prompt to wait for, then what is typed
    std::string screen;
    int status = 0;
    harness::Terminal on{};  // which streams are on the terminal
    // Whether the cursor is known to start a line when the message comes. libc++ reads through
    // C's stdin, whose buffer a program cannot look into: there it is never known, and a line
    // feed comes first, so the screen shows an empty line before the message.
    bool lineStart = false;
    std::string out{};  // what standard output holds when it is not on the terminal
    std::string err{};  // what standard error holds when it is not on the terminal
    // A shell command that runs the program as "$@", for what comes before or after it.
    std::string around{};
    // The echo of a line pasted after the one the program reads. The terminal echoes a paste as
    // it takes it in, and may still be at it while the program answers the first line: its bytes
    // may come later on the screen than `screen` shows them, among the bytes after them.
    std::string pasted{};

    // gtest prints every parameter as it registers the tests: the name says enough.
    friend void PrintTo(const Session& c, std::ostream* os) { *os << c.name; }
};

// `text` as the terminal shows it: each line end as CR LF.
std::string on_screen(const std::string& text)
{
    std::string screen;
    for (const char c : text) {
        screen += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return screen;
}

using programs::ascii_prompt;
using programs::dividend_prompt;
using programs::divisor_prompt;
using programs::quotient_heading;
using programs::sum_first;
using programs::sum_heading;
using programs::sum_second;

// The messages as standard error holds them in a file: on the terminal, on_screen() of them.
const std::string ascii_ended = programs::name_of(programs::ascii_value) + programs::no_character;
const std::string sum_ended = programs::name_of(programs::sum_two_integers) + programs::end_of_input;
const std::string quotient_ended = programs::name_of(programs::quotient_remainder) + programs::end_of_input;
const std::string sum_rejected = programs::name_of(programs::sum_two_integers) + programs::not_a_number;
const std::string quotient_rejected = programs::name_of(programs::quotient_remainder) + programs::not_a_number;
const std::string by_zero = programs::name_of(programs::quotient_remainder) + programs::by_zero;
const std::string ascii_refused = programs::name_of(programs::ascii_value) + programs::refused_input;
const std::string sum_refused = programs::name_of(programs::sum_two_integers) + programs::refused_input;
const std::string quotient_refused = programs::name_of(programs::quotient_remainder) + programs::refused_input;
// The shell commands around a program: a read refused in the background, and echo off.
const std::string refused_waiting = R"(read -r go; set -m; trap '' TTIN; "$@" & wait $!)";
const std::string refused_stopped = R"(stty noflsh; set -m; trap '' TTIN; "$@"; bg >/dev/null; wait %1)";
const std::string unseen = R"(stty -echo; "$@")";
const std::string then_shell = R"("$@"; status=$?; read -r next; echo "next=$next"; exit $status)";

const Session sessions[] = {
    // The usual runs: what is typed shows where it was typed.
    {.name = "HelloWords", .program = programs::hello_words, .screen = on_screen(programs::greeting)},
    {.name = "SwapNumbers", .program = programs::swap_numbers, .screen = on_screen(programs::swap_text)},
    {.name = "SumTwoIntegers",
     .program = programs::sum_two_integers,
     .steps = {{sum_first, "3\n"}, {sum_second, "4\n"}},
     .screen = on_screen(sum_heading + sum_first + "3\n" + sum_second + "4\n" + programs::sum_result("3", "4", "7"))},
    {.name = "QuotientRemainder",
     .program = programs::quotient_remainder,
     .steps = {{dividend_prompt, "17\n"}, {divisor_prompt, "5\n"}},
     .screen = on_screen(quotient_heading + dividend_prompt + "17\n" + divisor_prompt + "5\n" +
                         programs::quotient_result("3", "2"))},
    {.name = "AsciiValue",
     .program = programs::ascii_value,
     .steps = {{ascii_prompt, "A\n"}},
     .screen = on_screen(ascii_prompt + "A\n" + programs::ascii_result("A", "65"))},

    {.name = "SumRejectsAWord",
     .program = programs::sum_two_integers,
     .steps = {{sum_first, "abc\n"}},
     .screen = on_screen(sum_heading) + sum_first + "abc\r\n" + on_screen(sum_rejected),
     .status = 1,
     .lineStart = true},
    // The rest of a rejected line is taken with it: the cursor is at the start of the line below.
    {.name = "QuotientRejectsAWord",
     .program = programs::quotient_remainder,
     .steps = {{dividend_prompt, "abc\n"}},
     .screen = on_screen(quotient_heading) + dividend_prompt + "abc\r\n" + on_screen(quotient_rejected),
     .status = 1,
     .lineStart = true},
    // Input that ends on the prompt's line leaves the cursor there: the message starts a line of
    // its own.
    {.name = "SumEndsAtTheSecondPrompt",
     .program = programs::sum_two_integers,
     .steps = {{sum_first, "3\n"}, {sum_second, "\x04"}},
     .screen = on_screen(sum_heading) + sum_first + "3\r\n" + sum_second + "\r\n" + on_screen(sum_ended),
     .status = 1},
    {.name = "QuotientEndsAfterASign",
     .program = programs::quotient_remainder,
     .steps = {{dividend_prompt, "-\x04\x04"}},  // the first Ctrl-D passes on the sign, the second ends the input
     .screen = on_screen(quotient_heading) + dividend_prompt + "-\r\n" + on_screen(quotient_rejected),
     .status = 1},
    {.name = "AsciiEndsAtOnce",
     .program = programs::ascii_value,
     .steps = {{ascii_prompt, "\x04"}},
     .screen = ascii_prompt + "\r\n" + on_screen(ascii_ended),
     .status = 1},

    // A message starts a line of its own: after the echo of Enter the cursor is at the start of
    // one; after anything else it is not, and the message starts with a line end.
    {.name = "SumRejectsAWordEndedByCtrlD",
     .program = programs::sum_two_integers,
     .steps = {{sum_first, "abc\x04"}},
     .screen = on_screen(sum_heading) + sum_first + "abc\r\n" + on_screen(sum_rejected),
     .status = 1},
    // The rest of the line was there before the second prompt showed: its echo is on the line
    // above.
    {.name = "SumRejectsTheRestOfALine",
     .program = programs::sum_two_integers,
     .steps = {{sum_first, "12abc\n"}},
     .screen = on_screen(sum_heading) + sum_first + "12abc\r\n" + sum_second + "\r\n" + on_screen(sum_rejected),
     .status = 1},
    // The line end left after the first number is no input still to come.
    {.name = "SumRejectsAWordTypedSecond",
     .program = programs::sum_two_integers,
     .steps = {{sum_first, "3\n"}, {sum_second, "abc\n"}},
     .screen = on_screen(sum_heading) + sum_first + "3\r\n" + sum_second + "abc\r\n" + on_screen(sum_rejected),
     .status = 1,
     .lineStart = true},
    {.name = "QuotientByZeroTypedOnOneLine",
     .program = programs::quotient_remainder,
     .steps = {{dividend_prompt, "17 0\n"}},
     .screen =
         on_screen(quotient_heading) + dividend_prompt + "17 0\r\n" + divisor_prompt + "\r\n" + on_screen(by_zero),
     .status = 1},
    {.name = "QuotientByZeroBeforeTextEndedByCtrlD",
     .program = programs::quotient_remainder,
     .steps = {{dividend_prompt, "17\n"}, {divisor_prompt, "0x\x04"}},
     .screen =
         on_screen(quotient_heading) + dividend_prompt + "17\r\n" + divisor_prompt + "0x\r\n" + on_screen(by_zero),
     .status = 1},
    {.name = "QuotientByZeroTyped",
     .program = programs::quotient_remainder,
     .steps = {{dividend_prompt, "17\n"}, {divisor_prompt, "0\n"}},
     .screen = on_screen(quotient_heading) + dividend_prompt + "17\r\n" + divisor_prompt + "0\r\n" + on_screen(by_zero),
     .status = 1,
     .lineStart = true},
    {.name = "QuotientByZeroEndedByCtrlD",
     .program = programs::quotient_remainder,
     .steps = {{dividend_prompt, "17\n"}, {divisor_prompt, "0\x04\x04"}},
     .screen = on_screen(quotient_heading) + dividend_prompt + "17\r\n" + divisor_prompt + "0\r\n" + on_screen(by_zero),
     .status = 1},

    // Enter on an empty line, then Ctrl-D: the echo of Enter put the cursor at a line start.
    {.name = "SumEndsAfterAnEmptyLine",
     .program = programs::sum_two_integers,
     .steps = {{sum_first, "\n\x04"}},
     .screen = on_screen(sum_heading) + sum_first + "\r\n" + on_screen(sum_ended),
     .status = 1,
     .lineStart = true},
    {.name = "QuotientEndsAfterAnEmptyLine",
     .program = programs::quotient_remainder,
     .steps = {{dividend_prompt, "\n\x04"}},
     .screen = on_screen(quotient_heading) + dividend_prompt + "\r\n" + on_screen(quotient_ended),
     .status = 1,
     .lineStart = true},
    {.name = "AsciiEndsAfterAnEmptyLine",
     .program = programs::ascii_value,
     .steps = {{ascii_prompt, "\n\x04"}},
     .screen = ascii_prompt + "\r\n" + on_screen(ascii_ended),
     .status = 1,
     .lineStart = true},

    // Lines pasted after the one the program stops in are the shell's to read.
    {.name = "SumLeavesThePastedNextLineToTheShell",
     .program = programs::sum_two_integers,
     .steps = {{sum_first, "abc\necho HELLO\n"}},
     .screen =
         on_screen(sum_heading) + sum_first + "abc\r\necho HELLO\r\n" + on_screen(sum_rejected) + "next=echo HELLO\r\n",
     .status = 1,
     .lineStart = true,
     .around = then_shell,
     .pasted = "echo HELLO\r\n"},
    {.name = "QuotientLeavesThePastedNextLineToTheShell",
     .program = programs::quotient_remainder,
     .steps = {{dividend_prompt, "17\n"}, {divisor_prompt, "0\necho HELLO\n"}},
     .screen = on_screen(quotient_heading) + dividend_prompt + "17\r\n" + divisor_prompt + "0\r\necho HELLO\r\n" +
               on_screen(by_zero) + "next=echo HELLO\r\n",
     .status = 1,
     .lineStart = true,
     .around = then_shell,
     .pasted = "echo HELLO\r\n"},

    // With echo off nothing typed shows: the prompt stands last.
    {.name = "SumRejectsAWordTypedUnseen",
     .program = programs::sum_two_integers,
     .steps = {{sum_first, "abc\n"}},
     .screen = on_screen(sum_heading) + sum_first + "\r\n" + on_screen(sum_rejected),
     .status = 1,
     .around = unseen},
    {.name = "QuotientByZeroTypedUnseen",
     .program = programs::quotient_remainder,
     .steps = {{dividend_prompt, "17\n"}, {divisor_prompt, "0\n"}},
     .screen = on_screen(quotient_heading) + dividend_prompt + divisor_prompt + "\r\n" + on_screen(by_zero),
     .status = 1,
     .around = unseen},
    {.name = "AsciiEndsAfterABlankLineTypedUnseen",
     .program = programs::ascii_value,
     .steps = {{ascii_prompt, " \n\x04"}},
     .screen = ascii_prompt + "\r\n" + on_screen(ascii_ended),
     .status = 1,
     .around = unseen},

    // A tab or a blank typed last leaves the cursor behind it, though Enter came before.
    {.name = "SumEndsAfterATab",
     .program = programs::sum_two_integers,
     .steps = {{sum_first, "\t\x04\x04"}},
     .screen = on_screen(sum_heading) + sum_first + "\t\r\n" + on_screen(sum_ended),
     .status = 1},
    {.name = "QuotientEndsAfterATab",
     .program = programs::quotient_remainder,
     .steps = {{dividend_prompt, "\t\x04\x04"}},
     .screen = on_screen(quotient_heading) + dividend_prompt + "\t\r\n" + on_screen(quotient_ended),
     .status = 1},
    {.name = "AsciiEndsAfterATab",
     .program = programs::ascii_value,
     .steps = {{ascii_prompt, "\t\x04\x04"}},
     .screen = ascii_prompt + "\t\r\n" + on_screen(ascii_ended),
     .status = 1},
    {.name = "SumEndsAfterAnEmptyLineAndBlanks",
     .program = programs::sum_two_integers,
     .steps = {{sum_first, "\n  \x04\x04"}},
     .screen = on_screen(sum_heading) + sum_first + "\r\n  \r\n" + on_screen(sum_ended),
     .status = 1},
    {.name = "QuotientEndsAfterAnEmptyLineAndBlanks",
     .program = programs::quotient_remainder,
     .steps = {{dividend_prompt, "\n  \x04\x04"}},
     .screen = on_screen(quotient_heading) + dividend_prompt + "\r\n  \r\n" + on_screen(quotient_ended),
     .status = 1},
    // Empty lines typed before the prompt showed are no answer to it: the prompt stands last.
    {.name = "AsciiEndsAfterEmptyLinesTypedAhead",
     .program = programs::ascii_value,
     .steps = {{"", "go\n\n\n"}, {ascii_prompt, "\x04"}},
     .screen = "go\r\n\r\n\r\n" + ascii_prompt + "\r\n" + on_screen(ascii_ended),
     .status = 1,
     .around = R"(read -r go; "$@")"},

    // A read the system refuses: a background job that ignores SIGTTIN may not read its terminal
    // (EIO). The shell reads the first line typed, so the next one waits for the program; or the
    // program is stopped with Ctrl-Z while it reads, and goes on in the background.
    {.name = "SumRefusedWithALineWaiting",
     .program = programs::sum_two_integers,
     .steps = {{"", "go\n17\n"}},
     .screen = "go\r\n17\r\n" + on_screen(sum_heading) + sum_first + "\r\n" + on_screen(sum_refused),
     .status = 1,
     .around = refused_waiting},
    {.name = "QuotientRefusedWithALineWaiting",
     .program = programs::quotient_remainder,
     .steps = {{"", "go\n17\n"}},
     .screen = "go\r\n17\r\n" + on_screen(quotient_heading) + dividend_prompt + "\r\n" + on_screen(quotient_refused),
     .status = 1,
     .around = refused_waiting},
    {.name = "AsciiRefusedWithALineWaiting",
     .program = programs::ascii_value,
     .steps = {{"", "go\nA\n"}},
     .screen = "go\r\nA\r\n" + ascii_prompt + "\r\n" + on_screen(ascii_refused),
     .status = 1,
     .around = refused_waiting},
    {.name = "SumRefusedInsideANumber",
     .program = programs::sum_two_integers,
     .steps = {{sum_first, "12\x04"}, {"12", "\x1a"}},
     .screen = on_screen(sum_heading) + sum_first + "12^Z\r\n" + on_screen(sum_refused),
     .status = 1,
     .around = refused_stopped},
    // The digits read before the refusal make no number: there is no second prompt.
    {.name = "QuotientRefusedInsideANumber",
     .program = programs::quotient_remainder,
     .steps = {{dividend_prompt, "12\x04"}, {"12", "\x1a"}},
     .screen = on_screen(quotient_heading) + dividend_prompt + "12^Z\r\n" + on_screen(quotient_refused),
     .status = 1,
     .around = refused_stopped},
    {.name = "QuotientRefusedAfterANumber",
     .program = programs::quotient_remainder,
     .steps = {{dividend_prompt, "17\n"}, {divisor_prompt, "\x1a"}},
     .screen = on_screen(quotient_heading) + dividend_prompt + "17\r\n" + divisor_prompt + "^Z\r\n" +
               on_screen(quotient_refused),
     .status = 1,
     .around = refused_stopped},

    // With line editing off a read takes all that was typed, so the pasted next line is lost to
    // the shell, and line ends echo as ^J: the message starts a line of its own.
    {.name = "SumReadsPastItsLineWithLineEditingOff",
     .program = programs::sum_two_integers,
     .steps = {{sum_first, "abc\necho NEXT\n"}},
     .screen = on_screen(sum_heading) + sum_first + "abc^Jecho NEXT^J\r\n" + on_screen(sum_rejected) + "next=\r\n",
     .status = 1,
     .around =
         R"(stty -icanon min 1; "$@"; status=$?; stty min 0 time 0; read -r next; echo "next=$next"; exit $status)"},

    // Input from a pipe has no echo: the cursor stays behind the prompt.
    {.name = "SumRejectsAPipedWord",
     .program = programs::sum_two_integers,
     .steps = {{sum_first, "abc\n"}},
     .screen = on_screen(sum_heading) + sum_first + "\r\n" + on_screen(sum_rejected),
     .status = 1,
     .on = {.in = false}},
    {.name = "QuotientByZeroPiped",
     .program = programs::quotient_remainder,
     .steps = {{dividend_prompt, "17 0\n"}},
     .screen = on_screen(quotient_heading) + dividend_prompt + divisor_prompt + "\r\n" + on_screen(by_zero),
     .status = 1,
     .on = {.in = false}},

    // The divisor arrives after the prompt showed, but from a pipe: nothing echoes it.
    {.name = "QuotientByZeroPipedLate",
     .program = programs::quotient_remainder,
     .steps = {{dividend_prompt, "17\n"}, {divisor_prompt, "0\n"}},
     .screen = on_screen(quotient_heading) + dividend_prompt + divisor_prompt + "\r\n" + on_screen(by_zero),
     .status = 1,
     .on = {.in = false}},
    // Standard error in a file holds the message line alone; standard error on the terminal
    // below output that goes to a pipe needs no line end before the message.
    {.name = "SumErrorsToAFile",
     .program = programs::sum_two_integers,
     .steps = {{sum_first, "abc\x04"}},
     .screen = on_screen(sum_heading) + sum_first + "abc",
     .status = 1,
     .on = {.err = false},
     .err = sum_rejected},
    {.name = "SumOutputToAPipe",
     .program = programs::sum_two_integers,
     .screen = on_screen(sum_ended),
     .status = 1,
     .on = {.in = false, .out = false},
     .lineStart = true,
     .out = sum_heading + sum_first},
    {.name = "QuotientErrorsToAFile",
     .program = programs::quotient_remainder,
     .steps = {{dividend_prompt, "17 0\n"}},
     .screen = on_screen(quotient_heading) + dividend_prompt + "17 0\r\n" + divisor_prompt,
     .status = 1,
     .on = {.err = false},
     .err = by_zero},
    {.name = "QuotientOutputToAPipe",
     .program = programs::quotient_remainder,
     .screen = on_screen(quotient_ended),
     .status = 1,
     .on = {.in = false, .out = false},
     .lineStart = true,
     .out = quotient_heading + dividend_prompt},
    {.name = "AsciiErrorsToAFile",
     .program = programs::ascii_value,
     .steps = {{ascii_prompt, "\x04"}},
     .screen = ascii_prompt,
     .status = 1,
     .on = {.err = false},
     .err = ascii_ended},
    {.name = "AsciiOutputToAPipe",
     .program = programs::ascii_value,
     .screen = on_screen(ascii_ended),
     .status = 1,
     .on = {.in = false, .out = false},
     .lineStart = true,
     .out = ascii_prompt},
    // With standard output in a file, the screen shows only the echo of what was typed, and
    // then the message.
    {.name = "SumRejectsAWordEndedByCtrlDOutputToAFile",
     .program = programs::sum_two_integers,
     .steps = {{sum_first, "abc\x04"}},
     .screen = "abc\r\n" + on_screen(sum_rejected),
     .status = 1,
     .on = {.out = false},
     .out = sum_heading + sum_first},
    // The sign was typed: the message starts a line of its own behind its echo.
    {.name = "SumEndsAfterASignOutputToAFile",
     .program = programs::sum_two_integers,
     .steps = {{sum_first, "-\x04\x04"}},
     .screen = "-\r\n" + on_screen(sum_rejected),
     .status = 1,
     .on = {.out = false},
     .out = sum_heading + sum_first},
    {.name = "SumEndsAtOnceOutputToAFile",
     .program = programs::sum_two_integers,
     .steps = {{sum_first, "\x04"}},
     .screen = on_screen(sum_ended),
     .status = 1,
     .on = {.out = false},
     .lineStart = true,
     .out = sum_heading + sum_first},
    // Nothing was typed after the second prompt: the echo of the first answer's Enter is last.
    {.name = "SumEndsAtTheSecondPromptOutputToAFile",
     .program = programs::sum_two_integers,
     .steps = {{sum_first, "3\n"}, {sum_second, "\x04"}},
     .screen = "3\r\n" + on_screen(sum_ended),
     .status = 1,
     .on = {.out = false},
     .lineStart = true,
     .out = sum_heading + sum_first + sum_second},
    {.name = "QuotientEndsAtTheSecondPromptOutputToAFile",
     .program = programs::quotient_remainder,
     .steps = {{dividend_prompt, "17\n"}, {divisor_prompt, "\x04"}},
     .screen = "17\r\n" + on_screen(quotient_ended),
     .status = 1,
     .on = {.out = false},
     .lineStart = true,
     .out = quotient_heading + dividend_prompt + divisor_prompt},
    {.name = "QuotientByZeroEndedByCtrlDOutputToAFile",
     .program = programs::quotient_remainder,
     .steps = {{dividend_prompt, "17\n"}, {divisor_prompt, "0\x04\x04"}},
     .screen = "17\r\n0\r\n" + on_screen(by_zero),
     .status = 1,
     .on = {.out = false},
     .out = quotient_heading + dividend_prompt + divisor_prompt},
    {.name = "AsciiEndsAfterBlanksOutputToAFile",
     .program = programs::ascii_value,
     .steps = {{ascii_prompt, "  \x04\x04"}},
     .screen = "  \r\n" + on_screen(ascii_ended),
     .status = 1,
     .on = {.out = false},
     .out = ascii_prompt},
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
    harness::Outcome expected{.out = s.out, .err = s.err, .status = s.status, .screen = s.screen};
    std::string& want = expected.screen;
    if (programs::libcxx && s.lineStart) {
        want.insert(want.find(programs::name_of(s.program) + ": "), "\r\n");
    }
    const harness::Outcome outcome = process.finish();
    if (!s.pasted.empty()) {
        const std::string& shown = outcome.screen;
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
