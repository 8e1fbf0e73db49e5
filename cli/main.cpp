// sigilano-cli: the program's encryption for scripts and terminals, in the
// same armoured format as the window.

#include "cli/Arguments.h"
#include "cli/Io.h"
#include "cli/Terminal.h"

#include "cipher/Wipe.h"
#include "message/Errors.h"
#include "message/FileMessage.h"
#include "message/Message.h"
#include "message/Text.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "Uso: sigilano-cli encrypt|decrypt [--raw] [--password-file FICHERO] [ENTRADA [SALIDA]]\n"
    "     sigilano-cli --help | --version\n";

constexpr const char* kHelp =
    "Encripta un texto en texto armado (AES-256, líneas base64) o lo desencripta,\n"
    "en el mismo formato que la ventana de Sigilano.\n"
    "\n"
    "  encrypt            encripta ENTRADA y escribe el texto armado en SALIDA\n"
    "  decrypt            desencripta el texto armado de ENTRADA y escribe el texto en SALIDA\n"
    "  --raw              bytes tal cual: ni conversión de caracteres ni de saltos de línea\n"
    "  --password-file F  el password es la primera línea de F; sin esta opción se pide\n"
    "                     en la terminal, sin eco. Nunca se da como argumento.\n"
    "  --help, --version\n"
    "\n"
    "ENTRADA y SALIDA son por omisión la entrada y la salida estándar; \"-\" también las\n"
    "nombra. Sin --raw, el texto y el password se leen en UTF-8 y se convierten a\n"
    "Windows-1252 con saltos de línea CR LF, como en la ventana; el texto desencriptado\n"
    "se escribe en UTF-8 con saltos LF. Si la operación falla no se escribe nada.\n"
    "\n"
    "Estado de salida: 0 bien, 1 error, 2 uso incorrecto.\n";

constexpr const char* kEmptyPassword = "Se requiere de un password para continuar";

struct Options {
    bool encrypt = true;
    bool raw = false;
    std::optional<std::string> passwordFile;
    std::string input = "-";
    std::string output = "-";
};

int UsageError(const std::string& problem) {
    std::cerr << "sigilano-cli: " << problem << "\n" << kUsage;
    return 2;
}

// Parses the arguments; returns an exit status when the run ends here.
std::optional<int> Parse(int argc, char** argv, Options& options) {
    const std::vector<std::string> args = cli::Arguments(argc, argv);
    if (args.empty()) return UsageError("falta la orden (encrypt o decrypt)");
    if (args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage << "\n" << kHelp;
        return 0;
    }
    if (args[0] == "--version") {
        std::cout << "sigilano-cli 1.0.0\n";
        return 0;
    }
    if (args[0] != "encrypt" && args[0] != "decrypt")
        return UsageError("orden desconocida: " + args[0]);
    options.encrypt = args[0] == "encrypt";

    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--raw") {
            options.raw = true;
        } else if (arg == "--password-file") {
            if (++i == args.size()) return UsageError("--password-file necesita un fichero");
            options.passwordFile = args[i];
        } else if (arg.rfind("--password-file=", 0) == 0) {
            options.passwordFile = arg.substr(std::strlen("--password-file="));
        } else if (arg.rfind("--password", 0) == 0 || arg == "-p") {
            // Other users can read the process list: a password never travels
            // as an argument.
            return UsageError("el password no se acepta como argumento; use --password-file "
                              "o escríbalo cuando se pida");
        } else {
            return UsageError("opción desconocida: " + arg);
        }
    }
    if (files.size() > 2) return UsageError("sobran argumentos");
    if (!files.empty()) options.input = files[0];
    if (files.size() == 2) options.output = files[1];
    if (options.passwordFile == "-" && options.input == "-")
        return UsageError("la entrada estándar no puede dar a la vez el password y la ENTRADA");
    return std::nullopt;
}

