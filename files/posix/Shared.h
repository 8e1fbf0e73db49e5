// What the POSIX file bodies share: the system's reason in words, the
// errors they raise and a descriptor that closes itself.
#pragma once

#include "errors/Errors.h"
#include "files/Files.h"

#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>

namespace sigilano::posix {

// The system's reason, without trailing periods or white space.
inline std::string Reason(int error) {
    std::string text = std::strerror(error);
    while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    return text;
}

[[noreturn]] inline void CannotOpen(const std::string& path, int error) {
    throw EFOpenError("Cannot open file \"" + FullPath(path) + "\". " + Reason(error));
}

[[noreturn]] inline void CannotCreate(const std::string& full, int error) {
    throw EFCreateError("Cannot create file \"" + full + "\". " + Reason(error));
}

[[noreturn]] inline void CannotWrite() {
    throw EWriteError(kStreamWriteError);
}

// The descriptors FileReader holds open, so that a path naming one
// (/dev/fd/3) is not taken for a descriptor the shell handed over.
void NoteReadersDescriptor(int fd, bool open);
bool IsReadersDescriptor(int fd);

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes it now, for the error a close can report.
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

} // namespace sigilano::posix
