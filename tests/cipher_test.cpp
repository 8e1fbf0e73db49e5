// The block cipher against the standard's examples and against the
// platform's own AES-256 (OpenSSL, or Windows' CNG) under the key with each
// group of four bytes reversed.

#include "cipher/AES.h"
#include "cipher/AESInner.h"

#include "Reference.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

using AES::Block;
using AES::CipherKey;
using AES::KeySchedule;

// Decodes hex and copies the first N bytes, so the hex must hold at least N bytes.
template <std::size_t N> std::array<std::uint8_t, N> Bytes(std::string_view hex) {
    const std::string raw = testutil::FromHex(hex);
    std::array<std::uint8_t, N> out{};
    std::memcpy(out.data(), raw.data(), N);
    return out;
}

// Reverses each four-byte group, so bytes 00 01 02 03 become 03 02 01 00. The key is taken by
// value, so the caller's copy is left unchanged.
CipherKey ReverseGroups(CipherKey key) {
    for (std::size_t i = 0; i < key.size(); i += 4)
        std::reverse(key.begin() + i, key.begin() + i + 4);
    return key;
}

// Independent multiply for checking GfMul. It does a carry-less multiply (7 + 7 bits puts the top
// bit at 14), then clears bits 14 down to 8 with the AES polynomial 0x11B. Example: 0x02 * 0x80
// gives 0x100; bit 8 is cleared by XOR with 0x11B, leaving 0x1B.
std::uint8_t ShiftAndReduce(std::uint8_t a, std::uint8_t b) {
    unsigned product = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (b >> bit & 1) product ^= unsigned{a} << bit;
    for (int bit = 14; bit >= 8; --bit)
        if (product >> bit & 1) product ^= 0x11Bu << (bit - 8);
    return static_cast<std::uint8_t>(product);
}

// --- field arithmetic and tables ----------------------------------------------

TEST(Tables, TellingEntries) {
    // The table is held by pointer so that one loop can check all four tables. Log[0x01] is 255,
    // not 0, and Log[0] is 0.
    struct Row {
        const std::array<std::uint8_t, 256>* table;
        const char* name;
        int index;
        int value;
    } rows[] = {
        {&AES::Sbox, "Sbox", 0x00, 0x63},       {&AES::Sbox, "Sbox", 0x01, 0x7C},
        {&AES::Sbox, "Sbox", 0x53, 0xED},       {&AES::Sbox, "Sbox", 0xFF, 0x16},
        {&AES::InvSbox, "InvSbox", 0x00, 0x52}, {&AES::InvSbox, "InvSbox", 0x63, 0x00},
        {&AES::InvSbox, "InvSbox", 0x16, 0xFF}, {&AES::ExpTable, "Exp", 0, 0x01},
        {&AES::ExpTable, "Exp", 1, 0xE5},       {&AES::ExpTable, "Exp", 2, 0x4C},
        {&AES::ExpTable, "Exp", 3, 0xB5},       {&AES::ExpTable, "Exp", 4, 0xFB},
        {&AES::ExpTable, "Exp", 5, 0x9F},       {&AES::ExpTable, "Exp", 6, 0xFC},
        {&AES::ExpTable, "Exp", 7, 0x12},       {&AES::ExpTable, "Exp", 8, 0x03},
        {&AES::ExpTable, "Exp", 254, 0x0E},     {&AES::ExpTable, "Exp", 255, 0x01},
        {&AES::LogTable, "Log", 0x00, 0},       {&AES::LogTable, "Log", 0x01, 255},
        {&AES::LogTable, "Log", 0xE5, 1},       {&AES::LogTable, "Log", 0x03, 8},
        {&AES::LogTable, "Log", 0x02, 200},     {&AES::LogTable, "Log", 0xFF, 56},
    };
    for (const Row& row : rows)
        EXPECT_EQ((*row.table)[row.index], row.value) << row.name << "[" << row.index << "]";
}

TEST(Tables, StructuralProperties) {
    // The first 255 powers are distinct and none is zero, so every nonzero byte appears exactly
    // once.
    const std::set<std::uint8_t> powers(AES::ExpTable.begin(), AES::ExpTable.begin() + 255);
    EXPECT_EQ(powers.size(), 255u);
    EXPECT_EQ(powers.count(0), 0u);
    for (int a = 1; a < 256; ++a)
        EXPECT_EQ(AES::ExpTable[AES::LogTable[a] % 255], a);
    for (int a = 0; a < 256; ++a) {
        EXPECT_EQ(AES::InvSbox[AES::Sbox[a]], a);
        EXPECT_EQ(AES::Sbox[AES::InvSbox[a]], a);
        // The S-box must map no byte to itself.
        EXPECT_NE(AES::Sbox[a], a) << "fixed point at " << a;
    }
}

// Checks all 65,536 pairs against the shift-and-reduce multiply and for commutativity; ASSERT
// stops at the first mismatch.
TEST(GfMul, EqualsShiftAndReduceForAllPairs) {
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            const auto x = static_cast<std::uint8_t>(a), y = static_cast<std::uint8_t>(b);
            ASSERT_EQ(AES::GfMul(x, y), ShiftAndReduce(x, y)) << a << " * " << b;
            ASSERT_EQ(AES::GfMul(x, y), AES::GfMul(y, x));
        }
}

TEST(GfMul, StandardExamples) {
    struct Row {
        std::uint8_t a, b, product;
    } rows[] = {{0x02, 0x80, 0x1B}, {0x57, 0x83, 0xC1}, {0x57, 0x13, 0xFE}, {0x03, 0xF6, 0x01},
                {0xFF, 0xFF, 0x13}, {0x01, 0x01, 0x01}, {0x00, 0x00, 0x00}, {0x01, 0xAB, 0xAB}};
    for (const Row& row : rows)
        EXPECT_EQ(AES::GfMul(row.a, row.b), row.product);
}

