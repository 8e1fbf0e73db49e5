// Speed of every stage of the road, side by side with OpenSSL's AES-256-ECB
// on the same data, in one run. After the Google Benchmark table it prints
// the ratios the project's targets are stated in.
//
//   build/bench/bench_core [--fresh_memory] [--benchmark_filter=...]
//                                                     (about seven minutes)

#include "cipher/AES.h"
#include "cipher/BlockStream.h"
#include "format/Envelope.h"
#include "format/Message.h"
#include "format/Streams.h"
#include "format/base64.h"
#include "secrets/Locked.h"
#include "text/Text.h"

#include "SampleText.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <malloc.h>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::int64_t KiB = 1024, MiB = 1024 * KiB;

std::string Bytes(std::int64_t count, unsigned seed = 1) {
    std::mt19937 rng(seed);
    std::string bytes(static_cast<std::size_t>(count), '\0');
    for (auto& b : bytes)
        b = static_cast<char>(rng());
    return bytes;
}

AES::KeySchedule Schedule() {
    AES::CipherKey key;
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(i * 13 + 5);
    AES::KeySchedule schedule;
    AES::KeyExpansion(schedule, key);
    return schedule;
}

void Bytes(benchmark::State& state, std::int64_t perIteration) {
    state.SetBytesProcessed(state.iterations() * perIteration);
}

// --- the block cipher ---------------------------------------------------------------

void BM_KeyExpansion(benchmark::State& state) {
    AES::CipherKey key{};
    AES::KeySchedule schedule;
    for (auto _ : state) {
        AES::KeyExpansion(schedule, key);
        benchmark::DoNotOptimize(schedule);
        key[0]++;
    }
}

// What keeping the key out of swap adds to every message operation: its
// stack locked and cleared, its key and schedule locked and wiped.
void BM_KeepKeyOutOfSwap(benchmark::State& state) {
    for (auto _ : state) {
        const sigilano::LockedStack stack;
        AES::KeySchedule schedule{};
        const sigilano::SecretGuard scheduleGuard(schedule);
        AES::CipherKey key{};
        const sigilano::SecretGuard keyGuard(key);
        benchmark::DoNotOptimize(schedule);
        benchmark::DoNotOptimize(key);
    }
}

template <void (*Transform)(AES::Block&, const AES::KeySchedule&)>
void BM_Block(benchmark::State& state) {
    const AES::KeySchedule schedule = Schedule();
    AES::Block block{};
    for (auto _ : state) {
        Transform(block, schedule);
        benchmark::DoNotOptimize(block);
    }
    Bytes(state, 16);
}

// --- OpenSSL on the same data ----------------------------------------------------------

void OpenSsl(benchmark::State& state, bool encrypt, std::int64_t size) {
    const std::string in = Bytes(size);
    std::string out(in.size() + 16, '\0');
    unsigned char key[32] = {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key, nullptr, encrypt);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    for (auto _ : state) {
        int length = 0;
        EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &length,
                         reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(size));
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    Bytes(state, size);
}

void BM_OpenSSL_Encrypt(benchmark::State& state) {
    OpenSsl(state, true, state.range(0));
}
void BM_OpenSSL_Decrypt(benchmark::State& state) {
    OpenSsl(state, false, state.range(0));
}

// --- the block loop ---------------------------------------------------------------------

template <bool Encrypt> void BM_Stream(benchmark::State& state) {
    const std::string in = Bytes(state.range(0));
    const AES::KeySchedule schedule = Schedule();
    for (auto _ : state) {
        sigilano::ReadOnlyStream source(in);
        sigilano::MemoryStream sink;
        sink.Reserve(state.range(0));
        Encrypt ? AES::EncryptStream(source, sink, schedule)
                : AES::DecryptStream(source, sink, schedule);
        benchmark::DoNotOptimize(sink.Bytes().data());
    }
    Bytes(state, state.range(0));
}

// --- the block work on every core ---------------------------------------------------------

