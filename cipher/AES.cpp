/*
 * Expands the 256-bit key into 60 schedule words and encrypts or decrypts one 16-byte block in 14
 * rounds. The schedule overloads lay out the 15 round keys, run the round-key versions, then wipe
 * those keys.
 */
#include "cipher/AES.h"

#include "cipher/AESInner.h"
#include "cipher/Wipe.h"

namespace AES {

void KeyExpansion(KeySchedule& w, CipherKey key) {
    // Little-endian loading: K[4i + 3] lands in row 0. This is the format's
    // one departure from the standard, and armoured text depends on it.
    for (int i = 0; i < 8; ++i) {
        w[i] = std::uint32_t{key[4 * i]} | std::uint32_t{key[4 * i + 1]} << 8 |
               std::uint32_t{key[4 * i + 2]} << 16 | std::uint32_t{key[4 * i + 3]} << 24;
    }
    // The key's words are in w by now, so its by-value copy can be wiped before the rest of the
    // schedule is derived.
    Wipe(key);
    for (int i = 8; i < 60; ++i) {
        std::uint32_t t = w[i - 1];
        // Words 8, 16, ..., 56 take RotWord, SubWord and Rcon(i / 8); words with i % 8 == 4 take
        // SubWord alone.
        if (i % 8 == 0)
            t = SubWord(RotWord(t)) ^ Rcon(i / 8);
        else if (i % 8 == 4)
            t = SubWord(t);
        w[i] = w[i - 8] ^ t;
    }
}

void LayOutRoundKeys(RoundKeys& keys, const KeySchedule& schedule) {
    for (int r = 0; r <= 14; ++r)
        keys.round[r] = RoundKeyBytes(schedule, r);
}

void Cipher(Block& block, const RoundKeys& keys) {
    Block s = block;
    AddRoundKey(s, keys.round[0]);
    for (int r = 1; r <= 13; ++r) {
        SubBytes(s);
        ShiftRows(s);
        MixColumns(s);
        AddRoundKey(s, keys.round[r]);
    }
    // The last round skips MixColumns.
    SubBytes(s);
    ShiftRows(s);
    AddRoundKey(s, keys.round[14]);
    block = s;
}

void InvCipher(Block& block, const RoundKeys& keys) {
    Block s = block;
    AddRoundKey(s, keys.round[14]);
    for (int r = 13; r >= 1; --r) {
        InvShiftRows(s);
        InvSubBytes(s);
        AddRoundKey(s, keys.round[r]);
        // InvMixColumns comes after AddRoundKey because encryption mixed before adding that key.
        InvMixColumns(s);
    }
    InvShiftRows(s);
    InvSubBytes(s);
    AddRoundKey(s, keys.round[0]);
    block = s;
}

void Cipher(Block& block, const KeySchedule& schedule) {
    RoundKeys keys;
    LayOutRoundKeys(keys, schedule);
    Cipher(block, keys);
    Wipe(keys);
}

void InvCipher(Block& block, const KeySchedule& schedule) {
    RoundKeys keys;
    LayOutRoundKeys(keys, schedule);
    InvCipher(block, keys);
    Wipe(keys);
}

} // namespace AES
