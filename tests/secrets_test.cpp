// Key material is wiped on every way out: the wipe hook sees each wiped
// object while it is still alive and checks that it is all zeros.

#include "cipher/AES.h"
#include "cipher/Wipe.h"
#include "message/Errors.h"
#include "message/Message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

std::map<std::size_t, int> gWipedSizes; // size -> how many objects of it
bool gAllZero = true;

void Observe(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    gAllZero = gAllZero && std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; });
    ++gWipedSizes[size];
}

class Wiping : public testing::Test {
protected:
    void SetUp() override {
        gWipedSizes.clear();
        gAllZero = true;
        AES::gWipeObserver = Observe;
    }
    void TearDown() override { AES::gWipeObserver = nullptr; }

    // The key, its copy inside the expansion, the schedule, the block loop's
    // copy of it and its round keys: all wiped, all zero afterwards.
    void ExpectKeyMaterialWiped() {
        EXPECT_TRUE(gAllZero);
        EXPECT_GE(gWipedSizes[sizeof(AES::CipherKey)], 2);   // the key and the expansion's copy
        EXPECT_GE(gWipedSizes[sizeof(AES::KeySchedule)], 1); // 240 bytes: schedules and round keys
    }
};

TEST_F(Wiping, EncryptAndDecryptWipeTheirKeys) {
    const std::string armoured = sigilano::EncryptMessage("mensaje secreto", "clave");
    ExpectKeyMaterialWiped();
    EXPECT_GE(gWipedSizes[sizeof(AES::KeySchedule)], 3); // schedule, the loop's copy, round keys

    SetUp();
    EXPECT_EQ(sigilano::DecryptMessage(armoured, "clave"), "mensaje secreto");
    ExpectKeyMaterialWiped();
}

TEST_F(Wiping, AFailedDecryptionWipesTooOnTheWayOut) {
    EXPECT_THROW(sigilano::DecryptMessage("AA==", "clave"), sigilano::EReadError);
    ExpectKeyMaterialWiped();
}

} // namespace
