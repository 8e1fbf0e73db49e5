// Armour inside a mail: every form a mail program makes of it is read, and
// nothing else is taken for it.

#include "errors/Errors.h"
#include "format/Armour.h"
#include "format/ArmourProblem.h"
#include "format/Envelope.h"
#include "format/Message.h"
#include "format/Streams.h"
#include "format/base64.h"
#include "text/Text.h"

#include "MailForms.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The search as it was first written, a block decoded for every start: the
// rule stated plainly, at a cost that grows with the square of a run, to
// compare the search with. Lines are judged by the same rule, stated again.
namespace plain {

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

// Every invisible character's every form taken out, from the left.
std::string Visible(std::string_view line) {
    std::string visible;
    for (std::size_t at = 0; at < line.size();) {
        std::size_t skip = 0;
        for (const std::string_view invisible :
             {"\xC2\xAD", "\xE2\x80\x8B", "\xE2\x80\x8C", "\xE2\x80\x8D", "\xE2\x81\xA0",
              "\xEF\xBB\xBF", "\xAD"})
            if (line.substr(at, invisible.size()) == invisible) skip = invisible.size();
        if (skip == 0) visible += line[at];
        at += skip == 0 ? 1 : skip;
    }
    return visible;
}

std::size_t DigitsOf(std::string_view line) {
    std::size_t digits = 0;
    while (digits < line.size() && sigilano::IsBase64Digit(line[digits]))
        ++digits;
    const std::size_t pads = line.size() - digits;
    if (pads > 2 || line.find_first_not_of('=', digits) != std::string_view::npos) return 0;
    return digits;
}

struct ArmourLine {
    std::string text;
    std::size_t digits;
};

bool StoredLength(const std::vector<ArmourLine>& lines, std::size_t from, std::size_t end,
                  std::int32_t& stored) {
    std::string head;
    for (std::size_t i = from; i < end && head.size() < 8; ++i) {
        head.append(lines[i].text.substr(0, 8 - head.size()));
        if (lines[i].digits < lines[i].text.size()) break;
    }
    sigilano::MemoryStream bytes;
    sigilano::Base64ToStream(head, bytes);
    if (bytes.Size() < sigilano::kLengthFieldSize) return false;
    stored =
        sigilano::LengthFieldValue(reinterpret_cast<const unsigned char*>(bytes.Bytes().data()));
    return true;
}

std::string FirstWholeBlock(const std::vector<ArmourLine>& lines) {
    for (std::size_t start = 0; start < lines.size(); ++start) {
        std::int32_t stored;
        if (!StoredLength(lines, start, lines.size(), stored) || stored < 0) continue;
        std::string block;
        for (std::size_t last = start; last < lines.size(); ++last) {
            block += lines[last].text;
            sigilano::MemoryStream envelope;
            sigilano::Base64ToStream(block, envelope);
            if (envelope.Size() >= sigilano::kLengthFieldSize &&
                sigilano::IsWholeEnvelope(
                    sigilano::LengthFieldValue(
                        reinterpret_cast<const unsigned char*>(envelope.Bytes().data())),
                    envelope.Size()))
                return block;
        }
    }
    return {};
}

std::string FindArmour(std::string_view text) {
    std::vector<ArmourLine> lines;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t lf = text.find('\n', at);
        if (lf == std::string_view::npos) lf = text.size();
        const std::string visible = Visible(text.substr(at, lf - at));
        const std::string_view line = Unquoted(visible);
        at = lf + 1;
        if (line.empty()) continue; // blank lines are passed over
        const std::size_t digits = DigitsOf(line);
        if (digits > 0) {
            lines.push_back({std::string(line), digits});
            if (digits == line.size()) continue;
        }
        if (std::string block = FirstWholeBlock(lines); !block.empty()) return block;
        lines.clear();
    }
    return FirstWholeBlock(lines);
}

} // namespace plain

using sigilano::DecryptMessage;
using sigilano::EncryptMessage;

