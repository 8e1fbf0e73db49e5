#include "cli/Terminal.h"

#include "cipher/Wipe.h"
#include "message/Errors.h"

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

void Show(int tty, const char* text, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(tty, text, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        size -= static_cast<std::size_t>(n);
    }
}

} // namespace

std::string AskPassword(std::size_t limit) {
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
    static constexpr char kPrompt[] = "Password: ";
    Show(tty, kPrompt, sizeof kPrompt - 1);

    // All the room at once: a string that grew would leave the first part
    // of the password behind in the block it left.
    std::string line(limit + 1, '\0');
    AES::WipeGuard guard(line);
    std::size_t have = 0;
    bool tooLong = false;
    for (;;) {
        char ch = 0;
        const ssize_t n = ::read(tty, &ch, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || ch == '\n') break;
        if (have < line.size())
            line[have++] = ch;
        else
            tooLong = true; // read to the line end all the same, so it is not run as input
        AES::Wipe(ch);
    }
    if (isTerminal) {
        ::tcsetattr(tty, TCSANOW, &saved);
        HandleEndingSignals(SIG_DFL);
    }
    ::close(tty);
    if (have > 0 && line[have - 1] == '\r') --have;
    if (tooLong || have > limit)
        throw sigilano::EInvalidOperation("El password escrito pasa de " + std::to_string(limit) +
                                          " bytes");
    return std::string(line.data(), have);
}

} // namespace cli
