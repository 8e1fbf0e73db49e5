#include "format/Armour.h"

#include "errors/Errors.h"
#include "format/ArmourLine.h"
#include "format/Envelope.h"
#include "format/base64.h"
#include "text/Text.h"

#include <cstdint>
#include <exception>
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

// A digit's value, 0 to 63.
int DigitValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    return c == '+' ? 62 : 63;
}

// The length field that `head`, the first characters of a block (its first
// 8, or what there is up to the padding), spells, by the decoder's rules:
// false when they do not decode to the field's 4 bytes.
bool StoredLength(std::string_view head, std::int32_t& stored) {
    std::size_t digits = 0;
    while (digits < head.size() && IsBase64Digit(head[digits]))
        ++digits;
    const std::size_t pads = head.size() - digits; // "=" alone: the head is armour lines'
    const std::size_t tail = digits % 4;
    if (digits < 6 || tail == 1) return false;
    if (pads != 0 && (tail == 0 || pads != 4 - tail)) return false;
    const int last = DigitValue(head[digits - 1]);
    if ((tail == 2 && (last & 0x0F) != 0) || (tail == 3 && (last & 0x03) != 0)) return false;
    std::uint64_t bits = 0; // the first 6 digits: 36 bits, the field's 32 first
    for (std::size_t i = 0; i < 6; ++i)
        bits = bits << 6 | static_cast<unsigned>(DigitValue(head[i]));
    const auto field = static_cast<std::uint32_t>(bits >> 4);
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(field >> 24), static_cast<unsigned char>(field >> 16),
        static_cast<unsigned char>(field >> 8), static_cast<unsigned char>(field)};
    stored = LengthFieldValue(bytes);
    return true;
}

// The base64 digits that an envelope of `bytes` bytes is written with.
std::int64_t DigitsFor(std::int64_t bytes) {
    return (bytes * 8 + 5) / 6;
}

// A line of the text as the search judges it.
struct Line {
    enum class Kind { Blank, Armour, Other };
    Kind kind;
    std::string_view text; // unquoted, padding included: valid until the next line is read
    std::size_t digits;    // of an armour line, padding not counted
    bool Padded() const { return digits < text.size(); }
};

// The lines of a text one after another, each with its invisible characters
// taken out (also the substitutes of refused characters, with `refused`),
// then its quote markers and blanks.
class Lines {
public:
    Lines(std::string_view text, bool refused) : text_(text), refused_(refused) {}
    bool AtEnd(std::size_t at) const { return at > text_.size(); }
    // The line that starts at `at`; `at` moves to the next.
    Line Read(std::size_t& at) {
        std::size_t lf = text_.find('\n', at);
        if (lf == std::string_view::npos) lf = text_.size();
        const std::string_view raw = text_.substr(at, lf - at);
        at = lf + 1;
        const std::string_view line = Unquoted(WithoutInvisible(raw, scratch_, refused_));
        if (line.empty()) return {Line::Kind::Blank, line, 0};
        const std::size_t digits = DigitsOf(line);
        return {digits > 0 ? Line::Kind::Armour : Line::Kind::Other, line, digits};
    }

private:
    std::string_view text_;
    bool refused_;
    std::string scratch_;
};

// A run of armour lines, one after the other but for blank lines between
// them: a block is a run's lines from where its length field stands to
// where that field says the envelope ends.
//
// Where a block can end is kept as two bits a digit, not a record a line,
// so that a text of many short lines costs a small part of its size: for
// every count of digits from the run's start that ends a line, whether that
// line's last digit leaves the spare bits of a final group of 2 or 3 digits
// zero, as the decoder wants them. That digit and the padding of the run's
// last line are all that can keep a block of whole lines of digits from
// decoding, so each start costs a look-up, not a decoding of its block.
class Run {
public:
    // Reads the run whose first armour line starts at `begin`; `at` moves
    // past the line that ended it.
    void Read(Lines& lines, std::size_t begin, std::size_t& at) {
        begin_ = at = begin;
        digits_ = 0;
        lastPads_ = 0;
        ends_.clear();
        while (!lines.AtEnd(at)) {
            const std::size_t lineStart = at;
            const Line line = lines.Read(at);
            if (line.kind == Line::Kind::Blank) continue;
            if (line.kind == Line::Kind::Other) {
                end_ = lineStart;
                return;
            }
            digits_ += static_cast<std::int64_t>(line.digits);
            const int last = DigitValue(line.text[line.digits - 1]);
            Mark(digits_, 1 + ((last & 0x03) == 0) + ((last & 0x0F) == 0));
            end_ = at;
            // Padding ends every block it is in.
            if (line.Padded()) {
                lastPads_ = line.text.size() - line.digits;
                return;
            }
        }
    }