// EncryptBlocks / DecryptBlocks, the block loop in one range per thread, on
// range(0) bytes with range(1) threads at most.
template <bool Encrypt> void BM_Blocks(benchmark::State& state) {
    const std::string in = Bytes(state.range(0));
    std::string out(in.size() + 16, '\0');
    const AES::KeySchedule schedule = Schedule();
    const auto* bytes = reinterpret_cast<const unsigned char*>(in.data());
    auto* into = reinterpret_cast<unsigned char*>(out.data());
    sigilano::SetThreadCount(static_cast<unsigned>(state.range(1)));
    for (auto _ : state) {
        Encrypt ? sigilano::EncryptBlocks(bytes, state.range(0), into, schedule)
                : sigilano::DecryptBlocks(bytes, state.range(0), into, schedule);
        benchmark::DoNotOptimize(out.data());
    }
    sigilano::SetThreadCount(0);
    Bytes(state, state.range(0));
}

// What a thread costs: range(0) bytes through the block loop on the calling
// thread alone (range(1) = 1) or cut in two, one half on a thread started
// for it (range(1) = 2), below any size the library would split. Where two
// first beat one is the least worth giving a thread.
void BM_ThreadCost(benchmark::State& state) {
    const std::string in = Bytes(state.range(0));
    std::string out(in.size(), '\0');
    const AES::KeySchedule schedule = Schedule();
    class BlockWriter final : public AES::ByteSink {
    public:
        explicit BlockWriter(char* at) : at_(at) {}
        void Write(const void* buffer, std::int64_t count) override {
            std::memcpy(at_, buffer, static_cast<std::size_t>(count));
            at_ += count;
        }

    private:
        char* at_;
    };
    const auto half = [&](std::size_t begin, std::size_t end) {
        const sigilano::LockedStack stack; // as each range of the library's does
        sigilano::ReadOnlyStream source(std::string_view(in).substr(begin, end - begin));
        BlockWriter sink(out.data() + begin);
        AES::EncryptStream(source, sink, schedule);
    };
    for (auto _ : state) {
        if (state.range(1) == 1) {
            half(0, in.size());
        } else {
            std::thread other(half, in.size() / 2, in.size());
            half(0, in.size() / 2);
            other.join();
        }
        benchmark::DoNotOptimize(out.data());
    }
    Bytes(state, state.range(0));
}

// --- base64 and the 8-bit text -----------------------------------------------------------

