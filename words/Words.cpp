/*
 * Builds the sentences whose wording depends on data: the program's title, the error box text,
 * refusals, notices and the tool's error lines. Most functions join fixed Spanish or English words
 * with numbers taken from an error or a count. ApplicationTitle walks a file name as UTF-8 through
 * NextCodePoint and Lower to recase it. ArmourProblem turns what sigilano::FindArmourProblem
 * reports into a sentence, quoting lines through Quoted and LineNamed. Nothing here keeps state,
 * so each call stands alone.
 */
#include "words/Words.h"

#include "format/ArmourProblem.h"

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
    char32_t code;
    const std::size_t length = sigilano::Utf8SequenceAt(text, at, code);
    // A length of 0 means no whole sequence starts here: the byte becomes a code of its own and
    // `at` moves by one, so a walk always advances.
    if (length == 0) return static_cast<unsigned char>(text[at++]);
    at += length;
    return code;
}

// The small letter of the capitals a program's name is likely to have:
// Latin (with Latin-1 and Latin Extended-A), Greek and Cyrillic.
char32_t Lower(char32_t c) {
    // In each of these blocks a capital sits 32 below its small letter: 'A' (0x41) gives 0x61,
    // U+00C0 gives U+00E0, U+0391 gives U+03B1 and U+0410 gives U+0430. U+00D7 and U+03A2 are left
    // out.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 32;
    // These capitals sit 80 below their small forms: U+0401 gives U+0451.
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x149 && c != 0x178) {
        // Pairs: capital even, small odd; from U+0139 to U+0148 and U+0179
        // to U+017E the other way round.
        const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // For example, U+0100 is even and outside the odd ranges, so it gives U+0101. U+0139 is
        // odd and inside them, so it gives U+013A. U+0101 returns unchanged.
        if ((c % 2 == 1) == oddCapitals) return c + 1;
        return c;
    }
    // This capital's small letter lies outside the block, at U+00FF.
    if (c == 0x178) return 0xFF;
    return c;
}

// Gives at least four upper-case hex digits: U+4E2D gives "4E2D" and U+00E9 gives "00E9". A code
// above U+FFFF gives more digits, which still fit the buffer.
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
    // '.' is 0x2E. "Error al cargar el archivo" gains a period, while a text ending in '.', ')'
    // (0x29) or a space is left as it is. An empty text stays empty.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

std::string ApplicationTitle(std::string_view programPath) {
#ifdef _WIN32
    const std::size_t slash = programPath.find_last_of("\\/");
#else
    const std::size_t slash = programPath.rfind('/');
#endif
    // With no folder separator, the whole path is the name.
    std::string_view name = programPath.substr(slash == std::string_view::npos ? 0 : slash + 1);
    // Everything from the first '.' on is dropped, so "a.b.exe" gives "a". With no '.', find gives
    // npos and the whole name is kept.
    name = name.substr(0, name.find('.'));
    std::string title;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t start = at;
        // Traced on Windows, "C:\x\ÉLAN.exe" gives "Élan": É comes first and is kept as it is, and
        // L, A and N are lowered.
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
    // A code point of 0 marks bytes that could not be read as characters. The exception's message
    // then tells an odd UTF-16 length apart from bad UTF-8.
    if (error.CodePoint() == 0 && std::string_view(error.what()) == sigilano::kNotUtf16)
        return "El texto no es UTF-16 válido: tiene un número impar de bytes (" + where + ")";
    if (error.CodePoint() == 0) return "El texto no es UTF-8 válido (" + where + ")";
    // Half of a UTF-16 pair, which no UTF-8 can show.
    if (error.CodePoint() >= 0xD800 && error.CodePoint() <= 0xDFFF)
        return "El texto no es UTF-16 válido: U+" + Hex4(error.CodePoint()) +
               " es media pareja sin la otra mitad (" + where + ")";
    // Any other code point is a real character that the 8-bit set lacks, shown both as itself and
    // as its code.
    return "El carácter «" + sigilano::Utf8Character(error.CodePoint()) + "» (U+" +
           Hex4(error.CodePoint()) + ") de la " + where +
           " no existe en el juego de caracteres de 8 bits (Windows-1252)";
}

