// The 8-bit character set (Windows-1252 with the five gaps kept) and the
// line-break helpers.

#include "errors/Errors.h"
#include "text/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using sigilano::LineEnds;

// All 256 byte values in ascending order, 0 to 255.
std::string AllBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

TEST(Charset, AllBytesRoundTripThroughUtf16AndUtf8AsDistinctCharacters) {
    const std::string bytes = AllBytes();
    const std::u16string utf16 = sigilano::AnsiToUtf16(bytes);
    ASSERT_EQ(utf16.size(), 256u);
    // 256 distinct code units from 256 bytes means no two bytes share a character, so the way back
    // to bytes is unambiguous.
    EXPECT_EQ(std::set<char16_t>(utf16.begin(), utf16.end()).size(), 256u);
    EXPECT_EQ(sigilano::Utf16ToAnsi(utf16), bytes);
    EXPECT_EQ(sigilano::Utf8ToAnsi(sigilano::AnsiToUtf8(bytes)), bytes);
}

TEST(Charset, MapsTheWindows1252Characters) {
    // 0x80-0x9F from the Windows-1252 chart (Unicode's CP1252.TXT); the five it leaves unassigned
    // (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 control of their value.
    const char16_t high[32] = {
        u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
        u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
        u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
        u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t character =
            byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : static_cast<char16_t>(byte);
        EXPECT_EQ(sigilano::AnsiToUtf16(std::string(1, static_cast<char>(byte))),
                  std::u16string(1, character))
            << byte;
        // The same pairs are checked in the other direction, and the streamed byte names any
        // failure.
        EXPECT_EQ(sigilano::Utf16ToAnsi(std::u16string(1, character)),
                  std::string(1, static_cast<char>(byte)))
            << byte;
    }
    // Each multi-byte UTF-8 sequence becomes the single byte of the set for that character.
    EXPECT_EQ(sigilano::Utf8ToAnsi("Espa\xC3\xB1ol \xE2\x82\xAC"), "Espa\xF1ol \x80");
}

TEST(Charset, RefusesCharactersOutsideTheSetAndSaysWhere) {
    struct Row {
        std::u16string text;
        char32_t codePoint;
        long long line, column;
    } rows[] = {
        {u"ab\u4E2D", 0x4E2D, 1, 3},
        {u"uno\ndos \u0080", 0x0080, 2, 5}, // a C1 control that 0x80 does not stand for
        {u"\U0001F600", 0x1F600, 1, 1},     // a surrogate pair is one character
        {u"x\xD800y", 0xD800, 1, 2},        // a lone surrogate
    };
    for (const Row& row : rows) {
        try {
            sigilano::Utf16ToAnsi(row.text);
            ADD_FAILURE() << "accepted U+" << std::hex << static_cast<unsigned>(row.codePoint);
        } catch (const sigilano::EEncodingError& error) {
            EXPECT_EQ(static_cast<unsigned>(error.CodePoint()),
                      static_cast<unsigned>(row.codePoint));
            EXPECT_EQ(error.Line(), row.line);
            EXPECT_EQ(error.Column(), row.column);
        }
    }
}

