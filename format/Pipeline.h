// The message operations a piece at a time: the one road of encryption and
// the one road of decryption. The whole-text functions (Message.h) take it
// over memory in one piece; the tool takes it from file to file a few MiB
// at a time. Either way the bytes are the same.
#pragma once

#include "format/Message.h"

#include "cipher/AES.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace sigilano {

// Encrypts a message whose length is known from the start, given in order a
// piece at a time: every piece but the last a multiple of kStep bytes, so
// that the pieces' armour put end to end is the whole message's.
class Encryption {
public:
    static constexpr std::int64_t kStep = 48; // whole blocks and whole armour lines

    // `schedule` stays the caller's and outlives this; `most` is the largest
    // piece that will be given. std::logic_error for a negative `most`.
    Encryption(const AES::KeySchedule& schedule, std::int32_t length, std::int64_t most);
    ~Encryption();
    Encryption(const Encryption&) = delete;
    Encryption& operator=(const Encryption&) = delete;

    // The room at most ArmourOf(count) characters take.
    static std::size_t ArmourRoom(std::int64_t count);
    // Encrypts the next `count` bytes at `bytes` and writes the armour they
    // complete at `armour`, which has ArmourRoom(count) characters of room;
    // returns how many it wrote. The last piece (the one that reaches the
    // length) writes the armour's end. A piece longer than `most`, one past
    // the length, one but the last that is not a positive multiple of kStep,
    // or any piece after the last, is the caller's fault: std::logic_error,
    // with nothing written.
    std::size_t Take(const unsigned char* bytes, std::int64_t count, char* armour);

private:
    const AES::KeySchedule& schedule_;
    std::int64_t most_;
    std::int64_t left_;
    bool ended_ = false;
    std::unique_ptr<unsigned char[]> envelope_; // the carried 4 bytes, then a piece's blocks
};

// Where a decrypted message goes, a piece at a time.
class MessageOutput {
public:
    virtual ~MessageOutput() = default;
    // Room for `count` more bytes after those kept so far; written next.
    virtual unsigned char* Room(std::size_t count) = 0;
    // How many of them, from the start of that room, belong to the message.
    virtual void Keep(std::size_t count) = 0;
};

// Decodes armour given a piece at a time and decrypts its blocks as they
// come into `output`, cut as the form asks.
class Decryption {
public:
    enum class Cut {
        StoredLength, // exactly the length field's bytes: the blocks' cut, or
                      // zero bytes added where the field claims more
        FirstNul,     // and no further than the first NUL byte, all a text
                      // control holds: nothing is built for a damaged field
    };

    Decryption(const AES::KeySchedule& schedule, Cut cut, MessageOutput& output);
    ~Decryption();
    Decryption(const Decryption&) = delete;
    Decryption& operator=(const Decryption&) = delete;

    // The next part of the armour. Throws EReadError ("Stream read error")
    // as soon as it shows the text is not base64.
    void Take(std::string_view armour);
    // The end of the armour: its last group and a last block it cut short
    // (zero-filled before decryption). Throws EReadError when the text is
    // not base64 or holds no length field.
    void Finish();
    // The whole armour at once: Take and Finish, its blocks decrypted in one
    // run over every thread.
    void TakeWhole(std::string_view armour);
    // Once finished: whether the armour was one whole envelope, the length
    // field and exactly the blocks it asks for (IsWholeEnvelope). A whole
    // envelope's message is complete now.
    bool Whole() const;
    // Once finished: what the armour was found to be (Verdict, Message.h).
    // A whole envelope's fill is checked whatever the cut: a last block that
    // the message's first NUL left undecrypted is decrypted for it alone.
    Verdict Judged() const;
    // What the stored length asks for past the blocks of damaged armour:
    // zero bytes for Cut::StoredLength (up to 2^31 - 1 of them), nothing for
    // Cut::FirstNul. Asked for only once the armour is known to be no
    // mail's, so that a mail's text that decodes builds no such bytes.
    void FillToLength();

private:
    void Decode(std::string_view armour, bool last);
    void Blocks(std::size_t count);
    void Output(const unsigned char* bytes, std::int64_t count);

    struct Decoding;
    const AES::KeySchedule& schedule_;
    Cut cut_;
    MessageOutput& output_;
    std::unique_ptr<Decoding> decoding_;
};

} // namespace sigilano
