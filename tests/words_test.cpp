// The rules that make sentences of data, shared by every front-end.

#include "words/Words.h"

#include "errors/Errors.h"
#include "format/Message.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

TEST(Words, ErrorBoxAddsAPeriodUnlessTheMessageEndsAtOrBelowOne) {
    struct Row {
        const char* message;
        const char* shown;
    } rows[] = {
        {"Stream read error", "Stream read error."},
        {"", ""},
        {"Ya terminado.", "Ya terminado."},
        {"dos puntos:", "dos puntos:."},  // ':' is 0x3A, above '.'
        {"con espacio ", "con espacio "}, // 0x20
        {"guión-", "guión-"},             // 0x2D
        {"barra/", "barra/."},            // 0x2F
        {"acento á", "acento á."},        // a letter of two bytes
        {"línea\n", "línea\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(words::ErrorBoxText(row.message), row.shown) << row.message;
}

TEST(Words, TitleIsTheProgramNameUpToItsFirstDotLowerCasedAfterTheFirstCharacter) {
    struct Row {
        const char* path;
        const char* title;
    } rows[] = {
        {"/usr/bin/sigilano", "sigilano"},
        {"/usr/bin/MyTool.EXE", "Mytool"},
        {"/opt/x/my.tool.exe", "my"},
        {"abc.d", "abc"},
        {"/usr/bin/SIGILANO", "Sigilano"},
        {"SIGILANO.tar.gz", "Sigilano"},
        {"/opt/ÁRBOL", "Árbol"},   // the first character stays as it is
        {"/opt/aÑOS.bin", "años"}, // Latin-1
        {"/opt/ZŁOTY", "Złoty"},   // Latin Extended-A
        {"/opt/ДОМ", "Дом"},       // Cyrillic
        {"/opt/.hidden", ""},
        {"/opt/X\xC9Y", "X\xC9y"}, // a byte that is no UTF-8 stays as it is
    };
    for (const Row& row : rows)
        EXPECT_EQ(words::ApplicationTitle(row.path), row.title) << row.path;
#ifdef _WIN32
    EXPECT_EQ(words::ApplicationTitle("C:\\Programas\\Sigilano.exe"), "Sigilano");
#else
    EXPECT_EQ(words::ApplicationTitle("dir\\Name"), "dir\\name"); // "\" is a letter here
#endif
}

TEST(Words, RefusalNamesTheCharacterItsCodeAndWhereItStands) {
    EXPECT_EQ(words::RefusalText(sigilano::EEncodingError("x", 0x4E2D, 2, 5)),
              "El carácter «中» (U+4E2D) de la línea 2, columna 5 no existe en el juego de "
              "caracteres de 8 bits (Windows-1252)");
    EXPECT_EQ(words::RefusalText(sigilano::EEncodingError("x", 0x1F600, 1, 12)),
              "El carácter «😀» (U+1F600) de la línea 1, columna 12 no existe en el juego de "
              "caracteres de 8 bits (Windows-1252)");
    EXPECT_EQ(words::RefusalText(sigilano::EEncodingError("x", 0, 3, 1)),
              "El texto no es UTF-8 válido (línea 3, columna 1)");
    EXPECT_EQ(words::RefusalText(sigilano::EEncodingError(sigilano::kNotUtf16, 0, 1, 3)),
              "El texto no es UTF-16 válido: tiene un número impar de bytes (línea 1, columna 3)");
    // Half of a pair is named by its code, never by bytes that are no UTF-8.
    for (const char32_t half : {char32_t{0xD800}, char32_t{0xDBFF}, char32_t{0xDC00}})
        EXPECT_EQ(words::RefusalText(sigilano::EEncodingError("x", half, 2, 4)),
                  "El texto no es UTF-16 válido: U+" +
                      std::string(half == 0xD800   ? "D800"
                                  : half == 0xDBFF ? "DBFF"
                                                   : "DC00") +
                      " es media pareja sin la otra mitad (línea 2, columna 4)");
}

TEST(Words, ComposedSentences) {
    EXPECT_EQ(words::FileFilter(), "Archivo de Texto (*.txt)");
    EXPECT_EQ(words::ApplicationErrorText("EInvalidOperation", "/usr/bin/sigilano",
                                          words::kCreatingMainStep, "Cannot load picture"),
              "Exception EInvalidOperation in module /usr/bin/sigilano while creating the main "
              "window Form1.\n\nCannot load picture.");
    // The format's messages keep their words, after what went wrong in
    // Spanish; the program's own Spanish messages stand alone.
    EXPECT_EQ(words::ToolErrorLine("EReadError", "Stream read error"),
              "sigilano-cli: error de lectura: Stream read error");
    EXPECT_EQ(words::ToolErrorLine("EOutOfMemory", "Out of memory"),
              "sigilano-cli: memoria insuficiente: Out of memory");
    EXPECT_EQ(words::ToolErrorLine("EInvalidOperation", words::kPasswordRequired),
              "sigilano-cli: Se requiere de un password para continuar");
    EXPECT_EQ(words::ToolErrorLine("EInvalidOperation", sigilano::kMessageTooLong),
              "sigilano-cli: el texto es demasiado largo para el formato: Message longer than "
              "2147483647 bytes");
    EXPECT_EQ(words::TypedPasswordTooLong(1024), "El password escrito pasa de 1024 bytes");
    EXPECT_EQ(words::NoDisplayText(":99"),
              "no se puede abrir la pantalla «:99»: las ventanas no se pueden crear");
    EXPECT_EQ(words::NoDisplayText(""),
              "no hay pantalla (ni DISPLAY ni WAYLAND_DISPLAY): las ventanas no se pueden crear");
    EXPECT_EQ(words::JoinLines(words::kSampleLines, "\r\n").size(), 4 * 2 + 3 * 64 + 28u);
    // The boxes' title on Linux is the one the Windows program file gives.
    EXPECT_EQ(words::kBoxTitle, words::ApplicationTitle("Sigilano.exe"));
    // The host copy's name and description: the main window title's parts.
    EXPECT_EQ(words::kPageAppName, "Sigilano");
    EXPECT_EQ(words::kPageDescription,
              "Encriptación de Texto Segura - [Estandard AES - 256] Criptografía Simétrica");
}

// The tool calls a file "archivo", as the window does, and its own
// messages begin in small letters after "sigilano-cli: ".
// What damaged armour holds, in the user's words: one sentence a kind, with
// the lines and the character the format found, in UTF-8.
TEST(Words, ArmourProblemSaysWhatWasFound) {
    struct Row {
        const char* what;
        std::string text;
        std::string said;
    } rows[] = {
        {"armour as it stands", "ZAAAAAEj\r\nRWeJ\r\n", ""},
        {"quoted", "> ZAAAAAEj\r\n> RWeJ\r\n",
         "el texto armado está citado como en un correo: sus líneas empiezan por «>»; quite "
         "esas marcas y vuelva a intentarlo"},
        {"text before and after", "Hola:\r\nZAAAAAEj\r\nRWeJ\r\n\r\nAdi\xF3s\r\n",
         "hay texto alrededor del texto armado (líneas 2 a 3): antes, en la línea 1 («Hola:»); "
         "después, en la línea 5 («Adiós»); deje solo las líneas del texto armado"},
        {"text after", "ZAAAAAEj\r\nRWeJ\r\n--\r\n",
         "hay texto alrededor del texto armado (líneas 1 a 2): después, en la línea 3 («--»); "
         "deje solo las líneas del texto armado"},
        {"an 8-bit character",
         "ZA\xF1"
         "AAAEj\r\n",
         "la línea 1, columna 3 tiene «ñ», que no es un carácter del texto armado (A-Z, a-z, "
         "0-9, + y /, con = al final)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(words::ArmourProblem(row.text), row.said) << row.what;
}

TEST(Words, ToolSaysArchivo) {
    for (const std::string& text :
         {std::string(words::kToolUsage), std::string(words::kToolHelp),
          std::string(words::kNoTerminal), std::string(words::kPasswordFileMissing),
          std::string(words::kPasswordsDiffer), std::string(words::kForceHint),
          std::string(words::kToolPasswordFileRefusal), words::PasswordLineTooLong(1024),
          std::string(words::kNoArmourFound)}) {
        std::string lower = text;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(lower.find("fichero"), std::string::npos) << text;
    }
    EXPECT_EQ(words::kNoTerminal,
              "no hay terminal donde pedir el password; use --password-file ARCHIVO");
}

// How much of cut armour is missing, in characters and in lines of 64.
TEST(Words, CutArmourNamesWhatIsMissing) {
    const std::string cause =
        "): el final del mensaje no se puede leer. Suele pasar cuando un programa de correo "
        "acorta un mensaje largo.";
    const struct {
        std::int64_t missing;
        const char* said;
    } rows[] = {
        {1, "Al texto armado le faltan 1 carácter al final (una línea de 64 o menos"},
        {64, "Al texto armado le faltan 64 caracteres al final (una línea de 64 o menos"},
        {65, "Al texto armado le faltan 65 caracteres al final (unas 2 líneas de 64"},
        {92, "Al texto armado le faltan 92 caracteres al final (unas 2 líneas de 64"},
        {2796204, "Al texto armado le faltan 2796204 caracteres al final (unas 43691 líneas de 64"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(words::CutArmourNotice(row.missing), row.said + cause);
}

TEST(Words, AboutTextIsAsWritten) {
    int endingInSpace = 0;
    for (std::string_view line : words::kAboutLines)
        endingInSpace += !line.empty() && line.back() == ' ';
    EXPECT_EQ(endingInSpace, 10);
    EXPECT_EQ(words::kAboutLines[7].substr(0, 9), "cifrado  ");
    EXPECT_EQ(words::kAboutLines.front(), "Programación y diseño:");
    EXPECT_EQ(words::kAboutLines.back(), "A mi familia, por su paciencia de siempre.");

    // On a narrow screen the paragraphs run on, and the rest keeps its lines.
    const std::string flowing = words::FlowingText(words::kAboutLines, "\n");
    EXPECT_NE(flowing.find("(AES) encriptando la información en bloques, esto también"),
              std::string::npos);
    EXPECT_NE(flowing.find("cualquier mensaje.\n\nEn estos días"), std::string::npos);
    EXPECT_NE(flowing.find("\nwww.sigilano.example \n\nEste programa"), std::string::npos);
    EXPECT_EQ(flowing.find("la \n"), std::string::npos);
    EXPECT_EQ(std::count(flowing.begin(), flowing.end(), '\n'), 30 - 9);

    // The sample is real armoured text of a 145 to 160 byte message.
    const std::string message =
        sigilano::DecryptMessage(words::JoinLines(words::kSampleLines, "\r\n"), "sigilano");
    EXPECT_EQ(message, testutil::ReadFile(testutil::VectorPath("four-lines", "text")));
    EXPECT_TRUE(message.size() >= 145 && message.size() <= 160) << message.size();
}

} // namespace

// The page's buttons on a phone take a tap, not a key: a caption with an
// access key's "&" would have the page show it underlined and bind Alt
// with its letter beside the five buttons' own.
TEST(Words, PhoneButtonsHaveNoAccessKey) {
    const std::string_view five[] = {words::kEncryptCaption, words::kDecryptCaption,
                                     words::kOpenCaption, words::kSaveCaption,
                                     words::kAboutCaption};
    for (const std::string_view caption :
         {words::kShareCaption, words::kCopyCaption, words::kUndoCaption}) {
        EXPECT_EQ(caption.find('&'), std::string_view::npos) << caption;
        for (const std::string_view other : five)
            EXPECT_NE(caption, other);
    }
}
