// The envelope and its armoured text: known answers made with openssl, the
// layout table, and every damaged-input case.

#include "errors/Errors.h"
#include "format/Envelope.h"
#include "format/Message.h"
#include "format/Pipeline.h"
#include "format/Streams.h"
#include "format/base64.h"
#include "text/Text.h"

#include "Reference.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <grp.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using sigilano::DecryptMessage;
using sigilano::EncryptMessage;

// Decodes the armour's base64 into the raw envelope: a 4-byte length field, then the blocks.
// Callers take substr(4) to get the blocks alone.
std::string Envelope(std::string_view armoured) {
    sigilano::MemoryStream sink;
    sigilano::Base64ToStream(armoured, sink);
    return std::string(sink.Bytes());
}

// Turns envelope bytes back into armour, so tests can damage an envelope and then decrypt it. The
// 308-byte envelope in ChangedOrCutArmourIsJudgedByWhatItIs comes out as 7 lines, so the result is
// broken into lines.
std::string Armour(const std::string& envelope) {
    return sigilano::BytesToBase64(envelope.data(), envelope.size());
}

// Little-endian, low byte first: 300 (0x12C) gives 0x2C, 0x01, 0, 0. Going through uint32_t keeps
// the two's-complement bits, so -1 gives four 0xFF bytes and the shifts act on an unsigned value.
std::string LengthField(std::int32_t n) {
    const auto u = static_cast<std::uint32_t>(n);
    return {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
            static_cast<char>(u >> 24)};
}

// The armoured text as the format defines it, made with the reference
// library alone: the length field, then standard AES-256 (ECB, the last block
// zero-filled) under the key with every group of four bytes reversed, in
// base64 lines of 64 characters.
std::string ReferenceArmour(const std::string& text, const std::string& password) {
    // The key starts as 32 zero bytes. A shorter password leaves zeros at its end, and a longer
    // one is cut at 32; OnlyTheFirst32PasswordBytesCount relies on both.
    reference::Key key{};
    std::copy_n(password.begin(), std::min<std::size_t>(password.size(), 32), key.begin());
    // Each 4-byte group is reversed in place, so key bytes 0,1,2,3 become 3,2,1,0, and likewise up
    // to byte 31.
    for (std::size_t i = 0; i < 32; i += 4)
        std::reverse(key.begin() + i, key.begin() + i + 4);
    // The length field holds the plain text's size and is never encrypted.
    std::string envelope = LengthField(static_cast<std::int32_t>(text.size()));
    // One block per 16 text bytes. block{} is zero-initialised, so the short last block is
    // zero-filled: 17 bytes give two blocks, the second holding 1 text byte and 15 zeros. An empty
    // text gives no blocks at all.
    for (std::size_t at = 0; at < text.size(); at += 16) {
        reference::Block block{};
        std::copy_n(text.begin() + at, std::min<std::size_t>(16, text.size() - at), block.begin());
        // Every block is encrypted alone under the same key, with no chaining between blocks.
        const reference::Block out = reference::AesBlock(key, block, true);
        envelope.append(out.begin(), out.end());
    }
    // The whole envelope is encoded at once, and only then cut into lines.
    const std::string flat = reference::Base64(envelope);
    std::string armour;
    // Cuts 64-character lines, each ended with CR LF, the last one shorter: 412 characters give 6
    // full lines and one of 28.
    for (std::size_t i = 0; i < flat.size(); i += 64)
        armour += flat.substr(i, 64) + "\r\n";
    return armour;
}

class Threads : public testing::Test {
protected:
    // Resets the thread count after every test in this fixture, so the count a test sets does not
    // carry into later tests.
    void TearDown() override { sigilano::SetThreadCount(0); }
};

