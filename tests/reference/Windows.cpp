/*
 * Supplies the same two reference functions on Windows: a single AES-256 block in ECB mode through
 * CNG, and Base64 through CryptBinaryToStringA. Check turns any failing NTSTATUS into a
 * runtime_error naming the step.
 */
#include "Reference.h"

#include <windows.h>

#include <bcrypt.h>
#include <stdexcept>
#include <wincrypt.h>

namespace reference {
namespace {

void Check(NTSTATUS status, const char* what) {
    if (!BCRYPT_SUCCESS(status)) throw std::runtime_error(std::string("CNG: ") + what);
}

} // namespace

Block AesBlock(const Key& key, const Block& in, bool encrypt) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    Check(::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_AES_ALGORITHM, nullptr, 0), "AES");
    // ECB mode lets one block be processed with no IV; sizeof on the wide literal counts its
    // terminating null.
    Check(::BCryptSetProperty(algorithm, BCRYPT_CHAINING_MODE,
                              reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_ECB)),
                              sizeof BCRYPT_CHAIN_MODE_ECB, 0),
          "ECB");
    BCRYPT_KEY_HANDLE handle = nullptr;
    Check(::BCryptGenerateSymmetricKey(algorithm, &handle, nullptr, 0,
                                       const_cast<PUCHAR>(key.data()),
                                       static_cast<ULONG>(key.size()), 0),
          "key");
    Block out{};
    ULONG written = 0;
    // The CNG calls take a non-const input pointer, so they are given a copy of the block.
    Block copy = in;
    const NTSTATUS status = encrypt ? ::BCryptEncrypt(handle, copy.data(), 16, nullptr, nullptr, 0,
                                                      out.data(), 16, &written, 0)
                                    : ::BCryptDecrypt(handle, copy.data(), 16, nullptr, nullptr, 0,
                                                      out.data(), 16, &written, 0);
    ::BCryptDestroyKey(handle);
    ::BCryptCloseAlgorithmProvider(algorithm, 0);
    // The status is checked only after both handles are released, so a failed encrypt or decrypt
    // throws without leaking them.
    Check(status, encrypt ? "encrypt" : "decrypt");
    if (written != 16) throw std::runtime_error("CNG: short block");
    return out;
}

std::string Base64(const std::string& bytes) {
    if (bytes.empty()) return {};
    const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
    const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    DWORD length = 0;
    ::CryptBinaryToStringA(data, static_cast<DWORD>(bytes.size()), flags, nullptr, &length);
    std::string text(length, '\0');
    if (!::CryptBinaryToStringA(data, static_cast<DWORD>(bytes.size()), flags, text.data(),
                                &length))
        throw std::runtime_error("CryptBinaryToStringA failed");
    // On success, length becomes the count written, not counting the terminating null, so resize
    // drops it; NOCRLF keeps the text on one line.
    text.resize(length);
    return text;
}

} // namespace reference