// To look for armour in a text to decrypt, the invisible characters a mail
// program leaves become the set's own soft hyphen, in every conversion; any
// other character outside the set is still refused where it stands, or
// substituted, and without being asked for none is let through.
TEST(Charset, InvisibleCharactersBecomeSoftHyphensWhenAskedFor) {
    using sigilano::Outside;
    // Six invisible characters around letters, the set's own soft hyphen, and a newline. With
    // LineEnds::Keep, every invisible one becomes byte 0xAD and the newline stays as it is.
    const std::u16string text = u"a\u200Bb\u200C\u200D\u2060c\uFEFF\u00AD\n\u200B";
    const std::string soft = "a\xAD"
                             "b\xAD\xAD\xAD"
                             "c\xAD\xAD\n\xAD";
    const std::string utf8 = "a\xE2\x80\x8B"
                             "b\xE2\x80\x8C\xE2\x80\x8D\xE2\x81\xA0"
                             "c\xEF\xBB\xBF\xC2\xAD\n\xE2\x80\x8B";
    // On this text, which holds only invisible characters, Invisible and Substitute give the same
    // result.
    for (const Outside outside : {Outside::Invisible, Outside::Substitute}) {
        EXPECT_EQ(sigilano::Utf16ToAnsi(text, LineEnds::Keep, outside), soft);
        EXPECT_EQ(sigilano::Utf8ToAnsi(utf8, LineEnds::Keep, outside), soft);
        // The lambda writes the text as little-endian UTF-16 after an FF FE mark, low byte first.
        // FileText also turns the newline into CR LF, as the expected string shows.
        EXPECT_EQ(sigilano::FileText(
                      "\xFF\xFE" +
                          [&] {
                              std::string bytes;
                              for (const char16_t c : text)
                                  bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
                              return bytes;
                          }(),
                      outside),
                  "a\xAD"
                  "b\xAD\xAD\xAD"
                  "c\xAD\xAD\r\n\xAD");
    }
    // Without an Outside argument the same invisible characters are refused.
    EXPECT_THROW(sigilano::Utf16ToAnsi(text), sigilano::EEncodingError);
    EXPECT_THROW(sigilano::Utf8ToAnsi(utf8), sigilano::EEncodingError);
    // A visible one is refused after invisible ones, named where it stands.
    for (const auto& convert : std::initializer_list<std::function<void()>>{
             [&] { sigilano::Utf16ToAnsi(text + u"x\u4E2D", LineEnds::Keep, Outside::Invisible); },
             [&] {
                 sigilano::Utf8ToAnsi(utf8 + "x\xE4\xB8\xAD", LineEnds::Keep, Outside::Invisible);
             }}) {
        try {
            convert();
            ADD_FAILURE() << "accepted";
        } catch (const sigilano::EEncodingError& error) {
            EXPECT_EQ(static_cast<unsigned>(error.CodePoint()), 0x4E2Du);
            EXPECT_EQ(error.Line(), 2);
            EXPECT_EQ(error.Column(), 3);
        }
    }
    // With Substitute the invisible character still becomes the soft hyphen, and only the other
    // character turns into kSubstitute.
    EXPECT_EQ(sigilano::Utf16ToAnsi(u"\u200B\u4E2D", LineEnds::Keep, Outside::Substitute),
              std::string("\xAD") + sigilano::kSubstitute);
}

TEST(Charset, RefusesBytesThatAreNotUtf8) {
    // Each is malformed UTF-8: an overlong form, a stray continuation byte, a cut sequence, an
    // encoded surrogate, a value past the Unicode range and a byte never used in UTF-8.
    const char* cases[] = {"\xC0\x80",         "a\x80", "\xE2\x82", "\xED\xA0\x80",
                           "\xF4\x90\x80\x80", "\xFF"};
    for (const char* text : cases)
        EXPECT_THROW(sigilano::Utf8ToAnsi(text), sigilano::EEncodingError)
            << testing::PrintToString(std::string(text));
}

TEST(Charset, TranslatesLineEndsOnRequest) {
    EXPECT_EQ(sigilano::Utf16ToAnsi(u"a\nb\n", LineEnds::Translate), "a\r\nb\r\n");
    EXPECT_EQ(sigilano::Utf8ToAnsi("a\nb", LineEnds::Keep), "a\nb");
    // Going to UTF-16 or UTF-8, Translate turns only CR LF pairs into LF. A lone CR stays, and a
    // lone LF stays too.
    EXPECT_EQ(sigilano::AnsiToUtf16("a\r\nb\rc\nd\r", LineEnds::Translate), u"a\nb\rc\nd\r");
    EXPECT_EQ(sigilano::AnsiToUtf8("a\r\n\xF1", LineEnds::Translate), "a\n\xC3\xB1");
}

TEST(NormalizeLineBreaks, EveryKindOfLineEndBecomesCrLf) {
    // LF, CR and CR LF each become one CR LF. So "\n\r" counts as two line ends, and "\r\r\n\n" as
    // three: CR, CR LF, LF.
    const std::pair<const char*, const char*> rows[] = {{"", ""},
                                                        {"a", "a"},
                                                        {"a\nb", "a\r\nb"},
                                                        {"a\rb", "a\r\nb"},
                                                        {"a\r\nb", "a\r\nb"},
                                                        {"a\n\rb", "a\r\n\r\nb"},
                                                        {"\r\r\n\n", "\r\n\r\n\r\n"},
                                                        {"end\r", "end\r\n"}};
    for (const auto& [in, out] : rows)
        EXPECT_EQ(sigilano::NormalizeLineBreaks(in), out) << in;
}