// Long texts are cut into one range of blocks per thread, at least 4 KiB
// each: these lengths give 1, 2 and 7 ranges, ranges that end mid-line of
// the armour, and a last block that is short.
TEST_F(Threads, EveryThreadCountGivesTheReferenceBytes) {
    // A fixed seed makes the random texts and password the same on every run.
    std::mt19937 rng(21);
    const std::string password = testutil::RandomBytes(rng, 40);
    // Under BlockRanges' rule of at most one range per full 4096 bytes: 0 and 17 make one range,
    // 8197 makes two, and 28705 and 1048573 are capped by the thread count.
    for (const std::size_t n : {0, 17, 4096 * 2 + 5, 4096 * 7 + 33, 1048576 - 3}) {
        const std::string text = testutil::RandomBytes(rng, n);
        const std::string expected = ReferenceArmour(text, password);
        for (const unsigned threads : {1u, 2u, 7u}) {
            SCOPED_TRACE(std::to_string(n) + " bytes, " + std::to_string(threads) + " threads");
            sigilano::SetThreadCount(threads);
            const std::string armoured = EncryptMessage(text, password);
            // Comparing with == inside ASSERT_TRUE keeps a failure from printing megabyte strings.
            ASSERT_TRUE(armoured == expected);
            EXPECT_TRUE(DecryptMessage(armoured, password) == text);
            // Random bytes are likely to hold a NUL, so the text form must stop at the first one.
            EXPECT_TRUE(sigilano::DecryptMessageText(armoured, password) ==
                        sigilano::CutAtNul(text));
        }
    }
}

#ifndef _WIN32
// No thread to be had (a user's process limit, RLIMIT_NPROC, already
// reached): the calling thread does every range itself, and the bytes are
// the reference's. In a child process, as "nobody" when the tests run as
// root (whose process limit does not count).
TEST_F(Threads, AThreadThatCannotStartLeavesItsRangeToTheCaller) {
    std::mt19937 rng(23);
    const std::string text = testutil::RandomBytes(rng, 4096 * 7 + 33);
    const std::string expected = ReferenceArmour(text, "clave");
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Root's process limit does not count, so the child drops to uid and gid 65534 with no
        // supplementary groups. It exits 101 if it cannot.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(101);
        // A process limit of zero means no new thread can start.
        const rlimit limit{0, 0};
        if (::setrlimit(RLIMIT_NPROC, &limit) != 0) ::_exit(102);
        // Proof that no thread starts now.
        pthread_t probe;
        // If a thread still starts, the limit proves nothing, so the child gives up with 103.
        if (::pthread_create(
                &probe, nullptr, [](void*) -> void* { return nullptr; }, nullptr) == 0)
            ::_exit(103);
        // Seven threads are asked for, and every one of them fails to start.
        sigilano::SetThreadCount(7);
        // _exit ends the forked child without running gtest's teardown or static destructors,
        // which belong to the parent.
        const bool same =
            EncryptMessage(text, "clave") == expected && DecryptMessage(expected, "clave") == text;
        ::_exit(same ? 0 : 1);
    }
    int raw = 0;
    ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
    // A child killed by a signal has no exit status, so that is a failure on its own.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << "1: other bytes than the reference's; 101-103: the child "
                                      "could not be set up";
}
#endif

// A damaged envelope, decrypted on every count of threads: a remainder that
// is not a whole block ends the last range and is zero-filled there, and a
// stored length past the blocks is made up with zeros.
TEST_F(Threads, DamagedEnvelopesGiveTheSameAtEveryThreadCount) {
    std::mt19937 rng(22);
    // 28712 text bytes make 1795 blocks (28720 bytes).
    const std::string text = testutil::RandomBytes(rng, 4096 * 7 + 40);
    const std::string blocks = Envelope(EncryptMessage(text, "p")).substr(4);
    // Dropping 7 bytes leaves 1794 whole blocks and a 9-byte remainder.
    const std::string cut = Armour(LengthField(static_cast<std::int32_t>(text.size())) +
                                   blocks.substr(0, blocks.size() - 7));
    // A stored length 100 bytes longer than the text must be made up with 100 NULs after it.
    const std::string longer =
        Armour(LengthField(static_cast<std::int32_t>(text.size() + 100)) + blocks);
    // The result on one thread is the baseline that the 2- and 7-thread runs must match.
    sigilano::SetThreadCount(1);
    const std::string cutOnOne = DecryptMessage(cut, "p");
    ASSERT_EQ(cutOnOne.size(), text.size());
    // text.size() - 40 + 32 is 28704 = 1794 × 16: exactly the whole blocks before the cut
    // remainder.
    EXPECT_TRUE(cutOnOne.substr(0, text.size() - 40 + 32) == text.substr(0, text.size() - 40 + 32));
    for (const unsigned threads : {2u, 7u}) {
        SCOPED_TRACE(threads);
        sigilano::SetThreadCount(threads);
        EXPECT_TRUE(DecryptMessage(cut, "p") == cutOnOne);
        EXPECT_TRUE(DecryptMessage(longer, "p") == text + std::string(100, '\0'));
    }
}

