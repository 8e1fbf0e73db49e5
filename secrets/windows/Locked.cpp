#include "secrets/Locked.h"

#include "system/windows/System.h"

#include <cstdint>

namespace sigilano {

std::size_t PageSize() {
    static const std::size_t size = [] {
        SYSTEM_INFO info;
        ::GetSystemInfo(&info);
        return static_cast<std::size_t>(info.dwPageSize);
    }();
    return size;
}

// What VirtualLock takes is bounded by the working set, which the program
// does not set: no limit known beforehand.
std::size_t LockableBytes() {
    return SIZE_MAX;
}

// Refused past what the process's minimum working set allows: the pages
// then stay as they were.
bool LockPages(std::uintptr_t first, std::size_t size) {
    return ::VirtualLock(reinterpret_cast<void*>(first), size) != 0;
}

void UnlockPages(std::uintptr_t first, std::size_t size) {
    ::VirtualUnlock(reinterpret_cast<void*>(first), size);
}

} // namespace sigilano
