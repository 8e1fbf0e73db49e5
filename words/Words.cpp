#include "words/Words.h"

#include "message/Errors.h"
#include "message/Text.h"

#include <cstdio>

namespace words {
namespace {

// The code point of the UTF-8 sequence at `at`, which moves past it. A byte
// that starts no whole sequence stands for itself.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= text.size() || (byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return lead;
        }
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    at += length;
    return code;
}

// The small letter of the capitals a program's name is likely to have:
// Latin (with Latin-1 and Latin Extended-A), Greek and Cyrillic.
char32_t Lower(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x149 && c != 0x178) {
        // Pairs: capital even, small odd; from U+0139 to U+0148 and U+0179
        // to U+017E the other way round.
        const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if ((c % 2 == 1) == oddCapitals) return c + 1;
        return c;
    }
    if (c == 0x178) return 0xFF;
    return c;
}

std::string Hex4(char32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(code));
    return text;
}

} // namespace

std::string FileFilter() {
    return std::string(kFileFilterName) + " (" + std::string(kFileFilterPattern) + ")";
}

std::string ErrorBoxText(std::string_view message) {
    // The last byte of a multi-byte character is above 0x2E, as the
    // character itself is.
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

std::string ApplicationTitle(std::string_view programPath) {
#ifdef _WIN32
    const std::size_t slash = programPath.find_last_of("\\/");
#else
    const std::size_t slash = programPath.rfind('/');
#endif
    std::string_view name = programPath.substr(slash == std::string_view::npos ? 0 : slash + 1);
    name = name.substr(0, name.find('.'));
    std::string title;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t start = at;
        const char32_t code = NextCodePoint(name, at);
        // The first character as it is, and so a byte that is no UTF-8.
        if (start == 0 || (at - start == 1 && code >= 0x80))
            title.append(name.substr(start, at - start));
        else
            title += sigilano::Utf8Character(Lower(code));
    }
    return title;
}

std::string RefusalText(const sigilano::EEncodingError& error) {
    const std::string where =
        "línea " + std::to_string(error.Line()) + ", columna " + std::to_string(error.Column());
    if (error.CodePoint() == 0) return "El texto no es UTF-8 válido (" + where + ")";
    return "El carácter «" + sigilano::Utf8Character(error.CodePoint()) + "» (U+" +
           Hex4(error.CodePoint()) + ") de la " + where +
           " no existe en el juego de caracteres de 8 bits (Windows-1252)";
}

std::string ApplicationErrorText(std::string_view kind, std::string_view module,
                                 std::string_view step, std::string_view message) {
    return "Exception " + std::string(kind) + " in module " + std::string(module) + " while " +
           std::string(step) + ".\n\n" + ErrorBoxText(message);
}

std::string PictureNotLoaded(std::string_view resource) {
    return "Cannot load picture \"" + std::string(resource) + "\"";
}

std::string TypedPasswordTooLong(std::size_t limit) {
    return "El password escrito pasa de " + std::to_string(limit) + " bytes";
}

std::string PasswordLineTooLong(std::size_t limit) {
    return "La primera línea del fichero de password pasa de " + std::to_string(limit) + " bytes";
}

std::string ToolErrorLine(std::string_view kind, std::string_view message) {
    return std::string(kToolName) + ": " + std::string(message) + " (" + std::string(kind) + ")";
}

} // namespace words
