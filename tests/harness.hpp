// Runs a built program as a child process and collects what it does, for black-box tests.
#pragma once

#include <sys/types.h>
#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

// What a finished run left behind. `status` is the exit status, or 128 plus the signal number
// when a signal ended the child, as a shell reports it.
struct Outcome {
    std::string out;  // what standard output wrote, unless it was on the terminal
    std::string err;  // what standard error wrote, unless it was on the terminal
    int status = -1;
    // With a pseudo-terminal, all it showed: what the streams on it wrote, with its echo of what
    // was typed.
    std::string screen{};
    // Set when the child ran past its patience and the harness killed it: which program, on
    // what input, after how long. Expected outcomes leave it empty, so a time-out never
    // compares equal to one.
    std::string timeout{};

    bool timed_out() const { return !timeout.empty(); }
    bool operator==(const Outcome&) const = default;
};

// How gtest shows an outcome in a failed check: escaped, and trimmed when long.
void PrintTo(const Outcome& outcome, std::ostream* os);

// `bytes` as the text of a C string literal; past `limit` bytes the middle is left out.
std::string escaped(std::string_view bytes, std::size_t limit = std::string_view::npos);

// How long any one wait on a child may take before the harness kills it: 10 s, times the
// number in PROVA_PATIENCE when that is set. Time in which the child, or the program it waits
// for, was ready to run but waited for a CPU does not count, as Linux tells it
// (/proc/PID/schedstat), and a child that is ready to run when its time is up, having had less
// than that time on a CPU, gets more: a machine running more than it has cores makes a program
// slower, not hung. Where the kernel does not tell, it is plain time.
std::chrono::milliseconds default_patience();

// `text` split into words as a shell splits a command line, or an error if it is not one.
std::vector<std::string> shell_words(const std::string& text);

// Where standard input comes from: a pipe we write, nowhere (closed), or a directory, which
// the system refuses to read.
enum class Input { pipe, closed, directory };
// Where standard output goes: a pipe we read, /dev/full, nowhere (closed), or a file that may
// grow to `Launch::room` bytes and no further, like a disk that fills up.
enum class Output { pipe, full, closed, limited };

// Which of the child's standard streams are on the pseudo-terminal.
struct Terminal {
    bool in = true;
    bool out = true;
    bool err = true;
};

struct Launch {
    std::vector<std::string> args{};
    Input in = Input::pipe;
    Output out = Output::pipe;
    std::size_t room = 0;
    // With a pseudo-terminal, the child's standard streams that are on it (by default all
    // three); the others are as without one. Everything the terminal shows is `Outcome::screen`.
    std::optional<Terminal> terminal{};
    // The child's address-space limit in bytes (RLIMIT_AS); 0 leaves it unlimited.
    std::size_t address_space = 0;
    // Signals the child starts with ignored, as some parents start their children. Otherwise
    // every signal starts at its default and none is blocked, as from a shell.
    std::vector<int> ignored{};
    std::chrono::milliseconds patience = default_patience();
    // The command the program starts under, its path then coming after these words (an emulator
    // for another target's programs); empty starts it as it is.
    std::vector<std::string> launcher{};
};

// A descriptor with one owner, closed when the owner goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release();
    void close();

private:
    int fd_ = -1;
};

class Process {
public:
    explicit Process(std::string program, const Launch& how = {});
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    // Queues bytes for the child's standard input (on a terminal: types them) and sends what
    // the child takes at once; the rest goes out while the harness waits. Never blocks.
    void type(std::string_view bytes);

    // Types bytes on the terminal and, when its echo is on, waits until it has echoed them: until
    // the screen has grown by as many bytes, each byte typed echoing as one byte or more. (A
    // Ctrl-D hands a line to the program at once, before its echo may have shown; a person types
    // it once they see their text.) False if the child ended or patience ran out first.
    bool type_echoed(std::string_view bytes);

    // Waits until what standard output wrote (on the screen, if it is on the terminal) ends with
    // `text`; false if the child ended or patience ran out first.
    bool await(std::string_view text);

    // Waits until the program sleeps in a read(2) of its standard input, as a program does once
    // it waits for an answer: what is typed then comes after the program asked for it, as a
    // person's answer does. The program is the child, or the one process that the child started
    // and waits for (a shell running it), and so on down. False if the child ended or patience
    // ran out first. (No event tells when a process sleeps: this looks every millisecond.)
    bool await_read();

    // The program, its input and its output so far, for a failure message.
    std::string describe() const;

    // Ends standard input once what was typed is delivered (not on a terminal, where only a
    // typed Ctrl-D ends it), collects the rest of both outputs and reaps the child. Past
    // patience the child is killed and the outcome says so.
    Outcome finish();

private:
    // The end of one wait: `patience` after it began, counting no time spent waiting for a CPU.
    struct Deadline {
        std::chrono::steady_clock::time_point began;
        std::chrono::milliseconds patience;
        std::chrono::nanoseconds queued;  // queued() when it began
    };
    Deadline deadline(std::chrono::milliseconds patience);
    // Milliseconds that remain at least before `deadline` passes, 0 once it has: what the
    // waiting so far leaves if nothing waits for a CPU from now on.
    int left(const Deadline& deadline);
    // How long, so far, the child and the programs it waits for were ready to run but waited
    // for a CPU, as far as the harness saw them. (The harness's own waits are not taken off:
    // they overlap the child's, which would count twice.)
    std::chrono::nanoseconds queued();

    // One round of waiting, until `deadline` at the latest, or for `most` ms if that is sooner:
    // offers pending input, reads what is ready, and reaps the child when its pidfd says it
    // has ended.
    void step(const Deadline& deadline, int most = -1);
    void reaped(int wait_status, const Deadline& deadline);
    void kill_and_reap(const Deadline& deadline);
    // The child has ended and each of its outputs has ended or been read to the last byte.
    bool settled() const { return pid_ < 0 && !out_fd_ && !err_fd_ && !screen_; }
    // The program and what was typed at it, for messages.
    std::string given() const;
    // Reads from `fd` into `into`; closes it at its end.
    static void take(Fd& fd, std::string& into);

    std::string program_;
    std::chrono::milliseconds patience_;
    bool typing_ = false;  // standard input is the terminal
    pid_t pid_ = -1;       // -1 once reaped
    int status_ = -1;
    Fd pidfd_;
    // How long each of the child's processes waited for a CPU, as last read; and their sum.
    std::map<pid_t, std::chrono::nanoseconds> queued_by_;
    std::chrono::nanoseconds queued_{0};
    Fd in_;  // our end of the child's standard input, or a copy of the terminal's master side
    Fd out_fd_;
    Fd err_fd_;
    Fd screen_;               // the terminal's master side
    bool out_shown_ = false;  // standard output is on the terminal
    Fd file_;                 // the file behind Output::limited
    bool closing_ = false;
    std::string pending_;
    std::string typed_;
    std::string out_;
    std::string err_;
    std::string shown_;  // what the screen showed
};

// Runs `program` with `input` on standard input until it ends. Through wine it runs again, once,
// when the run ended with status 1 and no output, saying nothing or that wine could not start
// it: wine fails so now and then (7 in 60,000 starts, counted with bench/wine-starts) before
// the program runs. Under any other launcher such a run is the program's own failure.
Outcome run(const std::string& program, std::string_view input, const Launch& how = {});

}  // namespace harness
