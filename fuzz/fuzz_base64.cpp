// libFuzzer: -max_len=1048576 -timeout=2 -rss_limit_mb=1024 -malloc_limit_mb=16
//
// Base64ToStream on arbitrary text: either nothing is written, or what is
// written encodes back to the same digits, once white space and padding are
// set aside (the decoder accepts text without its padding). Base64Decoder on
// the same text in pieces, cut where its first byte says and then a
// character at a time, gives the same bytes or refuses it.
#include "errors/Errors.h"
#include "format/Streams.h"
#include "format/base64.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {
std::string DigitsOnly(std::string_view text) {
    std::string digits;
    for (const char ch : text)
        if (ch != '\r' && ch != '\n' && ch != ' ' && ch != '\t' && ch != '=') digits += ch;
    return digits;
}

std::optional<std::string> InPieces(std::string_view text, std::size_t cut) {
    sigilano::Base64Decoder decoder;
    std::string bytes;
    std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
    try {
        const auto take = [&](std::string_view piece) {
            bytes.append(reinterpret_cast<const char*>(out.data()),
                         decoder.Decode(piece, out.data()));
        };
        take(text.substr(0, cut));
        for (std::size_t at = cut; at < text.size(); ++at)
            take(text.substr(at, 1));
        bytes.append(reinterpret_cast<const char*>(out.data()), decoder.Finish(out.data()));
    } catch (const sigilano::EReadError&) {
        return std::nullopt;
    }
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sigilano::MemoryStream sink;
    sigilano::Base64ToStream(text, sink);
    const std::optional<std::string> pieces = InPieces(text, size == 0 ? 0 : data[0] % (size + 1));
    if (pieces ? *pieces != sink.Bytes() : sink.Size() != 0) std::abort();
    if (sink.Size() == 0) return 0;
    const std::string again = sigilano::BytesToBase64(sink.Bytes().data(), sink.Bytes().size());
    if (DigitsOnly(again) != DigitsOnly(text)) std::abort();
    return 0;
}