// Block work done elsewhere, as the web page's workers do it: each run of
// blocks cut by BlockRanges and RangeBegin, every range worked alone under
// a schedule of its own, and put end to end. The bytes are the reference's
// whether the work is taken or declined.
class RangeByRange final : public sigilano::BlockWork {
public:
    // The constructor expands the password into a schedule of its own, independent of the one the
    // message operation builds.
    RangeByRange(std::string_view password, unsigned most, bool take) : most_(most), take_(take) {
        sigilano::ExpandPassword(schedule_, password);
    }
    bool Run(bool decrypt, const unsigned char* in, std::int64_t count,
             unsigned char* out) override {
        // Counted whether the work is taken or declined.
        ++asked;
        // Returning false leaves the blocks to the caller, and the test expects the reference
        // bytes either way.
        if (!take_) return false;
        // Unregisters itself while working and registers again before returning, so the hook is in
        // place for the next call.
        sigilano::SetBlockWork(nullptr);
        const unsigned ranges = sigilano::BlockRanges(count, most_);
        for (unsigned i = 0; i < ranges; ++i) {
            // Range i runs from RangeBegin(i) to RangeBegin(i + 1), so consecutive ranges meet end
            // to end with no gap or overlap.
            const std::int64_t begin = sigilano::RangeBegin(count, i, ranges);
            const std::int64_t end = sigilano::RangeBegin(count, i + 1, ranges);
            (decrypt ? sigilano::DecryptBlocks : sigilano::EncryptBlocks)(in + begin, end - begin,
                                                                          out + begin, schedule_);
        }
        sigilano::SetBlockWork(this);
        return true;
    }
    // How many times Run was called.
    int asked = 0;

private:
    AES::KeySchedule schedule_;
    unsigned most_;
    bool take_;
};

TEST_F(Threads, BlockWorkDoneElsewhereRangeByRangeGivesTheReferenceBytes) {
    std::mt19937 rng(24);
    for (const std::size_t n : {17, 4096 * 2 + 5, 4096 * 7 + 33}) {
        const std::string text = testutil::RandomBytes(rng, n);
        const std::string expected = ReferenceArmour(text, "clave");
        for (const unsigned most : {1u, 2u, 7u})
            for (const bool take : {true, false}) {
                SCOPED_TRACE(std::to_string(n) + " bytes, " + std::to_string(most) + " ranges" +
                             (take ? "" : ", declined"));
                // A new work per case, so asked starts at zero.
                RangeByRange work("clave", most, take);
                sigilano::SetBlockWork(&work);
                const std::string armoured = EncryptMessage(text, "clave");
                const std::string back = DecryptMessage(expected, "clave");
                // Unregistered before the checks. `work` dies at the end of this iteration, and a
                // registered pointer to it would dangle.
                sigilano::SetBlockWork(nullptr);
                EXPECT_TRUE(armoured == expected);
                EXPECT_TRUE(back == text);
                // One call for the encryption and one for the decryption, even for a 17-byte text
                // and when declined.
                EXPECT_EQ(work.asked, 2);
            }
    }
}

