// Secrets are kept out of swap: every copy of the key, the schedule and the
// password that the tool makes from a file into a file lies on locked pages
// at the moment it is wiped, which is the last moment it lives
// (LockedPages.h).

#include "cli/FileMessage.h"
#include "format/Message.h"

#include "LockedOnThreads.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using lockedpages::KeptOutOfSwap;

// From a file into a file the tool keeps its copies of the key locked as
// well, on every thread.
TEST_F(KeptOutOfSwap, FromFileToFileTheCopiesAreLockedToo) {
    const std::string dir = ::testing::TempDir();
    const std::string in = dir + "sigilano-locked-in", armour = dir + "sigilano-locked-armour",
                      back = dir + "sigilano-locked-back";
    {
        std::ofstream file(in, std::ios::binary);
        file << std::string(4096 * 7, 'f');
    }
    using sigilano::FileMessage;
    sigilano::SetThreadCount(2);
    ExpectLockedWhileAlive("encrypt", 3 + 3 * 2, [&] {
        FileMessage(in, FileMessage::Operation::Encrypt, sigilano::FileForm::Bytes)
            .WriteTo(armour, "clave");
    });
    ExpectLockedWhileAlive("decrypt", 3 + 3 * 2, [&] {
        FileMessage(armour, FileMessage::Operation::Decrypt, sigilano::FileForm::Bytes)
            .WriteTo(back, "clave");
    });
    std::ifstream file(back, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), std::string(4096 * 7, 'f'));
    for (const std::string& name : {in, armour, back})
        std::remove(name.c_str());
}

} // namespace
