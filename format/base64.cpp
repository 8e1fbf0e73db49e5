#include "format/base64.h"

#include "errors/Errors.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

namespace sigilano {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLineChars = 64;
constexpr std::size_t kLineBytes = kLineChars / 4 * 3;

// Character classes for decoding: 0..63 a digit's value, then these.
constexpr std::uint8_t kSpace = 64;
constexpr std::uint8_t kPad = 65;
constexpr std::uint8_t kInvalid = 66;

constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
    std::array<std::uint8_t, 256> table{};
    table.fill(kInvalid);
    for (std::uint8_t v = 0; v < 64; ++v)
        table[static_cast<unsigned char>(kAlphabet[v])] = v;
    table['\r'] = table['\n'] = table[' '] = table['\t'] = kSpace;
    table['='] = kPad;
    return table;
}
constexpr std::array<std::uint8_t, 256> kDecode = MakeDecodeTable();

// The two digits of every 12 bits, so that a group of three bytes is
// written with two lookups.
constexpr std::array<std::array<char, 2>, 4096> MakePairTable() {
    std::array<std::array<char, 2>, 4096> table{};
    for (std::size_t v = 0; v < table.size(); ++v)
        table[v] = {kAlphabet[v >> 6], kAlphabet[v & 63]};
    return table;
}
constexpr std::array<std::array<char, 2>, 4096> kPairs = MakePairTable();

inline char* EncodeGroup(const unsigned char* in, char* out) {
    const std::uint32_t v = std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
    std::memcpy(out, kPairs[v >> 12].data(), 2);
    std::memcpy(out + 2, kPairs[v & 0xFFF].data(), 2);
    return out + 4;
}

// Checks the whole text and returns the number of bytes it decodes to, or
// nothing when it is not base64 as the header describes.
std::optional<std::size_t> DecodedSize(std::string_view text) {
    std::size_t digits = 0, pads = 0;
    std::uint8_t last = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        // Whole groups of four digits are the common case: one test for all.
        if (end - p >= 4 && pads == 0) {
            const std::uint8_t a = kDecode[static_cast<unsigned char>(p[0])];
            const std::uint8_t b = kDecode[static_cast<unsigned char>(p[1])];
            const std::uint8_t c = kDecode[static_cast<unsigned char>(p[2])];
            const std::uint8_t d = kDecode[static_cast<unsigned char>(p[3])];
            if ((a | b | c | d) < 64) {
                digits += 4;
                last = d;
                p += 4;
                continue;
            }
        }
        const std::uint8_t v = kDecode[static_cast<unsigned char>(*p++)];
        if (v < 64) {
            if (pads != 0) return std::nullopt;
            ++digits;
            last = v;
        } else if (v == kPad) {
            ++pads;
        } else if (v != kSpace) {
            return std::nullopt;
        }
    }
    const std::size_t tail = digits % 4;
    if (tail == 1) return std::nullopt;
    // Padding completes a final group of 2 or 3 digits; after a whole group
    // of 4 there is nothing to complete.
    if (pads != 0 && (tail == 0 || pads != 4 - tail)) return std::nullopt;
    // The unused low bits of the final digit must be zero.
    if (tail == 2 && (last & 0x0F) != 0) return std::nullopt;
    if (tail == 3 && (last & 0x03) != 0) return std::nullopt;
    return digits / 4 * 3 + (tail == 0 ? 0 : tail - 1);
}

// Characters decoded at a time by Base64ToStream: 48 KiB of bytes, big
// enough that a write per piece costs nothing, small enough to stay in the
// nearest caches.
constexpr std::size_t kPieceChars = 65536;

[[noreturn]] void Refuse() {
    throw EReadError(kStreamReadError);
}

inline unsigned char* Emit(std::uint32_t group, unsigned char* out) {
    out[0] = static_cast<unsigned char>(group >> 16);
    out[1] = static_cast<unsigned char>(group >> 8);
    out[2] = static_cast<unsigned char>(group);
    return out + 3;
}

} // namespace

std::size_t ArmouredLength(std::size_t count) {
    const std::size_t chars = (count + 2) / 3 * 4;
    return chars + 2 * ((chars + kLineChars - 1) / kLineChars);
}

