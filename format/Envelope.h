// What the message operations share, in memory and a piece at a time
// (Pipeline.h): the envelope's length field, the key made from
// the password, and the block work spread over the machine's cores.
#pragma once

#include "cipher/AES.h"

#include <cstdint>
#include <string_view>

namespace sigilano {

inline constexpr std::int64_t kLengthFieldSize = 4;

// The bytes that ceil(n / 16) blocks take.
inline std::int64_t BlockBytes(std::int64_t n) {
    return (n + 15) / 16 * 16;
}

// The base64 characters, "=" padding included, of the armour of an envelope
// of `bytes` bytes, line ends not counted.
inline std::int64_t ArmourCharacters(std::int64_t bytes) {
    return (bytes + 2) / 3 * 4;
}

// The fill: a message of n bytes, n not a multiple of 16, ends its last
// block with 16 - n % 16 zero bytes, which every copy writes and no copy
// reads back. Under the password it was written with, the fill decrypts to
// zeros. Under any other password the last block decrypts to bytes no
// better than random, and so does a last block whose armour was changed:
// the chance that its f fill bytes all come out zero is 2^-8f, at most
// 2^-8 (n % 16 == 15, one byte of fill) and 2^-64 or less for n % 16 of 8
// or less. A length that is a multiple of 16 (0 included) leaves no fill:
// such a message cannot be checked, and its check always passes. The check
// means something only for a whole envelope (IsWholeEnvelope, Armour.h),
// whose last block is the message's last.
inline std::int64_t FillBytes(std::int32_t n) {
    return n <= 0 ? 0 : BlockBytes(n) - n;
}
// Whether the fill of a message of `stored` bytes decrypted to zeros, given
// its last block as it decrypted (16 bytes).
bool FillIsZero(std::int32_t stored, const unsigned char* lastBlock);

// The length field: n as a signed 32-bit little-endian integer.
void PutLengthField(std::int32_t n, unsigned char* field);
std::int32_t LengthFieldValue(const unsigned char* field);

// Expands the password (its first 32 bytes, zero-filled: the key as it
// stands) into `schedule`, leaving no other copy of the key.
void ExpandPassword(AES::KeySchedule& schedule, std::string_view password);

// The block loop (cipher/BlockStream.h) over the `count` bytes at `in`,
// writing BlockBytes(count) bytes at `out`, the last block zero-filled. The
// blocks are cut into contiguous ranges, one per thread (SetThreadCount in
// Message.h), and each range goes through the unchanged loop into its own
// part of `out`, so the bytes are the same whatever the number of threads.
// Each loop takes its own copy of the schedule and wipes it, its round keys
// and its block on the way out, as the loop always does, on a part of its
// thread's stack locked meanwhile (LockedStack). `in` and `out` do not
// overlap.
void EncryptBlocks(const unsigned char* in, std::int64_t count, unsigned char* out,
                   const AES::KeySchedule& schedule);
void DecryptBlocks(const unsigned char* in, std::int64_t count, unsigned char* out,
                   const AES::KeySchedule& schedule);

// How the block work of `count` bytes is cut when `most` ranges may be had:
// one range per 4 KiB at most, so a short text stays in one. Range `i` of
// `ranges` starts at byte RangeBegin(count, i, ranges) and ends where range
// i + 1 begins (the last one at `count`): whole blocks but for the last.
unsigned BlockRanges(std::int64_t count, unsigned most);
std::int64_t RangeBegin(std::int64_t count, unsigned i, unsigned ranges);

// Block work done elsewhere than on this process's threads (the web page
// hands it to workers of its own, each with a module of its own). While one
// is set, EncryptBlocks and DecryptBlocks ask it first; where it gives false
// they do the work themselves, as always. Not for several threads at once:
// one message operation at a time sets it, and clears it after.
class BlockWork {
public:
    // Puts the BlockBytes(count) bytes of the blocks of `in` at `out`;
    // false to leave the work to the caller.
    virtual bool Run(bool decrypt, const unsigned char* in, std::int64_t count,
                     unsigned char* out) = 0;

protected:
    ~BlockWork() = default;
};
void SetBlockWork(BlockWork* work);

} // namespace sigilano