// The ranges cover the bytes end to end, each but the last of whole blocks,
// one per 4 KiB at most.
TEST(Message, BlockRangesCoverTheBytesInWholeBlocks) {
    // most is the cap on ranges. A cap of 0 still gives one range, and a cap of 300 over 1 MiB
    // gives 256, one per 4096 bytes.
    const struct {
        std::int64_t count;
        unsigned most;
        unsigned ranges;
    } cases[] = {
        {0, 4, 1},       {17, 7, 1},      {8191, 7, 1},       {8192, 7, 2}, {4096 * 7 + 33, 7, 7},
        {1 << 20, 7, 7}, {1 << 20, 0, 1}, {1 << 20, 300, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " bytes, at most " + std::to_string(c.most));
        const unsigned ranges = sigilano::BlockRanges(c.count, c.most);
        ASSERT_EQ(ranges, c.ranges);
        // The first range must start at 0 and the last must end at count.
        EXPECT_EQ(sigilano::RangeBegin(c.count, 0, ranges), 0);
        EXPECT_EQ(sigilano::RangeBegin(c.count, ranges, ranges), c.count);
        // Every range but the last is non-empty and ends on a 16-byte boundary. The last may end
        // mid-block.
        for (unsigned i = 0; i + 1 < ranges; ++i) {
            const std::int64_t begin = sigilano::RangeBegin(c.count, i, ranges);
            const std::int64_t end = sigilano::RangeBegin(c.count, i + 1, ranges);
            EXPECT_GT(end, begin);
            EXPECT_EQ(end % 16, 0);
        }
    }
}

TEST(Message, KnownAnswersFromOpenSsl) {
    for (const char* name : testutil::kVectors) {
        SCOPED_TRACE(name);
        const std::string text = testutil::ReadFile(testutil::VectorPath(name, "text"));
        const std::string password = testutil::ReadFile(testutil::VectorPath(name, "password"));
        const std::string armoured = testutil::ReadFile(testutil::VectorPath(name, "armoured"));
        // Stops this vector if its armoured file is empty, before any comparison is made.
        ASSERT_FALSE(armoured.empty());
        EXPECT_EQ(EncryptMessage(text, password), armoured);
        EXPECT_EQ(DecryptMessage(armoured, password), text);
    }
}

TEST(Message, ArmouredLengthAndLines) {
    // envelope = 4 + 16 × ceil(n / 16); length = base64 characters + 2 per line. For n = 33: 52
    // bytes → 72 characters → a line of 64 and one of 8 → 76. For n = 145: 164 bytes → 220
    // characters → 4 lines → 228.
    struct Row {
        std::size_t n, envelope, length, lines;
    } rows[] = {{0, 4, 10, 1},   {1, 20, 30, 1},     {16, 20, 30, 1},   {17, 36, 50, 1},
                {32, 36, 50, 1}, {33, 52, 76, 2},    {48, 52, 76, 2},   {49, 68, 96, 2},
                {64, 68, 96, 2}, {145, 164, 228, 4}, {160, 164, 228, 4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.n);
        const std::string armoured = EncryptMessage(std::string(row.n, 'm'), "clave");
        EXPECT_EQ(armoured.size(), row.length);
        // std::count returns a signed difference type, hence the cast of the row's count.
        EXPECT_EQ(std::count(armoured.begin(), armoured.end(), '\n'), static_cast<long>(row.lines));
        const std::string envelope = Envelope(armoured);
        EXPECT_EQ(envelope.size(), row.envelope);
        // The first 4 envelope bytes are the length in the clear.
        EXPECT_EQ(envelope.substr(0, 4), LengthField(static_cast<std::int32_t>(row.n)));
    }
}

TEST(Message, EmptyMessageIsTheSameForEveryPassword) {
    // With no blocks the envelope is just a zero length field, which no password touches.
    EXPECT_EQ(EncryptMessage("", "a"), "AAAAAA==\r\n");
    EXPECT_EQ(EncryptMessage("", "otra"), "AAAAAA==\r\n");
    EXPECT_EQ(DecryptMessage("AAAAAA==\r\n", "cualquiera"), "");
}

