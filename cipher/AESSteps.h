// The steps of the AES rounds, one small function each, in the order the
// standard names them. They are inline so that the round loops in AES.cpp
// compile to straight-line code with the state in registers. Only the engine
// and its tests include this header.
#pragma once

#include "cipher/AES.h"

#define AES_INLINE inline __attribute__((always_inline))

namespace AES {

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

// Round r of the schedule XORed into the state, as the standard writes it.
AES_INLINE void AddRoundKey(Block& state, const KeySchedule& w, int r) {
    AddRoundKey(state, RoundKeyBytes(w, r));
}

} // namespace AES