// Messages whose envelopes end in each of base64's three ways: two "=", one,
// none (4 + 16k bytes, k = 3, 4, 5).
struct Message {
    std::string text;
    std::string other;
};
const Message kMessages[] = {
    {"Nos vemos el martes a las ocho, en el caf\xE9 de siempre. Trae los papeles.", "Vale."},
    {std::string(60, 'x') + "\r\nCa\xF1\xF3n", "De acuerdo, all\xED estar\xE9."},
    {"Tres l\xEDneas\r\ncon acentos: \xE1\xE9\xED\xF3\xFA \xF1\r\ny el euro \x80, para que "
     "la armadura tenga cuatro l\xEDneas.",
     "No."},
};

TEST(Armour, EveryMailFormGivesTheMessageOrAReadError) {
    for (const Message& message : kMessages) {
        const std::string armour = EncryptMessage(message.text, "clave de Ana");
        const std::string other = EncryptMessage(message.other, "clave de Ana");
        SCOPED_TRACE(armour);
        const std::string substitute(1, sigilano::kSubstitute);
        for (const mailforms::Form& form :
             mailforms::Forms(armour, other, substitute, substitute + substitute + substitute,
                              std::vector<std::string>(6, std::string(1, sigilano::kSoftHyphen)))) {
            SCOPED_TRACE(form.what);
            if (form.found) {
                EXPECT_EQ(DecryptMessage(form.text, "clave de Ana"), message.text);
                EXPECT_EQ(sigilano::DecryptMessageText(form.text, "clave de Ana"), message.text);
                EXPECT_FALSE(sigilano::FindArmour(form.text).empty());
            } else {
                EXPECT_TRUE(sigilano::FindArmour(form.text).empty());
                try {
                    DecryptMessage(form.text, "clave de Ana");
                    ADD_FAILURE() << "no error";
                } catch (const sigilano::EReadError& error) {
                    EXPECT_STREQ(error.what(), "Stream read error");
                }
            }
        }
    }
}

// What the decoder read before, armour as written, re-wrapped, indented or
// cut, gives the same bytes as ever; the block found is the first whole one.
TEST(Armour, WhatDecodedAsItStandsIsReadAsBefore) {
    for (const char* name : testutil::kVectors) {
        SCOPED_TRACE(name);
        const std::string text = testutil::ReadFile(testutil::VectorPath(name, "text"));
        const std::string password = testutil::ReadFile(testutil::VectorPath(name, "password"));
        const std::string armoured = testutil::ReadFile(testutil::VectorPath(name, "armoured"));
        EXPECT_EQ(DecryptMessage(armoured, password), text);
        EXPECT_EQ(DecryptMessage(mailforms::Rewrapped(armoured, 76, "  "), password), text);
        EXPECT_EQ(DecryptMessage("> " + armoured, password), text) << "one quoted line";
    }
    // Cut at a line end: decodes to what the cut left, lengthened as before,
    // and a search finds no whole block in it.
    const std::string text(100, 't');
    const std::string armoured = EncryptMessage(text, "p");
    const std::string firstLine = armoured.substr(0, armoured.find('\n') + 1);
    EXPECT_TRUE(sigilano::FindArmour(firstLine).empty());
    EXPECT_EQ(DecryptMessage(firstLine, "p").size(), 100u);
}

TEST(Armour, TheBlockFoundIsTheArmoursCharacters) {
    const std::string armour = EncryptMessage(kMessages[2].text, "p");
    std::string flat;
    for (const char c : armour)
        if (c != '\r' && c != '\n') flat += c;
    EXPECT_EQ(sigilano::FindArmour("Hola\r\n" + mailforms::Prefixed(armour, "> ") + "Adi\xF3s"),
              flat);
    // The empty message's armour is whole too.
    EXPECT_EQ(sigilano::FindArmour("> AAAAAA==\r\n> \r\n"), "AAAAAA==");
    EXPECT_EQ(DecryptMessage("Hola,\r\n> AAAAAA==\r\n", "p"), "");
}

