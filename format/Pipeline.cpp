#include "format/Pipeline.h"

#include "errors/Errors.h"
#include "format/Armour.h"
#include "format/Envelope.h"
#include "format/base64.h"

#include "cipher/Wipe.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace sigilano {
namespace {

// Room for `size` bytes, not cleared; EOutOfMemory when there is none.
std::unique_ptr<unsigned char[]> Buffer(std::size_t size) {
    try {
        return std::unique_ptr<unsigned char[]>(new unsigned char[size]);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(kOutOfMemory);
    }
}

// The zero bytes a stored length asks for past the blocks go out in parts
// of at most this many.
constexpr std::int64_t kZeroPart = 1 << 20;

// `most`, or std::logic_error when it is negative.
std::int64_t Most(std::int64_t most) {
    if (most < 0) throw std::logic_error("Encryption: a negative largest piece");
    return most;
}

} // namespace

Encryption::Encryption(const AES::KeySchedule& schedule, std::int32_t length, std::int64_t most)
    : schedule_(schedule), most_(Most(most)), left_(length),
      envelope_(Buffer(static_cast<std::size_t>(kLengthFieldSize + BlockBytes(most_)))) {
    PutLengthField(length, envelope_.get());
}

Encryption::~Encryption() = default;

std::size_t Encryption::ArmourRoom(std::int64_t count) {
    return ArmouredLength(static_cast<std::size_t>(kLengthFieldSize + BlockBytes(count)));
}

std::size_t Encryption::Take(const unsigned char* bytes, std::int64_t count, char* armour) {
    // The envelope's buffer holds the blocks of `most` bytes; a piece but the
    // last leaves whole armour lines behind it.
    if (ended_) throw std::logic_error("Encryption::Take after the last piece");
    if (count < 0 || count > most_ || count > left_)
        throw std::logic_error("Encryption::Take: a piece larger than the room or the length left");
    if (count < left_ && (count == 0 || count % kStep != 0))
        throw std::logic_error("Encryption::Take: a piece but the last not a multiple of kStep");
    EncryptBlocks(bytes, count, envelope_.get() + kLengthFieldSize, schedule_);
    left_ -= count;
    if (left_ == 0) {
        ended_ = true;
        return BytesToBase64(envelope_.get(),
                             static_cast<std::size_t>(kLengthFieldSize + BlockBytes(count)),
                             armour);
    }
    // A piece's armour is whole lines; the 4 bytes past them start the next
    // piece's first line.
    const std::size_t written =
        BytesToBase64(envelope_.get(), static_cast<std::size_t>(count), armour);
    std::memcpy(envelope_.get(), envelope_.get() + count, kLengthFieldSize);
    return written;
}

struct Decryption::Decoding {
    Base64Decoder decoder;
    unsigned char field[kLengthFieldSize];
    std::size_t fieldHave = 0;
    std::int32_t stored = 0;
    std::int64_t left = 0;    // message bytes still wanted
    std::int64_t decoded = 0; // bytes the armour has given, the field's included
    std::vector<unsigned char>
        bytes; // a block cut by the end of the piece before, then this piece's
    std::size_t carried = 0;
    bool finished = false;
    unsigned char lastBlock[16] = {}; // the last whole block taken, as it came
    bool fillSeen = false;            // the message's end was decrypted, and its fill:
    bool fillZero = true;
};

Decryption::Decryption(const AES::KeySchedule& schedule, Cut cut, MessageOutput& output)
    : schedule_(schedule), cut_(cut), output_(output), decoding_(std::make_unique<Decoding>()) {}

Decryption::~Decryption() = default;

void Decryption::Take(std::string_view armour) {
    Decode(armour, false);
}

void Decryption::Finish() {
    Decode({}, true);
}

void Decryption::TakeWhole(std::string_view armour) {
    Decode(armour, true);
}

