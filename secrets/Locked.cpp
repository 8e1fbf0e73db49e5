#include "secrets/Locked.h"

#include <algorithm>
#include <cstdint>

#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace sigilano {
namespace {

// How many locks hold each locked page, for every thread.
std::mutex gPagesMutex;
std::map<std::uintptr_t, unsigned> gHolders;

// Zeroes the kLockedStackBytes below its caller's frame, which hold only
// frames that have returned. Its own frame is that part, so it must not be
// inlined; the empty asm keeps the zeroing from being dropped as a dead
// store (as AES::Wipe does, without its test hook: this is no secret's
// owner).
[[gnu::noinline]] void ClearStackBelow() {
    unsigned char below[kLockedStackBytes];
    std::memset(below, 0, sizeof below);
    __asm__ __volatile__("" : : "r"(below) : "memory");
}

} // namespace

LockedMemory::LockedMemory(const void* data, std::size_t size) {
    if (size == 0) return;
    const std::uintptr_t page = PageSize();
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = at / page * page;
    const std::uintptr_t end = (at + size + page - 1) / page * page;
    const std::lock_guard<std::mutex> hold(gPagesMutex);
    try {
        for (std::uintptr_t p = first; p < end; p += page)
            ++gHolders[p];
    } catch (const std::bad_alloc&) {
        // No room to count: this secret goes unlocked, and the counts stay
        // as they were.
        for (std::uintptr_t p = first; p < end; p += page) {
            const auto holder = gHolders.find(p);
            if (holder == gHolders.end()) break;
            if (--holder->second == 0) gHolders.erase(holder);
        }
        return;
    }
    // Pages locked already are locked once more: locks do not nest.
    LockPages(first, end - first);
    first_ = first;
    end_ = end;
}

LockedMemory::~LockedMemory() {
    if (first_ == end_) return;
    const std::uintptr_t page = PageSize();
    const std::lock_guard<std::mutex> hold(gPagesMutex);
    // Each run of pages no other lock holds is unlocked with one call.
    std::uintptr_t run = 0, runEnd = 0;
    for (std::uintptr_t p = first_; p < end_; p += page) {
        const auto holder = gHolders.find(p);
        if (--holder->second != 0) continue;
        gHolders.erase(holder);
        if (runEnd != p) {
            if (runEnd != run) UnlockPages(run, runEnd - run);
            run = p;
        }
        runEnd = p + page;
    }
    if (runEnd != run) UnlockPages(run, runEnd - run);
}

const void* LockedStack::Cleared(const void* frame) {
    ClearStackBelow();
    return static_cast<const unsigned char*>(frame) - kLockedStackBytes;
}

// The operation's own frame lies above the object, within a page.
std::size_t LockableStacks() {
    const std::size_t spare = LockableBytes();
    // A stack's part, the frame that makes it and a page either side.
    const std::size_t each = kLockedStackBytes + 3 * PageSize();
    return spare == SIZE_MAX ? SIZE_MAX : std::max<std::size_t>(1, spare / each);
}

LockedStack::LockedStack() : lock_(Cleared(this), kLockedStackBytes + PageSize()) {}

LockedStack::~LockedStack() {
    ClearStackBelow();
}

} // namespace sigilano