TEST(Message, RoundTripsEveryLengthAroundTheBlockBoundaries) {
    std::mt19937 rng(99);
    // Lengths 0 to 130 cross eight block boundaries. Password lengths 1 to 40 fall on both sides
    // of 32.
    for (std::size_t n = 0; n <= 130; ++n) {
        const std::string text = testutil::RandomBytes(rng, n);
        const std::string password = testutil::RandomBytes(rng, 1 + n % 40);
        ASSERT_EQ(DecryptMessage(EncryptMessage(text, password), password), text) << n;
    }
    // Bytes above 0x7F and CR LF must pass through unchanged.
    const std::string lines = "L\xednea uno\r\nl\xednea dos \xe1\xe9\xf1\x80\xff\r\n";
    EXPECT_EQ(DecryptMessage(EncryptMessage(lines, "p"), "p"), lines);
}

TEST(Message, IsDeterministicBlockWiseAndLeavesTheLengthPlain) {
    const std::string chunk = "dieciseis bytes!";
    EXPECT_EQ(EncryptMessage("hola", "p"), EncryptMessage("hola", "p"));

    // Both texts share their first 16 bytes, and so their first block (envelope bytes 4 to 19).
    // Each block is encrypted alone, with no chaining.
    const std::string a = Envelope(EncryptMessage(chunk + "primero.", "p"));
    const std::string b = Envelope(EncryptMessage(chunk + "segundo!", "p"));
    EXPECT_EQ(a.substr(4, 16), b.substr(4, 16));
    EXPECT_NE(a.substr(20, 16), b.substr(20, 16));

    // Both texts are 11 bytes. The first 5 base64 characters carry 30 bits, all inside the 4-byte
    // length field, so they match under any password.
    EXPECT_EQ(EncryptMessage("mismo largo", "uno").substr(0, 5),
              EncryptMessage("igual largo", "dos").substr(0, 5));
}

TEST(Message, OnlyTheFirst32PasswordBytesCount) {
    const std::string p32 = "abcdefghijklmnopqrstuvwxyz012345";
    EXPECT_EQ(EncryptMessage("texto", p32), EncryptMessage("texto", p32 + "6"));
    EXPECT_EQ(EncryptMessage("texto", p32), EncryptMessage("texto", p32 + "6789abcd"));
    // With 31 bytes the 32nd key byte is zero instead of '5', so the key differs.
    EXPECT_NE(EncryptMessage("texto", p32), EncryptMessage("texto", p32.substr(0, 31)));
    // Trailing zero bytes are what the key is filled with anyway.
    EXPECT_EQ(EncryptMessage("texto", "ab"), EncryptMessage("texto", std::string("ab\0", 3)));
}

TEST(Message, WrongPasswordGivesTheStoredLengthWithoutError) {
    const std::string text(37, 'w');
    // A wrong password gives stored-length garbage, not an exception.
    EXPECT_EQ(DecryptMessage(EncryptMessage(text, "bien"), "mal").size(), text.size());
}

TEST(Message, TextThatDoesNotYieldTheLengthFieldIsAReadError) {
    // None of these yields 4 bytes of length field: empty, only a line end, characters that are
    // not base64, or too few decoded bytes.
    const std::string cases[] = {"", "\r\n", "AAAA####", "Zm9v\r\n" /* 3 bytes */, "AA==", "AAA="};
    for (const std::string& armoured : cases) {
        SCOPED_TRACE(testing::PrintToString(armoured));
        try {
            DecryptMessage(armoured, "p");
            ADD_FAILURE() << "no error";
        } catch (const sigilano::EReadError& error) {
            EXPECT_STREQ(error.what(), "Stream read error");
        }
    }
}

