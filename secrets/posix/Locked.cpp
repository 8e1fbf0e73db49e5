#include "secrets/Locked.h"

#include <cstdint>
#include <cstdio>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace sigilano {

std::size_t PageSize() {
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

// The limit on locked memory less what is locked (VmLck in
// /proc/self/status); none for a process with CAP_IPC_LOCK (bit 14 of
// CapEff), which passes it.
std::size_t LockableBytes() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_MEMLOCK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return SIZE_MAX;
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (!status) return static_cast<std::size_t>(limit.rlim_cur);
    unsigned long long lockedKb = 0, capabilities = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        std::sscanf(line, "VmLck: %llu kB", &lockedKb);
        std::sscanf(line, "CapEff: %llx", &capabilities);
    }
    std::fclose(status);
    if (capabilities & (1ull << 14)) return SIZE_MAX;
    const unsigned long long locked = lockedKb * 1024;
    return locked >= limit.rlim_cur ? 0 : static_cast<std::size_t>(limit.rlim_cur - locked);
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
