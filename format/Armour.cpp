#include "format/Armour.h"

#include "errors/Errors.h"
#include "format/Envelope.h"
#include "format/Streams.h"
#include "format/base64.h"
#include "text/Text.h"

#include <algorithm>
#include <vector>

namespace sigilano {
namespace {

// The length of the blank that starts `s`: space, tab, 0xA0 (a no-break
// space in the 8-bit text) or C2 A0 (the same in UTF-8, as --raw reads it).
std::size_t BlankAt(std::string_view s) {
    if (s.empty()) return 0;
    const auto c = static_cast<unsigned char>(s[0]);
    if (c == ' ' || c == '\t' || c == 0xA0) return 1;
    if (c == 0xC2 && s.size() > 1 && static_cast<unsigned char>(s[1]) == 0xA0) return 2;
    return 0;
}

bool EndsInBlank(std::string_view s, std::size_t& length) {
    if (s.empty()) return false;
    const auto c = static_cast<unsigned char>(s.back());
    if (c == ' ' || c == '\t' || c == '\r') return length = 1, true;
    if (c == 0xA0) {
        length = s.size() > 1 && static_cast<unsigned char>(s[s.size() - 2]) == 0xC2 ? 2 : 1;
        return true;
    }
    return false;
}

// What is left of a line once its quote markers and blanks are taken off.
std::string_view Unquoted(std::string_view line) {
    for (;;) {
        if (const std::size_t blank = BlankAt(line)) {
            line.remove_prefix(blank);
        } else if (!line.empty() && line.front() == '>') {
            line.remove_prefix(1);
        } else {
            break;
        }
    }
    for (std::size_t blank; EndsInBlank(line, blank);)
        line.remove_suffix(blank);
    return line;
}

// The number of base64 digits of a line that is armour, "=" padding not
// counted; 0 for any other line.
std::size_t DigitsOf(std::string_view line) {
    std::size_t digits = 0;
    while (digits < line.size() && IsBase64Digit(line[digits]))
        ++digits;
    const std::size_t pads = line.size() - digits;
    if (pads > 2 || line.find_first_not_of('=', digits) != std::string_view::npos) return 0;
    return digits;
}

struct ArmourLine {
    std::string_view text; // unquoted, padding included
    std::size_t digits;
};

// The length field that the first characters of lines [from, end) spell:
// their first 8 (6 bytes), or what there is up to the padding.
bool StoredLength(const std::vector<ArmourLine>& lines, std::size_t from, std::size_t end,
                  std::int32_t& stored) {
    std::string head;
    for (std::size_t i = from; i < end && head.size() < 8; ++i) {
        head.append(lines[i].text.substr(0, 8 - head.size()));
        if (lines[i].digits < lines[i].text.size()) break; // padded: the armour's last line
    }
    MemoryStream bytes;
    Base64ToStream(head, bytes);
    if (bytes.Size() < kLengthFieldSize) return false;
    stored = LengthFieldValue(reinterpret_cast<const unsigned char*>(bytes.Bytes().data()));
    return true;
}

// The base64 digits that an envelope of `bytes` bytes is written with.
std::int64_t DigitsFor(std::int64_t bytes) {
    return (bytes * 8 + 5) / 6;
}

// The first block in the run lines[from, end) whose envelope is whole.
std::string FirstWholeBlock(const std::vector<ArmourLine>& lines, std::size_t from,
                            std::size_t end) {
    // Digits before each line of the run, so that where a block must end is
    // a search, not a walk.
    std::vector<std::int64_t> before(end - from + 1, 0);
    for (std::size_t i = from; i < end; ++i)
        before[i - from + 1] = before[i - from] + static_cast<std::int64_t>(lines[i].digits);

    for (std::size_t start = from; start < end; ++start) {
        std::int32_t stored;
        if (!StoredLength(lines, start, end, stored) || stored < 0) continue;
        const std::int64_t wanted = DigitsFor(kLengthFieldSize + BlockBytes(stored));
        const std::int64_t at = before[start - from] + wanted;
        const auto found = std::lower_bound(before.begin() + (start - from) + 1, before.end(), at);
        if (found == before.end() || *found != at) continue;
        // Padding ends a run, so it can stand only on the block's last line.
        const std::size_t last = from + static_cast<std::size_t>(found - before.begin()) - 1;

        std::string block;
        block.reserve(static_cast<std::size_t>(wanted + 2));
        for (std::size_t i = start; i <= last; ++i)
            block.append(lines[i].text);
        MemoryStream envelope;
        Base64ToStream(block, envelope);
        if (envelope.Size() >= kLengthFieldSize &&
            IsWholeEnvelope(
                LengthFieldValue(reinterpret_cast<const unsigned char*>(envelope.Bytes().data())),
                envelope.Size()))
            return block;
    }
    return {};
}

} // namespace

bool IsWholeEnvelope(std::int32_t stored, std::int64_t size) {
    return stored >= 0 && size == kLengthFieldSize + BlockBytes(stored);
}

std::string FindArmour(std::string_view text) {
    std::vector<ArmourLine> lines;
    const auto search = [&]() -> std::string {
        std::string block = lines.empty() ? std::string() : FirstWholeBlock(lines, 0, lines.size());
        lines.clear();
        return block;
    };
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t lf = text.find('\n', at);
        if (lf == std::string_view::npos) lf = text.size();
        const std::string_view line = Unquoted(text.substr(at, lf - at));
        at = lf + 1;
        const std::size_t digits = DigitsOf(line);
        if (digits > 0) {
            lines.push_back({line, digits});
            // A padded line ends every block it is in.
            if (digits == line.size()) continue;
        }
        if (std::string block = search(); !block.empty()) return block;
    }
    return search();
}

std::string ArmourFileText(std::string bytes) {
    try {
        return FileText(bytes);
    } catch (const EEncodingError&) {
        std::string text = FileText(std::move(bytes), Outside::Substitute);
        if (FindArmour(text).empty()) throw;
        return text;
    }
}

} // namespace sigilano
