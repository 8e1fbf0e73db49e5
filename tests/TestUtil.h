// Small helpers shared by the tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace testutil {

// Reads in binary mode so line ends stay as stored; a file that cannot be opened gives an empty
// string, just as an empty file does.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates first, so a shorter write leaves no old tail behind; a failed open or write is not
// reported.
inline void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The names in a folder, sorted: what a failed step must leave as it was.
inline std::vector<std::string> Names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // Sorted because directory_iterator gives no fixed order, so two listings compare equal
    // whenever they hold the same names.
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the low 8 bits of each draw, so a given seed always gives the same bytes and a failing
// round can be repeated.
inline std::string RandomBytes(std::mt19937& rng, std::size_t count) {
    std::string bytes(count, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(rng() & 0xFF);
    return bytes;
}

// Lowercase, high half first: the byte 0xA0 gives "a0".
inline std::string Hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Reads two digits at a time; an odd last digit is dropped, so "abc" gives the single byte 0xab.
inline std::string FromHex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

// The known-answer vectors made by data/make-vectors.sh with openssl.
inline const char* const kVectors[] = {"empty",     "one-byte",     "sixteen",
                                       "seventeen", "accents-crlf", "long-password",
                                       "exact-32",  "space",        "four-lines"};

// For example, VectorPath("empty", "text") gives the test data folder followed by
// "/vectors/empty.text".
inline std::string VectorPath(const std::string& name, const char* part) {
    return std::string(SIGILANO_TEST_DATA) + "/vectors/" + name + "." + part;
}

} // namespace testutil
