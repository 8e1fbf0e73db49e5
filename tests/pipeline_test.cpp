// The one road each way a piece at a time (format/Pipeline.h): pieces of
// every size the rule allows give the whole text's armour and message, and a
// piece that breaks the rule is refused before anything is written.

#include "errors/Errors.h"
#include "format/Envelope.h"
#include "format/Message.h"
#include "format/Pipeline.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using sigilano::Decryption;
using sigilano::Encryption;

constexpr std::int64_t kStep = Encryption::kStep;
const std::string kPassword = "clave de prueba";

struct Schedule {
    Schedule() { sigilano::ExpandPassword(schedule, kPassword); }
    AES::KeySchedule schedule;
};

// The armour of `message` given to one Encryption in pieces of `piece`
// bytes (the last one shorter).
std::string ArmourInPieces(const std::string& message, std::int64_t piece) {
    const Schedule key;
    const auto n = static_cast<std::int64_t>(message.size());
    const std::int64_t most = std::min(n, piece);
    Encryption encryption(key.schedule, static_cast<std::int32_t>(n), most);
    std::string armour;
    std::string room(Encryption::ArmourRoom(most), '\0');
    for (std::int64_t done = 0;;) {
        const std::int64_t count = std::min(piece, n - done);
        const auto* bytes = reinterpret_cast<const unsigned char*>(message.data()) + done;
        armour.append(room.data(), encryption.Take(bytes, count, room.data()));
        done += count;
        if (done == n) return armour;
    }
}

class Collected : public sigilano::MessageOutput {
public:
    unsigned char* Room(std::size_t count) override {
        bytes.resize(kept + count);
        return reinterpret_cast<unsigned char*>(bytes.data()) + kept;
    }
    void Keep(std::size_t count) override {
        kept += count;
        bytes.resize(kept);
    }
    std::string bytes;
    std::size_t kept = 0;
};

// The message of `armour` given to one Decryption in pieces of `piece`
// characters.
std::string MessageInPieces(const std::string& armour, std::size_t piece) {
    const Schedule key;
    Collected output;
    Decryption decryption(key.schedule, Decryption::Cut::StoredLength, output);
    for (std::size_t at = 0; at < armour.size(); at += piece)
        decryption.Take(std::string_view(armour).substr(at, piece));
    decryption.Finish();
    EXPECT_TRUE(decryption.Whole());
    return output.bytes;
}

TEST(Encryption, PiecesOfEveryAllowedSizeGiveTheWholeTextsArmour) {
    std::mt19937 rng(7);
    for (const std::size_t length : {0u, 1u, 47u, 48u, 49u, 95u, 96u, 1000u, 4099u}) {
        const std::string message = testutil::RandomBytes(rng, length);
        const std::string whole = sigilano::EncryptMessage(message, kPassword);
        for (const std::int64_t piece : {kStep, 2 * kStep, 21 * kStep, std::int64_t{1} << 20})
            EXPECT_EQ(ArmourInPieces(message, piece), whole)
                << length << " bytes in pieces of " << piece;
    }
}

TEST(Decryption, ArmourCutAnywhereGivesTheWholeTextsMessage) {
    std::mt19937 rng(11);
    for (const std::size_t length : {0u, 1u, 16u, 17u, 48u, 1000u, 4099u}) {
        const std::string message = testutil::RandomBytes(rng, length);
        const std::string armour = sigilano::EncryptMessage(message, kPassword);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4},
                                        std::size_t{63}, std::size_t{65}, armour.size()})
            EXPECT_EQ(MessageInPieces(armour, piece), message)
                << length << " bytes from pieces of " << piece << " characters";
    }
}

// Each case breaks the rule once, after the pieces before it kept it; the
// refused piece writes nothing (the room is filled with '#' to show it).
TEST(Encryption, APieceThatBreaksTheRuleIsALogicErrorAndWritesNothing) {
    struct Case {
        const char* what;
        std::int32_t length;
        std::int64_t most;
        std::vector<std::int64_t> pieces; // the last one is refused
    };
    const Case cases[] = {
        {"longer than the largest piece", 100, 48, {100}},
        {"longer than the largest piece, after one", 200, 48, {48, 96}},
        {"past the length", 40, 96, {48}},
        {"not a multiple of the step", 100, 96, {47}},
        {"empty before the last", 100, 96, {0}},
        {"negative", 100, 96, {-48}},
        {"after the last", 48, 48, {48, 0}},
    };
    const Schedule key;
    std::mt19937 rng(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = testutil::RandomBytes(rng, 256);
        const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
        Encryption encryption(key.schedule, c.length, c.most);
        // Room for the largest piece asked for, so a write past the rule's
        // room would land here rather than outside the buffer.
        std::string room(Encryption::ArmourRoom(256), '#');
        for (std::size_t i = 0; i + 1 < c.pieces.size(); ++i)
            encryption.Take(bytes, c.pieces[i], room.data());
        room.assign(room.size(), '#');
        EXPECT_THROW(encryption.Take(bytes, c.pieces.back(), room.data()), std::logic_error);
        EXPECT_EQ(room, std::string(room.size(), '#'));
    }
    EXPECT_THROW(Encryption(key.schedule, 100, -1), std::logic_error);
}

} // namespace
