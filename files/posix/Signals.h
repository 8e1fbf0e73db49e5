// What a request to stop the program (an interrupt from the keyboard, a
// hang-up, a termination request) does while a file is being written. Used
// by the POSIX file writer alone (ReplaceFile.cpp); Windows has no such
// stops to hold.
#pragma once

#include <string>

namespace sigilano {

// While a guard lives, going past the process's file size limit is a write
// error rather than the end of the program. One guard at a time.
class StopGuard {
public:
    StopGuard();
    ~StopGuard(); // everything back as it was; a held stop takes effect now
    StopGuard(const StopGuard&) = delete;
    StopGuard& operator=(const StopGuard&) = delete;

    // A stop removes the file `path` before the program ends as it would
    // have. Another call changes the path; Forget ends it.
    void RemoveOnStop(const std::string& path);
    void Forget();

    // Stops wait until the guard ends.
    void HoldStops();
};

} // namespace sigilano
