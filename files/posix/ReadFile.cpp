// Reading files, whole, a piece at a time or their first line, on POSIX
// systems.
#include "files/Files.h"

#include "errors/Errors.h"
#include "files/posix/Shared.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/vfs.h>
#endif
#include <unistd.h>

namespace sigilano {
namespace {

using posix::CannotOpen;
using posix::Descriptor;

int OpenForReading(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) CannotOpen(path, errno);
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        CannotOpen(path, EISDIR);
    }
    return fd;
}

// Reads to the end straight into the string that is returned.
std::string ReadWhole(int fd) {
    struct stat info {};
    // A regular file's size is known: one allocation, and a read past it
    // that finds the end.
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    std::string bytes(regular ? static_cast<std::size_t>(info.st_size) + 1 : 65536, '\0');
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) bytes.resize(2 * have);
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EReadError(kStreamReadError);
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
    return bytes;
}

// A byte at a time, so nothing past the line is taken from a FIFO or a
// terminal, into a string that never grows and so leaves no copy behind.
std::string ReadLine(int fd, std::size_t limit) {
    std::string line(limit, '\0');
    std::size_t have = 0;
    while (have < limit) {
        const ssize_t n = ::read(fd, line.data() + have, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EReadError(kStreamReadError);
        if (n == 0) break;
        ++have;
        if (EndsFirstLine(std::string_view(line).substr(0, have))) break;
    }
    line.resize(have);
    return line;
}

ENotRegularFile::What Kind(mode_t mode) {
    using What = ENotRegularFile::What;
    if (S_ISFIFO(mode)) return What::Fifo;
    if (S_ISCHR(mode)) return What::CharacterDevice;
    if (S_ISBLK(mode)) return What::BlockDevice;
    if (S_ISSOCK(mode)) return What::Socket;
    return What::Other;
}

// A folder, or anything else that is not a regular file, refused.
void RefuseIfNotRegular(const std::string& path, mode_t mode) {
    if (S_ISDIR(mode)) CannotOpen(path, EISDIR);
    if (!S_ISREG(mode)) throw ENotRegularFile(FullPath(path), Kind(mode));
}

} // namespace

bool IsNullDevice(const std::string& path) {
    struct stat named {};
    struct stat null {};
    return ::stat(path.c_str(), &named) == 0 && ::stat("/dev/null", &null) == 0 &&
           S_ISCHR(named.st_mode) && named.st_rdev == null.st_rdev;
}

std::string FullPath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd) return path;
    std::string full = std::string(cwd) + "/" + path;
    std::free(cwd);
    return full;
}

std::string ReadFileBytes(const std::string& path) {
    const Descriptor fd(OpenForReading(path));
    return ReadWhole(fd.get());
}

std::string ReadRegularFileBytes(const std::string& path) {
    // Looked at before it is opened, so that a device is never opened (some
    // act on it: a tape rewinds), and again once open, for the file that
    // took its name meanwhile. The open itself does not wait (a FIFO with
    // no writer), and does not make a terminal the controlling one.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) CannotOpen(path, errno);
    RefuseIfNotRegular(path, info.st_mode);
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) CannotOpen(path, errno);
    if (::fstat(fd.get(), &info) != 0) CannotOpen(path, errno);
    RefuseIfNotRegular(path, info.st_mode);
    return ReadWhole(fd.get());
}

std::string ReadStandardInput() {
    return ReadWhole(STDIN_FILENO);
}

namespace posix {
namespace {
constexpr int kNoted = 1024;
std::atomic<bool> gReaders[kNoted];
} // namespace

void NoteReadersDescriptor(int fd, bool open) {
    if (fd >= 0 && fd < kNoted) gReaders[fd].store(open);
}

bool IsReadersDescriptor(int fd) {
    return fd >= 0 && fd < kNoted && gReaders[fd].load();
}
} // namespace posix

namespace {

// Whether the file is one the kernel makes up as it is read: its size says
// 0 or a page (4096 for every file of /sys), whatever it then gives.
bool OfTheKernel(int fd) {
#if defined(__linux__)
    struct statfs where {};
    if (::fstatfs(fd, &where) != 0) return false;
    switch (static_cast<unsigned long>(where.f_type)) {
    case 0x9fa0:     // proc
    case 0x62656572: // sysfs
    case 0x64626720: // debugfs
    case 0x74726163: // tracefs
    case 0x73636673: // securityfs
    case 0x27e0eb:   // cgroup
    case 0x63677270: // cgroup2
        return true;
    default:
        return false;
    }
#else
    (void)fd;
    return false;
#endif
}

// What is left to read of a regular file from `start`; -1 when the size
// says nothing of that.
std::int64_t SizeFrom(int fd, std::int64_t start) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= start ||
        OfTheKernel(fd))
        return -1;
    return info.st_size - start;
}

} // namespace

FileReader::FileReader(const std::string& path) : handle_(OpenForReading(path)) {
    posix::NoteReadersDescriptor(static_cast<int>(handle_), true);
    size_ = SizeFrom(static_cast<int>(handle_), 0);
}

FileReader::FileReader(StandardInput) : handle_(STDIN_FILENO), owned_(false) {
    const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    if (at >= 0) {
        start_ = at;
        size_ = SizeFrom(STDIN_FILENO, start_);
    }
}

FileReader::~FileReader() {
    if (!owned_) return;
    posix::NoteReadersDescriptor(static_cast<int>(handle_), false);
    ::close(static_cast<int>(handle_));
}

std::size_t FileReader::Read(void* buffer, std::size_t count) {
    std::size_t have = 0;
    while (have < count) {
        const ssize_t n =
            ::read(static_cast<int>(handle_), static_cast<char*>(buffer) + have, count - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EReadError(kStreamReadError);
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    return have;
}

void FileReader::Rewind() {
    if (::lseek(static_cast<int>(handle_), start_, SEEK_SET) != start_)
        throw EReadError(kStreamReadError);
}

std::string ReadFirstLine(const std::string& path, std::size_t limit) {
    const Descriptor fd(OpenForReading(path));
    return ReadLine(fd.get(), limit);
}

std::string ReadFirstLineOfStandardInput(std::size_t limit) {
    return ReadLine(STDIN_FILENO, limit);
}

} // namespace sigilano
