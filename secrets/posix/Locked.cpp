#include "secrets/Locked.h"

#include <sys/mman.h>
#include <unistd.h>

namespace sigilano {

std::size_t PageSize() {
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

// Refused over the limit on locked memory (RLIMIT_MEMLOCK) without the
// right to pass it: the pages then stay as they were.
bool LockPages(std::uintptr_t first, std::size_t size) {
    return ::mlock(reinterpret_cast<const void*>(first), size) == 0;
}

void UnlockPages(std::uintptr_t first, std::size_t size) {
    ::munlock(reinterpret_cast<const void*>(first), size);
}

} // namespace sigilano
