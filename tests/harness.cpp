#include "harness.hpp"

#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <wordexp.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace harness {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A child that exits without reading its input must not kill the test with SIGPIPE. A parent
// that ignores SIGCHLD would have the kernel reap our children before we can read their status.
// And the test runner may start us with a standard stream closed, which would let pipe() hand
// out fd 0, 1 or 2 and confuse the redirections below.
const bool prepared = [] {
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
    static_cast<void>(std::signal(SIGCHLD, SIG_DFL));
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1) {
            static_cast<void>(open("/dev/null", O_RDWR));  // takes the lowest free fd
        }
    }
    return true;
}();

Fd open_fd(const char* path, int flags)
{
    Fd fd(open(path, flags | O_CLOEXEC));
    if (!fd) {
        fail(path);
    }
    return fd;
}

struct Pipe {
    Fd read;
    Fd write;
};

Pipe make_pipe()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        fail("pipe2");
    }
    return {Fd(fds[0]), Fd(fds[1])};
}

void set_nonblocking(const Fd& fd)
{
    if (fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) | O_NONBLOCK) != 0) {
        fail("fcntl");
    }
}

// Everything the child needs between vfork and exec, made ready before: the child shares our
// memory until exec, so it may only read, and call nothing but the kernel.
struct Plan {
    char* const* argv;
    int terminal;    // the terminal's side, or -1
    int streams[3];  // what becomes fd 0, 1 and 2; -1 leaves that one closed
    const Launch* how;
    rlimit room;
    rlimit space;
};

// A signal's disposition as the kernel's rt_sigaction takes it. Its layout is the architecture's
// (mips puts the flags first), so the harness never writes one: the C library does, for a signal
// it allows, and the kernel gives the bytes back. The room is enough for any architecture's; the
// size of the kernel's signal set is reckoned as glibc reckons it, in whole longs.
struct KernelAction {
    alignas(std::max_align_t) unsigned char bytes[256];
};
constexpr std::size_t long_bits = sizeof(unsigned long) * CHAR_BIT;
constexpr std::size_t kernel_set_size = (NSIG - 1 + long_bits - 1) / long_bits * sizeof(unsigned long);

// What the C library hands the kernel to give a signal `handler` (SIG_DFL or SIG_IGN), read back
// from SIGUSR1, which is then left so.
KernelAction kernel_action(sighandler_t handler)
{
    struct sigaction action {};
    action.sa_handler = handler;
    static_cast<void>(sigaction(SIGUSR1, &action, nullptr));
    KernelAction raw{};
    static_cast<void>(syscall(SYS_rt_sigaction, SIGUSR1, nullptr, &raw, kernel_set_size));
    return raw;
}

// Sets `signal` to `handler`: through the C library, or, for the two signals glibc keeps for
// itself (32 and 33) and refuses, through the kernel's own call with the C library's bytes
// `raw` for that handler. (SIGKILL and SIGSTOP are refused by both, harmlessly.)
void disposition(int signal, sighandler_t handler, const KernelAction& raw)
{
    struct sigaction action {};
    action.sa_handler = handler;
    if (sigaction(signal, &action, nullptr) != 0) {
        static_cast<void>(syscall(SYS_rt_sigaction, signal, &raw, nullptr, kernel_set_size));
    }
}

[[noreturn]] void start(const Plan& plan)
{
    if (plan.terminal >= 0) {
        // A session of its own with the terminal as its controlling terminal, as a login has.
        setsid();
        ioctl(plan.terminal, TIOCSCTTY, 0);
    }
    for (int fd = 0; fd <= 2; ++fd) {
        if (plan.streams[fd] < 0) {
            close(fd);
        } else {
            dup2(plan.streams[fd], fd);
        }
    }
    // Every signal at its default, and only then unblocked (the parent blocked them all so that
    // none of its handlers can run in here). glibc's own two signals too, which a runner that
    // starts us through posix_spawn (make, ninja) leaves ignored.
    const KernelAction ignore = kernel_action(SIG_IGN);
    const KernelAction reset = kernel_action(SIG_DFL);
    for (int signal = 1; signal < NSIG; ++signal) {
        disposition(signal, SIG_DFL, reset);
    }
    for (const int signal : plan.how->ignored) {
        disposition(signal, SIG_IGN, ignore);
    }
    if (plan.how->out == Output::limited) {
        // Past the limit a write fails with EFBIG instead of raising SIGXFSZ.
        disposition(SIGXFSZ, SIG_IGN, ignore);
        static_cast<void>(setrlimit(RLIMIT_FSIZE, &plan.room));
    }
    if (plan.how->address_space != 0) {
        static_cast<void>(setrlimit(RLIMIT_AS, &plan.space));
    }
    sigset_t none;
    sigemptyset(&none);
    static_cast<void>(sigprocmask(SIG_SETMASK, &none, nullptr));
    // Whatever this process inherited (ctest's log, for one) is not the child's business.
    static_cast<void>(close_range(3, ~0U, 0));
    // A launcher named without a folder is looked for on PATH.
    execvp(plan.argv[0], plan.argv);
    _exit(127);
}

