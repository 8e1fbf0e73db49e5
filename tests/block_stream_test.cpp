// The block loop, with small in-test streams: one that hands out its bytes in
// chosen read sizes and one that fails after taking N bytes.

#include "cipher/BlockStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// In-test byte source that serves its bytes from `position` onward, never more than `maxRead` per
// call, and returns 0 once they are used up. A small `maxRead` lets a test force short reads in
// the middle of the data.
class Source final : public AES::ByteSource {
public:
    explicit Source(std::string bytes, std::size_t position = 0, std::size_t maxRead = 1 << 20)
        : bytes_(std::move(bytes)), position_(position), maxRead_(maxRead) {}
    std::int64_t Read(void* buffer, std::int64_t count) override {
        // The count is the least of what was asked, what is left and `maxRead`. For example,
        // Source("abcdefghij", 0, 5) answers a 16-byte request with 5, then 5, then 0.
        const std::size_t n =
            std::min({static_cast<std::size_t>(count), bytes_.size() - position_, maxRead_});
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return static_cast<std::int64_t>(n);
    }

private:
    std::string bytes_;
    std::size_t position_;
    std::size_t maxRead_;
};

// Sink that keeps every byte written to it. A write that would take the total past `capacity`
// throws before appending anything, so the bytes of earlier writes stay intact.
class Sink final : public AES::ByteSink {
public:
    explicit Sink(std::size_t capacity = SIZE_MAX) : capacity_(capacity) {}
    void Write(const void* buffer, std::int64_t count) override {
        if (bytes.size() + static_cast<std::size_t>(count) > capacity_)
            throw std::runtime_error("full");
        bytes.append(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
    }
    std::string bytes;

private:
    std::size_t capacity_;
};

// Fixed key whose bytes are i*7+1 (1, 8, 15, ...). It is expanded again on each call, so every
// helper and every stream call uses the same schedule.
AES::KeySchedule TestSchedule() {
    AES::CipherKey key;
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(i * 7 + 1);
    AES::KeySchedule schedule;
    AES::KeyExpansion(schedule, key);
    return schedule;
}

// Expected output for one block. It needs at least 16 bytes of input and runs them through the
// single-block cipher, so stream output can be checked block by block.
std::string EncryptBlock(std::string plain16) {
    AES::Block block;
    std::memcpy(block.data(), plain16.data(), 16);
    AES::Cipher(block, TestSchedule());
    return {reinterpret_cast<const char*>(block.data()), 16};
}

// Takes the source by value, so each call encrypts from that source's own starting position.
std::string Encrypt(Source source) {
    Sink sink;
    AES::EncryptStream(source, sink, TestSchedule());
    return sink.bytes;
}

TEST(EncryptStream, WritesOneZeroFilledBlockPerStartedSixteenBytes) {
    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Lengths on both sides of the 16-byte boundaries. The expected size rounds up to whole
    // blocks: 17 gives 32, and 0 gives 0, with no block at all.
    for (std::size_t n : {0, 1, 15, 16, 17, 31, 32, 33}) {
        SCOPED_TRACE(n);
        const std::string plain = text.substr(0, n);
        const std::string out = Encrypt(Source(plain));
        ASSERT_EQ(out.size(), (n + 15) / 16 * 16);
        // Each 16-byte slice of the output is compared with its own zero-filled plain block on its
        // own. This shows that no block depends on the blocks before it.
        std::string padded = plain + std::string(out.size() - n, '\0');
        for (std::size_t i = 0; i < out.size(); i += 16)
            EXPECT_EQ(out.substr(i, 16), EncryptBlock(padded.substr(i, 16))) << "block " << i / 16;
    }
}

TEST(EncryptStream, EqualPlainBlocksGiveEqualCipherBlocks) {
    const std::string out = Encrypt(Source(std::string(16, 'x') + std::string(16, 'x')));
    EXPECT_EQ(out.substr(0, 16), out.substr(16, 16));
}

TEST(EncryptStream, StartsAtTheSourcePosition) {
    // Position 8 skips exactly the eight characters of "skipped!", so only the remaining 16 bytes
    // are encrypted.
    EXPECT_EQ(Encrypt(Source("skipped!0123456789abcdef", 8)), Encrypt(Source("0123456789abcdef")));
}

// A short read ends a block even in the middle of the data: each chunk the
// source hands out becomes a zero-completed block of its own.
TEST(EncryptStream, ShortReadsGiveZeroCompletedBlocks) {
    // With `maxRead` 5, ten bytes arrive as two 5-byte reads, so the output is two blocks (32
    // bytes) rather than one.
    const std::string out = Encrypt(Source("abcdefghij", 0, 5));
    ASSERT_EQ(out.size(), 32u);
    EXPECT_EQ(out.substr(0, 16), EncryptBlock(std::string("abcde") + std::string(11, '\0')));
    EXPECT_EQ(out.substr(16, 16), EncryptBlock(std::string("fghij") + std::string(11, '\0')));
}

TEST(DecryptStream, InvertsEncryptStreamUpToTheZeroFill) {
    for (std::size_t n : {1, 16, 17, 100}) {
        const std::string plain(n, 'q');
        Source cipherText(Encrypt(Source(plain)));
        Sink sink;
        AES::DecryptStream(cipherText, sink, TestSchedule());
        // Output keeps the zero fill. For n = 17 the ciphertext is 32 bytes, so 15 zero bytes
        // follow the plain text.
        EXPECT_EQ(sink.bytes, plain + std::string((n + 15) / 16 * 16 - n, '\0')) << n;
    }
}

TEST(DecryptStream, ZeroCompletesADamagedRemainder) {
    // 16 bytes of ciphertext plus a 4-byte tail make 20 bytes. The tail is zero-completed to a
    // second block and decrypted, which gives 32 bytes; only the first block's content is checked.
    std::string cipherText = Encrypt(Source(std::string(16, 'k'))) + "tail";
    Source source(cipherText);
    Sink sink;
    AES::DecryptStream(source, sink, TestSchedule());
    EXPECT_EQ(sink.bytes.size(), 32u);
    EXPECT_EQ(sink.bytes.substr(0, 16), std::string(16, 'k'));
}

TEST(EncryptStream, SinkErrorPassesThroughAndKeepsEarlierBlocks) {
    Source source(std::string(64, 'z'));
    // Capacity 40 with 64 bytes of input. The expected 32 bytes are two 16-byte blocks; a third
    // would bring the total to 48 and throw, and that exception must reach the caller unchanged.
    Sink sink(40);
    EXPECT_THROW(AES::EncryptStream(source, sink, TestSchedule()), std::runtime_error);
    EXPECT_EQ(sink.bytes.size(), 32u);
}

} // namespace
