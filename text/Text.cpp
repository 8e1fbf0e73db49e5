#include "text/Text.h"

#include "errors/Errors.h"

#include "cipher/Wipe.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace sigilano {
namespace {

// Windows-1252 0x80..0x9F; the unassigned five keep their own value.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr std::array<char16_t, 256> MakeToUnicode() {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = static_cast<char16_t>(b);
    for (int i = 0; i < 32; ++i)
        table[0x80 + i] = kHighControls[i];
    return table;
}
constexpr std::array<char16_t, 256> kToUnicode = MakeToUnicode();

// The byte for code point `c`, or -1 when the set lacks it.
inline int ToAnsiByte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == c) return 0x80 + i;
    return -1;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Collects 8-bit output and keeps track of where in the text it stands, so
// that a failure can say where the user has to look.
class AnsiWriter {
public:
    AnsiWriter(std::size_t sizeHint, LineEnds ends, Outside outside = Outside::Refuse)
        : ends_(ends), outside_(outside) {
        out_.reserve(sizeHint);
    }
    // What a refused text had converted so far may be a password's start.
    ~AnsiWriter() {
        if (!out_.empty()) AES::Wipe(out_);
    }
    AnsiWriter(const AnsiWriter&) = delete;
    AnsiWriter& operator=(const AnsiWriter&) = delete;

    void Put(char32_t c) {
        // A text control separates its paragraphs and lines with U+2029 and
        // U+2028; in the 8-bit text both are line breaks.
        const bool lineBreak =
            c == U'\n' || (ends_ == LineEnds::Translate && (c == 0x2029 || c == 0x2028));
        if (lineBreak) {
            if (ends_ == LineEnds::Translate) out_ += '\r';
            out_ += '\n';
            ++line_;
            column_ = 1;
            return;
        }
        const int byte = ToAnsiByte(c);
        if (byte >= 0) {
            out_ += static_cast<char>(byte);
        } else if (outside_ != Outside::Refuse && IsInvisible(c)) {
            out_ += kSoftHyphen;
        } else if (outside_ == Outside::Substitute) {
            out_ += kSubstitute;
        } else {
            throw EEncodingError("Character outside the 8-bit character set", c, line_, column_);
        }
        ++column_;
    }

    void BadUtf8() {
        if (outside_ != Outside::Substitute) throw EEncodingError(kNotUtf8, 0, line_, column_);
        out_ += kSubstitute;
        ++column_;
    }

    std::string Take() { return std::move(out_); }

private:
    std::string out_;
    LineEnds ends_;
    Outside outside_;
    long long line_ = 1;
    long long column_ = 1;
};

// Decodes one UTF-8 sequence at `i`, strictly (no overlong forms, no
// surrogates, nothing above U+10FFFF); returns its length or 0 if invalid.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& c) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t length;
    char32_t min;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        length = 2, min = 0x80, c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, min = 0x800, c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, c = b0 & 0x07;
    } else {
        return 0;
    }
    if (s.size() - i < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        c = c << 6 | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

} // namespace

std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, char32_t& codePoint) {
    return DecodeUtf8(text, at, codePoint);
}

std::string Utf8Character(char32_t codePoint) {
    std::string out;
    AppendUtf8(out, codePoint);
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8, LineEnds ends, Outside outside) {
    AnsiWriter writer(utf8.size(), ends, outside);
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c;
        const std::size_t length = DecodeUtf8(utf8, i, c);
        if (length == 0) {
            writer.BadUtf8();
            ++i;
            continue;
        }
        writer.Put(c);
        i += length;
    }
    return writer.Take();
}

namespace {

enum class Utf8Kind { Ascii, MultiByte, NotUtf8 };

Utf8Kind KindOf(std::string_view s) {
    Utf8Kind kind = Utf8Kind::Ascii;
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t c;
        const std::size_t length = DecodeUtf8(s, i, c);
        if (length == 0) return Utf8Kind::NotUtf8;
        kind = Utf8Kind::MultiByte;
        i += length;
    }
    return kind;
}

