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
#include <cstddef>
#include <cstdint>

namespace AES {

using Block = std::array<std::uint8_t, 16>;     // byte i = row i % 4 of column i / 4
using CipherKey = std::array<std::uint8_t, 32>; // the raw 256-bit key
using KeySchedule =
    std::array<std::uint32_t, 60>; // w[4r + c]: round r, column c; row 0 in bits 31-24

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

// The product of a and b in the field, by logarithm look-up. The sum of two
// logarithms lies in 2..510, so one conditional subtraction is its remainder
// by 255 and the antilogarithm index stays in 0..254.
constexpr std::uint8_t GfMul(std::uint8_t a, std::uint8_t b) {
    if (a == 0 || b == 0) return 0;
    unsigned sum = unsigned{LogTable[a]} + unsigned{LogTable[b]};
    if (sum >= 255) sum -= 255;
    return ExpTable[sum];
}

// ---------------------------------------------------------------------------
// Key expansion and the block cipher
// ---------------------------------------------------------------------------

// Fills all 60 words of `schedule` from `key`. The key is taken by value and
// that copy is wiped before returning.
void KeyExpansion(KeySchedule& schedule, CipherKey key);

// Encrypts / decrypts one block in place under `schedule`, which is only read.
void Cipher(Block& block, const KeySchedule& schedule);
void InvCipher(Block& block, const KeySchedule& schedule);

// The 15 round keys as bytes in state order. The block loop lays them out
// once per message, so no block has to unpack schedule words again.
struct RoundKeys {
    std::array<Block, 15> round;
};

void LayOutRoundKeys(RoundKeys& keys, const KeySchedule& schedule);
void Cipher(Block& block, const RoundKeys& keys);
void InvCipher(Block& block, const RoundKeys& keys);

// Overwrites `size` bytes at `data` with zeros in a way the optimiser keeps.
void Wipe(void* data, std::size_t size);

// Test hook: when set, Wipe calls it with the bytes it has just wiped, while
// they are still alive, so a test can see that key material is zero.
extern void (*gWipeObserver)(const void* data, std::size_t size);

template <typename T> void Wipe(T& object) {
    Wipe(&object, sizeof object);
}

// Wipes what it guards when the scope ends, by return or by exception.
template <typename T> class WipeGuard {
public:
    explicit WipeGuard(T& object) : object_(object) {}
    ~WipeGuard() { Wipe(object_); }
    WipeGuard(const WipeGuard&) = delete;
    WipeGuard& operator=(const WipeGuard&) = delete;

private:
    T& object_;
};

} // namespace AES
