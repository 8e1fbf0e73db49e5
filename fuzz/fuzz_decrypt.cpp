// DecryptMessage on arbitrary armoured text and password: it fails with
// "Stream read error" exactly when the text (or, when it is not one whole
// envelope, the mail's armour found inside it) does not give the 4 bytes of
// the length field, and otherwise returns exactly the stored length (0 when it
// is negative). The text form is that result up to its first NUL.
//
// Input: one byte n, then n bytes of password (at most 40), then the text.
#include "errors/Errors.h"
#include "format/Armour.h"
#include "format/Message.h"
#include "format/Streams.h"
#include "format/base64.h"
#include "text/Text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t n = std::min<std::size_t>(data[0] % 41, size - 1);
    const std::string_view password(reinterpret_cast<const char*>(data + 1), n);
    const std::string_view armoured(reinterpret_cast<const char*>(data + 1 + n), size - 1 - n);

    sigilano::MemoryStream envelope;
    sigilano::Base64ToStream(armoured, envelope);
    std::int32_t stored = 0;
    bool hasLength = envelope.Size() >= 4;
    if (hasLength) std::memcpy(&stored, envelope.Bytes().data(), 4);
    // Text that is not one whole envelope may hold a mail's armour: then
    // that block's envelope counts.
    if (!hasLength || !sigilano::IsWholeEnvelope(stored, envelope.Size())) {
        const std::string block = sigilano::FindArmour(armoured);
        if (!block.empty()) {
            sigilano::MemoryStream found;
            sigilano::Base64ToStream(block, found);
            hasLength = found.Size() >= 4;
            if (hasLength) std::memcpy(&stored, found.Bytes().data(), 4);
        }
    }
    // Lengths beyond a megabyte only make the fuzzer allocate; they take the
    // same path as small ones.
    if (stored > (1 << 20)) return 0;

    try {
        const std::string result = sigilano::DecryptMessage(armoured, password);
        if (!hasLength) std::abort();
        if (result.size() != static_cast<std::size_t>(std::max<std::int32_t>(stored, 0)))
            std::abort();
        if (sigilano::DecryptMessageText(armoured, password) != sigilano::CutAtNul(result))
            std::abort();
    } catch (const sigilano::EReadError& error) {
        if (hasLength || std::strcmp(error.what(), "Stream read error") != 0) std::abort();
    }
    return 0;
}
