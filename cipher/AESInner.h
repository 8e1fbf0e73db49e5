// The engine's insides: the field tables, the round-key layout and the steps
// of the rounds, one small function each, in the order the standard names
// them. The steps are inline so that the round loops compile to straight-line
// code with the state in registers. Only the engine, its block loop and its
// tests include this header.
#pragma once

#include "cipher/AES.h"

#define AES_INLINE inline __attribute__((always_inline))

namespace AES {

// ---------------------------------------------------------------------------
// Field arithmetic in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1 and the S-boxes
// ---------------------------------------------------------------------------

namespace detail {

// Bitwise field product, used only to build the tables at compile time.
constexpr std::uint8_t SlowMul(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    while (b != 0) {
        if (b & 1) product ^= a;
        a = static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0x00));
        b >>= 1;
    }
    return product;
}

// Powers of the generator 0xE5; entry 255 wraps round to 0xE5^0 = 1.
constexpr std::array<std::uint8_t, 256> MakeExpTable() {
    std::array<std::uint8_t, 256> table{};
    table[0] = 0x01;
    for (int i = 1; i < 256; ++i)
        table[i] = SlowMul(table[i - 1], 0xE5);
    return table;
}

// Writing in ascending order lets i = 255 overwrite i = 0, leaving
// LogTable[1] = 255: the exponent 255 stands in for 0.
constexpr std::array<std::uint8_t, 256> MakeLogTable(const std::array<std::uint8_t, 256>& exp) {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[exp[i]] = static_cast<std::uint8_t>(i);
    return table;
}

