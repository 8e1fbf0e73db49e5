/*
 * Removes a partly written file when SIGINT, SIGTERM, SIGHUP or SIGQUIT arrives, then lets that
 * signal act as it would have. All state sits in statics that the handler reads. RemoveOnStop arms
 * a path and installs the handler once per signal, and Forget disarms it. The destructor disarms,
 * restores the saved actions and SIGXFSZ, and lifts any block that HoldStops set.
 */
#include "message/Stops.h"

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
// Cleared while gPath is copied, with fences on both sides, so the handler never unlinks a
// half-copied path.
volatile std::sig_atomic_t gArmed = 0;
struct sigaction gPrevious[kStopCount];
bool gInstalled[kStopCount];
struct sigaction gPreviousFileSize;
sigset_t gPreviousMask;
bool gHeld = false;

// The signal being handled stays blocked while this runs, so the raise below is delivered only
// after the handler returns, and then to the restored action.
void RemoveAndStop(int signal) {
    if (gArmed) ::unlink(gPath);
    // The stop then goes on as it would have without the guard: to the
    // default action, or to a handler of the program's own.
    for (int i = 0; i < kStopCount; ++i)
        if (kStops[i] == signal) ::sigaction(signal, &gPrevious[i], nullptr);
    ::raise(signal);
}

void RestoreHandlers() {
    for (int i = 0; i < kStopCount; ++i)
        if (gInstalled[i]) ::sigaction(kStops[i], &gPrevious[i], nullptr);
    std::memset(gInstalled, 0, sizeof gInstalled);
}

} // namespace

StopGuard::StopGuard() {
    // With SIGXFSZ ignored, passing the file size limit makes a write fail instead of ending the
    // process.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &gPreviousFileSize);
}

StopGuard::~StopGuard() {
    Forget();
    RestoreHandlers();
    ::sigaction(SIGXFSZ, &gPreviousFileSize, nullptr);
    if (gHeld) {
        gHeld = false;
        ::pthread_sigmask(SIG_SETMASK, &gPreviousMask, nullptr);
    }
}

void StopGuard::RemoveOnStop(const std::string& path) {
    if (path.size() >= sizeof gPath) return;
    gArmed = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(gPath, path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gArmed = 1;
    for (int i = 0; i < kStopCount; ++i) {
        if (gInstalled[i]) continue;
        struct sigaction current {};
        ::sigaction(kStops[i], nullptr, &current);
        if (current.sa_handler == SIG_IGN) continue; // this stop does not happen
        struct sigaction remove {};
        remove.sa_handler = RemoveAndStop;
        sigfillset(&remove.sa_mask);
        ::sigaction(kStops[i], &remove, &gPrevious[i]);
        gInstalled[i] = true;
    }
}

void StopGuard::Forget() {
    gArmed = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void StopGuard::HoldStops() {
    // Repeated calls keep the first saved mask, which the destructor restores.
    if (gHeld) return;
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : kStops)
        sigaddset(&stops, signal);
    ::pthread_sigmask(SIG_BLOCK, &stops, &gPreviousMask);
    gHeld = true;
}

} // namespace sigilano
