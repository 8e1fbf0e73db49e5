#include "words/Words.h"

#include "errors/Errors.h"
#include "text/Text.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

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

std::string NotRegularFileText(const sigilano::ENotRegularFile& error) {
    using What = sigilano::ENotRegularFile::What;
    const char* what = "Is not a regular file";
    switch (error.Is()) {
    case What::Fifo:
        what = "Is a named pipe (FIFO), not a regular file";
        break;
    case What::CharacterDevice:
        what = "Is a character device, not a regular file";
        break;
    case What::BlockDevice:
        what = "Is a block device, not a regular file";
        break;
    case What::Socket:
        what = "Is a socket, not a regular file";
        break;
    case What::Other:
        break;
    }
    return "Cannot open file \"" + error.Path() + "\". " + what;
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
    // The kinds whose messages are the format's own, in English.
    static constexpr std::pair<std::string_view, std::string_view> kWhat[] = {
        {"EReadError", "error de lectura"},
        {"EWriteError", "error de escritura"},
        {"EFOpenError", "no se puede abrir el archivo"},
        {"EFCreateError", "no se puede crear el archivo"},
        {"EStreamError", "error de flujo"},
        {"EOutOfMemory", "memoria insuficiente"},
    };
    std::string line = std::string(kToolName) + ": ";
    for (const auto& [known, what] : kWhat)
        if (kind == known) line += std::string(what) + ": ";
    // The one refusal of the format's own among the program's Spanish ones.
    if (kind == "EInvalidOperation" && message == sigilano::kMessageTooLong)
        line += "el texto es demasiado largo para el formato: ";
    return line + std::string(message);
}

namespace {

struct Line {
    std::size_t number; // 1-based
    std::string_view text;
};

std::vector<Line> Lines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        lines.push_back({lines.size() + 1, text.substr(at, end - at)});
        at = end;
        if (at < text.size() && text[at] == '\r') ++at;
        if (at < text.size() && text[at] == '\n') ++at;
    }
    return lines;
}

bool IsDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

std::string_view Trimmed(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// A line as the armour has them: base64 digits, "=" only at its end.
bool IsArmourLine(std::string_view line) {
    line = Trimmed(line);
    const std::size_t digits = line.find_last_not_of('=') + 1;
    if (digits == 0 || line.size() - digits > 2) return false;
    return std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(digits), IsDigit);
}

// A line of text, shown as far as a reader needs to find it.
std::string Quoted(std::string_view line) {
    line = Trimmed(line);
    std::string shown = sigilano::AnsiToUtf8(line.substr(0, 40));
    if (line.size() > 40) shown += "…";
    return "«" + shown + "»";
}

std::string LineNamed(const Line& line) {
    return "en la línea " + std::to_string(line.number) + " (" + Quoted(line.text) + ")";
}

} // namespace

std::string ArmourProblem(std::string_view text) {
    std::vector<Line> lines;
    for (const Line& line : Lines(text))
        if (!Trimmed(line.text).empty()) lines.push_back(line);
    if (lines.empty()) return {};

    if (std::all_of(lines.begin(), lines.end(),
                    [](const Line& line) { return Trimmed(line.text).front() == '>'; }))
        return "el texto armado está citado como en un correo: sus líneas empiezan por «>»; "
               "quite esas marcas y vuelva a intentarlo";

    // The longest run of armoured lines, one after the other.
    std::size_t best = 0, bestLength = 0;
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t j = i;
        while (j < lines.size() && IsArmourLine(lines[j].text) &&
               (j == i || lines[j].number == lines[j - 1].number + 1))
            ++j;
        if (j - i > bestLength) best = i, bestLength = j - i;
        i = std::max(j, i + 1);
    }
    if (bestLength > 0 && bestLength < lines.size()) {
        std::string said = "hay texto alrededor del texto armado (líneas " +
                           std::to_string(lines[best].number) + " a " +
                           std::to_string(lines[best + bestLength - 1].number) + "): ";
        if (best > 0) said += "antes, " + LineNamed(lines[0]);
        if (best + bestLength < lines.size()) {
            if (best > 0) said += "; ";
            said += "después, " + LineNamed(lines[best + bestLength]);
        }
        return said + "; deje solo las líneas del texto armado";
    }

    // The first character that is no digit, outside the padding.
    for (const Line& line : lines) {
        const std::string_view digits = line.text.substr(0, line.text.find_last_not_of("= \t") + 1);
        for (std::size_t column = 0; column < digits.size(); ++column) {
            const char c = digits[column];
            if (IsDigit(c) || c == ' ' || c == '\t') continue;
            const std::string character = sigilano::AnsiToUtf8(std::string_view(&c, 1));
            return "la línea " + std::to_string(line.number) + ", columna " +
                   std::to_string(column + 1) + " tiene «" + character +
                   "», que no es un carácter del texto armado (A-Z, a-z, 0-9, + y /, con = al "
                   "final)";
        }
    }
    return {};
}

} // namespace words
