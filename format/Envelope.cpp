#include "format/Envelope.h"

#include "format/Message.h"
#include "format/Streams.h"
#include "secrets/Locked.h"

#include "cipher/BlockStream.h"
#include "cipher/Wipe.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace sigilano {
namespace {

// The least a thread is given. Starting and joining one costs some 30 to
// 60 microseconds on this project's machines, as long as the loop takes for
// 0.6 to 1.2 KiB. Measured with bench_core's BM_ThreadCost on a quiet
// machine, two threads are slower than one at 512 bytes each (0.64 times as
// fast), break even at 1 KiB each, and are 1.66 times as fast at 2 KiB
// each, 1.93 at 32 KiB (docs/performance.md). At 4 KiB a range takes some
// 200 microseconds, and its thread costs a sixth of that or less: a text is
// given one thread per 4 KiB, up to one per hardware thread, and a page of
// typed text stays on the calling thread.
constexpr std::int64_t kLeastBytesPerThread = 4 * 1024;

std::atomic<unsigned> gThreadCount{0};
BlockWork* gBlockWork = nullptr;

unsigned Threads(std::int64_t count) {
    unsigned wanted = gThreadCount.load(std::memory_order_relaxed);
    if (wanted == 0) wanted = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = BlockRanges(count, wanted);
    // No more than can lock their stacks (a user's limit on locked memory
    // is often 64 KiB): a thread whose copies of the key could be swapped
    // out is not worth its speed.
    return threads == 1 ? 1u
                        : static_cast<unsigned>(std::min<std::size_t>(threads, LockableStacks()));
}

// Takes the loop's blocks into a part of a buffer sized for them already.
class BlockWriter final : public AES::ByteSink {
public:
    explicit BlockWriter(unsigned char* at) : at_(at) {}
    void Write(const void* buffer, std::int64_t count) override {
        std::memcpy(at_, buffer, static_cast<std::size_t>(count));
        at_ += count;
    }

private:
    unsigned char* at_;
};

using Loop = void (*)(AES::ByteSource&, AES::ByteSink&, AES::KeySchedule);

void InRanges(Loop loop, const unsigned char* in, std::int64_t count, unsigned char* out,
              const AES::KeySchedule& schedule) {
    if (gBlockWork && gBlockWork->Run(loop == &AES::DecryptStream, in, count, out)) return;
    const unsigned parts = Threads(count);
    // Only the last range can end in a short block, which the loop fills
    // with zeros. The schedule is passed by reference all the way to the loop, which
    // takes the one copy of it that it wipes, on the stack of the thread
    // that runs it, locked there.
    const auto run = [&](unsigned i) {
        const LockedStack stack;
        const std::int64_t begin = RangeBegin(count, i, parts);
        const std::int64_t end = RangeBegin(count, i + 1, parts);
        ReadOnlyStream source(std::string_view(reinterpret_cast<const char*>(in) + begin,
                                               static_cast<std::size_t>(end - begin)));
        BlockWriter sink(out + begin);
        loop(source, sink, schedule);
    };
    std::vector<std::thread> others;
    others.reserve(parts - 1);
    for (unsigned i = 1; i < parts; ++i) {
        try {
            others.emplace_back(run, i);
        } catch (const std::system_error&) {
            run(i); // no thread to be had (a memory limit): this one does it
        }
    }
    run(0);
    for (std::thread& other : others)
        other.join();
}

} // namespace

unsigned BlockRanges(std::int64_t count, unsigned most) {
    const std::int64_t least = std::max<std::int64_t>(1, count / kLeastBytesPerThread);
    return static_cast<unsigned>(std::min<std::int64_t>(std::max(1u, most), least));
}

// Range i is blocks [blocks * i / ranges, blocks * (i + 1) / ranges).
std::int64_t RangeBegin(std::int64_t count, unsigned i, unsigned ranges) {
    const std::int64_t blocks = (count + 15) / 16;
    return std::min(blocks * i / ranges * 16, count);
}

void SetBlockWork(BlockWork* work) {
    gBlockWork = work;
}

void SetThreadCount(unsigned count) {
    gThreadCount.store(count, std::memory_order_relaxed);
}

void PutLengthField(std::int32_t n, unsigned char* field) {
    const auto u = static_cast<std::uint32_t>(n);
    field[0] = static_cast<unsigned char>(u);
    field[1] = static_cast<unsigned char>(u >> 8);
    field[2] = static_cast<unsigned char>(u >> 16);
    field[3] = static_cast<unsigned char>(u >> 24);
}

std::int32_t LengthFieldValue(const unsigned char* field) {
    return static_cast<std::int32_t>(std::uint32_t{field[0]} | std::uint32_t{field[1]} << 8 |
                                     std::uint32_t{field[2]} << 16 | std::uint32_t{field[3]} << 24);
}

bool FillIsZero(std::int32_t stored, const unsigned char* lastBlock) {
    const std::int64_t fill = FillBytes(stored);
    return std::all_of(lastBlock + 16 - fill, lastBlock + 16,
                       [](unsigned char b) { return b == 0; });
}

void ExpandPassword(AES::KeySchedule& schedule, std::string_view password) {
    AES::CipherKey key{};
    const SecretGuard keyGuard(key);
    std::memcpy(key.data(), password.data(), std::min(password.size(), key.size()));
    AES::KeyExpansion(schedule, key);
}

void EncryptBlocks(const unsigned char* in, std::int64_t count, unsigned char* out,
                   const AES::KeySchedule& schedule) {
    InRanges(&AES::EncryptStream, in, count, out, schedule);
}

void DecryptBlocks(const unsigned char* in, std::int64_t count, unsigned char* out,
                   const AES::KeySchedule& schedule) {
    InRanges(&AES::DecryptStream, in, count, out, schedule);
}

} // namespace sigilano
