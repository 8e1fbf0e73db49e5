/*
 * Takes invisible characters out of one line of mail text. InvisibleAt recognises one at a given
 * offset by its bytes, and WithoutInvisible scans with it, returning the line itself when there is
 * none and otherwise copying the other bytes into the caller's scratch string.
 */
#include "format/ArmourLine.h"

#include "text/Text.h"

namespace sigilano {

std::size_t InvisibleAt(std::string_view line, std::size_t at, bool refused) {
    // Reads past the end as 0, which matches no continuation byte, so a sequence cut off at the
    // line's end counts as visible.
    const auto byte = [&](std::size_t k) {
        return at + k < line.size() ? static_cast<unsigned char>(line[at + k]) : 0u;
    };
    switch (byte(0)) {
    case 0xAD:
        return 1;
    case 0xC2:
        return byte(1) == 0xAD ? 2 : 0;
    case 0xE2:
        if (byte(1) == 0x80 && byte(2) >= 0x8B && byte(2) <= 0x8D) return 3;
        return byte(1) == 0x81 && byte(2) == 0xA0 ? 3 : 0;
    case 0xEF:
        return byte(1) == 0xBB && byte(2) == 0xBF ? 3 : 0;
    case static_cast<unsigned char>(kSubstitute):
        return refused ? 1 : 0;
    default:
        return 0;
    }
}

std::string_view WithoutInvisible(std::string_view line, std::string& scratch, bool refused) {
    std::size_t at = 0;
    // Lines without any are nearly all of them: one look at each byte.
    while (at < line.size() && InvisibleAt(line, at, refused) == 0)
        ++at;
    if (at == line.size()) return line;
    // The result views `scratch`, so it stays valid only until the caller changes or reuses that
    // string.
    scratch.assign(line.substr(0, at));
    while (at < line.size()) {
        if (const std::size_t invisible = InvisibleAt(line, at, refused)) {
            at += invisible;
        } else {
            scratch += line[at++];
        }
    }
    return scratch;
}

} // namespace sigilano
