// Secrets are kept out of swap: every copy of the key, the schedule and the
// password that the message operations make lies on locked pages at the
// moment it is wiped, which is the last moment it lives (LockedPages.h).

#include "format/Message.h"
#include "secrets/Locked.h"

#include "cipher/AES.h"

#include "LockedOnThreads.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <grp.h>
#include <memory>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using lockedpages::AtDepth;
using lockedpages::gWiped;
using lockedpages::KeptOutOfSwap;
using lockedpages::Wiped;

// The operation's own key and schedule, and the copies the cipher makes of
// them on the stack below, wherever on their pages they lie.
TEST_F(KeptOutOfSwap, TheMessageOperationsKeepTheKeyAndEveryCopyOfItLocked) {
    const std::string text(1000, 't');
    const std::string armoured = sigilano::EncryptMessage(text, "clave");
    for (int depth = 0; depth < 16; ++depth) {
        SCOPED_TRACE(depth);
        // The expansion's copy of the key, the key, the block, the round
        // keys, the block loop's copy of the schedule, the schedule.
        ExpectLockedWhileAlive("encrypt", 6, [&] {
            AtDepth(depth, [&] { EXPECT_EQ(sigilano::EncryptMessage(text, "clave"), armoured); });
        });
        ExpectLockedWhileAlive("decrypt", 6, [&] {
            AtDepth(depth, [&] { EXPECT_EQ(sigilano::DecryptMessage(armoured, "clave"), text); });
        });
        ExpectLockedWhileAlive("decrypt to the first NUL", 6, [&] {
            AtDepth(depth,
                    [&] { EXPECT_EQ(sigilano::DecryptMessageText(armoured, "clave"), text); });
        });
    }
}

// A long text's blocks go through one loop per thread: each thread's copies
// lie on its own stack, locked there too.
TEST_F(KeptOutOfSwap, EveryThreadKeepsItsCopiesLocked) {
    const std::string text(4096 * 7, 't');
    for (const unsigned threads : {2u, 7u}) {
        SCOPED_TRACE(threads);
        sigilano::SetThreadCount(threads);
        std::string armoured;
        // The key, its expansion's copy and the schedule, and each thread's
        // block, round keys and copy of the schedule.
        ExpectLockedWhileAlive("encrypt", 3 + 3 * threads,
                               [&] { armoured = sigilano::EncryptMessage(text, "clave"); });
        ExpectLockedWhileAlive("decrypt", 3 + 3 * threads, [&] {
            EXPECT_EQ(sigilano::DecryptMessage(armoured, "clave"), text);
        });
    }
}

// Under a user's common limit on locked memory (64 KiB) and without the
// right to pass it, a long text on 8 threads: no more threads are taken than
// can lock their stacks, and every copy still lies on locked pages. In a
// child process, as "nobody" when the tests run as root.
TEST_F(KeptOutOfSwap, NoMoreThreadsThanCanLockTheirStacks) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(101);
        ::prctl(PR_SET_DUMPABLE, 1); // its own /proc/self/smaps readable again
        const rlimit limit{64 * 1024, 64 * 1024};
        if (::setrlimit(RLIMIT_MEMLOCK, &limit) != 0) ::_exit(102);
        sigilano::SetThreadCount(8);
        const std::string text(4096 * 64, 't');
        gWiped.clear();
        const std::string armoured = sigilano::EncryptMessage(text, "clave");
        const bool back = sigilano::DecryptMessage(armoured, "clave") == text;
        std::size_t unlocked = 0;
        for (const Wiped& wiped : gWiped)
            unlocked += !wiped.locked;
        std::printf("%zu of %zu copies unlocked\n", unlocked, gWiped.size());
        std::fflush(stdout);
        ::_exit(!back                ? 103
                : gWiped.size() < 12 ? 104
                : unlocked > 100     ? 100
                                     : static_cast<int>(unlocked));
    }
    int raw = 0;
    ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << "copies on unlocked pages (100: 100 or more; 101-104: the "
                                      "child could not be set up, or decrypted wrongly)";
}

// What a step leaves on the stack, in frames that have returned: bytes that
// appear nowhere else there.
constexpr char kLeftBehind[] = "left below by a step: round keys, a block, a key";

// A byte at a time through general registers: a copy made with vector
// registers would leave the bytes in them too, for whatever saves them on
// the stack later (a lazy binding's first call saves them all).
[[gnu::noinline]] void LeaveBehind() {
    volatile char frame[sizeof kLeftBehind];
    for (std::size_t i = 0; i < sizeof frame; ++i)
        frame[i] = kLeftBehind[i];
}

// The same some 6 KiB further down, below what a thread's own end uses of
// its stack, so that only a clearing takes it away.
[[gnu::noinline]] void LeaveBehindDeep() {
    // Every byte written, so that no compiler makes the frame smaller (clang
    // keeps only the bytes a function touches of a volatile array).
    volatile unsigned char pad[6 * 1024];
    for (auto& byte : pad)
        byte = 0;
    LeaveBehind();
    pad[sizeof pad - 1] = pad[0];
}

// Runs `step` on a thread of its own whose stack is memory this test owns,
// so that what the thread left there can be read once it has ended; whether
// that holds kLeftBehind.
bool LeftOnItsStack(const std::function<void()>& step) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t size = 256 * 1024;
    std::unique_ptr<unsigned char, decltype(&std::free)> stack(
        static_cast<unsigned char*>(std::aligned_alloc(page, size)), &std::free);
    std::memset(stack.get(), 0, size);
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setstack(&attributes, stack.get(), size);
    pthread_t thread;
    const auto body = [](void* run) -> void* {
        (*static_cast<const std::function<void()>*>(run))();
        return nullptr;
    };
    const int made = ::pthread_create(&thread, &attributes, body,
                                      const_cast<void*>(static_cast<const void*>(&step)));
    ::pthread_attr_destroy(&attributes);
    if (made != 0) ADD_FAILURE() << "no thread: " << std::strerror(made);
    if (made == 0) ::pthread_join(thread, nullptr);
    const std::string_view left(kLeftBehind, sizeof kLeftBehind - 1);
    return std::string_view(reinterpret_cast<const char*>(stack.get()), size).find(left) !=
           std::string_view::npos;
}

// A thread's locked stack is cleared when the operation that locked it
// ends, as the thread's last step: nothing a frame below left there stays,
// whichever step left it (the test's own, or the wipe hook called from
// inside the cipher's copies of the key). Without a locked stack it stays,
// which shows the search finds it.
TEST(LockedStack, WhatTheStepsBelowLeftIsClearedOnTheWayOut) {
    const std::string text(1000, 't');
    const std::string armoured = sigilano::EncryptMessage(text, "clave");
    const struct {
        const char* what;
        std::function<void()> step;
        bool stays;
    } rows[] = {
        {"no locked stack", LeaveBehindDeep, true},
        {"a locked stack",
         [] {
             const sigilano::LockedStack stack;
             LeaveBehindDeep();
         },
         false},
        {"encryption", [&] { EXPECT_EQ(sigilano::EncryptMessage(text, "clave"), armoured); },
         false},
        {"decryption", [&] { EXPECT_EQ(sigilano::DecryptMessage(armoured, "clave"), text); },
         false},
    };
    AES::gWipeObserver = [](const void*, std::size_t) { LeaveBehindDeep(); };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(LeftOnItsStack(row.step), row.stays);
    }
    AES::gWipeObserver = nullptr;
}

} // namespace
