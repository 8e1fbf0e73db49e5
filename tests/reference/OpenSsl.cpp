#include "Reference.h"

#include <openssl/aes.h>
#include <openssl/evp.h>

namespace reference {

Block AesBlock(const Key& key, const Block& in, bool encrypt) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    Block out{};
    int length = 0;
    EVP_CipherUpdate(ctx, out.data(), &length, in.data(), 16);
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

std::optional<std::array<std::uint32_t, 60>> KeySchedule(const Key& key) {
    // Its portable C code holds the words as numbers; its x86-64 assembly
    // keeps them as bytes in memory order, which reads byte-swapped here.
    AES_KEY schedule;
    AES_set_encrypt_key(key.data(), 256, &schedule);
    const std::uint32_t first = std::uint32_t{key[0]} << 24 | std::uint32_t{key[1]} << 16 |
                                std::uint32_t{key[2]} << 8 | key[3];
    const bool swapped = schedule.rd_key[0] != first;
    std::array<std::uint32_t, 60> words{};
    for (int i = 0; i < 60; ++i)
        words[i] = swapped ? __builtin_bswap32(schedule.rd_key[i]) : schedule.rd_key[i];
    return words;
}

std::string Base64(const std::string& bytes) {
    std::string flat(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(flat.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    flat.resize(static_cast<std::size_t>(n));
    return flat;
}

const char* Name() {
    return "OpenSSL";
}

} // namespace reference
