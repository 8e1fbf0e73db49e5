// How many threads' stacks a process may lock, as the process it runs as
// sees it: a user without root under the limit on locked memory, root
// without the right to pass that limit (CAP_IPC_LOCK), and a user without
// root who has that right alone. Each case runs in a child process that
// becomes what it names; memory locks are not inherited, so the child starts
// with none.

#include "secrets/Locked.h"

#include "FileFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <grp.h>
#include <linux/capability.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

enum class Who {
    Nobody,             // a user without root, and so without capabilities
    RootWithoutIpcLock, // root with every capability but CAP_IPC_LOCK
    NobodyWithIpcLock,  // a user without root whose one capability is CAP_IPC_LOCK
    RootWithEverything, // root as the tests run in CI
};

bool SetCapabilities(std::uint32_t keep, bool allBut) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    for (auto& word : data) {
        const std::uint32_t mask = &word == data ? keep : 0;
        word.effective = allBut ? word.effective & ~mask : mask;
        word.permitted = allBut ? word.permitted & ~mask : mask;
        word.inheritable = 0;
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

bool HoldsIpcLock() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    return ::syscall(SYS_capget, &header, data) == 0 &&
           (data[0].effective & (1u << CAP_IPC_LOCK)) != 0;
}

bool BecomeNobody() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(testutil::kNoGroup) == 0 &&
           ::setuid(testutil::kNobody) == 0;
}

// In a child: becomes `who` under a limit of `limit` locked bytes, and
// writes what LockableStacks() gives, and whether 1 MiB could be locked.
void Report(Who who, rlim_t limit, int out) {
    const rlimit memlock{limit, limit};
    if (::setrlimit(RLIMIT_MEMLOCK, &memlock) != 0) ::_exit(101);
    const std::uint32_t ipcLock = 1u << CAP_IPC_LOCK;
    switch (who) {
    case Who::Nobody:
        if (!BecomeNobody()) ::_exit(102);
        break;
    case Who::RootWithoutIpcLock:
        if (!SetCapabilities(ipcLock, true)) ::_exit(103);
        break;
    case Who::NobodyWithIpcLock:
        if (::prctl(PR_SET_KEEPCAPS, 1) != 0 || !BecomeNobody() || !SetCapabilities(ipcLock, false))
            ::_exit(104);
        break;
    case Who::RootWithEverything:
        break;
    }
    const std::size_t stacks = sigilano::LockableStacks();
    std::vector<unsigned char> mebibyte(1u << 20, 1);
    const bool locked = ::mlock(mebibyte.data(), mebibyte.size()) == 0;
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%zu %d", stacks, locked ? 1 : 0);
    if (::write(out, line, static_cast<std::size_t>(n)) != n) ::_exit(105);
    ::_exit(0);
}

// A stack's part (16 KiB), the frame that makes it and a page either side:
// 28 KiB each with 4 KiB pages.
TEST(LockableStacks, AsManyAsTheLimitHoldsUnlessTheRightToPassItIsHeld) {
    if (::sysconf(_SC_PAGESIZE) != 4096) GTEST_SKIP() << "the counts below are for 4 KiB pages";
    constexpr std::size_t kUnlimited = SIZE_MAX;
    constexpr rlim_t kEach = 28 * 1024;
    const struct {
        const char* what;
        Who who;
        rlim_t limit;
        std::size_t stacks;
        bool locksMore; // 1 MiB can be locked past the limit
    } rows[] = {
        {"no room at all: the calling thread's, unlocked", Who::Nobody, 0, 1, false},
        {"room for less than one", Who::Nobody, kEach - 1, 1, false},
        {"a user's common 64 KiB", Who::Nobody, 64 * 1024, 2, false},
        {"room for three exactly", Who::Nobody, 3 * kEach, 3, false},
        {"a byte short of three", Who::Nobody, 3 * kEach - 1, 2, false},
        {"1 MiB", Who::Nobody, 1u << 20, 36, false},
        {"root without CAP_IPC_LOCK", Who::RootWithoutIpcLock, 64 * 1024, 2, false},
        {"CAP_IPC_LOCK alone, without root", Who::NobodyWithIpcLock, 64 * 1024, kUnlimited, true},
        {"root", Who::RootWithEverything, 64 * 1024, kUnlimited, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A container may hold root without the right; the rows that need
        // what this process lacks are left out, and say so.
        const bool needsRight =
            row.who == Who::NobodyWithIpcLock || row.who == Who::RootWithEverything;
        if ((::geteuid() != 0 && row.who != Who::Nobody) || (needsRight && !HoldsIpcLock())) {
            std::printf("left out, as this process lacks root or CAP_IPC_LOCK: %s\n", row.what);
            continue;
        }
        int piped[2];
        ASSERT_EQ(::pipe(piped), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(piped[0]);
            Report(::geteuid() == 0 ? row.who : Who::RootWithEverything, row.limit, piped[1]);
        }
        ::close(piped[1]);
        std::string said(64, '\0');
        const ssize_t n = ::read(piped[0], said.data(), said.size());
        ::close(piped[0]);
        int raw = 0;
        ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
        ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0)
            << "the child could not become what the row says (" << WEXITSTATUS(raw) << ")";
        said.resize(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        unsigned long long stacks = 0;
        int locked = -1;
        ASSERT_EQ(std::sscanf(said.c_str(), "%llu %d", &stacks, &locked), 2) << said;
        EXPECT_EQ(stacks, row.stacks);
#if !defined(__SANITIZE_ADDRESS__) // AddressSanitizer makes mlock a call that does nothing
        EXPECT_EQ(locked == 1, row.locksMore) << "the system's own answer differs";
#endif
    }
}

} // namespace
