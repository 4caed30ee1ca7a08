// The harness against children that misbehave on purpose: each run must come back within its
// patience, without spinning, with an outcome that says what happened, and with the child
// started as a shell would start it.
#include "harness.hpp"
#include "programs.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Children that are meant to run too long get this much patience, not the usual ten seconds.
constexpr milliseconds brief{500};

struct Hostile {
    std::string name;
    std::string script;  // run by /bin/sh -c
    std::string input;
    harness::Launch how;
    std::optional<std::string> out;  // nothing: not predictable, not checked
    std::string err;
    int status = 0;
    bool timed_out = false;

    // gtest prints every parameter as it registers the tests: the name says enough.
    friend void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }
};

// Nothing blocked and nothing ignored, as a shell starts a command.
const std::string shell_signals = "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n";
const std::string show_signals = "exec grep -E '^Sig(Blk|Ign)' /proc/self/status";
// ls holds the directory it lists open, as fd 3: any descriptor the child inherited shows as 3
// and pushes ls's own to 4.
const std::string show_descriptors = "exec ls -1 /proc/self/fd";
// Lines, not one long line: a terminal throws away what does not fit in a line, but it keeps
// whole lines until it has no room, and then takes no more.
const std::string a_lot = [] {
    std::string lines;
    for (int i = 0; i < 32768; ++i) {
        lines += "abc\n";
    }
    return lines;
}();

const Hostile hostile[] = {
    // Typed bytes wait in the poll loop once the terminal's buffer is full; the echo of what
    // the terminal took is on the screen, so the screen is not checked.
    {"TerminalThatIsNeverRead",
     "exec sleep 30",
     a_lot,
     {.terminal = harness::Terminal{}, .patience = brief},
     std::nullopt,
     "",
     137,
     true},
    {"OutputsClosedWithInputPending",
     "exec >&- 2>&-; exec sleep 0.5",
     a_lot,
     {.patience = milliseconds{5000}},
     "",
     "",
     0,
     false},
    {"EverythingClosedAndRunningOn", "exec <&- >&- 2>&-; exec sleep 30", "abc", {.patience = brief}, "", "", 137, true},
    {"SignalsOnAPipe", show_signals, "", {}, shell_signals, "", 0, false},
    {"SignalsOnATerminal",
     show_signals,
     "",
     {.terminal = harness::Terminal{}},
     "SigBlk:\t0000000000000000\r\nSigIgn:\t0000000000000000\r\n",
     "",
     0,
     false},
    // What a case asks for stays: SIGXFSZ (bit 25) ignored, so a write past the limit fails.
    {"SignalsWithAFileSizeLimit",
     show_signals,
     "",
     {.out = harness::Output::limited, .room = 1000},
     "SigBlk:\t0000000000000000\nSigIgn:\t0000000001000000\n",
     "",
     0,
     false},
    // Ignored as asked, glibc's own two signals (32 and 33) too, as make and ninja start us.
    {"SignalsIgnoredAsAsked",
     show_signals,
     "",
     {.ignored = {SIGINT, 32, 33}},
     "SigBlk:\t0000000000000000\nSigIgn:\t0000000180000002\n",
     "",
     0,
     false},
    {"DescriptorsOnAPipe", show_descriptors, "", {}, "0\n1\n2\n3\n", "", 0, false},
    {"DescriptorsOnATerminal",
     show_descriptors,
     "",
     {.terminal = harness::Terminal{}},
     "0\r\n1\r\n2\r\n3\r\n",
     "",
     0,
     false},
    {"DescriptorsWithAFullDevice",
     show_descriptors + " >&2",
     "",
     {.out = harness::Output::full},
     "",
     "0\n1\n2\n3\n",
     0,
     false},
    {"DescriptorsWithAFileSizeLimit",
     show_descriptors,
     "",
     {.out = harness::Output::limited, .room = 1000},
     "0\n1\n2\n3\n",
     "",
     0,
     false},
};

// The outcome says that /bin/sh, given `input`, ran past `patience` and was killed (and how long
// it waited for a CPU besides, if it did).
void expect_time_out(const harness::Outcome& outcome, const std::string& input, milliseconds patience)
{
    EXPECT_TRUE(outcome.timeout.starts_with("/bin/sh given \"" + harness::escaped(input, 200) +
                                            "\" was still running after " + std::to_string(patience.count()) + " ms"))
        << outcome.timeout;
    EXPECT_TRUE(outcome.timeout.ends_with(" and was killed")) << outcome.timeout;
}

std::chrono::microseconds cpu_time()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto micros = [](const timeval& t) {
        return std::chrono::seconds{t.tv_sec} + std::chrono::microseconds{t.tv_usec};
    };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

std::size_t open_descriptors()
{
    std::size_t count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (readdir(dir) != nullptr) {
        ++count;
    }
    closedir(dir);
    return count;
}

