// Locked memory (secrets/Locked.h): the pages of a secret stay locked while
// any secret on them lives, and are unlocked once the last is wiped
// (LockedPages.h).

#include "secrets/Locked.h"

#include "cipher/AES.h"

#include "LockedPages.h"

#include <gtest/gtest.h>

namespace {

using namespace lockedpages;
using KeptOutOfSwap = Fixture;

// Two secrets on one page: the page stays locked until the last is done.
TEST_F(KeptOutOfSwap, APageStaysLockedUntilItsLastSecretIsDone) {
    struct Pair {
        AES::CipherKey first, second;
    } secrets{};
    {
        sigilano::SecretGuard<AES::CipherKey> outer(secrets.first);
        { sigilano::SecretGuard<AES::CipherKey> inner(secrets.second); }
        EXPECT_TRUE(Locked(&secrets.first, sizeof secrets.first));
    }
    ASSERT_EQ(gWiped.size(), 2u);
    EXPECT_TRUE(gWiped[0].locked && gWiped[1].locked);
    EXPECT_FALSE(Locked(&secrets, sizeof secrets));
}

} // namespace
