#include "format/Message.h"

#include "errors/Errors.h"
#include "format/Armour.h"
#include "format/Envelope.h"
#include "format/Pipeline.h"
#include "secrets/Locked.h"

#include "cipher/AES.h"

#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

namespace sigilano {
namespace {

// `size` characters, or EOutOfMemory.
std::string Sized(std::size_t size) {
    try {
        return std::string(size, '\0');
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(kOutOfMemory);
    } catch (const std::length_error&) {
        throw EOutOfMemory(kOutOfMemory);
    }
}

// The decrypted message in a string of its own.
class StringOutput final : public MessageOutput {
public:
    explicit StringOutput(std::size_t expected) {
        try {
            text_.reserve(expected);
        } catch (const std::exception&) {
            // Grows as it must instead.
        }
    }
    unsigned char* Room(std::size_t count) override {
        const std::size_t at = text_.size();
        try {
            text_.resize(at + count);
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory(kOutOfMemory);
        } catch (const std::length_error&) {
            throw EOutOfMemory(kOutOfMemory);
        }
        kept_ = at;
        return reinterpret_cast<unsigned char*>(text_.data()) + at;
    }
    void Keep(std::size_t count) override { text_.resize(kept_ + count); }
    std::string Take() { return std::move(text_); }
    void Clear() { text_.clear(); }

private:
    std::string text_;
    std::size_t kept_ = 0;
};

// Runs the armour through `decryption`; whether it was one whole envelope.
bool Run(std::string_view armour, Decryption& decryption, Verdict& verdict) {
    decryption.TakeWhole(armour);
    verdict = decryption.Judged();
    return verdict.whole;
}

} // namespace

std::string EncryptMessage(std::string_view text, std::string_view password) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw EInvalidOperation(kMessageTooLong);
    const auto n = static_cast<std::int32_t>(text.size());

    const LockedStack stack; // where the cipher keeps its copies of the key and the schedule
    AES::KeySchedule schedule;
    const SecretGuard scheduleGuard(schedule);
    ExpandPassword(schedule, password);

    // The whole message is one piece.
    Encryption encryption(schedule, n, n);
    std::string armoured = Sized(Encryption::ArmourRoom(n));
    armoured.resize(
        encryption.Take(reinterpret_cast<const unsigned char*>(text.data()), n, armoured.data()));
    return armoured;
}

namespace {

// The message inside `armoured`. Armour as the program writes it, or
// re-wrapped or indented, decodes whole; a mail's text around it, quote
// markers before its lines, or a second message after it keep it from
// decoding, or from decoding to a whole envelope: then the first whole
// block inside the text counts (FindArmour). When there is none, what the
// whole text decoded to counts, as the decoder reads it: damaged or cut armour
// still gives what it holds, and text that is not base64 nothing.
std::string Decrypt(std::string_view armoured, std::string_view password, Decryption::Cut cut,
                    Verdict& verdict) {
    const LockedStack stack; // where the cipher keeps its copies of the key and the schedule
    AES::KeySchedule schedule;
    const SecretGuard scheduleGuard(schedule);
    ExpandPassword(schedule, password);

    StringOutput out(armoured.size() / 4 * 3);
    Decryption first(schedule, cut, out);
    bool decoded = false;
    try {
        if (Run(armoured, first, verdict)) return out.Take();
        decoded = true;
    } catch (const EReadError&) {
    }
    const std::string block = FindArmour(armoured);
    if (block.empty()) {
        // What the whole text decoded to, as judged above.
        if (!decoded) throw EReadError(kStreamReadError);
        first.FillToLength();
        return out.Take();
    }
    out.Clear();
    Decryption found(schedule, cut, out);
    Run(block, found, verdict);
    return out.Take();
}

} // namespace

std::string DecryptMessage(std::string_view armoured, std::string_view password) {
    Verdict verdict;
    return Decrypt(armoured, password, Decryption::Cut::StoredLength, verdict);
}

std::string DecryptMessage(std::string_view armoured, std::string_view password, Verdict& verdict) {
    return Decrypt(armoured, password, Decryption::Cut::StoredLength, verdict);
}

std::string DecryptMessageText(std::string_view armoured, std::string_view password) {
    Verdict verdict;
    return Decrypt(armoured, password, Decryption::Cut::FirstNul, verdict);
}

std::string DecryptMessageText(std::string_view armoured, std::string_view password,
                               Verdict& verdict) {
    return Decrypt(armoured, password, Decryption::Cut::FirstNul, verdict);
}

} // namespace sigilano
