// AES-256 block cipher, byte-oriented, with this program's key loading.
//
// The 32 key bytes enter the key schedule as little-endian 32-bit words, so
// this engine equals standard AES-256 under the key with every group of four
// bytes reversed. Armoured text exchanged between copies of the program
// depends on that: do not "fix" it.
//
// What this is not: the substitutions are table look-ups indexed by secret
// bytes, so the engine is not constant-time. It is meant for a desktop
// program encrypting its own user's text, not for a server facing timing
// attackers.
#pragma once

#include <array>
#include <cstdint>

namespace AES {

using Block = std::array<std::uint8_t, 16>;     // byte i = row i % 4 of column i / 4
using CipherKey = std::array<std::uint8_t, 32>; // the raw 256-bit key
using KeySchedule =
    std::array<std::uint32_t, 60>; // w[4r + c]: round r, column c; row 0 in bits 31-24

// ---------------------------------------------------------------------------
// Key expansion and the block cipher
// ---------------------------------------------------------------------------

// Fills all 60 words of `schedule` from `key`. The key is taken by value and
// that copy is wiped before returning.
void KeyExpansion(KeySchedule& schedule, CipherKey key);

// Encrypts / decrypts one block in place under `schedule`, which is only read.
// The round keys laid out from it on the way are wiped before returning.
void Cipher(Block& block, const KeySchedule& schedule);
void InvCipher(Block& block, const KeySchedule& schedule);

} // namespace AES