// Starts the child with vfork: the test process is not copied for a child that execs at once,
// which makes the thousands of runs of the random-input tests a third faster than with fork.
// A function of its own, so that nothing of the caller's lives across vfork.
[[gnu::noinline]] pid_t spawn(const Plan& plan)
{
    sigset_t all;
    sigset_t mask;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &mask);
    // The parent waits for the exec, and the child only calls the kernel until then.
    const pid_t pid = vfork();  // NOLINT(clang-analyzer-security.insecureAPI.vfork)
    if (pid == 0) {
        start(plan);  // NOLINT(clang-analyzer-unix.Vfork)
    }
    const int error = errno;
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    errno = error;
    return pid;
}

// The start of the small file `path` under /proc (a few numbers), or nothing where it cannot be
// read. Read straight from the kernel: the harness reads these for each run it waits on.
std::string proc_text(const std::string& path)
{
    const Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    char text[256];
    const ssize_t n = fd ? read(fd.get(), text, sizeof text) : -1;
    return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

// `pid`, then the only process it started, and so on down while there is one: the last is the
// program that `pid` runs (itself, or the one a shell started and waits for).
std::vector<pid_t> lineage(pid_t pid)
{
    std::vector<pid_t> line{pid};
    for (;;) {
        const std::string task = std::to_string(line.back());
        std::string path = "/proc/";
        path.append(task).append("/task/").append(task).append("/children");
        std::istringstream children(proc_text(path));
        int count = 0;
        pid_t child = 0;
        for (pid_t next = 0; children >> next; ++count) {
            child = next;
        }
        if (count != 1) {
            return line;
        }
        line.push_back(child);
    }
}

// What the process `pid` (its main thread, which runs the program under valgrind, qemu and node
// alike) has had of the CPUs, as the first two numbers of its schedstat say, in nanoseconds:
// its time on one, and its time ready to run but waiting for one. Nothing where the kernel does
// not say.
struct CpuTimes {
    std::chrono::nanoseconds ran;
    std::chrono::nanoseconds queued;
};
std::optional<CpuTimes> cpu_times(pid_t pid)
{
    const std::string text = proc_text("/proc/" + std::to_string(pid) + "/schedstat");
    char* end = nullptr;
    const long long ran = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str()) {
        return std::nullopt;
    }
    return CpuTimes{std::chrono::nanoseconds{ran}, std::chrono::nanoseconds{std::strtoll(end, nullptr, 10)}};
}

// Where the program that `pid` runs (see lineage()) is: its state as /proc/PID/stat gives it
// (R ready to run, S or D asleep, Z ended but not reaped, …; '?' where it cannot be read) and its
// time on a CPU so far.
struct Whereabouts {
    char state;
    std::optional<std::chrono::nanoseconds> ran;

    std::string said() const
    {
        std::string text = "in state ";
        text += state;
        if (ran) {
            text += ", " + std::to_string(std::chrono::floor<std::chrono::milliseconds>(*ran).count()) + " ms on a CPU";
        }
        return text;
    }
};
Whereabouts whereabouts(pid_t pid)
{
    const pid_t program = lineage(pid).back();
    // The state follows the name, which is in parentheses and may hold any byte.
    const std::string stat = proc_text("/proc/" + std::to_string(program) + "/stat");
    const std::size_t name_end = stat.rfind(')');
    const char state = name_end != std::string::npos && name_end + 2 < stat.size() ? stat[name_end + 2] : '?';
    const std::optional<CpuTimes> times = cpu_times(program);
    return {state, times ? std::optional{times->ran} : std::nullopt};
}