    // The first block of the run whose envelope is whole; empty when none is.
    std::string FirstWholeBlock(Lines& lines) const {
        std::int64_t before = 0; // digits before the line at `at`
        for (std::size_t at = begin_; at < end_;) {
            const std::size_t start = at;
            const Line line = lines.Read(at);
            if (line.kind != Line::Kind::Armour) continue;
            // The length field, from as many lines as it takes.
            // (Copied first: reading the lines after it may overwrite it.)
            std::string head(line.text.substr(0, 8));
            const std::size_t digits = line.digits;
            const bool padded = line.Padded();
            for (std::size_t next = at; head.size() < 8 && !padded && next < end_;) {
                const Line more = lines.Read(next);
                if (more.kind != Line::Kind::Armour) continue;
                head.append(more.text.substr(0, 8 - head.size()));
                if (more.Padded()) break;
            }
            const std::int64_t from = before;
            before += static_cast<std::int64_t>(digits);
            std::int32_t stored;
            if (!StoredLength(head, stored) || stored < 0) continue;
            const std::int64_t wanted = DigitsFor(kLengthFieldSize + BlockBytes(stored));
            if (from + wanted > digits_ || !Decodes(from + wanted, wanted % 4)) continue;

            std::string block;
            block.reserve(static_cast<std::size_t>(wanted + 2));
            for (std::size_t in = start; static_cast<std::int64_t>(block.size()) < wanted;) {
                const Line part = lines.Read(in);
                if (part.kind == Line::Kind::Armour) block.append(part.text);
            }
            return block;
        }
        return {};
    }

private:
    void Mark(std::int64_t count, unsigned state) {
        const auto at = static_cast<std::size_t>(count);
        if (at / 32 >= ends_.size()) ends_.resize(at / 32 + 1 + ends_.size() / 2, 0);
        ends_[at / 32] |= std::uint64_t{state} << (at % 32 * 2);
    }
    unsigned State(std::int64_t count) const {
        const auto at = static_cast<std::size_t>(count);
        return at / 32 < ends_.size() ? ends_[at / 32] >> (at % 32 * 2) & 3 : 0;
    }
    // Whether a block of `count` digits from the run's start would decode,
    // its final group `tail` digits long: it must end where a line does.
    bool Decodes(std::int64_t count, std::int64_t tail) const {
        const unsigned state = State(count); // 0: no line ends there
        const std::size_t pads = count == digits_ ? lastPads_ : 0;
        if (state == 0 || tail == 1) return false;
        if (pads != 0 && (tail == 0 || pads != static_cast<std::size_t>(4 - tail))) return false;
        return (tail != 2 || state == 3) && (tail != 3 || state >= 2);
    }

    std::size_t begin_ = 0, end_ = 0; // the text from its first armour line past its last
    std::int64_t digits_ = 0;
    std::size_t lastPads_ = 0;
    // For each count of digits, 0 when no line ends there, else 1, 2 when
    // the line's last digit has its low 2 bits zero, 3 when its low 4 too.
    std::vector<std::uint64_t> ends_;
};

std::string FindArmour(std::string_view text, bool refused) {
    Lines lines(text, refused);
    Run run;
    for (std::size_t at = 0; !lines.AtEnd(at);) {
        const std::size_t start = at;
        if (lines.Read(at).kind != Line::Kind::Armour) continue;
        run.Read(lines, start, at);
        if (std::string block = run.FirstWholeBlock(lines); !block.empty()) return block;
    }
    return {};
}

} // namespace

bool IsWholeEnvelope(std::int32_t stored, std::int64_t size) {
    return stored >= 0 && size == kLengthFieldSize + BlockBytes(stored);
}

std::string FindArmour(std::string_view text) {
    return FindArmour(text, false);
}

std::string ArmourFileText(std::string bytes) {
    std::exception_ptr refusal;
    try {
        // Invisible characters, as a mail program leaves them, become soft
        // hyphens, which the search passes over.
        return FileText(bytes, Outside::Invisible);
    } catch (const EEncodingError&) {
        refusal = std::current_exception();
    }
    std::string text = FileText(std::move(bytes), Outside::Substitute);
    if (!FindArmour(text, false).empty()) return text;
    // A character the set lacks inside the armour is refused where it
    // stands; text without armour in it is none to decrypt.
    if (!FindArmour(text, true).empty()) std::rethrow_exception(refusal);
    throw ENoArmour(kStreamReadError);
}

} // namespace sigilano