// Valid UTF-8 holding at least one sequence of more than one byte.
bool IsMultiByteUtf8(std::string_view s) {
    return KindOf(s) == Utf8Kind::MultiByte;
}

} // namespace

namespace {

constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// The UTF-16 text after a byte-order mark, little-endian or big-endian, as
// 8-bit text. A file of an odd number of bytes is refused where its last,
// half unit stands.
std::string Utf16FileToAnsi(std::string_view bytes, bool bigEndian, LineEnds ends,
                            Outside outside) {
    std::u16string units(bytes.size() / 2, u'\0');
    AES::WipeGuard unitsGuard(units); // it may be a password's line
    const int high = bigEndian ? 0 : 1;
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i + 1 - high]) |
                                         static_cast<unsigned char>(bytes[2 * i + high]) << 8);
    if (bytes.size() % 2 != 0 && outside != Outside::Substitute) {
        // Converted first, so that a character refused before it is named.
        std::string ansi = Utf16ToAnsi(units, ends, outside);
        AES::Wipe(ansi);
        const std::u16string_view all = units;
        const std::size_t lastLf = all.rfind(u'\n');
        const auto line = 1 + std::count(all.begin(), all.end(), u'\n');
        const std::size_t column =
            (lastLf == std::u16string_view::npos ? units.size() : units.size() - lastLf - 1) + 1;
        throw EEncodingError(kNotUtf16, 0, line, static_cast<long long>(column));
    }
    std::string ansi = Utf16ToAnsi(units, ends, outside);
    if (bytes.size() % 2 != 0) ansi += kSubstitute;
    return ansi;
}

} // namespace

bool StartsAsUtf16(std::string_view bytes) {
    return bytes.substr(0, 2) == kUtf16LeMark || bytes.substr(0, 2) == kUtf16BeMark;
}

std::string FileTextToAnsi(std::string bytes, Outside outside) {
    if (StartsAsUtf16(bytes))
        return Utf16FileToAnsi(std::string_view(bytes).substr(2), bytes[0] == '\xFE',
                               LineEnds::Keep, outside);
    if (!IsMultiByteUtf8(bytes)) return bytes;
    std::string_view text = bytes;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    return Utf8ToAnsi(text, LineEnds::Keep, outside);
}

std::string FileText(std::string bytes, Outside outside) {
    std::string text = NormalizeLineBreaks(FileTextToAnsi(std::move(bytes), outside));
    text.resize(CutAtNul(text).size());
    return text;
}

std::string PasswordLineToAnsi(std::string& line) {
    AES::WipeGuard guard(line);
    std::string_view text = line;
    if (text.substr(0, kUtf16LeMark.size()) == kUtf16LeMark)
        return Utf16FileToAnsi(text.substr(kUtf16LeMark.size()), false, LineEnds::Keep,
                               Outside::Refuse);
    if (!IsMultiByteUtf8(text)) return std::string(text);
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    return Utf8ToAnsi(text);
}

std::string Utf16ToAnsi(std::u16string_view utf16, LineEnds ends, Outside outside) {
    // Every unit gives one byte and, when translated, every line break two:
    // count those first, so the result is allocated once and filled by a
    // plain loop. Anything unusual goes to the writer, which says where.
    const bool translate = ends == LineEnds::Translate;
    std::size_t breaks = 0;
    if (translate)
        for (const char16_t c : utf16)
            breaks += c == u'\n' || c == 0x2028 || c == 0x2029;
    std::string out(utf16.size() + breaks, '\0');
    char* o = out.data();
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t c = utf16[i];
        if (c < 0x80 && c != u'\n') {
            *o++ = static_cast<char>(c);
        } else if (c == u'\n' || (translate && (c == 0x2028 || c == 0x2029))) {
            if (translate) *o++ = '\r';
            *o++ = '\n';
        } else if (const int byte = ToAnsiByte(c); byte >= 0) {
            *o++ = static_cast<char>(byte);
        } else if (outside != Outside::Refuse && IsInvisible(c)) {
            *o++ = kSoftHyphen;
        } else if (outside == Outside::Substitute) {
            *o++ = kSubstitute; // a surrogate pair is one character
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
                utf16[i + 1] <= 0xDFFF)
                ++i;
        } else {
            // Not in the set: replay the text up to here to say where it
            // stands, in room enough never to grow, and wipe both copies of
            // what may be a password's start.
            AES::Wipe(out);
            AnsiWriter writer(2 * i + 2, ends, outside);
            for (std::size_t k = 0; k < i; ++k)
                writer.Put(utf16[k] == 0x2028 || utf16[k] == 0x2029 ? U'\n' : utf16[k]);
            char32_t whole = c;
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
                utf16[i + 1] <= 0xDFFF)
                whole = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            writer.Put(whole); // throws
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

