// Base64ToStream on arbitrary text: either nothing is written, or what is
// written encodes back to the same digits, once white space and padding are
// set aside (the decoder accepts text without its padding).
#include "message/Streams.h"
#include "message/base64.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
std::string DigitsOnly(std::string_view text) {
    std::string digits;
    for (const char ch : text)
        if (ch != '\r' && ch != '\n' && ch != ' ' && ch != '\t' && ch != '=') digits += ch;
    return digits;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sigilano::MemoryStream sink;
    sigilano::Base64ToStream(text, sink);
    if (sink.Size() == 0) return 0;
    const std::string again = sigilano::BytesToBase64(sink.Bytes().data(), sink.Bytes().size());
    if (DigitsOnly(again) != DigitsOnly(text)) std::abort();
    return 0;
}
