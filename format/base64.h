// Base64 armour: the text form of an encrypted message.
//
// Written layout (fixed, other copies of the program read and write it):
// RFC 4648 base64 with the standard alphabet and "=" padding, in lines of 64
// characters, the last line holding the rest (1 to 64), every line followed
// by CR LF. No header, no footer, no other white space.
#pragma once

#include "format/Streams.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sigilano {

// The armoured form of `count` bytes. The empty text when memory for it
// cannot be had, as the codec reports failure without an error.
std::string BytesToBase64(const void* data, std::size_t count);

// The same into `out`, which has room for ArmouredLength(count) characters;
// returns how many it wrote. A text encoded a piece at a time, every piece
// but the last a whole number of lines (a multiple of 48 bytes), is the
// whole text's armour.
std::size_t BytesToBase64(const void* data, std::size_t count, char* out);

// Decodes the whole of `text` and writes the bytes to `sink` at its position.
// Nothing is written, and nothing is reported, when the text is not base64;
// the caller learns of that from the sink. A sink that cannot take the bytes
// throws its own error.
//
// Accepted, beyond what BytesToBase64 writes, because mail programs re-wrap
// and indent pasted text: CR, LF, space and tab anywhere, so lines of any
// length and any line ends. Padding: a final group of 2 or 3 characters may
// carry its "==" or "=" or leave it out; a group of 4 takes none, not even
// "====". Rejected: any other character, a lone final character, "=" anywhere
// but as that padding, anything but white space after the padding, and a
// final group whose unused low bits are not zero (no two texts decode to the
// same bytes).
void Base64ToStream(std::string_view text, Stream& sink);

// Whether `c` is one of the alphabet's 64 digits ("=" is padding, not one).
inline bool IsBase64Digit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// The number of characters BytesToBase64 writes for `count` bytes.
std::size_t ArmouredLength(std::size_t count);

// Base64ToStream's rules for a text that comes in pieces (a file read a
// piece at a time), checked as it goes instead of first: each piece's bytes
// come out as soon as it is decoded, and a text that is not base64 throws
// EReadError ("Stream read error") at the piece that shows it, or at the end.
class Base64Decoder {
public:
    // Decodes `piece`, the next part of the text, into `out`, which has room
    // for piece.size() / 4 * 3 + 3 bytes; returns how many it wrote.
    std::size_t Decode(std::string_view piece, unsigned char* out);
    // The end of the text: checks its last group and writes the 1 or 2 bytes
    // a short one holds into `out`; returns how many.
    std::size_t Finish(unsigned char* out);

private:
    std::uint32_t bits_ = 0; // the group so far
    int digits_ = 0;         // in it
    int pads_ = 0;           // "=" seen; only white space may follow them
};

} // namespace sigilano
