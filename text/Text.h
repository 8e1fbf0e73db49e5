// The program's 8-bit text and its conversions to and from Unicode.
//
// Every text the program encrypts is 8-bit. Linux has no ANSI code page, so
// the 8-bit set is Windows-1252, the code page other copies of the program
// use: armoured text made by any of them decrypts to the same letters here.
// The five bytes Windows-1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) stand for U+0081, U+008D, U+008F, U+0090 and U+009D, so all 256
// bytes map to distinct characters and every byte string survives the round
// trip.
//
// A character outside the set is never replaced by "?": that would change
// the user's text behind their back. The conversion throws EEncodingError
// with the character and where it stands, for the front-end to name.
#pragma once

#include <string>
#include <string_view>

namespace sigilano {

enum class LineEnds {
    Keep,      // line ends pass through as they are
    Translate, // LF in Unicode text <-> CR LF in 8-bit text
};

// What a conversion to 8-bit does with a character outside the set. The
// last two are only to look for armour in a text to decrypt, in which a
// mail's emoji outside the armour does not matter and the invisible
// characters webmail and editors put into lines are passed over: such a text
// is never shown, saved or encrypted.
enum class Outside {
    Refuse,     // throws EEncodingError
    Invisible,  // writes kSoftHyphen for an invisible character (IsInvisible),
                // which the armour search passes over as it passes over the
                // 8-bit set's own soft hyphen; throws for any other
    Substitute, // the same, and kSubstitute in any other's place (and for
                // bytes that are not UTF-8)
};
inline constexpr char kSubstitute = '\x1A'; // ASCII's SUB: no base64, no blank
inline constexpr char kSoftHyphen = '\xAD'; // U+00AD, invisible where a line is not broken

// The characters outside the set that show nothing where they stand: zero
// width space, non-joiner and joiner (U+200B to U+200D), word joiner
// (U+2060) and U+FEFF inside a text.
inline bool IsInvisible(char32_t c) {
    return (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF;
}

// Unicode -> 8-bit. With LineEnds::Translate every LF, and every paragraph
// or line separator (U+2029, U+2028) of a text control, becomes CR LF.
// Throws EEncodingError (bad UTF-8, or a character outside the set).
std::string Utf8ToAnsi(std::string_view utf8, LineEnds ends = LineEnds::Keep,
                       Outside outside = Outside::Refuse);
std::string Utf16ToAnsi(std::u16string_view utf16, LineEnds ends = LineEnds::Keep,
                        Outside outside = Outside::Refuse);

// 8-bit -> Unicode; never fails. With LineEnds::Translate every CR LF pair
// becomes LF; a lone CR or LF stays as it is.
std::string AnsiToUtf8(std::string_view ansi, LineEnds ends = LineEnds::Keep);
std::u16string AnsiToUtf16(std::string_view ansi, LineEnds ends = LineEnds::Keep);

// The same into `out`, which has room for ansi.size() units; returns how
// many it wrote. Lets a caller convert straight into a string of its own.
std::size_t AnsiToUtf16(std::string_view ansi, LineEnds ends, char16_t* out);

// The code point of the UTF-8 sequence at `at` in `text` (strictly: no
// overlong form, no surrogate, nothing above U+10FFFF) and its length; 0 when
// the bytes there are no such sequence.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, char32_t& codePoint);

// The UTF-8 form of one code point, to name a refused character.
std::string Utf8Character(char32_t codePoint);

// A loaded file's bytes as 8-bit text. A file that starts with a UTF-16
// byte-order mark (FF FE, as Windows' Notepad saves "Unicode", or FE FF) is
// UTF-16 LE or BE; editors on Linux save UTF-8: a file that is valid UTF-8
// and holds at least one multi-byte sequence (a leading byte-order mark is
// one) is UTF-8. Either is converted, the mark dropped, and a character
// outside the set (or a UTF-16 file of an odd number of bytes) throws
// EEncodingError. Any other file is 8-bit text, as other copies of the
// program write it, and comes back unchanged.
std::string FileTextToAnsi(std::string bytes, Outside outside = Outside::Refuse);

// Whether `bytes` start with a UTF-16 byte-order mark.
bool StartsAsUtf16(std::string_view bytes);

// A file's bytes as a window holds them once loaded: FileTextToAnsi, every
// kind of line end made CR LF (NormalizeLineBreaks), cut at the first NUL.
// The one rule for a load, a drop, a file given at start and the tool's
// text mode.
std::string FileText(std::string bytes, Outside outside = Outside::Refuse);

// A password's line from a file (its line end gone) as 8-bit text, by the
// rule FileTextToAnsi reads a file with, so that what an editor saves works:
// UTF-8 where it is valid and multi-byte or marked (the mark dropped), else
// 8-bit; and after UTF-16 LE's byte-order mark FF FE, UTF-16 LE. Throws
// EEncodingError for a character outside the set (or half a UTF-16 unit).
// `line` is wiped, however it ends; the result is then the only copy.
std::string PasswordLineToAnsi(std::string& line);

// Every CR LF, lone CR and lone LF becomes one CR LF: how a loaded file's
// lines are read.
std::string NormalizeLineBreaks(std::string_view text);

// FileText, for a UTF-8 or 8-bit file read a piece at a time, twice: every piece through Check,
// which finds out whether the file is UTF-8, then every piece again through Convert, onto a string
// of the caller's. The result, and where a refusal says it stands, are the whole file's.
class FileTextInPieces {
public:
    void Check(std::string_view piece);
    // Once every piece has been checked: whether the file is UTF-8, in which
    // a character outside the set is refused, or 8-bit text, in which
    // nothing is.
    bool IsUtf8() const { return !notUtf8_ && multiByte_ && unfinished_.empty() && !utf16_; }
    // Whether the file starts with a UTF-16 byte-order mark: then it is not
    // read in pieces, but whole, through FileText.
    bool IsUtf16() const { return utf16_; }
    // Throws EEncodingError as FileTextToAnsi does. Returns false once no
    // further piece can change `out` or refuse the text (8-bit text past
    // its first NUL): the rest need not be read.
    bool Convert(std::string_view piece, std::string& out);
    // The end of the file.
    void Finish(std::string& out);

private:
    void CheckWhole(std::string_view utf8);
    void ConvertWhole(std::string_view utf8, std::string& out);
    void Put(std::string_view ansi, std::string& out);

    std::string unfinished_; // a character cut by the end of a piece
    bool checked_ = false;   // the first pass is over
    bool notUtf8_ = false;   // bytes that are not UTF-8 were seen
    bool multiByte_ = false; // and a sequence of more than one byte
    bool started_ = false;   // past where a byte-order mark could be
    std::string head_;       // the file's first two bytes, once seen
    bool utf16_ = false;     // they are a UTF-16 mark
    bool cut_ = false;       // past the first NUL: nothing more goes out
    bool lastWasCr_ = false; // so that a CR LF cut in two stays one line end
    long long line_ = 1;     // where the next piece starts
    long long column_ = 1;
};

// The part before the first NUL byte: what a text control can hold.
std::string_view CutAtNul(std::string_view text);

} // namespace sigilano
