// The independent implementations the tests compare against: standard
// AES-256 and base64 as the platform's own cryptography library does them
// (OpenSSL on Linux, the system's CNG and CryptoAPI on Windows).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace reference {

using Block = std::array<std::uint8_t, 16>;
using Key = std::array<std::uint8_t, 32>;

// One block of standard AES-256 under `key`, encrypted or decrypted.
Block AesBlock(const Key& key, const Block& in, bool encrypt);

// Plain base64 of `bytes`, one line, no line breaks.
std::string Base64(const std::string& bytes);

} // namespace reference