// A loaded file as the window reads it: known answers, and where it says a
// refused character stands.
struct FileTextCase {
    const char* what;
    std::string bytes;
    std::string text;       // or, when refused:
    long long line, column; // where
};
const FileTextCase kFileText[] = {
    {"UTF-8 letters and every line end",
     "Se\xC3\xB1or\nma\xC3\xB1"
     "ana\r\nx\ry\r",
     "Se\xF1or\r\nma\xF1"
     "ana\r\nx\r\ny\r\n",
     0, 0},
    {"8-bit letters", "canci\xF3n\n\x80", "canci\xF3n\r\n\x80", 0, 0},
    {"a byte-order mark is no text", "\xEF\xBB\xBFhola", "hola", 0, 0},
    {"UTF-8 then bytes that are not", "\xC3\xB3 \xF3\r", "\xC3\xB3 \xF3\r\n", 0, 0},
    {"a letter cut short by the end", "caf\xC3\xA9 caf\xC3", "caf\xC3\xA9 caf\xC3", 0, 0},
    {"cut at the first NUL", std::string("ni\xC3\xB1o\r\0despu\xC3\xA9s", 15), "ni\xF1o\r\n", 0, 0},
    {"8-bit, cut at the first NUL", std::string("ab\r\0cd\xE9", 7), "ab\r\n", 0, 0},
    {"outside the set, on the second line", "l\xC3\xADnea\nni\xC3\xB1o \xE4\xB8\xAD", "", 2, 6},
    {"outside the set past the first NUL", std::string("\xC3\xB1\0 \xE4\xB8\xAD", 7), "", 1, 4},
    {"a byte-order mark further on", "a\xEF\xBB\xBF", "", 1, 2},
};

// What sigilano::FileText makes of a file, of these functions.
void ExpectFileText(const FileTextCase& row, const std::function<std::string()>& read) {
    // If the read returns, its text must match and the row must not expect a refusal. If it
    // throws, only the reported position is compared.
    try {
        EXPECT_EQ(read(), row.text);
        EXPECT_EQ(row.line, 0) << "read";
    } catch (const sigilano::EEncodingError& error) {
        EXPECT_EQ(error.Line(), row.line);
        EXPECT_EQ(error.Column(), row.column);
    }
}

TEST(FileText, AWholeFileReadsAsTheWindowLoadsIt) {
    for (const FileTextCase& row : kFileText) {
        SCOPED_TRACE(row.what);
        ExpectFileText(row, [&] { return sigilano::FileText(row.bytes); });
    }
}

// A file read a piece at a time, twice: the same text, or the same refusal
// in the same place, wherever the pieces are cut (in three, at every two
// places; the same cuts both times).
TEST(FileText, InPiecesCutAnywhereItReadsAsAWholeFile) {
    for (const FileTextCase& row : kFileText) {
        SCOPED_TRACE(row.what);
        const std::string_view bytes = row.bytes;
        // Both cut points run from 0 to the size, so empty pieces are tried too. A 7-byte row
        // gives 8 times 9 over 2, which is 36 cut pairs.
        for (std::size_t first = 0; first <= bytes.size(); ++first) {
            for (std::size_t second = first; second <= bytes.size(); ++second) {
                SCOPED_TRACE(std::to_string(first) + ", " + std::to_string(second));
                const std::string_view pieces[] = {bytes.substr(0, first),
                                                   bytes.substr(first, second - first),
                                                   bytes.substr(second)};
                ExpectFileText(row, [&] {
                    sigilano::FileTextInPieces text;
                    // Every piece goes through Check before any Convert, so a refusal anywhere is
                    // raised before output starts. A false from Convert stops feeding the
                    // remaining pieces, and Finish closes the text.
                    for (const std::string_view piece : pieces)
                        text.Check(piece);
                    std::string out;
                    for (const std::string_view piece : pieces)
                        if (!text.Convert(piece, out)) break;
                    text.Finish(out);
                    return out;
                });
            }
        }
    }
}

TEST(CutAtNul, KeepsThePartBeforeTheFirstNul) {
    // Only the first NUL counts. A NUL at the start gives an empty string.
    EXPECT_EQ(sigilano::CutAtNul(std::string_view("ab\0cd\0", 6)), "ab");
    EXPECT_EQ(sigilano::CutAtNul("abc"), "abc");
    EXPECT_EQ(sigilano::CutAtNul(std::string_view("\0x", 2)), "");
}

} // namespace

