// Byte streams: a position, a size, and the reads and writes the block loop
// and the envelope need.
#pragma once

#include "cipher/BlockStream.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace sigilano {

class Stream : public AES::ByteSource, public AES::ByteSink {
public:
    // Reads up to `count` bytes; returns how many, 0 at the end.
    std::int64_t Read(void* buffer, std::int64_t count) override = 0;
    // Reads exactly `count` bytes or throws EReadError ("Stream read error").
    void ReadBuffer(void* buffer, std::int64_t count);
    // Writes all `count` bytes, growing the stream, or throws.
    void Write(const void* buffer, std::int64_t count) override = 0;

    virtual std::int64_t Position() const = 0;
    virtual void SetPosition(std::int64_t position) = 0;
    virtual std::int64_t Size() const = 0;
    // Cuts or lengthens the stream; added bytes are zero.
    virtual void SetSize(std::int64_t size) = 0;
};

// A growable in-memory stream. Failing to grow while writing throws
// EStreamError ("Out of memory while expanding memory stream"); failing to
// lengthen through SetSize throws EOutOfMemory ("Out of memory").
class MemoryStream final : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::string bytes) : data_(std::move(bytes)) {}

    std::int64_t Read(void* buffer, std::int64_t count) override;
    void Write(const void* buffer, std::int64_t count) override;
    std::int64_t Position() const override { return position_; }
    void SetPosition(std::int64_t position) override;
    std::int64_t Size() const override { return static_cast<std::int64_t>(data_.size()); }
    void SetSize(std::int64_t size) override;

    // Makes room for `capacity` bytes in all, so that known sizes are
    // allocated once. Throws EOutOfMemory.
    void Reserve(std::int64_t capacity);
    std::string_view Bytes() const { return data_; }
    // Hands the bytes over and leaves the stream empty.
    std::string TakeBytes();

private:
    std::string data_;
    std::int64_t position_ = 0;
};

// A read-only stream over bytes owned by someone else, who keeps them alive.
class ReadOnlyStream final : public Stream {
public:
    explicit ReadOnlyStream(std::string_view bytes) : data_(bytes) {}

    std::int64_t Read(void* buffer, std::int64_t count) override;
    // Throws EWriteError: this stream takes no bytes.
    void Write(const void* buffer, std::int64_t count) override;
    std::int64_t Position() const override { return position_; }
    void SetPosition(std::int64_t position) override;
    std::int64_t Size() const override { return static_cast<std::int64_t>(data_.size()); }
    // Throws EStreamError: the bytes are not this stream's to change.
    void SetSize(std::int64_t size) override;

private:
    std::string_view data_;
    std::int64_t position_ = 0;
};

} // namespace sigilano