// The test process as a runner may leave it: a descriptor that is not close-on-exec (ctest's
// log, say) and a signal blocked. Neither may reach the child.
class HostileChild : public testing::TestWithParam<Hostile> {
protected:
    void SetUp() override
    {
        sigset_t usr1;
        sigemptyset(&usr1);
        sigaddset(&usr1, SIGUSR1);
        sigprocmask(SIG_BLOCK, &usr1, &mask_);
        inherited_ = open("/dev/null", O_RDONLY);  // NOLINT(android-cloexec-open): inherited on purpose
        descriptors_ = open_descriptors();
    }

    void TearDown() override
    {
        EXPECT_EQ(open_descriptors(), descriptors_) << "the harness left a descriptor open";
        close(inherited_);
        sigprocmask(SIG_SETMASK, &mask_, nullptr);
    }

private:
    sigset_t mask_{};
    int inherited_ = -1;
    std::size_t descriptors_ = 0;
};
INSTANTIATE_TEST_SUITE_P(Harness, HostileChild, testing::ValuesIn(hostile), testing::PrintToStringParamName());

TEST_P(HostileChild, ComesBackInTimeWithWhatHappened)
{
    const Hostile& h = GetParam();
    harness::Launch how = h.how;
    how.args = {"-c", h.script};

    const auto cpu_before = cpu_time();
    const auto started = Clock::now();
    const harness::Outcome outcome = harness::run("/bin/sh", h.input, how);
    const auto took = Clock::now() - started;
    const auto cpu = cpu_time() - cpu_before;

    if (h.out) {
        // On a terminal, what standard output writes is on the screen.
        EXPECT_EQ(h.how.terminal ? outcome.screen : outcome.out, *h.out);
    }
    EXPECT_EQ(outcome.err, h.err);
    EXPECT_EQ(outcome.status, h.status);
    EXPECT_EQ(outcome.timed_out(), h.timed_out) << outcome.timeout;
    if (h.timed_out) {
        expect_time_out(outcome, h.input, how.patience);
    }
    EXPECT_LT(took, how.patience + brief);
    EXPECT_LT(cpu, milliseconds{100}) << "the harness spun while it waited";
}

// A machine that runs more than it has cores: a child that needs a little time of a CPU but gets
// it late still ends, past its patience, while a child that hangs still times out, whether it
// sleeps in a read or spins. The test, its child and busy threads share one CPU.
struct Busy {
    std::string name;
    std::string script;  // run by /bin/sh -c
    harness::Launch how;
    bool timed_out;

    friend void PrintTo(const Busy& c, std::ostream* os) { *os << c.name; }
};

// Shorter than the child's turns in the CPU's queue, the last of which is still going on when
// its time is up.
constexpr milliseconds starved_patience{30};
const Busy busy[] = {
    // perl counts the time of a CPU it used, which no load makes longer, and it is in every
    // Debian system.
    {"ChildThatNeedsALittleCpu",
     "exec perl -e 'do { 1 for 1 .. 10000 } while (times)[0] + (times)[1] < 0.02'",
     {.patience = starved_patience},
     false},
    {"ChildAsleepInARead", "exec cat", {.terminal = harness::Terminal{}, .patience = starved_patience}, true},
    {"ChildThatSpins", "while :; do :; done", {.patience = starved_patience}, true},
};

class OnABusyCpu : public testing::TestWithParam<Busy> {
protected:
    static constexpr int loops = 9;

    void SetUp() override
    {
        // The children's programs, read once before the CPU is busy: starting one from a cold
        // disk waits for the disk, which is not the wait for a CPU that this is about.
        ASSERT_EQ(harness::run("/bin/sh", "", {.args = {"-c", "perl -e 1 && cat </dev/null"}}).status, 0);
        ASSERT_EQ(sched_getaffinity(0, sizeof mask_, &mask_), 0);
        std::size_t cpu = 0;
        while (!CPU_ISSET(cpu, &mask_)) {
            ++cpu;
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        // Threads start on their creator's CPUs, and so does the child.
        for (int i = 0; i < loops; ++i) {
            busy_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
        }
    }

    void TearDown() override
    {
        stop_ = true;
        for (std::thread& thread : busy_) {
            thread.join();
        }
        sched_setaffinity(0, sizeof mask_, &mask_);
    }

private:
    cpu_set_t mask_{};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> busy_;
};
INSTANTIATE_TEST_SUITE_P(Harness, OnABusyCpu, testing::ValuesIn(busy), testing::PrintToStringParamName());

TEST_P(OnABusyCpu, TimesOutOnlyWhatHangs)
{
    if (!std::ifstream("/proc/self/schedstat")) {
        GTEST_SKIP() << "this kernel does not say how long a process waited for a CPU: patience is plain time";
    }
    const Busy& b = GetParam();
    harness::Launch how = b.how;
    how.args = {"-c", b.script};

    const auto started = Clock::now();
    const harness::Outcome outcome = harness::run("/bin/sh", "", how);
    const auto took = Clock::now() - started;

    EXPECT_EQ(outcome.timed_out(), b.timed_out) << outcome.timeout;
    if (b.timed_out) {
        EXPECT_EQ(outcome.status, 137);
        expect_time_out(outcome, "", how.patience);
    } else {
        EXPECT_EQ(outcome, (harness::Outcome{"", "", 0}));
        EXPECT_GT(took, how.patience) << "the child was not kept waiting: this tests nothing";
    }
}

// A session types once the program waits for its answer: asleep in a read of its standard input,
// not in any other wait, and the program, not a shell that started it.
struct Wait {
    std::string name;
    std::string script;  // run by /bin/sh -c
    bool reads;