std::string AnsiToUtf8(std::string_view ansi, LineEnds ends) {
    // Every character of the set is in the BMP, three UTF-8 bytes at most:
    // the result's length is counted first, so that it is allocated once and
    // filled by a plain loop.
    const bool translate = ends == LineEnds::Translate;
    const std::size_t n = ansi.size();
    const auto dropped = [&](std::size_t i) {
        return translate && ansi[i] == '\r' && i + 1 < n && ansi[i + 1] == '\n';
    };
    std::size_t length = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = kToUnicode[static_cast<unsigned char>(ansi[i])];
        length += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        length -= dropped(i);
    }
    std::string out(length, '\0');
    char* o = out.data();
    for (std::size_t i = 0; i < n; ++i) {
        if (dropped(i)) continue;
        const char16_t u = kToUnicode[static_cast<unsigned char>(ansi[i])];
        if (u < 0x80) {
            *o++ = static_cast<char>(u);
        } else if (u < 0x800) {
            *o++ = static_cast<char>(0xC0 | u >> 6);
            *o++ = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            *o++ = static_cast<char>(0xE0 | u >> 12);
            *o++ = static_cast<char>(0x80 | (u >> 6 & 0x3F));
            *o++ = static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::size_t AnsiToUtf16(std::string_view ansi, LineEnds ends, char16_t* out) {
    char16_t* o = out;
    const std::size_t n = ansi.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(ansi[i]);
        if (b == '\r' && ends == LineEnds::Translate && i + 1 < n && ansi[i + 1] == '\n') continue;
        *o++ = kToUnicode[b];
    }
    return static_cast<std::size_t>(o - out);
}

std::u16string AnsiToUtf16(std::string_view ansi, LineEnds ends) {
    std::u16string out(ansi.size(), u'\0');
    out.resize(AnsiToUtf16(ansi, ends, out.data()));
    return out;
}

namespace {

void AppendNormalized(std::string_view text, std::string& out) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\r' || ch == '\n') {
            out += "\r\n";
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += ch;
        }
    }
}

// The length of the UTF-8 sequence that `lead` starts; 0 for a byte that
// starts none.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

// How much of `text` is whole characters: a sequence that its end cuts
// short waits for the next piece. Bytes that nothing can complete stay in,
// to be refused where they stand.
std::size_t WholeCharacters(std::string_view text) {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;
        return SequenceLength(byte) > back ? text.size() - back : text.size();
    }
    return text.size();
}

} // namespace

std::string NormalizeLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    AppendNormalized(text, out);
    return out;
}

void FileTextInPieces::Check(std::string_view piece) {
    if (head_.size() < 2) {
        head_.append(piece.substr(0, 2 - head_.size()));
        utf16_ = StartsAsUtf16(head_);
    }
    if (!unfinished_.empty()) {
        const std::size_t wanted = SequenceLength(static_cast<unsigned char>(unfinished_[0]));
        const std::size_t taken = std::min(wanted - unfinished_.size(), piece.size());
        unfinished_.append(piece.substr(0, taken));
        piece.remove_prefix(taken);
        if (unfinished_.size() < wanted) return;
        CheckWhole(unfinished_);
        unfinished_.clear();
    }
    const std::size_t whole = WholeCharacters(piece);
    CheckWhole(piece.substr(0, whole));
    unfinished_.assign(piece.substr(whole));
}

