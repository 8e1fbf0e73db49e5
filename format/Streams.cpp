/*
 * Implements streams over bytes in memory: MemoryStream owns a growable string, while
 * ReadOnlyStream only views bytes its caller keeps alive. Both read through one helper that copies
 * from the current position and advances it. ReadBuffer on the base class turns a short read into
 * EReadError. Positions are clamped at zero but may lie past the end, where a read gets nothing
 * and a MemoryStream write zero-fills the gap first.
 */
#include "format/Streams.h"

#include "errors/Errors.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

namespace sigilano {
namespace {

std::int64_t ReadFrom(std::string_view data, std::int64_t& position, void* buffer,
                      std::int64_t count) {
    // This is negative when the position was set past the end. For example, size 10 and position
    // 12 give -2, so nothing is read.
    const std::int64_t available = static_cast<std::int64_t>(data.size()) - position;
    if (count <= 0 || available <= 0) return 0;
    const std::int64_t n = std::min(count, available);
    std::memcpy(buffer, data.data() + position, static_cast<std::size_t>(n));
    position += n;
    return n;
}

} // namespace

void Stream::ReadBuffer(void* buffer, std::int64_t count) {
    // A zero or negative count asks for nothing and never throws.
    if (count > 0 && Read(buffer, count) != count) throw EReadError(kStreamReadError);
}

// --- MemoryStream -------------------------------------------------------------

std::int64_t MemoryStream::Read(void* buffer, std::int64_t count) {
    return ReadFrom(data_, position_, buffer, count);
}

void MemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return;
    const auto* bytes = static_cast<const char*>(buffer);
    try {
        // The gap up to a position past the end is filled with zero bytes first. For example, size
        // 5 and position 8, writing 3 bytes, gives size 11 with bytes 5 to 7 zero.
        if (position_ > Size()) data_.resize(static_cast<std::size_t>(position_), '\0');
        // Bytes before the end are overwritten in place, and the rest are appended.
        const std::int64_t overlap = std::min(count, Size() - position_);
        if (overlap > 0)
            std::memcpy(data_.data() + position_, bytes, static_cast<std::size_t>(overlap));
        if (count > overlap)
            data_.append(bytes + overlap, static_cast<std::size_t>(count - overlap));
    } catch (const std::bad_alloc&) {
        throw EStreamError(kMemoryStreamError);
    } catch (const std::length_error&) {
        throw EStreamError(kMemoryStreamError);
    }
    // The position moves only once the bytes are in, so a write that throws leaves it unchanged.
    position_ += count;
}

void MemoryStream::SetPosition(std::int64_t position) {
    position_ = std::max<std::int64_t>(position, 0);
}

void MemoryStream::SetSize(std::int64_t size) {
    size = std::max<std::int64_t>(size, 0);
    try {
        data_.resize(static_cast<std::size_t>(size), '\0');
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(kOutOfMemory);
    } catch (const std::length_error&) {
        throw EOutOfMemory(kOutOfMemory);
    }
    // Shrinking pulls a position past the new end back to it; growing leaves the position alone.
    position_ = std::min(position_, size);
}

void MemoryStream::Reserve(std::int64_t capacity) {
    try {
        data_.reserve(static_cast<std::size_t>(std::max<std::int64_t>(capacity, 0)));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(kOutOfMemory);
    } catch (const std::length_error&) {
        throw EOutOfMemory(kOutOfMemory);
    }
}

std::string MemoryStream::TakeBytes() {
    std::string bytes = std::move(data_);
    // A moved-from string is valid but unspecified, so clear makes it certainly empty.
    data_.clear();
    position_ = 0;
    return bytes;
}

// --- ReadOnlyStream -----------------------------------------------------------

std::int64_t ReadOnlyStream::Read(void* buffer, std::int64_t count) {
    return ReadFrom(data_, position_, buffer, count);
}

void ReadOnlyStream::Write(const void*, std::int64_t count) {
    // A count of zero or less is accepted as a no-op.
    if (count > 0) throw EWriteError(kStreamWriteError);
}

void ReadOnlyStream::SetPosition(std::int64_t position) {
    position_ = std::max<std::int64_t>(position, 0);
}

void ReadOnlyStream::SetSize(std::int64_t) {
    throw EStreamError("Stream is read-only");
}

} // namespace sigilano