namespace {

// A loaded file: UTF-8 with a multi-byte sequence (or a byte-order mark) is
// converted; anything else is 8-bit text as other copies write it.
TEST(FileText, Utf8LettersConvertAndEightBitFilesStayAsTheyAre) {
    // FileTextToAnsi converts UTF-8 only when the file is valid UTF-8 and holds a multi-byte
    // sequence or a mark. Otherwise the bytes stay as they are. A mark before invalid UTF-8 stays
    // too. A NUL is kept here, and line ends are not changed.
    const struct {
        const char* name;
        std::string bytes;
        std::string loaded;
    } rows[] = {
        {"utf-8 letter", "canci\xC3\xB3n \xE2\x82\xAC\r\n", "canci\xF3n \x80\r\n"},
        {"byte-order mark dropped", "\xEF\xBB\xBFhola", "hola"},
        {"only the mark", "\xEF\xBB\xBF", ""},
        {"8-bit letter", "canci\xF3n", "canci\xF3n"},
        {"ascii", "hola\nque tal", "hola\nque tal"},
        {"invalid utf-8 after a valid sequence", "\xC3\xB3 \xF3", "\xC3\xB3 \xF3"},
        {"mark before invalid utf-8", "\xEF\xBB\xBF\xE9", "\xEF\xBB\xBF\xE9"},
        {"overlong form is not utf-8", "\xC0\xAF", "\xC0\xAF"},
        {"cut sequence at the end", "caf\xC3", "caf\xC3"},
        {"nul kept for the memo to cut", std::string("\xC3\xB1\0x", 4), std::string("\xF1\0x", 3)},
        // Notepad's "Unicode" and "Unicode big endian".
        {"utf-16 le letter",
         std::string("\xFF\xFE"
                     "C\0\xF1\0\r\0\n\0\xAC\x20",
                     12),
         "C\xF1\r\n\x80"},
        {"utf-16 be letter",
         std::string("\xFE\xFF"
                     "\0C\0\xF1\0\n\x20\xAC",
                     10),
         "C\xF1\n\x80"},
        {"utf-16 mark alone", "\xFF\xFE", ""},
        {"utf-16 surrogate pair refused later",
         std::string("\xFF\xFE"
                     "a\0",
                     4),
         "a"},
    };
    // Each row names itself when its result differs.
    for (const auto& row : rows)
        EXPECT_EQ(sigilano::FileTextToAnsi(row.bytes), row.loaded) << row.name;
}

TEST(FileText, Utf16CharacterOutsideTheSetOrAHalfUnitIsRefusedWhereItStands) {
    const struct {
        const char* what;
        std::string bytes;
        char32_t codePoint;
        long long line, column;
    } rows[] = {
        {"emoji, little-endian",
         std::string("\xFF\xFE"
                     "a\0\n\0b\0\x3D\xD8\x00\xDE",
                     12),
         U'\U0001F600', 2, 2},
        {"CJK, big-endian",
         std::string("\xFE\xFF"
                     "\0a\x4E\x2D",
                     6),
         U'\u4E2D', 1, 2},
        {"an odd number of bytes",
         std::string("\xFF\xFE"
                     "a\0\n\0b\0c",
                     9),
         0, 2, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        try {
            sigilano::FileTextToAnsi(row.bytes);
            ADD_FAILURE() << "converted";
        } catch (const sigilano::EEncodingError& error) {
            EXPECT_EQ(error.CodePoint(), row.codePoint);
            EXPECT_EQ(error.Line(), row.line);
            EXPECT_EQ(error.Column(), row.column);
        }
    }
}

TEST(FileText, Utf8CharacterOutsideTheSetIsRefusedWhereItStands) {
    try {
        sigilano::FileTextToAnsi("l\xC3\xADnea\nni\xC3\xB1o \xE4\xB8\xAD");
        FAIL() << "converted";
    } catch (const sigilano::EEncodingError& error) {
        EXPECT_EQ(error.CodePoint(), U'\u4E2D');
        EXPECT_EQ(error.Line(), 2);
        EXPECT_EQ(error.Column(), 6);
    }
}

} // namespace

// PasswordLineToAnsi reads the line as a loaded file is read and, on success and on refusal alike,
// overwrites the given string with zeros of the same length. In the UTF-16 row the units 0x2020
// and 0x20AC map to bytes 0x86 and 0x80, as the table above gives.
TEST(PasswordLine, ReadAsTheWindowLoadsAFileAndUtf16AfterItsMark) {
    const struct {
        const char* what;
        std::string line, ansi;
    } rows[] = {
        {"ASCII", "clave", "clave"},
        {"8-bit", "canci\xF3n", "canci\xF3n"},
        {"not UTF-8, so 8-bit", "clave\xFF", "clave\xFF"},
        {"UTF-8", "canci\xC3\xB3n", "canci\xF3n"},
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "clave",
         "clave"},
        {"UTF-16 LE", std::string("\xFF\xFE\x20\x20\xAC\x20n\0", 8), "\x86\x80n"},
        {"UTF-16 LE mark alone", "\xFF\xFE", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::string line = row.line;
        EXPECT_EQ(sigilano::PasswordLineToAnsi(line), row.ansi);
        EXPECT_EQ(line, std::string(row.line.size(), '\0')) << "the line was not wiped";
    }
    // Refused in turn: a UTF-8 character outside the set, a UTF-16 unit outside the set, and a
    // UTF-16 line with an odd byte count.
    for (const std::string& refused :
         {std::string("clave\xE4\xB8\xAD"), std::string("\xFF\xFEo\0\x0D\x01", 6),
          std::string("\xFF\xFEo\0k", 5)}) {
        std::string line = refused;
        EXPECT_THROW(sigilano::PasswordLineToAnsi(line), sigilano::EEncodingError);
        EXPECT_EQ(line, std::string(refused.size(), '\0')) << "a refused line was not wiped";
    }
}