    friend void PrintTo(const Wait& c, std::ostream* os) { *os << c.name; }
};

const Wait waits[] = {
    {"ForAReadOfStandardInput", "exec cat", true},
    {"ForTheProgramThatAShellStarted", "cat; true", true},
    {"NotForASleep", "exec sleep 5", false},
    {"NotForAReadOfAnotherDescriptor", "exec cat /dev/fd/3 3<&0", false},
};

class Awaits : public testing::TestWithParam<Wait> {};
INSTANTIATE_TEST_SUITE_P(Harness, Awaits, testing::ValuesIn(waits), testing::PrintToStringParamName());

TEST_P(Awaits, TheReadOfAnAnswer)
{
    const Wait& w = GetParam();
    harness::Process process("/bin/sh", {.args = {"-c", w.script}, .patience = brief});
    EXPECT_EQ(process.await_read(), w.reads) << process.describe();
}

// A runner may start the tests with SIGCHLD ignored; the kernel would then reap the children
// before the harness could read their status. The test binary is started that way here and
// runs one ordinary case.
TEST(HarnessUnderARunner, ThatIgnoresSigchld)
{
    const harness::Outcome outcome =
        harness::run("/proc/self/exe", "",
                     {.args = {"--gtest_filter=Usual/EveryProgram.IgnoresArguments/HelloWords"}, .ignored = {SIGCHLD}});
    EXPECT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_NE(outcome.out.find("[  PASSED  ] 1 test."), std::string::npos) << outcome.out;
}

// make and ninja (which runs ctest for dpkg-buildpackage) start their commands through
// posix_spawn, which leaves glibc's own two signals, 32 and 33, ignored. The children must
// still start with every signal at its default: the test binary is started that way here and
// runs the cases that look.
TEST(HarnessUnderARunner, ThatIgnoresGlibcsOwnSignals)
{
    const harness::Outcome outcome = harness::run(
        "/proc/self/exe", "", {.args = {"--gtest_filter=Harness/HostileChild.*/Signals*"}, .ignored = {32, 33}});
    EXPECT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_NE(outcome.out.find("[  PASSED  ] 4 tests."), std::string::npos) << outcome.out;
}

// Through wine, when it fails to start the program as it sometimes does (no output, status 1,
// this message or none), the harness runs it once more, and only once; any other failure
// stands, and under another launcher (an emulator) so does that one.
struct Start {
    std::string name;
    std::string launcher;  // the launcher's file name
    std::string said;      // what a failed start says
    harness::Outcome outcome;
    int failures;  // how many starts in a row fail
    int starts;    // how many times the harness started the launcher

    friend void PrintTo(const Start& c, std::ostream* os) { *os << c.name; }
};

const std::string not_started = "wine: failed to map the shared user data\n";
const Start starts[] = {
    {"RunsAgainAfterOneFailedStart", "wine", not_started, {"started\n", "", 0}, 1, 2},
    {"GivesUpAfterTwo", "wine", not_started, {"", not_started, 1}, 2, 2},
    {"TakesAnyOtherFailureAsItIs", "wine", "launcher: something else\n", {"", "launcher: something else\n", 1}, 1, 1},
    {"RunsAgainAfterOneSilentFailure", "wine64", "", {"started\n", "", 0}, 1, 2},
    {"GivesUpAfterTwoSilentFailures", "wine", "", {"", "", 1}, 2, 2},
    {"NotUnderAnEmulator", "qemu-aarch64", "", {"", "", 1}, 1, 1},
};

class Launcher : public testing::TestWithParam<Start> {};
INSTANTIATE_TEST_SUITE_P(Harness, Launcher, testing::ValuesIn(starts), testing::PrintToStringParamName());

TEST_P(Launcher, ThatFailsToStartTheProgram)
{
    const Start& s = GetParam();
    char folder[] = "/tmp/prova-launcher-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string count = std::string(folder) + "/starts";
    const std::string launcher = std::string(folder) + "/" + s.launcher;
    // Counts its starts in a file, fails the first ones as told, then runs what it was given;
    // started as wine is in CI, after commands that start it in turn.
    std::ofstream(launcher) << "#!/bin/sh\necho >>'" << count << "'\nif [ $(wc -l <'" << count << "') -le "
                            << s.failures << " ]; then printf '" << s.said << "' >&2; exit 1; fi\nexec \"$@\"\n";
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
    const harness::Outcome outcome =
        harness::run("/bin/echo", "", {.args = {"started"}, .launcher = {"env", "WINEDEBUG=-all", launcher}});
    std::ifstream counted(count);
    const auto lines = std::count(std::istreambuf_iterator<char>(counted), std::istreambuf_iterator<char>(), '\n');
    std::filesystem::remove_all(folder);

    EXPECT_EQ(outcome, s.outcome);
    EXPECT_EQ(lines, s.starts);
}

}  // namespace