TEST(Rcon, RoundConstants) {
    // Rcon(0) is 0. For n from 1 to 7 the top byte is 1 shifted left by n-1; for example, Rcon(3)
    // is 0x04000000.
    EXPECT_EQ(AES::Rcon(0), 0u);
    const std::uint32_t expected[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40};
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(AES::Rcon(n), expected[n - 1] << 24) << n;
}

// --- key expansion and the block cipher -----------------------------------------

// FIPS-197 Appendix A.3: the expansion of a 256-bit key, all 60 words as
// the appendix prints them.
TEST(KeyExpansion, Fips197AppendixA3ThroughReversedKey) {
    const CipherKey standardKey =
        Bytes<32>("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const std::uint32_t printed[60] = {
        0x603deb10, 0x15ca71be, 0x2b73aef0, 0x857d7781, // w[0..3]
        0x1f352c07, 0x3b6108d7, 0x2d9810a3, 0x0914dff4, // w[4..7]
        0x9ba35411, 0x8e6925af, 0xa51a8b5f, 0x2067fcde, // w[8..11]
        0xa8b09c1a, 0x93d194cd, 0xbe49846e, 0xb75d5b9a, // w[12..15]
        0xd59aecb8, 0x5bf3c917, 0xfee94248, 0xde8ebe96, // w[16..19]
        0xb5a9328a, 0x2678a647, 0x98312229, 0x2f6c79b3, // w[20..23]
        0x812c81ad, 0xdadf48ba, 0x24360af2, 0xfab8b464, // w[24..27]
        0x98c5bfc9, 0xbebd198e, 0x268c3ba7, 0x09e04214, // w[28..31]
        0x68007bac, 0xb2df3316, 0x96e939e4, 0x6c518d80, // w[32..35]
        0xc814e204, 0x76a9fb8a, 0x5025c02d, 0x59c58239, // w[36..39]
        0xde136967, 0x6ccc5a71, 0xfa256395, 0x9674ee15, // w[40..43]
        0x5886ca5d, 0x2e2f31d7, 0x7e0af1fa, 0x27cf73c3, // w[44..47]
        0x749c47ab, 0x18501dda, 0xe2757e4f, 0x7401905a, // w[48..51]
        0xcafaaae3, 0xe4d59b34, 0x9adf6ace, 0xbd10190d, // w[52..55]
        0xfe4890d1, 0xe6188d0b, 0x046df344, 0x706c631e, // w[56..59]
    };
    KeySchedule w{};
    // The printed words match only after the group reversal. Reversing 60 3d eb 10 gives 10 eb 3d
    // 60, yet w[0] must equal 0x603deb10, so each word takes its first input byte as its lowest
    // byte.
    AES::KeyExpansion(w, ReverseGroups(standardKey));
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(w[i], printed[i]) << "w[" << i << "]";
}

// FIPS-197 Appendix C.3 and the all-zero key, through the key reversal.
TEST(Cipher, KnownAnswers) {
    struct Row {
        const char* source;
        const char* key;
        const char* plain;
        const char* cipher;
    } rows[] = {
        {"FIPS-197 C.3", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
        {"all-zero key", "0000000000000000000000000000000000000000000000000000000000000000",
         "00000000000000000000000000000000", "dc95c078a2408989ad48a21492842087"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        KeySchedule schedule;
        AES::KeyExpansion(schedule, ReverseGroups(Bytes<32>(row.key)));
        // Kept so the test can confirm that Cipher and InvCipher leave the schedule unchanged.
        const KeySchedule before = schedule;

        Block block = Bytes<16>(row.plain);
        AES::Cipher(block, schedule);
        EXPECT_EQ(block, Bytes<16>(row.cipher));
        AES::InvCipher(block, schedule);
        EXPECT_EQ(block, Bytes<16>(row.plain));
        EXPECT_EQ(schedule, before);
    }
}

// The C.3 key in printed byte order must not give the C.3 ciphertext, which shows the byte order
// of the key matters.
TEST(Cipher, KeyInPrintedOrderGivesAnotherBlock) {
    KeySchedule schedule;
    AES::KeyExpansion(
        schedule, Bytes<32>("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"));
    Block block = Bytes<16>("00112233445566778899aabbccddeeff");
    AES::Cipher(block, schedule);
    EXPECT_NE(block, Bytes<16>("8ea2b7ca516745bfeafc49904b496089"));
}

TEST(Cipher, MatchesTheReferenceUnderReversedKeyForRandomKeysAndBlocks) {
    // A fixed seed makes every trial repeatable.
    std::mt19937 rng(20261216);
    for (int trial = 0; trial < 2000; ++trial) {
        CipherKey key;
        Block plain;
        for (auto& b : key)
            b = static_cast<std::uint8_t>(rng());
        for (auto& b : plain)
            b = static_cast<std::uint8_t>(rng());
        KeySchedule schedule;
        AES::KeyExpansion(schedule, key);

        Block block = plain;
        AES::Cipher(block, schedule);
        ASSERT_EQ(block, reference::AesBlock(ReverseGroups(key), plain, true)) << "trial " << trial;
        AES::InvCipher(block, schedule);
        ASSERT_EQ(block, plain);

        // Here the block equals `plain` again. InvCipher applied to it must match the reference
        // run with `false` under the same reversed key, and Cipher must then bring it back.
        AES::InvCipher(block, schedule);
        ASSERT_EQ(block, reference::AesBlock(ReverseGroups(key), plain, false))
            << "trial " << trial;
        AES::Cipher(block, schedule);
        ASSERT_EQ(block, plain);
    }
}

} // namespace
