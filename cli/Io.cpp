#include "cli/Io.h"

#include "message/Errors.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace cli {
namespace {

using sigilano::EFCreateError;
using sigilano::EFOpenError;
using sigilano::EReadError;
using sigilano::EWriteError;

// The system's reason, without trailing periods or white space.
std::string Reason(int error) {
    std::string text = std::strerror(error);
    while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    return text;
}

std::string FullPath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd) return path;
    std::string full = std::string(cwd) + "/" + path;
    std::free(cwd);
    return full;
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

std::string ReadFd(int fd, bool firstLineOnly) {
    std::string bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && !firstLineOnly)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EReadError(sigilano::kStreamReadError);
        }
        if (n == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(n));
        if (firstLineOnly && std::string_view(chunk, n).find('\n') != std::string_view::npos)
            break;
    }
    return bytes;
}

int OpenForReading(const std::string& path) {
    if (path == "-") return ::dup(STDIN_FILENO);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

void WriteFd(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw EWriteError(sigilano::kStreamWriteError);
        done += static_cast<std::size_t>(n);
    }
}

// The terminal settings to put back if a signal ends the prompt.
int gTtyFd = -1;
struct termios gSavedTty;

void RestoreTtyAndDie(int signal) {
    ::tcsetattr(gTtyFd, TCSAFLUSH, &gSavedTty);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

std::string ReadAll(const std::string& path) {
    Fd fd(OpenForReading(path));
    if (fd.get() < 0)
        throw EFOpenError("Cannot open file \"" + FullPath(path) + "\". " + Reason(errno));
    return ReadFd(fd.get(), false);
}

std::string ReadFirstLine(const std::string& path) {
    Fd fd(OpenForReading(path));
    if (fd.get() < 0)
        throw EFOpenError("Cannot open file \"" + FullPath(path) + "\". " + Reason(errno));
    std::string line = ReadFd(fd.get(), true);
    const std::size_t end = line.find('\n');
    if (end != std::string::npos) {
        line.resize(end);
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    return line;
}

std::string AskPassword() {
    Fd tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (tty.get() < 0)
        throw sigilano::EInvalidOperation(
            "No hay terminal donde pedir el password; use --password-file FICHERO");
    WriteFd(tty.get(), "Password: ");

    struct termios saved;
    const bool isTerminal = ::tcgetattr(tty.get(), &saved) == 0;
    if (isTerminal) {
        struct termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        gTtyFd = tty.get();
        gSavedTty = saved;
        std::signal(SIGINT, RestoreTtyAndDie);
        std::signal(SIGTERM, RestoreTtyAndDie);
        std::signal(SIGHUP, RestoreTtyAndDie);
        ::tcsetattr(tty.get(), TCSAFLUSH, &quiet);
    }
    std::string line;
    char ch;
    for (;;) {
        const ssize_t n = ::read(tty.get(), &ch, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || ch == '\n') break;
        line += ch;
    }
    if (isTerminal) {
        ::tcsetattr(tty.get(), TCSAFLUSH, &saved);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void WriteAll(const std::string& path, const std::string& bytes) {
    if (path == "-") {
        WriteFd(STDOUT_FILENO, bytes);
        return;
    }
    const std::string full = FullPath(path);
    struct stat existing {};
    if (::stat(full.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
        throw EFCreateError("Cannot create file \"" + full + "\". " + Reason(EISDIR));

    std::string temporary = full + ".XXXXXX";
    Fd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) throw EFCreateError("Cannot create file \"" + full + "\". " + Reason(errno));
    try {
        // The file gets the mode a plain create would give it, or keeps the
        // mode of the file it replaces.
        mode_t mode;
        if (::stat(full.c_str(), &existing) == 0) {
            mode = existing.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        ::fchmod(fd.get(), mode);
        WriteFd(fd.get(), bytes);
        if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0)
            throw EWriteError(sigilano::kStreamWriteError);
        if (::rename(temporary.c_str(), full.c_str()) != 0)
            throw EFCreateError("Cannot create file \"" + full + "\". " + Reason(errno));
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

} // namespace cli
