// UTF-8, the program's encoding for names and messages, to and from the
// UTF-16 of the Windows wide-character API.
#pragma once

#include <string>
#include <string_view>

namespace sigilano {

// Bytes that are not UTF-8 become U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

} // namespace sigilano
