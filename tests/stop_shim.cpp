// Preloaded into sigilano-cli by cli_test, to meet a stop or a refusal at a
// chosen step, or to see the order of the steps:
//   SIGILANO_SHIM_NO_TMPFILE=<errno name>
//                               the file system has no unnamed files (as
//                               some network and FAT file systems have not)
//                               and says so with EOPNOTSUPP, or with EISDIR
//                               as older kernels do
//   SIGILANO_SHIM_STOP=<signal> the first large write into a file writes
//                               half, then the process sends itself the
//                               signal: a stop while the new content is
//                               part-way out.
//   SIGILANO_SHIM_STOP_AT_PWRITE=1
//                               and only a positioned write (pwrite) counts:
//                               a stop while a file is overwritten in place
//   SIGILANO_SHIM_NO_XATTR=1    setting an extended attribute (an ACL too)
//                               is refused with EPERM, as a security module
//                               may refuse it
//   SIGILANO_SHIM_LOG=<file>    every file synced, linked or renamed adds a
//                               line "fsync|link|rename <inode>" to <file>,
//                               in the order of the calls
//   SIGILANO_SHIM_CHANGE=<n>:<how>:<offset>:<file>
//                               just before the n-th read (from 1) of <file>,
//                               another program changes it: "cut" truncates
//                               it to <offset> bytes, "grow" appends <offset>
//                               bytes "A", "flip" changes the byte at
//                               <offset> (same size): a file changing while
//                               it is read
//   SIGILANO_SHIM_FIFO_AT_OPEN=<file>
//                               just before <file> is opened, another
//                               program puts a FIFO in its place: a name
//                               that was a regular file when it was looked
//                               at, and is a FIFO with no writer when it is
//                               opened

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template <typename F> F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool Refused(int flags) {
#ifdef O_TMPFILE
    const char* refusal = std::getenv("SIGILANO_SHIM_NO_TMPFILE");
    if ((flags & O_TMPFILE) == O_TMPFILE && refusal) {
        errno = std::strcmp(refusal, "EISDIR") == 0 ? EISDIR : EOPNOTSUPP;
        return true;
    }
#endif
    return false;
}

// One line of the log, when there is one; keeps errno as the call left it.
void Note(const char* call, bool known, const struct stat& info) {
    const char* log = std::getenv("SIGILANO_SHIM_LOG");
    if (!log || !known) return;
    const int saved = errno;
    const std::string line = std::string(call) + " " +
                             std::to_string(static_cast<unsigned long long>(info.st_ino)) + "\n";
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, line.data(), line.size());
        ::close(fd);
    }
    errno = saved;
}

void NoteDescriptor(const char* call, int fd) {
    struct stat info {};
    Note(call, ::fstat(fd, &info) == 0, info);
}

// `flags` as linkat takes them: AT_SYMLINK_FOLLOW follows a link, as the
// writer's /proc/self/fd/N must be followed to its file.
void NotePath(const char* call, int dir, const char* path, int flags) {
    struct stat info {};
    Note(call,
         ::fstatat(dir, path, &info, (flags & AT_SYMLINK_FOLLOW) ? 0 : AT_SYMLINK_NOFOLLOW) == 0,
         info);
}

// The size to write now; sends the stop once half of a large write is out.
bool gStopped = false;
std::size_t Part(int fd, std::size_t count, bool positioned) {
    const char* stop = std::getenv("SIGILANO_SHIM_STOP");
    if (!stop || gStopped || fd <= 2 || count < 65536) return count;
    if (!positioned && std::getenv("SIGILANO_SHIM_STOP_AT_PWRITE")) return count;
    gStopped = true;
    return count / 2;
}

void StopIfDue(bool due) {
    if (due) ::kill(::getpid(), std::atoi(std::getenv("SIGILANO_SHIM_STOP")));
}

