// Preloaded into a program, makes standard error behave as a non-blocking terminal or socket that
// drains slowly: the first write to it takes at most four bytes, the next fails with EAGAIN, and
// later ones take all they are given.
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace {

int writes = 0;  // to standard error, so far

}  // namespace

// glibc names the parameters with reserved names, which are not for us.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t write(int fd, const void* bytes, std::size_t size)
{
    if (fd == STDERR_FILENO && ++writes <= 2) {
        if (writes == 2) {
            errno = EAGAIN;
            return -1;
        }
        size = std::min<std::size_t>(size, 4);
    }
    return syscall(SYS_write, fd, bytes, size);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t writev(int fd, const iovec* pieces, int count)
{
    if (fd == STDERR_FILENO && count > 0 && ++writes <= 2) {
        if (writes == 2) {
            errno = EAGAIN;
            return -1;
        }
        return syscall(SYS_write, fd, pieces[0].iov_base, std::min<std::size_t>(pieces[0].iov_len, 4));
    }
    return syscall(SYS_writev, fd, pieces, count);
}
