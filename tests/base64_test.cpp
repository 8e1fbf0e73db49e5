// The armour layout, character for character, against the reference encoder,
// and what the decoder accepts and refuses.

#include "errors/Errors.h"
#include "format/Streams.h"
#include "format/base64.h"

#include "Reference.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using sigilano::Base64ToStream;
using sigilano::BytesToBase64;
using sigilano::MemoryStream;

std::string Encode(const std::string& bytes) {
    return BytesToBase64(bytes.data(), bytes.size());
}

std::string Decode(std::string_view text) {
    MemoryStream sink;
    Base64ToStream(text, sink);
    return std::string(sink.Bytes());
}

// The reference library's plain base64, broken into lines of 64 characters
// with CR LF.
std::string ReferenceArmour(const std::string& bytes) {
    const std::string flat = reference::Base64(bytes);
    std::string armour;
    for (std::size_t i = 0; i < flat.size(); i += 64)
        armour += flat.substr(i, 64) + "\r\n";
    return armour;
}

TEST(BytesToBase64, LayoutCases) {
    struct Row {
        std::size_t count;
        std::size_t length;
        std::size_t pads;
        std::size_t lines;
    } rows[] = {{0, 0, 0, 0},   {4, 10, 2, 1},  {20, 30, 1, 1},
                {36, 50, 0, 1}, {48, 66, 0, 1}, {52, 76, 2, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.count);
        const std::string text = Encode(std::string(row.count, '\0'));
        EXPECT_EQ(text.size(), row.length);
        EXPECT_EQ(text.size(), sigilano::ArmouredLength(row.count));
        EXPECT_EQ(std::count(text.begin(), text.end(), '='), static_cast<long>(row.pads));
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(row.lines));
    }
    EXPECT_EQ(Encode(std::string(4, '\0')), "AAAAAA==\r\n");
}

TEST(BytesToBase64, MatchesTheReferenceAndDecodesBackForEveryCount) {
    std::mt19937 rng(7);
    for (std::size_t count = 0; count <= 400; ++count) {
        const std::string bytes = testutil::RandomBytes(rng, count);
        const std::string text = Encode(bytes);
        ASSERT_EQ(text, ReferenceArmour(bytes)) << count;
        ASSERT_EQ(Decode(text), bytes) << count;
    }
}

struct Case {
    const char* text;
    std::optional<std::string> bytes; // nullopt: refused
};
const Case kCases[] = {
    {"", ""},
    {"\r\n", ""},
    {"TWFu", "Man"},
    {"TWE=", "Ma"},
    {"TQ==", "M"},
    {"TWE", "Ma"}, // padding left out
    {"TQ", "M"},
    {"TW\r\nFu", "Man"},             // a line break anywhere
    {" TW\tFu \n TWFu\n", "ManMan"}, // re-wrapped and indented by a mail program
    {"TQ==\r\n", "M"},
    {"TQ==  \n", "M"},
    {"TQ= =", "M"},          // white space may part the padding
    {"TWFu#", std::nullopt}, // outside the alphabet
    {"TWF-", std::nullopt},
    {"T", std::nullopt}, // a lone final character
    {"TWFuT", std::nullopt},
    {"TQ=", std::nullopt}, // padding of the wrong length
    {"TQ===", std::nullopt},
    {"TWFu=", std::nullopt},
    {"TWFu====", std::nullopt}, // padding after a whole group
    {"AAAA====\r\n", std::nullopt},
    {"=", std::nullopt},
    {"TQ==TWFu", std::nullopt}, // data after the padding
    {"T=Q=", std::nullopt},
    {"TR==", std::nullopt}, // unused bits not zero
    {"TWF=", std::nullopt},
};

TEST(Base64ToStream, AcceptsAndRefuses) {
    for (const Case& row : kCases) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.text)));
        MemoryStream sink(std::string("keep"));
        sink.SetPosition(4);
        Base64ToStream(row.text, sink);
        EXPECT_EQ(sink.Bytes(), "keep" + row.bytes.value_or(""));
    }
}

// The text in pieces cut at `cuts`, through the decoder that takes pieces;
// nothing when it refuses the text.
std::optional<std::string> DecodeInPieces(std::string_view text, std::vector<std::size_t> cuts) {
    cuts.push_back(text.size());
    sigilano::Base64Decoder decoder;
    std::string bytes;
    try {
        std::size_t at = 0;
        for (const std::size_t cut : cuts) {
            const std::string_view piece = text.substr(at, cut - at);
            std::vector<unsigned char> out(piece.size() / 4 * 3 + 3);
            bytes.append(reinterpret_cast<const char*>(out.data()),
                         decoder.Decode(piece, out.data()));
            at = cut;
        }
        unsigned char last[2];
        bytes.append(reinterpret_cast<const char*>(last), decoder.Finish(last));
    } catch (const sigilano::EReadError&) {
        return std::nullopt;
    }
    return bytes;
}

// The same rules wherever the text is cut: in two at every place, and a
// character at a time.
TEST(Base64Decoder, TakesTheTextInPiecesCutAnywhere) {
    for (const Case& row : kCases) {
        const std::string_view text = row.text;
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        for (std::size_t cut = 0; cut <= text.size(); ++cut)
            EXPECT_EQ(DecodeInPieces(text, {cut}), row.bytes) << "cut at " << cut;
        std::vector<std::size_t> everyCharacter;
        for (std::size_t cut = 1; cut < text.size(); ++cut)
            everyCharacter.push_back(cut);
        EXPECT_EQ(DecodeInPieces(text, everyCharacter), row.bytes) << "a character at a time";
    }
}

// Long texts are decoded a chunk at a time: groups broken by white space and
// groups at the ends of chunks decode as in a short text.
TEST(Base64ToStream, DecodesLongTextsWhateverTheirLines) {
    std::mt19937 rng(11);
    for (const std::size_t count : {std::size_t{49152}, std::size_t{200003}}) {
        const std::string bytes = testutil::RandomBytes(rng, count);
        const std::string canonical = Encode(bytes);
        std::string flat;
        for (const char ch : canonical)
            if (ch != '\r' && ch != '\n') flat += ch;
        std::string rewrapped; // lines of 61 characters, indented, LF only
        for (std::size_t i = 0; i < flat.size(); i += 61)
            rewrapped += "\t" + flat.substr(i, 61) + " \n";

        for (const std::string& text : {canonical, rewrapped}) {
            SCOPED_TRACE(count);
            EXPECT_TRUE(Decode(text) == bytes);
            std::vector<std::size_t> cuts;
            for (std::size_t cut = 4097; cut < text.size(); cut += 4097)
                cuts.push_back(cut);
            EXPECT_TRUE(DecodeInPieces(text, cuts) == bytes);
        }
    }
}

} // namespace
