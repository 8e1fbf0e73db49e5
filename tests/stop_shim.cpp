// Preloaded into sigilano-cli by cli_test, to meet a stop at a chosen step:
//   SIGILANO_SHIM_NO_TMPFILE=1  the file system has no unnamed files (as
//                               some network and FAT file systems have not)
//   SIGILANO_SHIM_STOP=<signal> the first large write into a file writes
//                               half, then the process sends itself the
//                               signal: a stop while the new content is
//                               part-way out.

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

template <typename F> F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool Refused(int flags) {
#ifdef O_TMPFILE
    if ((flags & O_TMPFILE) == O_TMPFILE && std::getenv("SIGILANO_SHIM_NO_TMPFILE")) {
        errno = EOPNOTSUPP;
        return true;
    }
#endif
    return false;
}

// The size to write now; sends the stop once half of a large write is out.
bool gStopped = false;
std::size_t Part(int fd, std::size_t count) {
    const char* stop = std::getenv("SIGILANO_SHIM_STOP");
    if (!stop || gStopped || fd <= 2 || count < 65536) return count;
    gStopped = true;
    return count / 2;
}

void StopIfDue(bool due) {
    if (due) ::kill(::getpid(), std::atoi(std::getenv("SIGILANO_SHIM_STOP")));
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = va_arg(args, mode_t);
    va_end(args);
    if (Refused(flags)) return -1;
    return Next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = va_arg(args, mode_t);
    va_end(args);
    if (Refused(flags)) return -1;
    return Next<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t count) {
    const bool first = !gStopped;
    const size_t part = Part(fd, count);
    const ssize_t n = Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, data, part);
    StopIfDue(first && gStopped);
    return n;
}

ssize_t pwrite(int fd, const void* data, size_t count, off_t offset) {
    const bool first = !gStopped;
    const size_t part = Part(fd, count);
    const ssize_t n =
        Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite")(fd, data, part, offset);
    StopIfDue(first && gStopped);
    return n;
}

ssize_t pwrite64(int fd, const void* data, size_t count, off_t offset) {
    return pwrite(fd, data, count, offset);
}

} // extern "C"
