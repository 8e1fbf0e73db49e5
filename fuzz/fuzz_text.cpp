// libFuzzer: -max_len=1048576 -timeout=2 -rss_limit_mb=1024 -malloc_limit_mb=16
//
// The 8-bit text: every byte string survives the trip through UTF-16 and
// UTF-8; arbitrary UTF-8 and UTF-16 either convert and come back unchanged
// or are refused with EEncodingError; and a loaded file's line breaks come
// out as CR LF only, the same the second time, with nothing else changed.
// A loaded file read in two pieces, cut where the first byte says, reads as
// the whole file does, or is refused in the same place.
#include "errors/Errors.h"
#include "text/Text.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {
bool HasLoneLf(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return true;
    return false;
}

// The text, or where it was refused.
struct WindowText {
    std::optional<std::string> text;
    long long line = 0, column = 0;
    bool operator==(const WindowText&) const = default;
};

template <typename Convert> WindowText Outcome(Convert convert) {
    try {
        return {convert()};
    } catch (const sigilano::EEncodingError& error) {
        return {std::nullopt, error.Line(), error.Column()};
    }
}

std::string WithoutBreaks(std::string_view text) {
    std::string rest;
    for (const char ch : text)
        if (ch != '\r' && ch != '\n') rest += ch;
    return rest;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sigilano;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    for (const LineEnds ends : {LineEnds::Keep, LineEnds::Translate}) {
        // Translating reads CR LF as LF and writes LF as CR LF, so a lone LF
        // comes back as CR LF; every other text comes back the same.
        const bool exact = ends == LineEnds::Keep || !HasLoneLf(bytes);
        if (exact && Utf16ToAnsi(AnsiToUtf16(bytes, ends), ends) != bytes) std::abort();
        if (exact && Utf8ToAnsi(AnsiToUtf8(bytes, ends), ends) != bytes) std::abort();
    }

    try {
        if (AnsiToUtf8(Utf8ToAnsi(bytes)) != bytes) std::abort();
    } catch (const EEncodingError&) {
    }
    const std::u16string_view units(reinterpret_cast<const char16_t*>(data), size / 2);
    try {
        if (AnsiToUtf16(Utf16ToAnsi(units)) != units) std::abort();
    } catch (const EEncodingError&) {
    }

    const std::string lines = NormalizeLineBreaks(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == '\r' && (i + 1 == lines.size() || lines[i + 1] != '\n')) std::abort();
        if (lines[i] == '\n' && (i == 0 || lines[i - 1] != '\r')) std::abort();
    }
    if (NormalizeLineBreaks(lines) != lines) std::abort();
    if (WithoutBreaks(lines) != WithoutBreaks(bytes)) std::abort();

    // A loaded file, whole (FileText) and read twice in two pieces; one that
    // starts as UTF-16 is read whole once the pieces have said so, as the
    // tool does.
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    const WindowText whole = Outcome([&] { return FileText(std::string(bytes)); });
    const WindowText pieces = Outcome([&] {
        FileTextInPieces text;
        text.Check(bytes.substr(0, cut));
        text.Check(bytes.substr(cut));
        if (text.IsUtf16() != StartsAsUtf16(bytes)) std::abort();
        if (text.IsUtf16()) return FileText(std::string(bytes));
        std::string out;
        if (text.Convert(bytes.substr(0, cut), out)) text.Convert(bytes.substr(cut), out);
        text.Finish(out);
        return out;
    });
    if (!(whole == pieces)) std::abort();
    return 0;
}
