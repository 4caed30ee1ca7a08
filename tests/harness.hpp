// Runs a built program as a child process and collects what it does, for black-box tests.
#pragma once

#include <sys/types.h>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

// What a finished run left behind. `status` is the exit status, or 128 plus the signal number
// when a signal ended the child, as a shell reports it.
struct Outcome {
    std::string out;
    std::string err;
    int status = -1;
};

enum class Input { pipe, closed };
// Where standard output goes: a pipe we read, /dev/full, nowhere (closed), or a file that may
// grow to `Launch::room` bytes and no further, like a disk that fills up.
enum class Output { pipe, full, closed, limited };

struct Launch {
    std::vector<std::string> args{};
    Input in = Input::pipe;
    Output out = Output::pipe;
    std::size_t room = 0;
    // On a pseudo-terminal the child's three standard streams are the terminal, and everything
    // it writes, with the terminal's echo of what was typed, ends up in `Outcome::out` ("the
    // screen").
    bool terminal = false;
};

// How long any wait on a child may take before the test gives up on it and kills it.
inline constexpr std::chrono::milliseconds patience{10000};

class Process {
public:
    explicit Process(const std::string& program, const Launch& how = {});
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    // Sends bytes to the child's standard input (on a terminal: types them).
    void type(std::string_view bytes);

    // Waits until standard output ends with `text`; false if the child ended or time ran out first.
    bool await(std::string_view text, std::chrono::milliseconds timeout = patience);

    // Standard output (or the screen) seen so far.
    const std::string& output() const { return out_; }

    // Closes standard input, collects the rest of both outputs and reaps the child.
    Outcome finish();

private:
    // One round of moving bytes: writes pending input, reads what is ready. False once the
    // outputs have both ended.
    bool pump(std::chrono::milliseconds timeout);
    void close_input();

    pid_t pid_ = -1;
    int in_ = -1;  // our end of the child's standard input, or the terminal's master side
    int out_fd_ = -1;
    int err_fd_ = -1;
    int file_ = -1;  // the file behind Output::limited
    bool terminal_ = false;
    std::string pending_;
    std::string out_;
    std::string err_;
};

// Runs `program` with `input` on standard input until it ends.
Outcome run(const std::string& program, std::string_view input, const Launch& how = {});

}  // namespace harness
