// Key material is wiped on every way out: the wipe hook sees each wiped
// object while it is still alive and checks that it is all zeros. Each
// owner is named, in the order it is done with its secret; owners alive at
// the same time must be wiped in places of their own, so wiping one twice
// does not pass for wiping two.

#include "cipher/AES.h"
#include "cipher/AESInner.h"
#include "cipher/BlockStream.h"
#include "cipher/Wipe.h"
#include "errors/Errors.h"
#include "format/Message.h"
#include "text/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

struct Wiped {
    const void* at;
    std::size_t size;
    bool zero;
    std::thread::id thread;
};
std::vector<Wiped> gWiped;
std::mutex gWipedLock; // the block loops of a long text wipe on threads of their own

void Observe(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    const bool zero = std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; });
    const std::lock_guard<std::mutex> lock(gWipedLock);
    gWiped.push_back({data, size, zero, std::this_thread::get_id()});
}

struct Owner {
    const char* name;
    std::size_t size;
    int together; // owners with the same number are alive at the same time
};

const Owner kExpansionCopy{"the expansion's copy of the key", sizeof(AES::CipherKey), 1};
const Owner kKey{"the key", sizeof(AES::CipherKey), 1};
const Owner kBlock{"the block loop's block", sizeof(AES::Block), 2};
const Owner kRoundKeys{"the block loop's round keys", sizeof(AES::RoundKeys), 2};
const Owner kLoopCopy{"the block loop's copy of the schedule", sizeof(AES::KeySchedule), 2};
const Owner kSchedule{"the schedule", sizeof(AES::KeySchedule), 2};

class Wiping : public testing::Test {
protected:
    void SetUp() override {
        gWiped.clear();
        AES::gWipeObserver = Observe;
    }
    void TearDown() override {
        AES::gWipeObserver = nullptr;
        sigilano::SetThreadCount(0);
    }

    // Exactly `owners` were wiped, in that order, each in full and to zeros.
    void ExpectWiped(const std::vector<Owner>& owners) {
        ASSERT_EQ(gWiped.size(), owners.size());
        std::map<int, std::set<const void*>> places;
        for (std::size_t i = 0; i < owners.size(); ++i) {
            EXPECT_EQ(gWiped[i].size, owners[i].size) << owners[i].name;
            EXPECT_TRUE(gWiped[i].zero) << owners[i].name;
            EXPECT_TRUE(places[owners[i].together].insert(gWiped[i].at).second)
                << owners[i].name << " was wiped where another owner was";
        }
        gWiped.clear();
    }

    // `threads` threads wiped, each its own block, round keys and copy of
    // the schedule, in that order; the calling thread, around its range,
    // the copies of the key and the schedule too. Every owner in full, to
    // zeros, in a place of its own among those alive on its thread at the
    // same time (a thread that has ended may leave its stack to another).
    void ExpectWipedByThreads(unsigned threads) {
        std::map<std::thread::id, std::vector<Wiped>> byThread;
        for (const Wiped& wiped : gWiped)
            byThread[wiped.thread].push_back(wiped);
        ASSERT_EQ(byThread.size(), threads);
        ASSERT_EQ(byThread.count(std::this_thread::get_id()), 1u);
        for (const auto& [thread, wiped] : byThread) {
            std::map<int, std::set<const void*>> places;
            const std::vector<Owner> owners =
                thread == std::this_thread::get_id()
                    ? std::vector<Owner>{kExpansionCopy, kKey,      kBlock,
                                         kRoundKeys,     kLoopCopy, kSchedule}
                    : std::vector<Owner>{kBlock, kRoundKeys, kLoopCopy};
            ASSERT_EQ(wiped.size(), owners.size());
            for (std::size_t i = 0; i < owners.size(); ++i) {
                EXPECT_EQ(wiped[i].size, owners[i].size) << owners[i].name;
                EXPECT_TRUE(wiped[i].zero) << owners[i].name;
                EXPECT_TRUE(places[owners[i].together].insert(wiped[i].at).second)
                    << owners[i].name << " was wiped where another owner was";
            }
        }
        gWiped.clear();
    }
};

