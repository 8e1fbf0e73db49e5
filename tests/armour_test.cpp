// Armour inside a mail: every form a mail program makes of it is read, and
// nothing else is taken for it.

#include "errors/Errors.h"
#include "format/Armour.h"
#include "format/Message.h"
#include "text/Text.h"

#include "MailForms.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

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
             mailforms::Forms(armour, other, substitute, substitute + substitute + substitute)) {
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

} // namespace