// Whether the program that `pid` runs is still on its way rather than hung, `late` past its
// deadline: it has ended and is not reaped yet (state Z), or it has had less than `patience` on a
// CPU and waits for the machine, not for an event that may never come. It is ready to run (R: on
// a CPU, or waiting for one, a wait that its schedstat counts only once it is over, or its CPU
// taken by the machine's host), or it waits for a disk (D: a page of its program read back in on
// a busy machine), which it is given one more `patience` for.
bool on_its_way(const Whereabouts& where, std::chrono::nanoseconds patience, std::chrono::nanoseconds late)
{
    const bool waits_for_the_machine = where.state == 'R' || (where.state == 'D' && late < patience);
    return where.state == 'Z' || (waits_for_the_machine && where.ran && *where.ran < patience);
}

// Whether the program that `pid` runs (see lineage()) sleeps in a read(2) of descriptor 0.
// /proc/PID/syscall shows the call a sleeping process is in, its number first, then its
// arguments in hex.
bool reads_input(pid_t pid)
{
    const std::string proc = "/proc/" + std::to_string(lineage(pid).back());
    long read_call = SYS_read;
#ifdef __x86_64__
    // A 32-bit x86 program calls the kernel by i386's numbers, where read is 3.
    std::ifstream exe(proc + "/exe", std::ios::binary);
    std::array<char, EI_NIDENT> ident{};
    if (exe.read(ident.data(), ident.size()) && ident[EI_CLASS] == ELFCLASS32) {
        read_call = 3;
    }
#endif
    std::ifstream syscall_file(proc + "/syscall");
    long call = -1;
    std::string fd;
    return (syscall_file >> call >> fd) && call == read_call && fd == "0x0";
}

// Whether the launcher's words start wine (`wine`, `wine64`, `wine-stable`, …), perhaps after
// commands that start it in turn (`env WINEDEBUG=-all setarch -R wine`).
bool through_wine(const std::vector<std::string>& launcher)
{
    return std::any_of(launcher.begin(), launcher.end(), [](const std::string& word) {
        return std::string_view(word).substr(word.find_last_of('/') + 1).starts_with("wine");
    });
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

int Fd::release()
{
    return std::exchange(fd_, -1);
}

void Fd::close()
{
    if (fd_ >= 0) {
        ::close(std::exchange(fd_, -1));
    }
}

std::chrono::milliseconds default_patience()
{
    static const std::chrono::milliseconds patience = [] {
        double scale = 1;
        if (const char* text = std::getenv("PROVA_PATIENCE")) {
            scale = std::max(std::strtod(text, nullptr), 1.0);
        }
        return std::chrono::milliseconds{static_cast<long long>(10000 * scale)};
    }();
    return patience;
}

std::vector<std::string> shell_words(const std::string& text)
{
    wordexp_t split{};
    if (wordexp(text.c_str(), &split, WRDE_NOCMD | WRDE_UNDEF) != 0) {
        throw std::runtime_error("not a command line: " + text);
    }
    std::vector<std::string> words(split.we_wordv, split.we_wordv + split.we_wordc);
    wordfree(&split);
    return words;
}

std::string escaped(std::string_view bytes, std::size_t limit)
{
    std::string text;
    const auto add = [&text](std::string_view part) {
        for (const char c : part) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '\n') {
                text += "\\n";
            } else if (c == '\r') {
                text += "\\r";
            } else if (c == '\t') {
                text += "\\t";
            } else if (c == '\\' || c == '"') {
                text += {'\\', c};
            } else if (byte >= 0x20 && byte < 0x7f) {
                text += c;
            } else {
                constexpr char hex[] = "0123456789abcdef";
                text += {'\\', 'x', hex[byte >> 4], hex[byte & 15]};
            }
        }
    };
    if (bytes.size() <= limit) {
        add(bytes);
    } else {
        add(bytes.substr(0, limit / 2));
        text += "\" ... " + std::to_string(bytes.size() - limit) + " bytes ... \"";
        add(bytes.substr(bytes.size() - limit / 2));
    }
    return text;
}

