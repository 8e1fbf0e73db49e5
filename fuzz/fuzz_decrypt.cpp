// libFuzzer: -max_len=1048576 -timeout=2 -rss_limit_mb=1024 -malloc_limit_mb=4
//
// DecryptMessage on arbitrary armoured text and password. The armour read is
// the text itself when it decodes to one whole envelope, else the first
// whole block FindArmour finds in it, else the text itself again; it fails
// with "Stream read error" exactly when that armour does not give the 4
// bytes of the length field, and otherwise returns exactly the stored
// length (0 when it is negative). The text form is that result up to its
// first NUL. At 1 MiB an input that costs the square of its lines, or a
// record of many bytes per line, is a finding (the limits above).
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

    const auto lengthOf = [](std::string_view text, std::int32_t& stored) {
        sigilano::MemoryStream envelope;
        sigilano::Base64ToStream(text, envelope);
        if (envelope.Size() < 4) return std::int64_t{-1};
        std::memcpy(&stored, envelope.Bytes().data(), 4);
        return envelope.Size();
    };
    std::int32_t stored = 0;
    const std::int64_t decoded = lengthOf(armoured, stored);
    bool hasLength = decoded >= 0;
    if (!(hasLength && sigilano::IsWholeEnvelope(stored, decoded))) {
        const std::string block = sigilano::FindArmour(armoured);
        if (!block.empty()) {
            const std::int64_t blockSize = lengthOf(block, stored);
            if (!sigilano::IsWholeEnvelope(stored, blockSize)) std::abort();
            hasLength = true;
        }
    }
    // Longer messages only make the fuzzer decrypt blocks: they take the
    // same path as short ones, and the blocks' work, instrumented, would
    // eat the time an input is given to show a slow search.
    if (stored > (1 << 14)) return 0;
    // One thread: the threads' blocks are the unit tests' to compare, and
    // several threads bumping the same coverage counters crawl.
    sigilano::SetThreadCount(1);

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