constexpr std::array<std::uint8_t, 256> MakeSbox(const std::array<std::uint8_t, 256>& exp,
                                                 const std::array<std::uint8_t, 256>& log) {
    std::array<std::uint8_t, 256> table{};
    for (int a = 0; a < 256; ++a) {
        // The inverse of 0xE5^k is 0xE5^(255 - k); 0 maps to 0.
        const std::uint8_t inverse = a == 0 ? 0 : exp[(255 - log[a]) % 255];
        std::uint8_t s = inverse;
        for (int shift = 1; shift <= 4; ++shift)
            s ^= static_cast<std::uint8_t>((inverse << shift) | (inverse >> (8 - shift)));
        table[a] = static_cast<std::uint8_t>(s ^ 0x63);
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> Invert(const std::array<std::uint8_t, 256>& permutation) {
    std::array<std::uint8_t, 256> table{};
    for (int a = 0; a < 256; ++a)
        table[permutation[a]] = static_cast<std::uint8_t>(a);
    return table;
}

} // namespace detail

inline constexpr std::array<std::uint8_t, 256> ExpTable = detail::MakeExpTable();
inline constexpr std::array<std::uint8_t, 256> LogTable = detail::MakeLogTable(ExpTable);
inline constexpr std::array<std::uint8_t, 256> Sbox = detail::MakeSbox(ExpTable, LogTable);
inline constexpr std::array<std::uint8_t, 256> InvSbox = detail::Invert(Sbox);

// The product of a and b in the field, by logarithm look-up. Logarithms lie
// in 1..255 (1 has 255), so their sum lies in 2..510 and one conditional
// subtraction brings it into 0..254, or to 255 for 1 * 1 alone: ExpTable[255]
// holds 1, as ExpTable[0] does, so that product is right too.
constexpr std::uint8_t GfMul(std::uint8_t a, std::uint8_t b) {
    if (a == 0 || b == 0) return 0;
    unsigned sum = unsigned{LogTable[a]} + unsigned{LogTable[b]};
    if (sum >= 255) sum -= 255;
    return ExpTable[sum];
}

// ---------------------------------------------------------------------------
// Round keys and the rounds over them
// ---------------------------------------------------------------------------

// The 15 round keys as bytes in state order. The block loop lays them out
// once per message, so no block has to unpack schedule words again.
struct RoundKeys {
    std::array<Block, 15> round;
};

void LayOutRoundKeys(RoundKeys& keys, const KeySchedule& schedule);
void Cipher(Block& block, const RoundKeys& keys);
void InvCipher(Block& block, const RoundKeys& keys);

// --- word steps (key expansion) --------------------------------------------

AES_INLINE constexpr std::uint32_t SubWord(std::uint32_t x) {
    return std::uint32_t{Sbox[x >> 24]} << 24 | std::uint32_t{Sbox[(x >> 16) & 0xFF]} << 16 |
           std::uint32_t{Sbox[(x >> 8) & 0xFF]} << 8 | std::uint32_t{Sbox[x & 0xFF]};
}

AES_INLINE constexpr std::uint32_t RotWord(std::uint32_t x) {
    return x << 8 | x >> 24;
}

// 0x01 doubled n - 1 times, in the row-0 byte; Rcon(0) is 0.
constexpr std::uint32_t Rcon(int n) {
    if (n <= 0) return 0;
    std::uint8_t byte = 0x01;
    for (int i = 1; i < n; ++i)
        byte = GfMul(byte, 0x02);
    return std::uint32_t{byte} << 24;
}

// --- block steps (state byte index = row + 4 * column) ----------------------

AES_INLINE void AddRoundKey(Block& state, const Block& roundKey) {
    for (int i = 0; i < 16; ++i)
        state[i] ^= roundKey[i];
}

AES_INLINE void SubBytes(Block& state) {
    for (auto& b : state)
        b = Sbox[b];
}

AES_INLINE void InvSubBytes(Block& state) {
    for (auto& b : state)
        b = InvSbox[b];
}

// Row r rotates left by r places: new[r + 4c] = old[r + 4((c + r) mod 4)].
// Written as byte moves through one temporary, so that the state can stay
// in registers.
AES_INLINE void ShiftRows(Block& s) {
    std::uint8_t t = s[1];
    s[1] = s[5], s[5] = s[9], s[9] = s[13], s[13] = t;
    t = s[2], s[2] = s[10], s[10] = t;
    t = s[6], s[6] = s[14], s[14] = t;
    t = s[15];
    s[15] = s[11], s[11] = s[7], s[7] = s[3], s[3] = t;
}

// Row r rotates right by r places: new[r + 4c] = old[r + 4((c - r) mod 4)].
AES_INLINE void InvShiftRows(Block& s) {
    std::uint8_t t = s[13];
    s[13] = s[9], s[9] = s[5], s[5] = s[1], s[1] = t;
    t = s[2], s[2] = s[10], s[10] = t;
    t = s[6], s[6] = s[14], s[14] = t;
    t = s[3];
    s[3] = s[7], s[7] = s[11], s[11] = s[15], s[15] = t;
}

AES_INLINE void MixColumns(Block& s) {
    for (int c = 0; c < 16; c += 4) {
        const std::uint8_t b0 = s[c], b1 = s[c + 1], b2 = s[c + 2], b3 = s[c + 3];
        s[c + 0] = GfMul(2, b0) ^ GfMul(3, b1) ^ b2 ^ b3;
        s[c + 1] = b0 ^ GfMul(2, b1) ^ GfMul(3, b2) ^ b3;
        s[c + 2] = b0 ^ b1 ^ GfMul(2, b2) ^ GfMul(3, b3);
        s[c + 3] = GfMul(3, b0) ^ b1 ^ b2 ^ GfMul(2, b3);
    }
}

AES_INLINE void InvMixColumns(Block& s) {
    for (int c = 0; c < 16; c += 4) {
        const std::uint8_t b0 = s[c], b1 = s[c + 1], b2 = s[c + 2], b3 = s[c + 3];
        s[c + 0] = GfMul(14, b0) ^ GfMul(11, b1) ^ GfMul(13, b2) ^ GfMul(9, b3);
        s[c + 1] = GfMul(9, b0) ^ GfMul(14, b1) ^ GfMul(11, b2) ^ GfMul(13, b3);
        s[c + 2] = GfMul(13, b0) ^ GfMul(9, b1) ^ GfMul(14, b2) ^ GfMul(11, b3);
        s[c + 3] = GfMul(11, b0) ^ GfMul(13, b1) ^ GfMul(9, b2) ^ GfMul(14, b3);
    }
}

// Round key r from the schedule words, in state byte order.
AES_INLINE Block RoundKeyBytes(const KeySchedule& w, int r) {
    Block key;
    for (int c = 0; c < 4; ++c) {
        const std::uint32_t x = w[4 * r + c];
        key[4 * c + 0] = static_cast<std::uint8_t>(x >> 24);
        key[4 * c + 1] = static_cast<std::uint8_t>(x >> 16);
        key[4 * c + 2] = static_cast<std::uint8_t>(x >> 8);
        key[4 * c + 3] = static_cast<std::uint8_t>(x);
    }
    return key;
}

} // namespace AES

#undef AES_INLINE
