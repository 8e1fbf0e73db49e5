#include "cli/Io.h"

#include "cipher/Wipe.h"
#include "message/Errors.h"
#include "message/Files.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace cli {
namespace {

// The terminal settings to put back if a signal ends the prompt.
int gTtyFd = -1;
struct termios gSavedTty;

void RestoreTtyAndDie(int signal) {
    ::tcsetattr(gTtyFd, TCSAFLUSH, &gSavedTty);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void HandleEndingSignals(void (*handler)(int)) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        std::signal(signal, handler);
}

} // namespace

std::string ReadAll(const std::string& path) {
    if (path == "-") return sigilano::ReadDescriptor(STDIN_FILENO);
    return sigilano::ReadFileBytes(path);
}

std::string ReadFirstLine(const std::string& path) {
    std::string line =
        path == "-" ? sigilano::ReadDescriptor(STDIN_FILENO, true) : sigilano::ReadFileBytes(path);
    const std::size_t end = line.find('\n');
    if (end != std::string::npos) {
        AES::Wipe(line.data() + end, line.size() - end); // the rest may hold secrets too
        line.resize(end);
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    return line;
}

std::string AskPassword() {
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0)
        throw sigilano::EInvalidOperation(
            "No hay terminal donde pedir el password; use --password-file FICHERO");
    // Echo goes off before the prompt shows, so nothing typed after it is
    // echoed or thrown away.
    struct termios saved;
    const bool isTerminal = ::tcgetattr(tty, &saved) == 0;
    if (isTerminal) {
        struct termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        gTtyFd = tty;
        gSavedTty = saved;
        HandleEndingSignals(RestoreTtyAndDie);
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    sigilano::WriteDescriptor(tty, "Password: ");
    std::string line;
    char ch;
    for (;;) {
        const ssize_t n = ::read(tty, &ch, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || ch == '\n') break;
        line += ch;
    }
    if (isTerminal) {
        ::tcsetattr(tty, TCSANOW, &saved);
        HandleEndingSignals(SIG_DFL);
    }
    ::close(tty);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void WriteAll(const std::string& path, const std::string& bytes) {
    if (path == "-")
        sigilano::WriteDescriptor(STDOUT_FILENO, bytes);
    else
        sigilano::ReplaceFile(path, bytes);
}

} // namespace cli