void PrintTo(const Outcome& outcome, std::ostream* os)
{
    constexpr std::size_t shown = 400;
    *os << "{status " << outcome.status;
    if (outcome.timed_out()) {
        *os << ", TIMED OUT: " << outcome.timeout;
    }
    *os << ", stdout (" << outcome.out.size() << " bytes) \"" << escaped(outcome.out, shown) << "\", stderr ("
        << outcome.err.size() << " bytes) \"" << escaped(outcome.err, shown) << "\"";
    if (!outcome.screen.empty()) {
        *os << ", screen (" << outcome.screen.size() << " bytes) \"" << escaped(outcome.screen, shown) << "\"";
    }
    *os << "}";
}

Process::Process(std::string program, const Launch& how) : program_(std::move(program)), patience_(how.patience)
{
    static_cast<void>(prepared);

    std::vector<std::string> words = how.launcher;
    words.push_back(program_);
    words.insert(words.end(), how.args.begin(), how.args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    std::transform(words.begin(), words.end(), std::back_inserter(argv), [](std::string& word) { return word.data(); });
    argv.push_back(nullptr);

    // The child's ends of its streams: what fork gives it, dup2 puts in place, and exec keeps.
    Pipe in = make_pipe();
    Pipe out = make_pipe();
    Pipe err = make_pipe();
    Fd child_in = std::move(in.read);
    in_ = std::move(in.write);
    out_fd_ = std::move(out.read);
    err_fd_ = std::move(err.read);
    Fd child_out;
    const Fd child_err = std::move(err.write);
    if (how.out == Output::pipe) {
        child_out = std::move(out.write);
    } else if (how.out == Output::full) {
        child_out = open_fd("/dev/full", O_WRONLY);
    } else if (how.out == Output::limited) {
        char path[] = "/tmp/prova-test-XXXXXX";
        file_ = Fd(mkostemp(path, O_CLOEXEC));
        if (!file_) {
            fail("mkostemp");
        }
        unlink(path);
        child_out = Fd(fcntl(file_.get(), F_DUPFD_CLOEXEC, 3));
    }
    if (how.in == Input::closed) {
        child_in.close();
    } else if (how.in == Input::directory) {
        child_in = open_fd("/", O_RDONLY | O_DIRECTORY);
    }
    int streams[3] = {child_in.get(), child_out.get(), child_err.get()};

    // The streams on a terminal take its side instead; its master side is the screen, and our
    // way to type.
    Fd terminal;
    if (how.terminal) {
        int master = -1;
        int slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
            fail("openpty");
        }
        Fd screen(master);
        terminal = Fd(slave);
        for (const Fd* fd : {&screen, &terminal}) {
            if (fcntl(fd->get(), F_SETFD, FD_CLOEXEC) != 0) {
                fail("fcntl");
            }
        }
        const Terminal& on = *how.terminal;
        if (on.in) {
            typing_ = true;
            streams[0] = terminal.get();
            in_ = Fd(fcntl(master, F_DUPFD_CLOEXEC, 3));
            if (!in_) {
                fail("fcntl");
            }
        }
        if (on.out) {
            streams[1] = terminal.get();
        }
        if (on.err) {
            streams[2] = terminal.get();
        }
        // The screen is read in place of the pipes of the streams on the terminal.
        screen_ = std::move(screen);
        out_shown_ = on.out;
        if (on.out) {
            out_fd_.close();
        }
        if (on.err) {
            err_fd_.close();
        }
    }

    const Plan plan{argv.data(), terminal.get(),       {streams[0], streams[1], streams[2]},
                    &how,        {how.room, how.room}, {how.address_space, how.address_space}};
    pid_ = spawn(plan);
    if (pid_ < 0) {
        fail("vfork");
    }

    pidfd_ = Fd(static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)));
    if (!pidfd_) {
        const int error = errno;
        kill_and_reap(deadline(std::chrono::milliseconds{0}));
        errno = error;
        fail("pidfd_open");
    }
    // Never block on input the child does not take while it waits for us to read its output.
    for (const Fd* fd : {&in_, &out_fd_, &err_fd_, &screen_}) {
        if (*fd) {
            set_nonblocking(*fd);
        }
    }
    if (!typing_ && how.in != Input::pipe) {
        in_.close();
    }
}

Process::~Process()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void Process::type(std::string_view bytes)
{
    typed_.append(bytes);
    if (in_) {
        pending_.append(bytes);
    }
    step(deadline(std::chrono::milliseconds{0}));
}