void Decryption::Decode(std::string_view armour, bool last) {
    Decoding& d = *decoding_;
    const std::size_t room = d.carried + armour.size() / 4 * 3 + 3 + 3;
    if (d.bytes.size() < room) {
        try {
            d.bytes.resize(room);
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory(kOutOfMemory);
        } catch (const std::length_error&) {
            throw EOutOfMemory(kOutOfMemory);
        }
    }
    std::size_t fresh = d.decoder.Decode(armour, d.bytes.data() + d.carried);
    if (last) {
        fresh += d.decoder.Finish(d.bytes.data() + d.carried + fresh);
        d.finished = true;
    }
    Blocks(fresh);
    if (last && d.fieldHave < kLengthFieldSize) throw EReadError(kStreamReadError);
    if (last && !d.fillSeen && Whole() && FillBytes(d.stored) > 0) {
        // The message ended at a NUL before its last block: that block alone.
        unsigned char block[16];
        DecryptBlocks(d.lastBlock, 16, block, schedule_);
        d.fillZero = FillIsZero(d.stored, block);
        AES::Wipe(block, sizeof block);
    }
}

void Decryption::FillToLength() {
    Decoding& d = *decoding_;
    if (cut_ == Cut::FirstNul) return;
    while (d.left > 0) {
        const auto part = static_cast<std::size_t>(std::min(d.left, kZeroPart));
        std::memset(output_.Room(part), 0, part);
        output_.Keep(part);
        d.left -= static_cast<std::int64_t>(part);
    }
}

bool Decryption::Whole() const {
    const Decoding& d = *decoding_;
    return d.fieldHave == kLengthFieldSize && IsWholeEnvelope(d.stored, d.decoded);
}

Verdict Decryption::Judged() const {
    const Decoding& d = *decoding_;
    Verdict verdict;
    verdict.whole = Whole();
    if (verdict.whole) {
        verdict.fillZero = d.fillZero;
    } else if (d.fieldHave == kLengthFieldSize && d.stored >= 0) {
        const std::int64_t wanted = kLengthFieldSize + BlockBytes(d.stored);
        // The characters the bytes decoded came from: each 3 bytes take 4,
        // a last 1 or 2 take 2 or 3.
        if (d.decoded < wanted)
            verdict.missing = ArmourCharacters(wanted) - (d.decoded * 4 + 2) / 3;
    }
    return verdict;
}

// Takes `fresh` decoded bytes, after those carried: the length field first,
// then whole blocks, and once finished a short one too, zero-filled.
void Decryption::Blocks(std::size_t fresh) {
    Decoding& d = *decoding_;
    d.decoded += static_cast<std::int64_t>(fresh);
    const std::size_t have = d.carried + fresh;
    std::size_t at = 0;
    if (d.fieldHave < kLengthFieldSize) {
        while (d.fieldHave < kLengthFieldSize && at < have)
            d.field[d.fieldHave++] = d.bytes[at++];
        if (d.fieldHave == kLengthFieldSize) {
            d.stored = LengthFieldValue(d.field);
            d.left = std::max<std::int32_t>(d.stored, 0);
        }
    }
    const std::size_t blocks = d.finished ? have - at : (have - at) / 16 * 16;
    if (blocks >= 16) std::memcpy(d.lastBlock, d.bytes.data() + at + blocks - 16, 16);
    if (blocks > 0 && d.left > 0) Output(d.bytes.data() + at, static_cast<std::int64_t>(blocks));
    d.carried = have - at - blocks;
    std::memmove(d.bytes.data(), d.bytes.data() + at + blocks, d.carried);
}

// Decrypts `count` bytes of blocks (the last one zero-filled when short)
// straight into the output's room, and keeps as many as the message has.
void Decryption::Output(const unsigned char* bytes, std::int64_t count) {
    Decoding& d = *decoding_;
    const std::int64_t decrypted = BlockBytes(count);
    unsigned char* room = output_.Room(static_cast<std::size_t>(decrypted));
    DecryptBlocks(bytes, count, room, schedule_);
    if (decrypted > d.left && !d.fillSeen) {
        // The message ends in this run: in a whole envelope, the rest of its
        // last block is the fill.
        d.fillSeen = true;
        d.fillZero = FillIsZero(d.stored, room + decrypted - 16);
    }
    auto kept = static_cast<std::size_t>(std::min(decrypted, d.left));
    if (cut_ == Cut::FirstNul) {
        if (const void* nul = std::memchr(room, '\0', kept)) {
            kept = static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - room);
            d.left = 0; // the text ends here; zero bytes past the blocks would end it too
        }
    }
    output_.Keep(kept);
    if (d.left > 0) d.left -= static_cast<std::int64_t>(kept);
}

} // namespace sigilano
