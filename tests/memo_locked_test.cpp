// Secrets are kept out of swap: every copy of the key, the schedule and the
// password that the memo's steps make lies on locked pages at the moment it
// is wiped, which is the last moment it lives (LockedPages.h).

#include "memo/Memo.h"
#include "text/Text.h"

#include "LockedPages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace lockedpages;
using KeptOutOfSwap = Fixture;

// The memo's steps add their 8-bit copy of the password, short (held in the
// string itself) or long (on the heap).
TEST_F(KeptOutOfSwap, TheMemosStepsKeepTheirCopyOfThePasswordLocked) {
    for (const std::u16string& password : {std::u16string(u"clave"), std::u16string(40, u'p')}) {
        const memo::MemoText text{u"la carta", sigilano::LineEnds::Translate};
        memo::Outcome encrypted;
        ExpectLockedWhileAlive("encrypt", 7, [&] { encrypted = memo::Encrypt(text, password); });
        const std::u16string armoured = sigilano::AnsiToUtf16(encrypted.text);
        ExpectLockedWhileAlive("decrypt", 7, [&] {
            EXPECT_EQ(memo::Decrypt({armoured, sigilano::LineEnds::Translate}, password).text,
                      "la carta");
        });
    }
}

} // namespace