bool Process::type_echoed(std::string_view bytes)
{
    const std::size_t before = shown_.size();
    type(bytes);
    termios modes{};
    if (!typing_ || tcgetattr(in_.get(), &modes) != 0 || (modes.c_lflag & ECHO) == 0) {
        return true;
    }
    const Deadline end = deadline(patience_);
    while (shown_.size() < before + bytes.size()) {
        if (settled() || left(end) == 0) {
            return false;
        }
        step(end);
    }
    return true;
}

void Process::take(Fd& fd, std::string& into)
{
    char buffer[65536];
    const ssize_t n = read(fd.get(), buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // End of output; on a terminal, EIO once the child's side is closed.
        fd.close();
    }
}

Process::Deadline Process::deadline(std::chrono::milliseconds patience)
{
    // A wait of no patience (a look at what is ready) has no need to know.
    if (patience > std::chrono::milliseconds{0}) {
        queued_ = queued();
    }
    return {Clock::now(), patience, queued_};
}

int Process::left(const Deadline& deadline)
{
    const auto remaining = [&] {
        return deadline.patience - (Clock::now() - deadline.began - (queued_ - deadline.queued));
    };
    // queued_ only grows: it is read again only when the wait would be over without what it
    // has grown by since it was last read.
    if (remaining() <= std::chrono::nanoseconds{0}) {
        queued_ = queued();
        // Not over for a child still on its way: look again soon.
        if (remaining() <= std::chrono::nanoseconds{0} && pid_ > 0 &&
            on_its_way(whereabouts(pid_), deadline.patience, -remaining())) {
            return 10;
        }
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(remaining()).count();
    constexpr decltype(left) hour = std::chrono::milliseconds{std::chrono::hours{1}}.count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, hour));
}

std::chrono::nanoseconds Process::queued()
{
    // What has ended keeps what it was last seen to have waited.
    if (pid_ > 0) {
        for (const pid_t pid : lineage(pid_)) {
            std::chrono::nanoseconds& seen = queued_by_[pid];
            const std::optional<CpuTimes> times = cpu_times(pid);
            seen = std::max(seen, times ? times->queued : std::chrono::nanoseconds{0});
        }
    }
    std::chrono::nanoseconds sum{0};
    for (const auto& [id, delay] : queued_by_) {
        sum += delay;
    }
    return sum;
}

void Process::step(const Deadline& deadline, int most)
{
    pollfd fds[5];
    nfds_t count = 0;
    const auto watch = [&](const Fd& fd, short events) {
        if (fd) {
            fds[count++] = {fd.get(), events, 0};
        }
    };
    const bool writing = in_ && !pending_.empty();
    if (writing) {
        watch(in_, POLLOUT);
    }
    watch(out_fd_, POLLIN);
    watch(err_fd_, POLLIN);
    watch(screen_, POLLIN);
    watch(pidfd_, POLLIN);
    if (count == 0) {
        return;
    }
    const int wait = left(deadline);
    if (poll(fds, count, most >= 0 ? std::min(wait, most) : wait) < 0) {
        if (errno == EINTR) {
            return;
        }
        fail("poll");
    }
    for (nfds_t i = 0; i < count; ++i) {
        const pollfd& p = fds[i];
        if (p.revents == 0) {
            continue;
        }
        if (writing && p.fd == in_.get()) {
            const ssize_t n = write(in_.get(), pending_.data(), pending_.size());
            if (n > 0) {
                pending_.erase(0, static_cast<std::size_t>(n));
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                // The child stopped reading (EPIPE; EIO on a terminal): what it did not take
                // is simply not delivered.
                pending_.clear();
                in_.close();
            }
            if (closing_ && pending_.empty()) {
                in_.close();
            }
        } else if (p.fd == out_fd_.get()) {
            take(out_fd_, out_);
        } else if (p.fd == err_fd_.get()) {
            take(err_fd_, err_);
        } else if (p.fd == screen_.get()) {
            take(screen_, shown_);
        } else if (p.fd == pidfd_.get()) {
            int wait_status = 0;
            const pid_t waited = waitpid(pid_, &wait_status, WNOHANG);
            if (waited == pid_) {
                reaped(wait_status, deadline);
            } else if (waited < 0 && errno != EINTR) {
                reaped(-1, deadline);  // gone without a status (SIGCHLD ignored after all)
            }
        }
    }
}

