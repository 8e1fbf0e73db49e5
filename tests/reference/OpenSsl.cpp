/*
 * Gives the tests a second, independent AES-256 block cipher and Base64 encoder built on OpenSSL's
 * EVP calls, to check the project's own results against.
 */
#include "Reference.h"

#include <openssl/evp.h>

namespace reference {

Block AesBlock(const Key& key, const Block& in, bool encrypt) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0);
    // With padding off, one update on exactly 16 bytes yields the whole block at once; no final
    // call is needed.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    Block out{};
    int length = 0;
    EVP_CipherUpdate(ctx, out.data(), &length, in.data(), 16);
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

std::string Base64(const std::string& bytes) {
    // Four characters per started 3-byte group plus the terminating NUL: 5 bytes give 4 × 3 + 1 =
    // 13.
    std::string flat(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(flat.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    flat.resize(static_cast<std::size_t>(n));
    return flat;
}

} // namespace reference
