#include "files/posix/Signals.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace sigilano {
namespace {

constexpr int kStops[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kStopCount = sizeof kStops / sizeof kStops[0];

// Read by the handler, so plain static storage: no allocation there.
char gPath[4096];
volatile std::sig_atomic_t gArmed = 0;
struct sigaction gPrevious[kStopCount];
bool gInstalled[kStopCount];
struct sigaction gPreviousFileSize;
volatile std::sig_atomic_t gHeld = 0;
volatile std::sig_atomic_t gPending = 0; // a stop held back

void OnStop(int signal) {
    // A handler rather than a blocked mask: any thread of the process may
    // take the signal, and only a handler is the process's for all of them.
    if (gHeld) {
        gPending = signal;
        return;
    }
    if (gArmed) ::unlink(gPath);
    // The stop then goes on as it would have without the guard: to the
    // default action, or to a handler of the program's own.
    for (int i = 0; i < kStopCount; ++i)
        if (kStops[i] == signal) ::sigaction(signal, &gPrevious[i], nullptr);
    ::raise(signal);
}

void InstallHandlers() {
    for (int i = 0; i < kStopCount; ++i) {
        if (gInstalled[i]) continue;
        struct sigaction current {};
        ::sigaction(kStops[i], nullptr, &current);
        if (current.sa_handler == SIG_IGN) continue; // this stop does not happen
        struct sigaction stop {};
        stop.sa_handler = OnStop;
        sigfillset(&stop.sa_mask);
        ::sigaction(kStops[i], &stop, &gPrevious[i]);
        gInstalled[i] = true;
    }
}

void RestoreHandlers() {
    for (int i = 0; i < kStopCount; ++i)
        if (gInstalled[i]) ::sigaction(kStops[i], &gPrevious[i], nullptr);
    std::memset(gInstalled, 0, sizeof gInstalled);
}

} // namespace

SignalGuard::SignalGuard() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &gPreviousFileSize);
}

SignalGuard::~SignalGuard() {
    Forget();
    RestoreHandlers();
    ::sigaction(SIGXFSZ, &gPreviousFileSize, nullptr);
    gHeld = 0;
    // The stop held back now takes effect as it would have.
    if (const int pending = gPending) {
        gPending = 0;
        ::raise(pending);
    }
}

void SignalGuard::RemoveOnSignal(const std::string& path) {
    if (path.size() >= sizeof gPath) return;
    gArmed = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(gPath, path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gArmed = 1;
    InstallHandlers();
}

void SignalGuard::Forget() {
    gArmed = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void SignalGuard::HoldSignals() {
    gHeld = 1;
    InstallHandlers();
}

} // namespace sigilano
