/*
 * Checks the in-memory stream against worked byte strings. Writes overwrite from the position and
 * extend the end, and a write past the end pads the gap with zeros. Read returns fewer bytes near
 * the end, while ReadBuffer throws instead. SetSize cuts or zero-fills. The read-only stream
 * throws on any write.
 */
#include "errors/Errors.h"
#include "format/Streams.h"

#include <gtest/gtest.h>

namespace {

using sigilano::MemoryStream;

TEST(MemoryStream, WritesOverwriteAppendAndFillGapsWithZeros) {
    MemoryStream stream;
    stream.Write("abcdef", 6);
    stream.SetPosition(4);
    stream.Write("XYZ", 3);
    EXPECT_EQ(stream.Bytes(), "abcdXYZ");
    // Position 9 on 7 bytes leaves offsets 7 and 8 unwritten; they become zeros, and the one-byte
    // write leaves the position at 10.
    stream.SetPosition(9);
    stream.Write("!", 1);
    EXPECT_EQ(stream.Bytes(), std::string("abcdXYZ\0\0!", 10));
    EXPECT_EQ(stream.Position(), 10);
}

TEST(MemoryStream, ReadsUpToTheEndAndReadBufferFailsWhenShort) {
    MemoryStream stream(std::string("12345"));
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 3), 3);
    EXPECT_EQ(stream.Read(buffer, 8), 2);
    EXPECT_EQ(stream.Read(buffer, 8), 0);

    // From offset 2 only 3 of the 4 bytes asked for remain, so ReadBuffer throws an EReadError
    // rather than reading short as Read does.
    stream.SetPosition(2);
    try {
        stream.ReadBuffer(buffer, 4);
        FAIL() << "no error";
    } catch (const sigilano::EReadError& error) {
        EXPECT_STREQ(error.what(), "Stream read error");
        EXPECT_STREQ(error.Kind(), "EReadError");
    }
}

TEST(MemoryStream, SetSizeCutsOrLengthensWithZeros) {
    MemoryStream stream(std::string("abcdef"));
    stream.SetPosition(6);
    stream.SetSize(2);
    EXPECT_EQ(stream.Bytes(), "ab");
    EXPECT_EQ(stream.Position(), 2);
    stream.SetSize(4);
    EXPECT_EQ(stream.Bytes(), std::string("ab\0\0", 4));
}

TEST(ReadOnlyStream, RefusesWrites) {
    sigilano::ReadOnlyStream stream("abc");
    EXPECT_THROW(stream.Write("x", 1), sigilano::EWriteError);
}

} // namespace