TEST(Message, DamagedEnvelopesGiveTheDocumentedResult) {
    const std::string text = "Cuarenta y ocho bytes de texto para tres bloques";
    // 48 bytes are exactly 3 blocks, so the rows below reuse the blocks with no fill.
    ASSERT_EQ(text.size(), 48u);
    const std::string blocks = Envelope(EncryptMessage(text, "p")).substr(4);

    struct Row {
        const char* what;
        std::string envelope;
        std::string expected;
    } rows[] = {
        {"length 0", LengthField(0), ""},
        {"length 0 with blocks", LengthField(0) + blocks, ""},
        {"negative length", LengthField(-1) + blocks, ""},
        {"shorter length", LengthField(5) + blocks, text.substr(0, 5)},
        {"longer length", LengthField(60) + blocks, text + std::string(12, '\0')},
        {"length with no blocks", LengthField(3), std::string(3, '\0')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(DecryptMessage(Armour(row.envelope), "p"), row.expected);
        // The text form must equal the bytes form cut at its first NUL, for each damaged row.
        EXPECT_EQ(sigilano::DecryptMessageText(Armour(row.envelope), "p"),
                  sigilano::CutAtNul(row.expected));
    }

    // A remainder that is not a whole block is zero-filled and decrypted:
    // the whole blocks before it stay right and the length is kept.
    const std::string cut = DecryptMessage(Armour(LengthField(48) + blocks.substr(0, 40)), "p");
    ASSERT_EQ(cut.size(), 48u);
    EXPECT_EQ(cut.substr(0, 32), text.substr(0, 32));
    EXPECT_NE(cut.substr(32), text.substr(32));
}

TEST(Message, TextFormIsTheResultUpToItsFirstNul) {
    const std::string withNul("antes\0despues", 13);
    EXPECT_EQ(sigilano::DecryptMessageText(EncryptMessage(withNul, "p"), "p"), "antes");
    EXPECT_EQ(sigilano::DecryptMessageText(EncryptMessage("sin nada", "p"), "p"), "sin nada");
    // A length field of 2^31 - 1 and no blocks: nothing to show, nothing built.
    EXPECT_EQ(sigilano::DecryptMessageText("////fw==\r\n", "p"), "");
    // Even the text form needs a length field, so empty armour is a read error.
    EXPECT_THROW(sigilano::DecryptMessageText("", "p"), sigilano::EReadError);
}

TEST(Message, ArmourCutAtALineEndStillDecodes) {
    const std::string text(100, 't');
    const std::string armoured = EncryptMessage(text, "p"); // 104 envelope bytes: 3 lines
    const std::string firstLine = armoured.substr(0, armoured.find('\n') + 1);
    // 64 characters decode to 48 bytes: 4 of length, 32 in two whole blocks, and 12 of the third,
    // which is zero-filled. Bytes from 48 up to the stored 100 are made up with zeros.
    const std::string result = DecryptMessage(firstLine, "p"); // 48 bytes: length + 44
    ASSERT_EQ(result.size(), 100u);
    EXPECT_EQ(result.substr(0, 32), text.substr(0, 32));   // the two whole blocks
    EXPECT_NE(result.substr(32, 16), text.substr(32, 16)); // the block the cut split
    EXPECT_EQ(result.substr(48), std::string(52, '\0'));
}

} // namespace

