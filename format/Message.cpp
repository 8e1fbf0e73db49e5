#include "format/Message.h"

#include "format/Armour.h"
#include "format/Envelope.h"
#include "errors/Errors.h"
#include "secrets/Locked.h"
#include "format/Streams.h"
#include "text/Text.h"
#include "format/base64.h"

#include "cipher/AES.h"
#include "cipher/Wipe.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

namespace sigilano {
namespace {

// `size` zero bytes, or EOutOfMemory.
std::string Sized(std::int64_t size) {
    try {
        return std::string(static_cast<std::size_t>(size), '\0');
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(kOutOfMemory);
    } catch (const std::length_error&) {
        throw EOutOfMemory(kOutOfMemory);
    }
}

unsigned char* Bytes(std::string& bytes) {
    return reinterpret_cast<unsigned char*>(bytes.data());
}

} // namespace

std::string EncryptMessage(std::string_view text, std::string_view password) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw EInvalidOperation(kMessageTooLong);
    const auto n = static_cast<std::int32_t>(text.size());

    // Sized at once: each thread writes its blocks into its own part.
    std::string envelope = Sized(kLengthField + BlockBytes(n));
    PutLengthField(n, Bytes(envelope));

    const LockedStack stack; // where the cipher keeps its copies of the key and the schedule
    AES::KeySchedule schedule;
    const SecretGuard scheduleGuard(schedule);
    ExpandPassword(schedule, password);

    EncryptBlocks(reinterpret_cast<const unsigned char*>(text.data()), n,
                  Bytes(envelope) + kLengthField, schedule);
    // Armoured text is never empty (the shortest is 10 characters): the
    // empty text is the encoder saying it found no memory.
    std::string armoured = BytesToBase64(envelope.data(), envelope.size());
    if (armoured.empty()) throw EOutOfMemory(kOutOfMemory);
    return armoured;
}

namespace {

enum class Result { StoredLength, UpToFirstNul };

// The envelope that `armoured` holds. Armour as the program writes it, or
// re-wrapped or indented, decodes whole; a mail's text around it, quote
// markers before its lines, or a second message after it keep it from
// decoding, or from decoding to a whole envelope: then the first whole
// block inside the text counts (FindArmour). When there is none, what the
// whole text decoded to counts, as it always has: damaged or cut armour
// still gives what it holds, and text that is not base64 nothing.
void Envelope(std::string_view armoured, MemoryStream& envelope) {
    envelope.Reserve(static_cast<std::int64_t>(armoured.size() / 4 * 3 + 3));
    Base64ToStream(armoured, envelope);
    if (envelope.Size() >= kLengthField &&
        IsWholeEnvelope(
            LengthFieldValue(reinterpret_cast<const unsigned char*>(envelope.Bytes().data())),
            envelope.Size()))
        return;
    const std::string block = FindArmour(armoured);
    if (block.empty()) return;
    envelope.SetSize(0);
    envelope.SetPosition(0);
    Base64ToStream(block, envelope);
}

std::string Decrypt(std::string_view armoured, std::string_view password, Result form) {
    MemoryStream envelope;
    Envelope(armoured, envelope);
    envelope.SetPosition(0);

    const LockedStack stack; // where the cipher keeps its copies of the key and the schedule
    AES::KeySchedule schedule;
    const SecretGuard scheduleGuard(schedule);
    ExpandPassword(schedule, password);

    unsigned char field[4];
    envelope.ReadBuffer(field, sizeof field);
    const std::int64_t length = std::max<std::int32_t>(LengthFieldValue(field), 0);

    // Sized once for whichever is longer, the decrypted blocks or the stored
    // length they are cut or lengthened to; bytes past the blocks stay zero.
    const std::int64_t blocks = envelope.Size() - kLengthField;
    const std::int64_t decrypted = BlockBytes(blocks);
    std::string text =
        Sized(form == Result::StoredLength ? std::max(decrypted, length) : decrypted);
    DecryptBlocks(reinterpret_cast<const unsigned char*>(envelope.Bytes().data()) + kLengthField,
                  blocks, Bytes(text), schedule);

    if (form == Result::StoredLength) {
        text.resize(static_cast<std::size_t>(length));
        return text;
    }
    // Zero bytes added past the decrypted ones would end the text anyway.
    text.resize(CutAtNul(std::string_view(text).substr(
                             0, static_cast<std::size_t>(std::min(length, decrypted))))
                    .size());
    return text;
}

} // namespace

std::string DecryptMessage(std::string_view armoured, std::string_view password) {
    return Decrypt(armoured, password, Result::StoredLength);
}

std::string DecryptMessageText(std::string_view armoured, std::string_view password) {
    return Decrypt(armoured, password, Result::UpToFirstNul);
}

} // namespace sigilano
