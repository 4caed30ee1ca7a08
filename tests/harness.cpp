#include "harness.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace harness {
namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A child that exits without reading its input must not kill the test with SIGPIPE, and the
// test runner may start us with a standard stream closed, which would let pipe() hand out
// fd 0, 1 or 2 and confuse the redirections below.
const bool prepared = [] {
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1) {
            static_cast<void>(open("/dev/null", O_RDWR));  // takes the lowest free fd
        }
    }
    return true;
}();

void make_pipe(int (&fds)[2])
{
    if (pipe2(fds, O_CLOEXEC) != 0) {
        fail("pipe2");
    }
}

void close_fd(int& fd)
{
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

}  // namespace

Process::Process(const std::string& program, const Launch& how) : terminal_(how.terminal)
{
    static_cast<void>(prepared);

    std::vector<std::string> words{program};
    words.insert(words.end(), how.args.begin(), how.args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    std::ranges::transform(words, std::back_inserter(argv), [](std::string& word) { return word.data(); });
    argv.push_back(nullptr);

    if (terminal_) {
        int master = -1;
        pid_ = forkpty(&master, nullptr, nullptr, nullptr);
        if (pid_ < 0) {
            fail("forkpty");
        }
        if (pid_ == 0) {
            execv(argv[0], argv.data());
            _exit(127);
        }
        in_ = master;
        out_fd_ = master;
        return;
    }

    int in[2];
    int out[2];
    int err[2];
    make_pipe(in);
    make_pipe(out);
    make_pipe(err);
    if (how.out == Output::limited) {
        char path[] = "/tmp/prova-test-XXXXXX";
        file_ = mkostemp(path, O_CLOEXEC);
        if (file_ < 0) {
            fail("mkostemp");
        }
        unlink(path);
    }
    const rlimit room{how.room, how.room};

    pid_ = fork();
    if (pid_ < 0) {
        fail("fork");
    }
    if (pid_ == 0) {
        // Only async-signal-safe calls from here to exec. The child starts with the signal
        // dispositions a shell gives it, not the ones this test process set.
        static_cast<void>(signal(SIGPIPE, SIG_DFL));
        dup2(err[1], 2);
        if (how.out == Output::pipe) {
            dup2(out[1], 1);
        } else if (how.out == Output::full) {
            const int full = open("/dev/full", O_WRONLY);
            dup2(full, 1);
        } else if (how.out == Output::limited) {
            // Past the limit a write fails with EFBIG instead of raising SIGXFSZ.
            static_cast<void>(signal(SIGXFSZ, SIG_IGN));
            setrlimit(RLIMIT_FSIZE, &room);
            dup2(file_, 1);
        } else {
            close(1);
        }
        if (how.in == Input::pipe) {
            dup2(in[0], 0);
        } else {
            close(0);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }

    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    // Never block on a full input pipe while the child waits for us to read its output.
    fcntl(in_, F_SETFL, O_NONBLOCK);
    out_fd_ = out[0];
    err_fd_ = err[0];
    if (how.in == Input::closed) {
        close_input();
    }
}

Process::~Process()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (in_ != out_fd_) {
        close_fd(in_);
    }
    close_fd(out_fd_);
    close_fd(err_fd_);
    close_fd(file_);
}

void Process::type(std::string_view bytes)
{
    pending_.append(bytes);
    pump(std::chrono::milliseconds{0});
}

void Process::close_input()
{
    pending_.clear();
    if (!terminal_) {
        close_fd(in_);
    }
}

bool Process::pump(std::chrono::milliseconds timeout)
{
    std::vector<pollfd> fds;
    const bool writing = in_ >= 0 && !pending_.empty() && !terminal_;
    if (writing) {
        fds.push_back({in_, POLLOUT, 0});
    }
    if (out_fd_ >= 0) {
        fds.push_back({out_fd_, POLLIN, 0});
    }
    if (err_fd_ >= 0) {
        fds.push_back({err_fd_, POLLIN, 0});
    }
    if (terminal_ && !pending_.empty()) {
        // The master side is both input and output; a terminal takes small writes at once.
        const ssize_t n = write(in_, pending_.data(), pending_.size());
        if (n > 0) {
            pending_.erase(0, static_cast<size_t>(n));
        }
    }
    if (out_fd_ < 0 && err_fd_ < 0) {
        return false;
    }
    if (poll(fds.data(), fds.size(), static_cast<int>(timeout.count())) < 0) {
        if (errno == EINTR) {
            return true;
        }
        fail("poll");
    }
    for (const pollfd& p : fds) {
        if (p.revents == 0) {
            continue;
        }
        if (p.fd == in_ && writing) {
            const ssize_t n = write(in_, pending_.data(), pending_.size());
            if (n > 0) {
                pending_.erase(0, static_cast<size_t>(n));
            } else if (n < 0 && errno == EPIPE) {
                // The child stopped reading; what it did not take is simply not delivered.
                close_input();
            }
            continue;
        }
        char buffer[65536];
        const ssize_t n = read(p.fd, buffer, sizeof buffer);
        if (n > 0) {
            (p.fd == out_fd_ ? out_ : err_).append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            // End of output; on a terminal, EIO once the child has closed its side.
            if (p.fd == out_fd_) {
                if (in_ == out_fd_) {
                    in_ = -1;
                }
                close_fd(out_fd_);
            } else {
                close_fd(err_fd_);
            }
        }
    }
    return true;
}

bool Process::await(std::string_view text, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!out_.ends_with(text)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !pump(left)) {
            return out_.ends_with(text);
        }
    }
    return true;
}

Outcome Process::finish()
{
    if (!terminal_) {
        // Deliver what was typed, then end of input.
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!pending_.empty() && in_ >= 0 && std::chrono::steady_clock::now() < deadline) {
            pump(std::chrono::milliseconds{100});
        }
        close_input();
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline && pump(std::chrono::milliseconds{100})) {
    }

    if (file_ >= 0) {
        char buffer[65536];
        ssize_t n = 0;
        for (off_t at = 0; (n = pread(file_, buffer, sizeof buffer, at)) > 0; at += n) {
            out_.append(buffer, static_cast<size_t>(n));
        }
    }
    Outcome outcome{out_, err_, -1};
    int status = 0;
    if (out_fd_ >= 0 || err_fd_ >= 0) {
        kill(pid_, SIGKILL);  // hung: the status then says it was killed
    }
    if (waitpid(pid_, &status, 0) == pid_) {
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    pid_ = -1;
    return outcome;
}

Outcome run(const std::string& program, std::string_view input, const Launch& how)
{
    Process process(program, how);
    process.type(input);
    return process.finish();
}

}  // namespace harness