TEST_F(Wiping, EncryptAndDecryptWipeEveryOwnerOfKeyMaterial) {
    const std::string armoured = sigilano::EncryptMessage("mensaje secreto", "clave");
    ExpectWiped({kExpansionCopy, kKey, kBlock, kRoundKeys, kLoopCopy, kSchedule});

    EXPECT_EQ(sigilano::DecryptMessage(armoured, "clave"), "mensaje secreto");
    ExpectWiped({kExpansionCopy, kKey, kBlock, kRoundKeys, kLoopCopy, kSchedule});
}

// A long text's blocks go through one loop per thread, each loop with copies
// of its own, and every one of them is wiped.
TEST_F(Wiping, EveryThreadWipesItsOwnCopies) {
    const std::string text(4096 * 7, 'm');
    for (const unsigned threads : {2u, 7u}) {
        SCOPED_TRACE(threads);
        sigilano::SetThreadCount(threads);
        const std::string armoured = sigilano::EncryptMessage(text, "clave");
        ExpectWipedByThreads(threads);
        EXPECT_TRUE(sigilano::DecryptMessage(armoured, "clave") == text);
        ExpectWipedByThreads(threads);
    }
}

// The tool and the window convert a typed password to 8 bits; refused
// part-way, the part already converted does not go back to the heap as it was.
TEST_F(Wiping, ARefusedConversionWipesWhatItHadConverted) {
    EXPECT_THROW(sigilano::Utf8ToAnsi("secreto\xE4\xB8\xAD"), sigilano::EEncodingError);
    ExpectWiped({{"the 8-bit copy made so far", 7, 1}});
    // The window's: from UTF-16, all of it converted first, then replayed.
    EXPECT_THROW(sigilano::Utf16ToAnsi(u"secreto\u4E2D"), sigilano::EEncodingError);
    ExpectWiped({{"the 8-bit copy", 8, 1}, {"the replay that says where", 7, 1}});
    EXPECT_EQ(sigilano::Utf8ToAnsi("secreto"), "secreto");
    ExpectWiped({});
}

TEST_F(Wiping, AFailedDecryptionWipesTooOnTheWayOut) {
    EXPECT_THROW(sigilano::DecryptMessage("AA==", "clave"), sigilano::EReadError);
    ExpectWiped({kExpansionCopy, kKey, kSchedule});
}

TEST_F(Wiping, KeyExpansionWipesItsCopyAndLeavesTheCallersKey) {
    AES::CipherKey key;
    key.fill(0x5A);
    AES::KeySchedule schedule{};
    AES::KeyExpansion(schedule, key);
    ASSERT_EQ(gWiped.size(), 1u);
    EXPECT_NE(gWiped[0].at, static_cast<const void*>(&key));
    ExpectWiped({kExpansionCopy});
    EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](std::uint8_t b) { return b == 0x5A; }));
}

// One block at a time: each call lays out round keys of its own from the
// schedule, which it only reads, and wipes them before it returns.
TEST_F(Wiping, OneBlockCipherAndInvCipherWipeTheirRoundKeys) {
    AES::CipherKey key;
    key.fill(7);
    AES::KeySchedule schedule{};
    AES::KeyExpansion(schedule, key);
    gWiped.clear();
    const AES::KeySchedule before = schedule;
    const Owner oneBlockKeys{"the single block's round keys", sizeof(AES::RoundKeys), 3};

    using OneBlock = void (*)(AES::Block&, const AES::KeySchedule&);
    for (const OneBlock transform :
         {static_cast<OneBlock>(&AES::Cipher), static_cast<OneBlock>(&AES::InvCipher)}) {
        AES::Block block{};
        block[0] = 1;
        transform(block, schedule);
        ASSERT_EQ(gWiped.size(), 1u);
        EXPECT_NE(gWiped[0].at, static_cast<const void*>(&schedule));
        EXPECT_NE(gWiped[0].at, static_cast<const void*>(&block));
        ExpectWiped({oneBlockKeys});
        EXPECT_EQ(schedule, before);
    }
}

} // namespace
