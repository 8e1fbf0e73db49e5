// libFuzzer: -max_len=1048576 -timeout=2 -rss_limit_mb=1024 -malloc_limit_mb=16
//
// EncryptMessage then DecryptMessage under the same password gives back the
// text, byte for byte, whatever the text and the password.
//
// Input: one byte n, then n bytes of password (at most 40), then the text.
#include "format/Message.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t n = std::min<std::size_t>(data[0] % 41, size - 1);
    const std::string_view password(reinterpret_cast<const char*>(data + 1), n);
    const std::string_view text(reinterpret_cast<const char*>(data + 1 + n), size - 1 - n);
    if (sigilano::DecryptMessage(sigilano::EncryptMessage(text, password), password) != text)
        std::abort();
    return 0;
}
