#include "cli/Terminal.h"

#include "cipher/Wipe.h"
#include "errors/Errors.h"
#include "secrets/Locked.h"
#include "words/Words.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <termios.h>
#include <unistd.h>

namespace cli {
namespace {

// The terminal settings to put back if a signal ends the prompt, and what
// each ending signal did before the prompt took it.
constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
int gTtyFd = -1;
struct termios gSavedTty;
struct sigaction gFound[std::size(kEnding)];
bool gTaken[std::size(kEnding)];

void PutBack(std::size_t i) {
    if (gTaken[i]) ::sigaction(kEnding[i], &gFound[i], nullptr);
    gTaken[i] = false;
}

// The terminal as it was, then the signal does what it did before.
void RestoreTtyAndResend(int signal) {
    ::tcsetattr(gTtyFd, TCSAFLUSH, &gSavedTty);
    for (std::size_t i = 0; i < std::size(kEnding); ++i)
        if (kEnding[i] == signal) PutBack(i);
    std::raise(signal);
}

// Takes the ending signals for the prompt; one that is ignored (the tool
// run under nohup, say) stays ignored.
void TakeEndingSignals() {
    struct sigaction take {};
    take.sa_handler = RestoreTtyAndResend;
    sigemptyset(&take.sa_mask);
    for (std::size_t i = 0; i < std::size(kEnding); ++i) {
        ::sigaction(kEnding[i], nullptr, &gFound[i]);
        gTaken[i] = gFound[i].sa_handler != SIG_IGN;
        if (gTaken[i]) ::sigaction(kEnding[i], &take, nullptr);
    }
}

void PutBackEndingSignals() {
    for (std::size_t i = 0; i < std::size(kEnding); ++i)
        PutBack(i);
}

// A stop at the prompt (Ctrl+Z) leaves the terminal as it was while the tool
// is stopped, and the shell may set it as it likes meanwhile; going on
// again in the foreground (fg) turns echo off again before another key is
// read, and shows the prompt once more. Going on in the background (bg)
// does neither: setting the terminal from there would stop the tool again
// inside this handler (SIGTTOU), and the fg after it would show the prompt
// twice. Its read stops it (SIGTTIN) until fg.
struct termios gQuietTty;
std::string_view gPrompt;
struct sigaction gFoundStop, gFoundContinue;
bool gStopTaken = false;

void Continue(int) {
    const int saved = errno;
    if (::tcgetpgrp(gTtyFd) == ::getpgrp()) {
        ::tcsetattr(gTtyFd, TCSAFLUSH, &gQuietTty);
        [[maybe_unused]] const ssize_t n = ::write(gTtyFd, gPrompt.data(), gPrompt.size());
    }
    errno = saved;
}

void StopWithTtyRestored(int) {
    const int saved = errno;
    ::tcsetattr(gTtyFd, TCSANOW, &gSavedTty);
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction mine {};
    ::sigaction(SIGTSTP, &stop, &mine);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    ::raise(SIGTSTP); // stopped here; Continue runs when it goes on
    ::sigaction(SIGTSTP, &mine, nullptr);
    errno = saved;
}

void TakeStopSignals() {
    struct sigaction take {};
    sigemptyset(&take.sa_mask);
    take.sa_flags = SA_RESTART;
    take.sa_handler = Continue;
    ::sigaction(SIGCONT, &take, &gFoundContinue);
    ::sigaction(SIGTSTP, nullptr, &gFoundStop);
    gStopTaken = gFoundStop.sa_handler != SIG_IGN;
    take.sa_handler = StopWithTtyRestored;
    if (gStopTaken) ::sigaction(SIGTSTP, &take, nullptr);
}

void PutBackStopSignals() {
    if (gStopTaken) ::sigaction(SIGTSTP, &gFoundStop, nullptr);
    ::sigaction(SIGCONT, &gFoundContinue, nullptr);
    gStopTaken = false;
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

std::string AskPassword(std::string_view prompt, std::size_t limit) {
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) throw sigilano::EInvalidOperation(std::string(words::kNoTerminal));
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
        gQuietTty = quiet;
        gPrompt = prompt;
        TakeEndingSignals();
        TakeStopSignals();
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    // All the room at once, out of swap before the prompt shows: a string
    // that grew would leave the first part of the password behind in the
    // block it left.
    std::string line(limit + 1, '\0');
    const sigilano::SecretGuard guard(line);
    Show(tty, prompt.data(), prompt.size());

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
        PutBackStopSignals();
        ::tcsetattr(tty, TCSANOW, &saved);
        PutBackEndingSignals();
    }
    ::close(tty);
    if (have > 0 && line[have - 1] == '\r') --have;
    if (tooLong || have > limit)
        throw sigilano::EInvalidOperation(words::TypedPasswordTooLong(limit));
    return std::string(line.data(), have);
}

bool StandardInputIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

std::optional<std::string> ReadTypedText() {
    return std::nullopt;
}

bool WriteToConsole(int, std::string_view) {
    return false;
}

} // namespace cli