void BM_BytesToBase64(benchmark::State& state) {
    const std::string in = Bytes(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(sigilano::BytesToBase64(in.data(), in.size()));
    Bytes(state, state.range(0));
}

void BM_Base64ToStream(benchmark::State& state) {
    const std::string bytes = Bytes(state.range(0));
    const std::string text = sigilano::BytesToBase64(bytes.data(), bytes.size());
    for (auto _ : state) {
        sigilano::MemoryStream sink;
        sink.Reserve(state.range(0));
        sigilano::Base64ToStream(text, sink);
        benchmark::DoNotOptimize(sink.Bytes().data());
    }
    Bytes(state, state.range(0));
}

void BM_AnsiToUtf16(benchmark::State& state) {
    const std::string text = SampleText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(sigilano::AnsiToUtf16(text, sigilano::LineEnds::Translate));
    Bytes(state, state.range(0));
}

void BM_Utf16ToAnsi(benchmark::State& state) {
    const std::u16string text =
        sigilano::AnsiToUtf16(SampleText(state.range(0)), sigilano::LineEnds::Translate);
    for (auto _ : state)
        benchmark::DoNotOptimize(sigilano::Utf16ToAnsi(text, sigilano::LineEnds::Translate));
    Bytes(state, state.range(0));
}

void BM_Utf8ToAnsi(benchmark::State& state) {
    const std::string text = sigilano::AnsiToUtf8(SampleText(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(sigilano::Utf8ToAnsi(text));
    Bytes(state, state.range(0));
}

// --- the whole road -----------------------------------------------------------------------

void BM_EncryptMessage(benchmark::State& state) {
    const std::string text = SampleText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(sigilano::EncryptMessage(text, "clave secreta"));
    Bytes(state, state.range(0));
}

void BM_DecryptMessage(benchmark::State& state) {
    const std::string armoured =
        sigilano::EncryptMessage(SampleText(state.range(0)), "clave secreta");
    for (auto _ : state)
        benchmark::DoNotOptimize(sigilano::DecryptMessage(armoured, "clave secreta"));
    Bytes(state, state.range(0));
}

BENCHMARK(BM_KeyExpansion);
BENCHMARK(BM_KeepKeyOutOfSwap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Block<AES::Cipher>)->Name("BM_Cipher");
BENCHMARK(BM_Block<AES::InvCipher>)->Name("BM_InvCipher");
BENCHMARK(BM_OpenSSL_Encrypt)
    ->Arg(16)
    ->Arg(KiB)
    ->Arg(64 * KiB)
    ->Arg(MiB)
    ->Arg(64 * MiB)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenSSL_Decrypt)
    ->Arg(16)
    ->Arg(KiB)
    ->Arg(64 * KiB)
    ->Arg(MiB)
    ->Arg(64 * MiB)
    ->Unit(benchmark::kMicrosecond);
// The ratios below compare 1 MiB with 64 MiB, whose one iteration takes two
// to four seconds. Every run of these sizes lasts at least as long, so that
// both sides of a ratio are the fastest of equally long spells of the machine.
constexpr double kSpell = 3.0;
BENCHMARK(BM_Stream<true>)
    ->Name("BM_EncryptStream")
    ->Arg(MiB)
    ->Arg(64 * MiB)
    ->MinTime(kSpell)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stream<false>)
    ->Name("BM_DecryptStream")
    ->Arg(MiB)
    ->Arg(64 * MiB)
    ->MinTime(kSpell)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blocks<true>)
    ->Name("BM_EncryptBlocks")
    ->Args({16 * MiB, 1})
    ->Args({16 * MiB, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blocks<false>)
    ->Name("BM_DecryptBlocks")
    ->Args({16 * MiB, 1})
    ->Args({16 * MiB, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreadCost)
    ->ArgsProduct({{KiB, 2 * KiB, 4 * KiB, 16 * KiB, 64 * KiB, 256 * KiB}, {1, 2}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BytesToBase64)->Arg(MiB)->Arg(64 * MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64ToStream)->Arg(MiB)->Arg(64 * MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnsiToUtf16)->Arg(MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf16ToAnsi)->Arg(MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToAnsi)->Arg(MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncryptMessage)
    ->Arg(KiB)
    ->Arg(64 * KiB)
    ->Arg(MiB)
    ->Arg(64 * MiB)
    ->MinTime(kSpell)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptMessage)
    ->Arg(KiB)
    ->Arg(64 * KiB)
    ->Arg(MiB)
    ->Arg(64 * MiB)
    ->MinTime(kSpell)
    ->Unit(benchmark::kMillisecond);

// Keeps the fastest real time per iteration of every benchmark, by name
// (repetitions folded together), for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            // Named without the run settings Google Benchmark appends.
            std::string name = run.benchmark_name();
            for (const char* setting : {"/min_time:", "/repeats:"})
                if (const std::size_t at = name.find(setting); at != std::string::npos)
                    name.resize(at);
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const auto found = seconds_.find(name);
            if (found == seconds_.end() || seconds < found->second) seconds_[name] = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double Seconds(const std::string& name) const {
        const auto found = seconds_.find(name);
        return found == seconds_.end() ? -1 : found->second;
    }

    void PrintRatios() const {
        std::printf("\nTime per iteration relative to OpenSSL AES-256-ECB on as many bytes:\n");
        const std::pair<const char*, const char*> vsOpenSsl[] = {
            {"BM_Cipher", "BM_OpenSSL_Encrypt/16"},
            {"BM_InvCipher", "BM_OpenSSL_Decrypt/16"},
            {"BM_EncryptStream/1048576", "BM_OpenSSL_Encrypt/1048576"},
            {"BM_DecryptStream/1048576", "BM_OpenSSL_Decrypt/1048576"},
            {"BM_EncryptMessage/1024", "BM_OpenSSL_Encrypt/1024"},
            {"BM_EncryptMessage/65536", "BM_OpenSSL_Encrypt/65536"},
            {"BM_EncryptMessage/1048576", "BM_OpenSSL_Encrypt/1048576"},
            {"BM_EncryptMessage/67108864", "BM_OpenSSL_Encrypt/67108864"},
            {"BM_DecryptMessage/1024", "BM_OpenSSL_Decrypt/1024"},
            {"BM_DecryptMessage/65536", "BM_OpenSSL_Decrypt/65536"},
            {"BM_DecryptMessage/1048576", "BM_OpenSSL_Decrypt/1048576"},
            {"BM_DecryptMessage/67108864", "BM_OpenSSL_Decrypt/67108864"},
        };
        for (const auto& [ours, theirs] : vsOpenSsl)
            Ratio(ours, theirs, 0);

        std::printf("\nThe rest of the road (target: at most 1.10 at 1 MiB and above):\n");
        Ratio("BM_EncryptMessage/1048576", "BM_EncryptStream/1048576", 1.10);
        Ratio("BM_EncryptMessage/67108864", "BM_EncryptStream/67108864", 1.10);
        Ratio("BM_DecryptMessage/1048576", "BM_DecryptStream/1048576", 1.10);
        Ratio("BM_DecryptMessage/67108864", "BM_DecryptStream/67108864", 1.10);

        std::printf("\nThe block work on one thread over two, 16 MiB (target: at least 1.80):\n");
        Ratio("BM_EncryptBlocks/16777216/1", "BM_EncryptBlocks/16777216/2", -1.80);
        Ratio("BM_DecryptBlocks/16777216/1", "BM_DecryptBlocks/16777216/2", -1.80);

        std::printf("\nOne thread over two on as many bytes, the second thread started for it:\n");
        for (const char* size : {"1024", "2048", "4096", "16384", "65536", "262144"})
            Ratio(std::string("BM_ThreadCost/") + size + "/1",
                  std::string("BM_ThreadCost/") + size + "/2", 0);

        std::printf("\nGrowth from 1 MiB to 64 MiB (target: at most 66):\n");
        Ratio("BM_EncryptMessage/67108864", "BM_EncryptMessage/1048576", 66);
        Ratio("BM_DecryptMessage/67108864", "BM_DecryptMessage/1048576", 66);
    }

private:
    // A target above 0 is a most, one below 0 a least.
    void Ratio(const std::string& a, const std::string& b, double target) const {
        const double ta = Seconds(a), tb = Seconds(b);
        if (ta < 0 || tb < 0) return; // filtered out of this run
        const double ratio = ta / tb;
        std::printf("  %-28s / %-28s %10.2f", a.c_str(), b.c_str(), ratio);
        if (target > 0)
            std::printf("   %s (target %.2f)", ratio <= target ? "met" : "NOT MET", target);
        if (target < 0)
            std::printf("   %s (target %.2f)", ratio >= -target ? "met" : "NOT MET", -target);
        std::printf("\n");
    }

    std::map<std::string, double> seconds_;
};

} // namespace

int main(int argc, char** argv) {
    // The ratios compare runs of seconds on a shared machine: by default
    // every benchmark runs five times, interleaved with the others so that a
    // slow spell of the machine does not fall on one of them, and the ratios
    // take the fastest run of each. Flags given on the command line win.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char repetitions[] = "--benchmark_repetitions=5";
    args.insert(args.begin() + 1, {interleave, repetitions});

    // glibc hands a freed block under 32 MiB to the next allocation, but
    // gives a larger one back to the system, and the next one then comes as
    // fresh pages, which these virtual machines fill in slowly (2 to 3 ms per
    // MiB). Left so, a 1 MiB run reuses its buffers and a 64 MiB run pays for
    // new ones every time, and the growth ratios measure the allocator. So
    // every size keeps its freed memory for the next run, unless
    // --fresh_memory asks for glibc's own behaviour.
    const auto fresh = std::find(args.begin(), args.end(), std::string_view("--fresh_memory"));
    const bool freshMemory = fresh != args.end();
    if (freshMemory) {
        args.erase(fresh);
    } else {
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    }

    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    std::printf("Freed memory: %s\n", freshMemory ? "given back to the system (--fresh_memory)"
                                                  : "kept for the next run");
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