std::string ReadPassword(const Options& options) {
    std::string typed = options.passwordFile ? cli::ReadPasswordLine(*options.passwordFile)
                                             : cli::AskPassword(cli::kPasswordLineLimit);
    if (options.raw) return typed;
    AES::WipeGuard guard(typed);
    try {
        return sigilano::Utf8ToAnsi(typed);
    } catch (const sigilano::EEncodingError&) {
        // Neither the character nor where it stands: both would tell of the
        // password.
        throw sigilano::EEncodingError(
            "El password tiene un carácter que no existe en el juego de caracteres de 8 bits "
            "(Windows-1252) o no es UTF-8 válido",
            0, 0, 0);
    }
}

// The refusal of a character of the text, in words.
std::string InWords(const sigilano::EEncodingError& error) {
    const std::string where =
        "línea " + std::to_string(error.Line()) + ", columna " + std::to_string(error.Column());
    if (error.CodePoint() == 0) return "El texto no es UTF-8 válido (" + where + ")";
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(error.CodePoint()));
    return "El carácter «" + sigilano::Utf8Character(error.CodePoint()) + "» (" + code +
           ") de la " + where + " no existe en el juego de caracteres de 8 bits (Windows-1252)";
}

sigilano::EEncodingError Told(const sigilano::EEncodingError& error) {
    return sigilano::EEncodingError(InWords(error), error.CodePoint(), error.Line(),
                                    error.Column());
}

// The input as the window would hold it: 8-bit, cut at its first NUL, every
// line ending in CR LF. A UTF-8 byte-order mark is not part of the text.
std::string AsWindowText(const std::string& utf8) {
    try {
        return sigilano::Utf8ToWindowText(utf8);
    } catch (const sigilano::EEncodingError& error) {
        throw Told(error);
    }
}

std::string Password(const Options& options) {
    std::string password = ReadPassword(options);
    if (password.empty()) throw sigilano::EInvalidOperation(kEmptyPassword);
    return password;
}

// A file into a file, a piece at a time: the message is never held whole.
void RunOnFiles(const Options& options) {
    using sigilano::FileMessage;
    std::optional<FileMessage> message;
    try {
        message.emplace(options.input,
                        options.encrypt ? FileMessage::Operation::Encrypt
                                        : FileMessage::Operation::Decrypt,
                        options.raw ? sigilano::FileForm::Bytes : sigilano::FileForm::Text);
    } catch (const sigilano::EEncodingError& error) {
        throw Told(error);
    }
    std::string password = Password(options);
    AES::WipeGuard guard(password);
    message->WriteTo(options.output, password);
}

void Run(const Options& options) {
    if (options.input != "-" && options.output != "-") return RunOnFiles(options);
    std::string input = cli::ReadAll(options.input);
    if (!options.raw) input = AsWindowText(input);

    std::string password = Password(options);

    std::string result;
    {
        AES::WipeGuard guard(password);
        // Text mode cuts the result at its first NUL anyway: ask only for
        // that much, so a damaged length field builds no zero bytes.
        result = options.encrypt ? sigilano::EncryptMessage(input, password)
                 : options.raw   ? sigilano::DecryptMessage(input, password)
                                 : sigilano::DecryptMessageText(input, password);
    }
    std::string().swap(input);

    if (!options.encrypt && !options.raw)
        result = sigilano::AnsiToUtf8(result, sigilano::LineEnds::Translate);
    cli::WriteAll(options.output, result);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (const std::optional<int> status = Parse(argc, argv, options)) return *status;
    try {
        Run(options);
    } catch (const sigilano::Exception& error) {
        std::cerr << "sigilano-cli: " << error.what() << " (" << error.Kind() << ")\n";
        return 1;
    } catch (const std::bad_alloc&) {
        std::cerr << "sigilano-cli: " << sigilano::kOutOfMemory << " (EOutOfMemory)\n";
        return 1;
    }
    return 0;
}
