#include "message/Message.h"

#include "message/Errors.h"
#include "message/Locked.h"
#include "message/Streams.h"
#include "message/Text.h"
#include "message/base64.h"

#include "cipher/AES.h"
#include "cipher/BlockStream.h"
#include "cipher/Wipe.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace sigilano {
namespace {

constexpr std::int64_t kLengthField = 4;

std::int64_t BlockBytes(std::int64_t n) {
    return (n + 15) / 16 * 16;
}

// The password's first 32 bytes, zero-filled: the key as it stands.
void BuildKey(AES::CipherKey& key, std::string_view password) {
    key.fill(0);
    std::memcpy(key.data(), password.data(), std::min(password.size(), key.size()));
}

// Expands the password into `schedule`, leaving no other copy of the key.
void ExpandPassword(AES::KeySchedule& schedule, std::string_view password) {
    AES::CipherKey key{};
    const SecretGuard keyGuard(key);
    BuildKey(key, password);
    AES::KeyExpansion(schedule, key);
}

} // namespace

std::string EncryptMessage(std::string_view text, std::string_view password) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw EInvalidOperation("Message longer than 2147483647 bytes");
    const auto n = static_cast<std::int32_t>(text.size());

    MemoryStream envelope;
    envelope.Reserve(kLengthField + BlockBytes(n));
    const unsigned char length[4] = {
        static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
        static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    envelope.Write(length, sizeof length);

    const LockedStack stack; // where the cipher keeps its copies of the key and the schedule
    AES::KeySchedule schedule;
    const SecretGuard scheduleGuard(schedule);
    ExpandPassword(schedule, password);

    ReadOnlyStream source(text);
    AES::EncryptStream(source, envelope, schedule);
    // Armoured text is never empty (the shortest is 10 characters): the
    // empty text is the encoder saying it found no memory.
    std::string armoured = BytesToBase64(envelope.Bytes().data(), envelope.Bytes().size());
    if (armoured.empty()) throw EOutOfMemory(kOutOfMemory);
    return armoured;
}

namespace {

enum class Result { StoredLength, UpToFirstNul };

std::string Decrypt(std::string_view armoured, std::string_view password, Result form) {
    MemoryStream envelope;
    envelope.Reserve(static_cast<std::int64_t>(armoured.size() / 4 * 3 + 3));
    Base64ToStream(armoured, envelope);
    envelope.SetPosition(0);

    const LockedStack stack; // where the cipher keeps its copies of the key and the schedule
    AES::KeySchedule schedule;
    const SecretGuard scheduleGuard(schedule);
    ExpandPassword(schedule, password);

    unsigned char field[4];
    envelope.ReadBuffer(field, sizeof field);
    const auto stored =
        static_cast<std::int32_t>(std::uint32_t{field[0]} | std::uint32_t{field[1]} << 8 |
                                  std::uint32_t{field[2]} << 16 | std::uint32_t{field[3]} << 24);
    const std::int64_t length = std::max<std::int32_t>(stored, 0);

    // Sized once for whichever is longer, the decrypted blocks or the stored
    // length they are cut or lengthened to.
    const std::int64_t decrypted = BlockBytes(envelope.Size() - kLengthField);
    MemoryStream text;
    text.Reserve(form == Result::StoredLength ? std::max(decrypted, length) : decrypted);
    AES::DecryptStream(envelope, text, schedule);

    if (form == Result::StoredLength) {
        text.SetSize(length);
        return text.TakeBytes();
    }
    // Zero bytes added past the decrypted ones would end the text anyway.
    std::string bytes = text.TakeBytes();
    bytes.resize(CutAtNul(std::string_view(bytes).substr(
                              0, static_cast<std::size_t>(std::min(length, decrypted))))
                     .size());
    return bytes;
}

} // namespace

std::string DecryptMessage(std::string_view armoured, std::string_view password) {
    return Decrypt(armoured, password, Result::StoredLength);
}

std::string DecryptMessageText(std::string_view armoured, std::string_view password) {
    return Decrypt(armoured, password, Result::UpToFirstNul);
}

} // namespace sigilano
