// The block loop: a byte stream cut into 16-byte blocks, each encrypted on
// its own (ECB), the last one completed with zero bytes.
//
// There is no chaining and no IV, so equal 16-byte plaintext blocks give
// equal cipher blocks under one key. That is the format, kept for
// compatibility; it is not a choice to copy elsewhere.
#pragma once

#include "cipher/AES.h"

#include <cstdint>

namespace AES {

// What the loop reads from: `Read` copies at most `count` bytes into
// `buffer`, advances, and returns how many it copied (0 at the end).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
};

// What the loop writes to: `Write` stores all `count` bytes or throws.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(const void* buffer, std::int64_t count) = 0;
};

// Reads `source` from its position to its end, 16 bytes at a time, and writes
// one whole 16-byte block to `sink` per read that returned any bytes. Neither
// stream is repositioned. The schedule is taken by value and that copy, like
// every other piece of key material made here, is wiped on every way out.
// An error thrown by the sink passes through; blocks already written stay.
void EncryptStream(ByteSource& source, ByteSink& sink, KeySchedule schedule);
void DecryptStream(ByteSource& source, ByteSink& sink, KeySchedule schedule);

} // namespace AES