std::string BytesToBase64(const void* data, std::size_t count) {
    std::string text;
    try {
        text.resize(ArmouredLength(count));
    } catch (const std::bad_alloc&) {
        return {};
    } catch (const std::length_error&) {
        return {};
    }
    BytesToBase64(data, count, text.data());
    return text;
}

std::size_t BytesToBase64(const void* data, std::size_t count, char* const start) {
    const auto* in = static_cast<const unsigned char*>(data);
    char* out = start;

    std::size_t left = count;
    while (left >= kLineBytes) {
        for (std::size_t g = 0; g < kLineBytes / 3; ++g, in += 3)
            out = EncodeGroup(in, out);
        *out++ = '\r';
        *out++ = '\n';
        left -= kLineBytes;
    }
    if (left > 0) {
        for (; left >= 3; left -= 3, in += 3)
            out = EncodeGroup(in, out);
        if (left > 0) {
            const unsigned char rest[3] = {in[0], left == 2 ? in[1] : std::uint8_t{0}, 0};
            EncodeGroup(rest, out);
            out[3] = '=';
            if (left == 1) out[2] = '=';
            out += 4;
        }
        *out++ = '\r';
        *out++ = '\n';
    }
    return static_cast<std::size_t>(out - start);
}

std::size_t Base64Decoder::Decode(std::string_view piece, unsigned char* const start) {
    unsigned char* out = start;
    const char* p = piece.data();
    const char* const end = p + piece.size();
    while (p < end) {
        // Whole groups of four digits, the common case, one step each, up
        // to the next line break.
        if (digits_ == 0 && pads_ == 0) {
            for (; end - p >= 4; p += 4) {
                const std::uint32_t a = kDecode[static_cast<unsigned char>(p[0])];
                const std::uint32_t b = kDecode[static_cast<unsigned char>(p[1])];
                const std::uint32_t c = kDecode[static_cast<unsigned char>(p[2])];
                const std::uint32_t d = kDecode[static_cast<unsigned char>(p[3])];
                if ((a | b | c | d) >= 64) break;
                out = Emit(a << 18 | b << 12 | c << 6 | d, out);
            }
            if (p == end) break;
        }
        // A digit at a time where white space breaks a group, and at the end.
        const std::uint8_t v = kDecode[static_cast<unsigned char>(*p++)];
        if (v < 64) {
            if (pads_ != 0) Refuse();
            bits_ = bits_ << 6 | v;
            if (++digits_ == 4) {
                out = Emit(bits_, out);
                digits_ = 0;
            }
        } else if (v == kPad) {
            ++pads_;
        } else if (v != kSpace) {
            Refuse();
        }
    }
    return static_cast<std::size_t>(out - start);
}

std::size_t Base64Decoder::Finish(unsigned char* out) {
    // The same rules as DecodedSize's, on the last group.
    if (digits_ == 1) Refuse();
    if (pads_ != 0 && (digits_ == 0 || pads_ != 4 - digits_)) Refuse();
    const std::uint32_t last = bits_ & 63;
    if (digits_ == 2) {
        if ((last & 0x0F) != 0) Refuse();
        out[0] = static_cast<unsigned char>(bits_ >> 4);
        return 1;
    }
    if (digits_ == 3) {
        if ((last & 0x03) != 0) Refuse();
        out[0] = static_cast<unsigned char>(bits_ >> 10);
        out[1] = static_cast<unsigned char>(bits_ >> 2);
        return 2;
    }
    return 0;
}

void Base64ToStream(std::string_view text, Stream& sink) {
    const std::optional<std::size_t> size = DecodedSize(text);
    if (!size || *size == 0) return;

    // The text is known to be good, so it is decoded through a small scratch
    // buffer rather than a second copy of the whole message.
    std::vector<unsigned char> scratch(std::min(text.size(), kPieceChars) / 4 * 3 + 3);
    Base64Decoder decoder;
    for (std::size_t at = 0; at < text.size(); at += kPieceChars) {
        const std::size_t n = decoder.Decode(text.substr(at, kPieceChars), scratch.data());
        if (n > 0) sink.Write(scratch.data(), static_cast<std::int64_t>(n));
    }
    const std::size_t n = decoder.Finish(scratch.data());
    if (n > 0) sink.Write(scratch.data(), static_cast<std::int64_t>(n));
}

} // namespace sigilano