void Process::reaped(int wait_status, const Deadline& deadline)
{
    pid_ = -1;
    if (wait_status == -1) {
        status_ = -1;
    } else {
        status_ = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    }
    pidfd_.close();
    pending_.clear();
    in_.close();
    // What the child wrote to a pipe is in it already. Read it to the end, but do not wait for
    // an end that a process the child left behind may hold off. (The screen ends with EIO once
    // the kernel has passed on the last bytes.)
    while ((out_fd_ || err_fd_) && left(deadline) > 0) {
        pollfd fds[2];
        nfds_t count = 0;
        for (const Fd* fd : {&out_fd_, &err_fd_}) {
            if (*fd) {
                fds[count++] = {fd->get(), POLLIN, 0};
            }
        }
        if (poll(fds, count, 0) <= 0) {
            break;
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents != 0) {
                Fd& fd = fds[i].fd == out_fd_.get() ? out_fd_ : err_fd_;
                take(fd, &fd == &out_fd_ ? out_ : err_);
            }
        }
    }
    out_fd_.close();
    err_fd_.close();
}

void Process::kill_and_reap(const Deadline& deadline)
{
    kill(pid_, SIGKILL);
    int wait_status = 0;
    reaped(waitpid(pid_, &wait_status, 0) == pid_ ? wait_status : -1, deadline);
}

bool Process::await(std::string_view text)
{
    const Deadline end = deadline(patience_);
    const std::string& written = out_shown_ ? shown_ : out_;
    while (!written.ends_with(text)) {
        if (settled() || left(end) == 0) {
            return false;
        }
        step(end);
    }
    return true;
}

bool Process::await_read()
{
    const Deadline end = deadline(patience_);
    while (pid_ > 0 && left(end) > 0) {
        if (reads_input(pid_)) {
            return true;
        }
        step(end, 1);
    }
    return false;
}

std::string Process::given() const
{
    return program_ + " given \"" + escaped(typed_, 200) + "\"";
}

std::string Process::describe() const
{
    return given() + ", waiting up to " + std::to_string(patience_.count()) + " ms; output so far \"" +
           escaped(out_, 400) + "\", standard error \"" + escaped(err_, 400) + "\"" +
           (shown_.empty() ? "" : ", screen \"" + escaped(shown_, 400) + "\"");
}

Outcome Process::finish()
{
    if (!typing_) {
        closing_ = true;
        if (pending_.empty()) {
            in_.close();
        }
    }
    const Deadline end = deadline(patience_);
    std::string timeout;
    while (!settled()) {
        if (left(end) == 0) {
            if (pid_ > 0) {
                const auto waited = std::chrono::floor<std::chrono::milliseconds>(queued_ - end.queued).count();
                timeout = given() + " was still running after " + std::to_string(patience_.count()) + " ms" +
                          (waited > 0 ? ", besides " + std::to_string(waited) + " ms waiting for a CPU" : "") + " (" +
                          whereabouts(pid_).said() + "), and was killed";
                kill_and_reap(deadline(std::chrono::milliseconds{100}));
            }
            break;
        }
        step(end);
    }

    if (file_) {
        char buffer[65536];
        ssize_t n = 0;
        for (off_t at = 0; (n = pread(file_.get(), buffer, sizeof buffer, at)) > 0; at += n) {
            out_.append(buffer, static_cast<std::size_t>(n));
        }
    }
    return {out_, err_, status_, shown_, timeout};
}

Outcome run(const std::string& program, std::string_view input, const Launch& how)
{
    const auto once = [&] {
        Process process(program, how);
        process.type(input);
        return process.finish();
    };
    Outcome outcome = once();
    // What wine says when it could not map its memory in the new process, before the program ran;
    // with its messages off (WINEDEBUG=-all) it says nothing. A program that ran says why it failed.
    constexpr std::string_view not_started = "failed to map the shared user data";
    if (through_wine(how.launcher) && outcome.status == 1 && outcome.out.empty() &&
        (outcome.err.empty() || outcome.err.find(not_started) != std::string::npos)) {
        outcome = once();
    }
    return outcome;
}

}  // namespace harness
