// What a request to stop the program (an interrupt from the keyboard, a
// hang-up, a termination request) does while a file is being written. Used
// by the POSIX file writer alone (ReplaceFile.cpp); Windows has no such
// stops to hold.
#pragma once

#include <string>

namespace sigilano {

// While a guard lives, going past the process's file size limit is a write
// error rather than the end of the program. One guard at a time.
class SignalGuard {
public:
    SignalGuard();
    ~SignalGuard(); // everything back as it was; a held stop takes effect now
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;

    // A stop removes the file `path` before the program ends as it would
    // have. Another call changes the path; Forget ends it.
    void RemoveOnSignal(const std::string& path);
    void Forget();

    // Stops wait until the guard ends.
    void HoldSignals();
};

} // namespace sigilano
