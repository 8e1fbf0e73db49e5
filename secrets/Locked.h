// Keeping secrets out of swap: the pages that hold a copy of the password,
// the key, the schedule, and the stack the block cipher works on, are
// locked in memory for as long as they hold them, and wiped before they are
// unlocked. The memo's text is the user's and may be large: it is not
// locked.
//
// Where the system refuses a lock (a limit on locked memory, no right to
// lock), the program goes on as before and says nothing: the secret is
// wiped all the same. Locks count per page, so two secrets that share a
// page keep it locked until both are done. The platform part, locking and
// unlocking whole pages, is posix/Locked.cpp (mlock) and windows/Locked.cpp
// (VirtualLock).
#pragma once

#include "cipher/Wipe.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace sigilano {

// While it lives, the pages holding `size` bytes at `data` are locked.
class LockedMemory {
public:
    LockedMemory(const void* data, std::size_t size);
    ~LockedMemory();
    LockedMemory(const LockedMemory&) = delete;
    LockedMemory& operator=(const LockedMemory&) = delete;

private:
    std::uintptr_t first_ = 0; // the pages [first_, end_), none when equal
    std::uintptr_t end_ = 0;
};

// A secret locked from now on, wiped (AES::Wipe) when the scope ends, by
// return or by exception, and only then unlocked. Its bytes must stay where
// they are meanwhile: an object, or a string sized once.
template <typename T> class SecretGuard {
public:
    explicit SecretGuard(T& secret) : secret_(secret), lock_(Data(secret), Size(secret)) {}
    ~SecretGuard() { AES::Wipe(secret_); } // lock_ goes after this
    SecretGuard(const SecretGuard&) = delete;
    SecretGuard& operator=(const SecretGuard&) = delete;

private:
    template <typename Char> static const void* Data(const std::basic_string<Char>& text) {
        return text.data();
    }
    template <typename Char> static std::size_t Size(const std::basic_string<Char>& text) {
        return text.size() * sizeof(Char);
    }
    template <typename U> static const void* Data(const U& object) {
        static_assert(std::is_trivially_copyable_v<U>, "lock the buffer a class owns");
        return &object;
    }
    template <typename U> static std::size_t Size(const U&) { return sizeof(U); }

    T& secret_;
    LockedMemory lock_;
};

// While it lives, the part of this thread's stack the block cipher works on
// is locked: kLockedStackBytes below the frame of the operation that makes
// it, and that frame. The cipher's own copies of the key and the schedule
// lie there (the expansion's key, the block loop's schedule and round keys);
// it wipes them itself, and on the way out this clears the whole part
// (frames that have returned, registers they saved) before unlocking it.
// Each thread that runs the cipher makes its own.
inline constexpr std::size_t kLockedStackBytes = 16 * 1024;

class LockedStack {
public:
    LockedStack();
    ~LockedStack();
    LockedStack(const LockedStack&) = delete;
    LockedStack& operator=(const LockedStack&) = delete;

private:
    // Clears the part below `frame`, which also maps it (and on Windows
    // commits it page by page) so that it can be locked; gives its start.
    static const void* Cleared(const void* frame);

    LockedMemory lock_;
};

// How many LockedStacks, one per thread, the process can still lock now:
// at least 1 (the calling thread's, locked or not), and no more than the
// limit on locked memory leaves room for. Work spread over threads takes no
// more than this, so that every thread's copies of the key lie on locked
// pages.
std::size_t LockableStacks();

// ---- What each platform supplies (posix/Locked.cpp, windows/Locked.cpp) ----

std::size_t PageSize();
// Bytes the process may still lock; SIZE_MAX when there is no limit (or the
// right to pass it).
std::size_t LockableBytes();
// Whole pages; false when the system refuses.
bool LockPages(std::uintptr_t first, std::size_t size);
void UnlockPages(std::uintptr_t first, std::size_t size);

} // namespace sigilano