std::string NotRegularFileText(const sigilano::ENotRegularFile& error) {
    using What = sigilano::ENotRegularFile::What;
    const char* what = "Is not a regular file";
    // What::Other keeps the general reason set above.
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

std::string NoDisplayText(std::string_view display) {
    const std::string_view consequence = ": las ventanas no se pueden crear";
    if (display.empty())
        return "no hay pantalla (ni DISPLAY ni WAYLAND_DISPLAY)" + std::string(consequence);
    return "no se puede abrir la pantalla «" + std::string(display) + "»" +
           std::string(consequence);
}

std::string PictureNotLoaded(std::string_view resource) {
    return "Cannot load picture \"" + std::string(resource) + "\"";
}

std::string CutArmourNotice(std::int64_t missing) {
    // Rounds up to whole lines of 64: 130 missing gives (130+63)/64 = 3 lines. Any count from 1 to
    // 64 gives 1, which is worded as one line of 64 or less.
    const std::int64_t lines = (missing + 63) / 64;
    std::string notice = "Al texto armado le faltan " + std::to_string(missing) +
                         (missing == 1 ? " carácter" : " caracteres") + " al final (";
    notice +=
        lines == 1 ? "una línea de 64 o menos" : "unas " + std::to_string(lines) + " líneas de 64";
    return notice +
           "): el final del mensaje no se puede leer. Suele pasar cuando un programa de correo "
           "acorta un mensaje largo.";
}

std::string TypedPasswordTooLong(std::size_t limit) {
    return "El password escrito pasa de " + std::to_string(limit) + " bytes";
}

std::string PasswordLineTooLong(std::size_t limit) {
    return "La primera línea del archivo de password pasa de " + std::to_string(limit) + " bytes";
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
    // The kinds in kWhat are all different, so at most one gloss is added. Any other kind leaves
    // only the tool's name before the message.
    for (const auto& [known, what] : kWhat)
        if (kind == known) line += std::string(what) + ": ";
    // The one refusal of the format's own among the program's Spanish ones.
    if (kind == "EInvalidOperation" && message == sigilano::kMessageTooLong)
        line += "el texto es demasiado largo para el formato: ";
    return line + std::string(message);
}

namespace {

// A line of text, shown as far as a reader needs to find it.
std::string Quoted(std::string_view line) {
    // Only the first 40 bytes are converted. In the 8-bit set each byte is one character, so this
    // is 40 characters, and "…" marks that more follow.
    std::string shown = sigilano::AnsiToUtf8(line.substr(0, 40));
    if (line.size() > 40) shown += "…";
    return "«" + shown + "»";
}

std::string LineNamed(std::size_t number, std::string_view text) {
    return "en la línea " + std::to_string(number) + " (" + Quoted(text) + ")";
}

} // namespace

std::string ArmourProblem(std::string_view text) {
    using Kind = sigilano::ArmourProblem::Kind;
    // FindArmourProblem does the searching; this function only words what it reports.
    const sigilano::ArmourProblem problem = sigilano::FindArmourProblem(text);
    switch (problem.kind) {
    case Kind::None:
        return {};
    case Kind::Quoted:
        return "el texto armado está citado como en un correo: sus líneas empiezan por «>»; "
               "quite esas marcas y vuelva a intentarlo";
    case Kind::TextAround: {
        std::string said = "hay texto alrededor del texto armado (líneas " +
                           std::to_string(problem.firstArmourLine) + " a " +
                           std::to_string(problem.lastArmourLine) + "): ";
        // A line number of 0 means there is no stray line on that side. Either side may be named,
        // or both, joined by "; ".
        if (problem.lineBefore > 0)
            said += "antes, " + LineNamed(problem.lineBefore, problem.textBefore);
        if (problem.lineAfter > 0) {
            if (problem.lineBefore > 0) said += "; ";
            said += "después, " + LineNamed(problem.lineAfter, problem.textAfter);
        }
        return said + "; deje solo las líneas del texto armado";
    }
    case Kind::NotADigit:
        return "la línea " + std::to_string(problem.line) + ", columna " +
               std::to_string(problem.column) + " tiene «" +
               sigilano::AnsiToUtf8(std::string_view(&problem.character, 1)) +
               "», que no es un carácter del texto armado (A-Z, a-z, 0-9, + y /, con = al "
               "final)";
    }
    // Reached only for a kind value that none of the cases names.
    return {};
}

} // namespace words
