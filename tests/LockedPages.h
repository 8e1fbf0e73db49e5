// What the tests of secrets kept out of swap share: which pages are locked
// (/proc/self/smaps: their mapping's VmFlags hold "lo"), the wipe hook that
// records, for every secret wiped, whether it lay on locked pages, and the
// fixture that checks a step's secrets against them. The libraries' own
// test files include it (locked_memory_test, locked_test, memo_locked_test,
// cli_locked_test).
#pragma once

#include "cipher/AES.h"
#include "cipher/Wipe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace lockedpages {

struct Mapping {
    std::uintptr_t start, end;
    bool locked;
};

inline std::vector<Mapping> Mappings() {
    std::vector<Mapping> mappings;
    std::ifstream smaps("/proc/self/smaps");
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream fields(line);
        if (fields >> std::hex >> start >> dash >> end && dash == '-' && end > start) {
            mappings.push_back({start, end, false});
        } else if (line.rfind("VmFlags:", 0) == 0 && !mappings.empty()) {
            mappings.back().locked = (line + " ").find(" lo ") != std::string::npos;
        }
    }
    return mappings;
}

// Every page of the `size` bytes at `data` is locked.
inline bool Locked(const void* data, std::size_t size) {
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(data) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(data) + size;
    const std::vector<Mapping> mappings = Mappings();
    for (std::uintptr_t p = first; p < end; p += page) {
        bool found = false;
        for (const Mapping& mapping : mappings)
            if (mapping.start <= p && p < mapping.end) found = mapping.locked;
        if (!found) return false;
    }
    return true;
}

struct Wiped {
    std::size_t size;
    bool locked;
};
inline std::vector<Wiped> gWiped;
inline std::mutex gWipedLock; // the block loops of a long text wipe on threads of their own

inline void Observe(const void* data, std::size_t size) {
    const bool locked = Locked(data, size);
    const std::lock_guard<std::mutex> hold(gWipedLock);
    gWiped.push_back({size, locked});
}

class Fixture : public testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "AddressSanitizer makes mlock a call that does nothing";
#endif
        rlimit limit{};
        ::getrlimit(RLIMIT_MEMLOCK, &limit);
        if (::geteuid() != 0 && limit.rlim_cur < 256 * 1024)
            GTEST_SKIP() << "locked memory is limited to " << limit.rlim_cur
                         << " bytes here (ulimit -l): the system refuses the locks";
        gWiped.clear();
        AES::gWipeObserver = Observe;
    }
    void TearDown() override {
        AES::gWipeObserver = nullptr;
    }

    // Runs `step` and checks that it wiped at least `owners` secrets, each on
    // locked pages, and left nothing of them locked.
    void ExpectLockedWhileAlive(const char* what, std::size_t owners,
                                const std::function<void()>& step) {
        SCOPED_TRACE(what);
        gWiped.clear();
        step();
        EXPECT_GE(gWiped.size(), owners);
        for (std::size_t i = 0; i < gWiped.size(); ++i)
            EXPECT_TRUE(gWiped[i].locked)
                << "secret " << i << " (" << gWiped[i].size << " bytes) was wiped unlocked";
        EXPECT_EQ(LockedBytes(), lockedBefore_) << "pages left locked";
    }

    static std::size_t LockedBytes() {
        std::size_t bytes = 0;
        for (const Mapping& mapping : Mappings())
            if (mapping.locked) bytes += mapping.end - mapping.start;
        return bytes;
    }

    std::size_t lockedBefore_ = LockedBytes();
};

// Runs `step` some 300 bytes further down the stack for each `depth`, so
// that the secrets fall at every place on their pages.
[[gnu::noinline]] inline void AtDepth(int depth, const std::function<void()>& step) {
    volatile unsigned char frame[256]; // every byte written, so that it is all there
    for (auto& byte : frame)
        byte = 0;
    if (depth > 0)
        AtDepth(depth - 1, step);
    else
        step();
    frame[255] = frame[0];
}

} // namespace lockedpages