namespace {

using sigilano::Decryption;
using sigilano::Verdict;

// The decrypted message, given into a string.
class Collected final : public sigilano::MessageOutput {
public:
    // Grows text by count and returns a pointer to the new part. The pointer is good only until
    // the next resize.
    unsigned char* Room(std::size_t count) override {
        at_ = text.size();
        text.resize(at_ + count);
        return reinterpret_cast<unsigned char*>(text.data()) + at_;
    }
    // Trims text to what the last Room call actually filled.
    void Keep(std::size_t count) override { text.resize(at_ + count); }
    std::string text;

private:
    // Where the last Room call's space begins.
    std::size_t at_ = 0;
};

// The armour decrypted a piece of `piece` characters at a time, as the tool
// reads a file, and what the decryption found.
std::string DecryptInPieces(std::string_view armour, const std::string& password,
                            Decryption::Cut cut, std::size_t piece, Verdict& verdict) {
    AES::KeySchedule schedule;
    sigilano::ExpandPassword(schedule, password);
    Collected out;
    Decryption decryption(schedule, cut, out);
    // substr clamps the last piece to what remains, so a length that is not a multiple of the
    // piece size still ends exactly.
    for (std::size_t at = 0; at < armour.size(); at += piece)
        decryption.Take(armour.substr(at, piece));
    // Finish comes after every Take.
    decryption.Finish();
    // Only armour that is not whole gets FillToLength, which brings the output up to the stored
    // length as the one-call road does.
    if (!decryption.Whole()) decryption.FillToLength();
    // The verdict is read last, once the decryption has seen everything.
    verdict = decryption.Judged();
    return out.text;
}

// Both cuts, on both roads: whole in memory, and in pieces of 7 and of 100
// characters (a piece that ends inside a block, a line, the length field).
struct Road {
    const char* name;
    Decryption::Cut cut;
    // Any non-zero value goes through DecryptInPieces.
    std::size_t piece; // 0: the whole text at once
};
// Each cut is taken once whole and once in pieces.
constexpr Road kRoads[] = {
    {"bytes, whole", Decryption::Cut::StoredLength, 0},
    {"text, whole", Decryption::Cut::FirstNul, 0},
    {"bytes, pieces of 7", Decryption::Cut::StoredLength, 7},
    {"text, pieces of 100", Decryption::Cut::FirstNul, 100},
};

std::string DecryptBy(const Road& road, std::string_view armour, const std::string& password,
                      Verdict& verdict) {
    // Pieces go through the Decryption object. Piece 0 goes through the one-call functions, which
    // fill the verdict themselves.
    if (road.piece > 0) return DecryptInPieces(armour, password, road.cut, road.piece, verdict);
    return road.cut == Decryption::Cut::StoredLength
               ? DecryptMessage(armour, password, verdict)
               : sigilano::DecryptMessageText(armour, password, verdict);
}

std::string Expected(const Road& road, const std::string& text) {
    // The text road's expected result is the plain text up to its first NUL.
    return road.cut == Decryption::Cut::FirstNul ? std::string(sigilano::CutAtNul(text)) : text;
}

TEST(Fill, OnlyTheBytesPastTheMessageInItsLastBlockCount) {
    struct Row {
        std::int32_t stored;
        // The message bytes come first in the last block. Only its bytes past stored mod 16 are
        // fill.
        int nonZeroAt; // -1: the block all zeros but for its first byte
        bool zero;
    } rows[] = {
        {1, -1, true},   {1, 1, false},   {1, 15, false}, {17, 15, false}, {31, 14, true},
        {31, 15, false}, {15, 14, true},  {16, 3, true},  {32, 15, true},  {0, 15, true},
        {-5, 15, true},  {100, 4, false}, {100, 3, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.stored << " / " << row.nonZeroAt);
        // Only byte 0 gets 0xEE; the rest are zero.
        unsigned char block[16] = {0xEE}; // a message byte, never fill
        if (row.nonZeroAt >= 0) block[row.nonZeroAt] = 1;
        EXPECT_EQ(sigilano::FillIsZero(row.stored, block), row.zero);
    }
}

TEST(Fill, TheRightPasswordIsNeverRefused) {
    std::mt19937 rng(2026);
    for (std::size_t n = 0; n <= 400; ++n) {
        const std::string text = testutil::RandomBytes(rng, n);
        const std::string password = testutil::RandomBytes(rng, 1 + n % 40);
        const std::string armoured = EncryptMessage(text, password);
        for (const Road& road : kRoads) {
            SCOPED_TRACE(testing::Message() << n << ", " << road.name);
            Verdict verdict;
            // ASSERT stops at the first failing length, so one fault does not flood the log with
            // 400 reports.
            ASSERT_EQ(DecryptBy(road, armoured, password, verdict), Expected(road, text));
            ASSERT_TRUE(verdict.whole);
            ASSERT_TRUE(verdict.fillZero);
            ASSERT_EQ(verdict.missing, 0);
        }
    }
    // The known-answer vectors must never be judged wrong-fill on any road.
    for (const char* name : testutil::kVectors) {
        SCOPED_TRACE(name);
        const std::string text = testutil::ReadFile(testutil::VectorPath(name, "text"));
        const std::string password = testutil::ReadFile(testutil::VectorPath(name, "password"));
        const std::string armoured = testutil::ReadFile(testutil::VectorPath(name, "armoured"));
        for (const Road& road : kRoads) {
            SCOPED_TRACE(road.name);
            Verdict verdict;
            EXPECT_EQ(DecryptBy(road, armoured, password, verdict), Expected(road, text));
            EXPECT_FALSE(verdict.WrongFill());
        }
    }
}

TEST(Fill, AWrongPasswordIsToldApartWhereverTheLengthLeavesFill) {
    std::mt19937 rng(7);
    for (std::size_t n = 0; n <= 400; ++n) {
        // Fixed seed and fixed passwords, so the wrong key's last block is the same on every run.
        const std::string armoured = EncryptMessage(testutil::RandomBytes(rng, n), "la buena");
        for (const Road& road : kRoads) {
            SCOPED_TRACE(testing::Message() << n << ", " << road.name);
            Verdict verdict;
            DecryptBy(road, armoured, "la mala", verdict);
            // A wrong password still leaves the armour whole; only the fill differs.
            ASSERT_TRUE(verdict.whole);
            // A length that is a multiple of 16 leaves nothing to check.
            ASSERT_EQ(verdict.WrongFill(), n % 16 != 0);
        }
    }
}

TEST(Fill, ChangedOrCutArmourIsJudgedByWhatItIs) {
    const std::string text(300, 'c'); // 308 envelope bytes: 412 characters, 7 lines
    const std::string envelope = Envelope(EncryptMessage(text, "p"));
    const std::string armoured = Armour(envelope);
    ASSERT_EQ(std::count(armoured.begin(), armoured.end(), '\n'), 7);
    // Returns the armour up to and including its n-th line end.
    const auto firstLines = [&](int lines) {
        std::size_t at = 0;
        for (int i = 0; i < lines; ++i)
            at = armoured.find('\n', at) + 1;
        return armoured.substr(0, at);
    };
    std::string lastBlockChanged = envelope;
    // envelope.size() - 10 is byte 298, inside the last block (bytes 292 to 307). Its 4 fill bytes
    // then decrypt to non-zero.
    lastBlockChanged[envelope.size() - 10] ^= 1;
    std::string otherBlockChanged = envelope;
    // Byte 20 opens the second block, so the fill in the last block stays zero.
    otherBlockChanged[20] ^= 1;

    // missing counts base64 characters short of the 412, line ends aside: 6 lines kept leave 412 -
    // 384 = 28. On every row that is not whole, WrongFill is false, even with the wrong password.
    // Extra blocks or a negative length make the armour not whole, with nothing missing.
    struct Row {
        const char* what;
        std::string armour;
        const char* password;
        bool whole, wrongFill;
        std::int64_t missing;
    } rows[] = {
        {"as written", armoured, "p", true, false, 0},
        {"last block changed", Armour(lastBlockChanged), "p", true, true, 0},
        {"another block changed", Armour(otherBlockChanged), "p", true, false, 0},
        {"last line missing", firstLines(6), "p", false, false, 412 - 6 * 64},
        {"last two lines missing", firstLines(5), "p", false, false, 412 - 5 * 64},
        {"cut, wrong password", firstLines(5), "mala", false, false, 412 - 5 * 64},
        {"one line left", firstLines(1), "p", false, false, 412 - 64},
        {"a block more", Armour(envelope + std::string(16, 'x')), "p", false, false, 0},
        {"negative length", Armour(LengthField(-3) + envelope.substr(4)), "p", false, false, 0},
    };
    for (const Row& row : rows) {
        for (const Road& road : kRoads) {
            SCOPED_TRACE(testing::Message() << row.what << ", " << road.name);
            Verdict verdict;
            DecryptBy(road, row.armour, row.password, verdict);
            EXPECT_EQ(verdict.whole, row.whole);
            EXPECT_EQ(verdict.WrongFill(), row.wrongFill);
            EXPECT_EQ(verdict.missing, row.missing);
        }
    }
}

} // namespace
