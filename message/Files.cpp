/*
 * Does whole-file input and output through POSIX descriptors, turning system failures into the
 * error kinds and messages users see. Descriptor owns each open descriptor and closes it on every
 * way out unless it is released. ReplaceFile writes the bytes to a uniquely named temporary beside
 * the target, syncs and closes it, then renames it over the target, and unlinks the temporary if
 * any step fails.
 */
#include "message/Files.h"

#include "message/Errors.h"
#include "message/Streams.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace sigilano {
namespace {

// The system's reason, without trailing periods or white space.
std::string Reason(int error) {
    std::string text = std::strerror(error);
    while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    return text;
}

[[noreturn]] void CannotOpen(const std::string& path, int error) {
    throw EFOpenError("Cannot open file \"" + FullPath(path) + "\". " + Reason(error));
}

[[noreturn]] void CannotCreate(const std::string& full, int error) {
    throw EFCreateError("Cannot create file \"" + full + "\". " + Reason(error));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

} // namespace

std::string FullPath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd) return path;
    std::string full = std::string(cwd) + "/" + path;
    std::free(cwd);
    return full;
}

std::string ReadDescriptor(int fd, bool firstLineOnly) {
    std::string bytes;
    struct stat info {};
    // Only a regular file's size predicts what reading it gives, so only then is the buffer
    // reserved ahead.
    if (!firstLineOnly && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EReadError(kStreamReadError);
        if (n == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(n));
        // Stops after the chunk that holds a newline; any bytes after the newline in that chunk
        // stay in the result.
        if (firstLineOnly && std::memchr(chunk, '\n', static_cast<std::size_t>(n))) break;
    }
    return bytes;
}

void WriteDescriptor(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw EWriteError(kStreamWriteError);
        done += static_cast<std::size_t>(n);
    }
}

std::string ReadFileBytes(const std::string& path) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) CannotOpen(path, errno);
    struct stat info {};
    // Opening a folder read-only succeeds, so the folder case is caught here to report EISDIR's
    // reason.
    if (::fstat(fd.get(), &info) == 0 && S_ISDIR(info.st_mode)) CannotOpen(path, EISDIR);
    return ReadDescriptor(fd.get());
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
    const std::string full = FullPath(path);
    struct stat existing {};
    const bool exists = ::stat(full.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) CannotCreate(full, EISDIR);

    // Beside the target, so the final rename stays within one filesystem; mkostemp fills in the
    // six X's and creates the file exclusively.
    std::string temporary = full + ".XXXXXX";
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) CannotCreate(full, errno);
    // From here on, any failure removes the temporary before the exception leaves.
    try {
        // A plain create would give 0666 less the umask; a replaced file
        // keeps its own permissions.
        mode_t mode = exists ? existing.st_mode & 07777 : 0;
        if (!exists) {
            // The mask can only be read by setting it, so it is put straight back; with mask 022
            // the new file gets 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        ::fchmod(fd.get(), mode);
        WriteDescriptor(fd.get(), bytes);
        // Releasing first keeps the Descriptor from closing the same number again.
        if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0)
            throw EWriteError(kStreamWriteError);
        if (::rename(temporary.c_str(), full.c_str()) != 0) CannotCreate(full, errno);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

} // namespace sigilano