void FileTextInPieces::CheckWhole(std::string_view utf8) {
    if (notUtf8_) return;
    const Utf8Kind kind = KindOf(utf8);
    notUtf8_ = kind == Utf8Kind::NotUtf8;
    multiByte_ = multiByte_ || kind == Utf8Kind::MultiByte;
}

bool FileTextInPieces::Convert(std::string_view piece, std::string& out) {
    if (!checked_) {
        checked_ = true;
        // A character the file's end cut short is no UTF-8.
        if (!unfinished_.empty()) notUtf8_ = true;
        unfinished_.clear();
    }
    if (notUtf8_ || !multiByte_) {
        // 8-bit text, as it is: nothing in it is refused.
        if (cut_) return false;
        Put(piece, out);
        return !cut_;
    }
    if (!unfinished_.empty()) {
        const std::size_t wanted = SequenceLength(static_cast<unsigned char>(unfinished_[0]));
        const std::size_t taken = std::min(wanted - unfinished_.size(), piece.size());
        unfinished_.append(piece.substr(0, taken));
        piece.remove_prefix(taken);
        if (unfinished_.size() < wanted) return true;
        const std::string character = std::move(unfinished_);
        unfinished_.clear();
        ConvertWhole(character, out);
    }
    const std::size_t whole = WholeCharacters(piece);
    ConvertWhole(piece.substr(0, whole), out);
    unfinished_.assign(piece.substr(whole));
    // Past the first NUL a character the set lacks is still refused.
    return true;
}

void FileTextInPieces::Finish(std::string& out) {
    if (!checked_) Convert({}, out);
    if (unfinished_.empty()) return;
    const std::string character = std::move(unfinished_);
    unfinished_.clear();
    ConvertWhole(character, out); // cut short: refused
}

void FileTextInPieces::ConvertWhole(std::string_view utf8, std::string& out) {
    if (utf8.empty()) return;
    if (!started_) {
        started_ = true;
        constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
        if (utf8.substr(0, kByteOrderMark.size()) == kByteOrderMark)
            utf8.remove_prefix(kByteOrderMark.size());
    }
    std::string ansi;
    try {
        ansi = Utf8ToAnsi(utf8);
    } catch (const EEncodingError& error) {
        // Told where it stands in the whole file, not in this piece.
        throw EEncodingError(error.what(), error.CodePoint(), line_ + error.Line() - 1,
                             error.Line() == 1 ? column_ + error.Column() - 1 : error.Column());
    }
    // Where the next piece starts: a line per LF, a column per character.
    const std::size_t lastLf = utf8.rfind('\n');
    line_ += std::count(utf8.begin(), utf8.end(), '\n');
    const std::string_view lastLine =
        lastLf == std::string_view::npos ? utf8 : utf8.substr(lastLf + 1);
    column_ = (lastLf == std::string_view::npos ? column_ : 1) +
              std::count_if(lastLine.begin(), lastLine.end(),
                            [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    Put(ansi, out);
}

void FileTextInPieces::Put(std::string_view ansi, std::string& out) {
    if (cut_) return;
    const std::size_t nul = ansi.find('\0');
    if (nul != std::string_view::npos) {
        ansi = ansi.substr(0, nul);
        cut_ = true;
    }
    // A CR that ended the piece before has been made CR LF already.
    if (lastWasCr_ && !ansi.empty() && ansi.front() == '\n') ansi.remove_prefix(1);
    if (!ansi.empty()) lastWasCr_ = ansi.back() == '\r';
    AppendNormalized(ansi, out);
}

std::string_view CutAtNul(std::string_view text) {
    const std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

} // namespace sigilano