// Changes the file as SIGILANO_SHIM_CHANGE says when `fd` is that file
// and this is the read it names.
int gReads = 0;
void ChangeIfDue(int fd) {
    const char* change = std::getenv("SIGILANO_SHIM_CHANGE");
    if (!change || fd <= 2) return;
    char how[8] = {};
    int nth = 0;
    long long offset = 0;
    int used = 0;
    if (std::sscanf(change, "%d:%7[a-z]:%lld:%n", &nth, how, &offset, &used) != 3 || used == 0)
        return;
    const char* path = change + used;
    struct stat file {};
    struct stat read {};
    if (::stat(path, &file) != 0 || ::fstat(fd, &read) != 0 || file.st_ino != read.st_ino ||
        file.st_dev != read.st_dev || ++gReads != nth)
        return;
    const int saved = errno;
    const int other = ::open(path, O_WRONLY | O_CLOEXEC);
    const auto pwriteNext = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (std::strcmp(how, "cut") == 0) {
        ::ftruncate(other, offset);
    } else if (std::strcmp(how, "grow") == 0) {
        const std::string more(static_cast<std::size_t>(offset), 'A');
        pwriteNext(other, more.data(), more.size(), file.st_size);
    } else if (std::strcmp(how, "flip") == 0) {
        char byte = 0;
        ::pread(fd, &byte, 1, offset);
        byte = static_cast<char>(byte ^ 1);
        pwriteNext(other, &byte, 1, offset);
    }
    ::close(other);
    errno = saved;
}

} // namespace

// Puts a FIFO where `path` stands when it is the file
// SIGILANO_SHIM_FIFO_AT_OPEN names; keeps errno.
void FifoIfDue(const char* path) {
    const char* swapped = std::getenv("SIGILANO_SHIM_FIFO_AT_OPEN");
    if (!swapped || std::strcmp(path, swapped) != 0) return;
    const int saved = errno;
    ::unlink(path);
    ::mkfifo(path, 0600);
    errno = saved;
}

extern "C" {

ssize_t read(int fd, void* data, size_t count) {
    ChangeIfDue(fd);
    return Next<ssize_t (*)(int, void*, size_t)>("read")(fd, data, count);
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = va_arg(args, mode_t);
    va_end(args);
    if (Refused(flags)) return -1;
    FifoIfDue(path);
    return Next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = va_arg(args, mode_t);
    va_end(args);
    if (Refused(flags)) return -1;
    FifoIfDue(path);
    return Next<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t count) {
    const bool first = !gStopped;
    const size_t part = Part(fd, count, false);
    const ssize_t n = Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, data, part);
    StopIfDue(first && gStopped);
    return n;
}

ssize_t pwrite(int fd, const void* data, size_t count, off_t offset) {
    const bool first = !gStopped;
    const size_t part = Part(fd, count, true);
    const ssize_t n =
        Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite")(fd, data, part, offset);
    StopIfDue(first && gStopped);
    return n;
}

ssize_t pwrite64(int fd, const void* data, size_t count, off_t offset) {
    return pwrite(fd, data, count, offset);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    if (std::getenv("SIGILANO_SHIM_NO_XATTR")) {
        errno = EPERM;
        return -1;
    }
    return Next<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr")(fd, name, value,
                                                                                  size, flags);
}

int fsync(int fd) {
    NoteDescriptor("fsync", fd);
    return Next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
    NoteDescriptor("fsync", fd);
    return Next<int (*)(int)>("fdatasync")(fd);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    NotePath("link", fromDir, from, flags);
    return Next<int (*)(int, const char*, int, const char*, int)>("linkat")(fromDir, from, toDir,
                                                                            to, flags);
}

int link(const char* from, const char* to) {
    NotePath("link", AT_FDCWD, from, 0);
    return Next<int (*)(const char*, const char*)>("link")(from, to);
}

int rename(const char* from, const char* to) {
    NotePath("rename", AT_FDCWD, from, 0);
    return Next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    NotePath("rename", fromDir, from, 0);
    return Next<int (*)(int, const char*, int, const char*)>("renameat")(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    NotePath("rename", fromDir, from, 0);
    return Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(
        fromDir, from, toDir, to, flags);
}

} // extern "C"