TEST(Armour, WholeEnvelopes) {
    struct Row {
        std::int32_t stored;
        std::int64_t size;
        bool whole;
    } rows[] = {
        {0, 4, true},    {1, 20, true},  {16, 20, true},  {17, 36, true},         {0, 20, false},
        {17, 20, false}, {-1, 4, false}, {16, 36, false}, {2147483647, 4, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(sigilano::IsWholeEnvelope(row.stored, row.size), row.whole)
            << row.stored << " " << row.size;
}

// A file's text to decrypt: an emoji around the armour is no refusal, one
// inside it is, where it stands.
TEST(Armour, FileTextIsRefusedOnlyInsideTheArmour) {
    const std::string armour = EncryptMessage("hola", "p");
    const std::string mail = "Hola \xF0\x9F\x98\x80\n" + armour + "Ana \xE7\x8E\x8B\n";
    EXPECT_EQ(DecryptMessage(sigilano::ArmourFileText(mail), "p"), "hola");
    const std::string inside =
        "Hola\n" + armour.substr(0, 10) + "\xF0\x9F\x98\x80" + armour.substr(10);
    try {
        sigilano::ArmourFileText(inside);
        ADD_FAILURE() << "no refusal";
    } catch (const sigilano::EEncodingError& error) {
        EXPECT_EQ(error.CodePoint(), U'\U0001F600');
        EXPECT_EQ(error.Line(), 2);
        EXPECT_EQ(error.Column(), 11);
    }
}

// The search finds what the plain rule finds, block for block, in mails made
// of armour and of its pieces: re-wrapped, quoted, with blank lines and
// invisible characters, damaged, cut, beside other armour and prose, and
// lines of digits whose length fields point anywhere.
TEST(Armour, TheSearchFindsWhatThePlainRuleFinds) {
    std::mt19937 rng(41);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    std::vector<std::string> armours;
    for (const std::size_t length : {0, 1, 15, 16, 17, 33, 47, 48, 49, 100})
        armours.push_back(EncryptMessage(testutil::RandomBytes(rng, length), "p"));
    const std::string pieces[] = {
        "Hola",    "AAAAAA==",     "AAAAAB",   "QUFB",     "A",      "AAAAAA",
        "AAAAAA=", "> ",           "",         "  \t",     "=",      "Saludos, Ana",
        "\xAD",    "\xE2\x80\x8B", "\xC2\xA0", "AAAAAAAA", "//8=",   "#",
        "AAAAAE",  "AAAAAQ==",     "AAAAAAE",  "AAAAAAC=", "AAAAAAg"};
    const std::string marks[] = {"\xAD",
                                 "\xC2\xAD",
                                 "\xE2\x80\x8B",
                                 "\xE2\x80\x8D",
                                 "\xE2\x81\xA0",
                                 "\xEF\xBB\xBF",
                                 "> ",
                                 " ",
                                 "=",
                                 "A",
                                 "#"};
    int found = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (std::size_t part = 0, parts = 1 + pick(4); part < parts; ++part) {
            if (pick(3) == 0) {
                text += pieces[pick(std::size(pieces))] + (pick(2) ? "\r\n" : "\n");
                continue;
            }
            const std::string& armour = armours[pick(armours.size())];
            const std::size_t width = pick(3) == 0 ? 1 + pick(70) : 64;
            const std::string prefix = pick(2) ? "" : "> ";
            const std::string wrapped = mailforms::Rewrapped(armour, width, prefix);
            // Line by line, with blank lines between some and a line lost
            // or cut now and then.
            for (std::size_t at = 0; at < wrapped.size();) {
                const std::size_t end = wrapped.find("\r\n", at);
                std::string line = wrapped.substr(at, end - at);
                at = end + 2;
                if (pick(40) == 0) continue;
                if (pick(40) == 0) line.resize(pick(line.size() + 1));
                text += line + "\r\n";
                if (pick(8) == 0) text += pick(2) ? "\r\n" : prefix + "\r\n";
            }
        }
        // A few characters put in or changed anywhere.
        for (std::size_t change = 0, changes = pick(4); change < changes && !text.empty();
             ++change) {
            const std::size_t at = pick(text.size());
            if (pick(2))
                text.insert(at, marks[pick(std::size(marks))]);
            else
                text[at] = "ABCEQgw=>\n\xAD#"[pick(13)];
        }
        SCOPED_TRACE(testutil::Hex(text));
        const std::string expected = plain::FindArmour(text);
        ASSERT_EQ(sigilano::FindArmour(text), expected);
        found += !expected.empty();
    }
    // Both kinds of text were met, and often.
    EXPECT_GT(found, 4000);
    EXPECT_LT(found, 18000);
}

// What keeps damaged armour from being read names the lines that hold it:
// blank lines between the armour's lines, as an HTML mail copied to text
// leaves them, are passed over as the search passes over them, and so are
// invisible characters.
TEST(Armour, DamagedArmourIsDescribedByItsLines) {
    using Kind = sigilano::ArmourProblem::Kind;
    // Four lines of armour, the last lost.
    const std::string whole = EncryptMessage(std::string(150, 'm'), "p");
    const std::string cut = whole.substr(0, whole.rfind("\r\n", whole.size() - 3) + 2);
    ASSERT_EQ(std::count(cut.begin(), cut.end(), '\n'), 3);
    const std::string spaced = mailforms::Prefixed(cut, "", "\r\n"); // a blank line after each
    const std::string blanks = mailforms::Prefixed(cut, "", "\r\n  \t\r\n"); // blank-only lines too
    std::string lf;
    for (const char c : cut)
        if (c != '\r') lf += c;
    struct Row {
        const char* what;
        std::string text;
        Kind kind;
        std::size_t first, last, before, after;
        std::string textBefore, textAfter;
    } rows[] = {
        {"text around", "Hola:\r\n" + cut + "Saludos, Ana\r\n", Kind::TextAround, 2, 4, 1, 5,
         "Hola:", "Saludos, Ana"},
        {"a blank line after every line", "Hola:\r\n\r\n" + spaced + "Saludos, Ana\r\n",
         Kind::TextAround, 3, 7, 1, 9, "Hola:", "Saludos, Ana"},
        {"blank-only lines between them", "  Hola:  \r\n" + blanks + "-- \r\nAna\r\n",
         Kind::TextAround, 2, 8, 1, 11, "Hola:", "--"},
        {"LF alone and nothing after", "Hola:\n" + lf, Kind::TextAround, 2, 4, 1, 0, "Hola:", ""},
        {"invisible characters on its lines",
         "Hola:\r\n" + mailforms::Prefixed(cut, "\xE2\x80\x8B", "\xAD") + "Saludos, Ana\r\n",
         Kind::TextAround, 2, 4, 1, 5, "Hola:", "Saludos, Ana"},
        {"the longest of two runs", "AAAA\r\nHola:\r\n" + cut + "Saludos, Ana\r\n",
         Kind::TextAround, 3, 5, 1, 6, "AAAA", "Saludos, Ana"},
        {"quoted", mailforms::Prefixed(cut, "> ", "\r\n"), Kind::Quoted, 0, 0, 0, 0, "", ""},
        {"armour alone", spaced, Kind::None, 0, 0, 0, 0, "", ""},
        {"blank lines alone", "\r\n \r\n\t\n", Kind::None, 0, 0, 0, 0, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const sigilano::ArmourProblem problem = sigilano::FindArmourProblem(row.text);
        EXPECT_EQ(problem.kind, row.kind);
        EXPECT_EQ(problem.firstArmourLine, row.first);
        EXPECT_EQ(problem.lastArmourLine, row.last);
        EXPECT_EQ(problem.lineBefore, row.before);
        EXPECT_EQ(problem.lineAfter, row.after);
        EXPECT_EQ(problem.textBefore, row.textBefore);
        EXPECT_EQ(problem.textAfter, row.textAfter);
    }

    // A character that is no digit is named where it stands in the line,
    // invisible characters before it counted as they stand.
    struct Digit {
        std::string text;
        std::size_t line, column;
        char character;
    } digits[] = {
        {"#no#", 1, 1, '#'},
        {"\r\n\r\nAAAA\xAD\xAD#AAA==\r\n", 3, 7, '#'},
        {"QUFB\xE2\x80\x8BQU:FB\r\n", 1, 10, ':'},
        {"\xEF\xBB\xBFQU,FB==\xAD \r\n", 1, 6, ','},
    };
    for (const Digit& row : digits) {
        SCOPED_TRACE(testutil::Hex(row.text));
        const sigilano::ArmourProblem problem = sigilano::FindArmourProblem(row.text);
        EXPECT_EQ(problem.kind, Kind::NotADigit);
        EXPECT_EQ(problem.line, row.line);
        EXPECT_EQ(problem.column, row.column);
        EXPECT_EQ(problem.character, row.character);
    }
}

} // namespace
