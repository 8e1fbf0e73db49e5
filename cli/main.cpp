// sigilano-cli: the program's encryption for scripts and terminals, in the
// same armoured format as the window.

#include "cli/Arguments.h"
#include "cli/Io.h"
#include "cli/Terminal.h"

#include "cli/FileMessage.h"
#include "errors/Errors.h"
#include "errors/Escaped.h"
#include "format/Armour.h"
#include "format/Message.h"
#include "secrets/Locked.h"
#include "secrets/Process.h"
#include "text/Text.h"
#include "words/Words.h"

#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Options {
    bool encrypt = true;
    bool raw = false;
    std::optional<std::string> passwordFile;
    std::string input = "-";
    std::string output = "-";
};

// A message or the usage, in words: to a console as characters, anywhere
// else as the bytes they are.
void Print(std::ostream& stream, const std::string& text) {
    if (!cli::WriteToConsole(&stream == &std::cerr ? 2 : 1, text)) stream << text;
}

int UsageError(std::string_view problem, std::string_view detail = {}) {
    Print(std::cerr, std::string(words::kToolName) + ": " + std::string(problem) +
                         std::string(detail) + "\n" + std::string(words::kToolUsage));
    return 2;
}

// Parses the arguments; returns an exit status when the run ends here.
std::optional<int> Parse(int argc, char** argv, Options& options) {
    const std::vector<std::string> args = cli::Arguments(argc, argv);
    // --help and --version answer wherever they stand before "--".
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") {
            Print(std::cout, std::string(words::kToolUsage) + "\n" + std::string(words::kToolHelp));
            return 0;
        }
        if (arg == "--version") {
            Print(std::cout, std::string(words::kToolVersion));
            return 0;
        }
    }
    if (args.empty()) return UsageError(words::kNoCommand);
    if (args[0] != "encrypt" && args[0] != "decrypt")
        return UsageError(words::kUnknownCommand, args[0]);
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
            if (++i == args.size()) return UsageError(words::kPasswordFileMissing);
            options.passwordFile = args[i];
        } else if (arg.rfind("--password-file=", 0) == 0) {
            options.passwordFile = arg.substr(std::strlen("--password-file="));
        } else if (arg.rfind("--password", 0) == 0 || arg == "-p") {
            // Other users can read the process list: a password never travels
            // as an argument.
            return UsageError(words::kPasswordAsArgument);
        } else {
            return UsageError(words::kUnknownOption, arg);
        }
    }
    if (files.size() > 2) return UsageError(words::kTooManyArguments);
    if (!files.empty()) options.input = files[0];
    if (files.size() == 2) options.output = files[1];
    if (options.passwordFile == "-" && options.input == "-")
        return UsageError(words::kStandardInputTwice);
    return std::nullopt;
}

std::string ReadPassword(const Options& options) {
    std::string typed = options.passwordFile ? cli::ReadPasswordLine(*options.passwordFile)
                                             : cli::AskPassword(cli::kPasswordLineLimit);
    if (options.raw) return typed;
    const sigilano::SecretGuard guard(typed);
    try {
        // A file is read as the window loads one (an editor's 8-bit, UTF-8
        // or UTF-16); the terminal gives UTF-8.
        return options.passwordFile ? sigilano::PasswordLineToAnsi(typed)
                                    : sigilano::Utf8ToAnsi(typed);
    } catch (const sigilano::EEncodingError&) {
        // Neither the character nor where it stands: both would tell of the
        // password.
        throw sigilano::EEncodingError(std::string(options.passwordFile
                                                       ? words::kToolPasswordFileRefusal
                                                       : words::kToolPasswordRefusal),
                                       0, 0, 0);
    }
}

// A refused character of the text, named with where it stands.
sigilano::EEncodingError InWords(const sigilano::EEncodingError& error) {
    return sigilano::EEncodingError(words::RefusalText(error), error.CodePoint(), error.Line(),
                                    error.Column());
}

// The input as the window would hold it after loading it from a file: 8-bit
// (UTF-8 converted where it is UTF-8), cut at its first NUL, every line
// ending in CR LF.
// Text to decrypt is refused only for a character inside the armour.
std::string AsWindowText(std::string bytes, bool toDecrypt) {
    try {
        return toDecrypt ? sigilano::ArmourFileText(std::move(bytes))
                         : sigilano::FileText(std::move(bytes));
    } catch (const sigilano::EEncodingError& error) {
        throw InWords(error);
    }
}

std::string Password(const Options& options) {
    std::string password = ReadPassword(options);
    if (password.empty()) throw sigilano::EInvalidOperation(std::string(words::kPasswordRequired));
    return password;
}

// Decrypts, or says what the armour was found to hold (`problem`) when it
// cannot be decoded.
std::string Decrypt(const Options& options, const std::string& input, const std::string& password,
                    std::string& problem) {
    try {
        // Text mode cuts the result at its first NUL anyway: ask only for
        // that much, so a damaged length field builds no zero bytes.
        return options.raw ? sigilano::DecryptMessage(input, password)
                           : sigilano::DecryptMessageText(input, password);
    } catch (const sigilano::EReadError&) {
        problem = words::ArmourProblem(input);
        throw;
    }
}

std::string Run(const Options& options, std::string& problem) {
    if (options.input == "-" && cli::StandardInputIsTerminal())
        Print(std::cerr,
              std::string(words::kToolName) + ": " + std::string(words::kReadingTerminal) + "\n");
    using sigilano::FileMessage;
    std::string input = cli::ReadInput(
        options.input,
        options.encrypt ? FileMessage::Operation::Encrypt : FileMessage::Operation::Decrypt,
        options.raw ? sigilano::FileForm::Bytes : sigilano::FileForm::Text);
    if (!options.raw) input = AsWindowText(std::move(input), !options.encrypt);

    std::string password = Password(options);

    std::string result;
    {
        const sigilano::SecretGuard guard(password);
        result = options.encrypt ? sigilano::EncryptMessage(input, password)
                                 : Decrypt(options, input, password, problem);
    }
    std::string().swap(input);

    if (!options.encrypt && !options.raw)
        result = sigilano::AnsiToUtf8(result, sigilano::LineEnds::Translate);
    return result;
}

// A file into a file, a piece at a time: the message is never held whole.
// Only when its armour cannot be decoded is the file read whole again, to
// look for a mail's armour and to say what it holds.
void RunOnFiles(const Options& options, std::string& problem) {
    using sigilano::FileMessage;
    std::optional<FileMessage> message;
    try {
        message.emplace(options.input,
                        options.encrypt ? FileMessage::Operation::Encrypt
                                        : FileMessage::Operation::Decrypt,
                        options.raw ? sigilano::FileForm::Bytes : sigilano::FileForm::Text);
    } catch (const sigilano::EEncodingError& error) {
        throw InWords(error);
    }
    std::string password = Password(options);
    const sigilano::SecretGuard guard(password);
    try {
        message->WriteTo(options.output, password);
    } catch (const sigilano::EReadError&) {
        // Described from the text as it was read: a FIFO cannot be opened
        // again, and a file that changed is not the one that was read.
        if (const std::string* text = message->WholeText(); text && !options.encrypt)
            problem = words::ArmourProblem(*text);
        throw;
    }
}

} // namespace

int main(int argc, char** argv) {
    sigilano::KeepOutOfDumps(); // before any text or password is read
    Options options;
    if (const std::optional<int> status = Parse(argc, argv, options)) return *status;
    std::string problem;
    try {
        if (options.input != "-" && options.output != "-" &&
            !sigilano::IsNullDevice(options.output))
            RunOnFiles(options, problem);
        else
            cli::WriteAll(options.output, Run(options, problem), !options.raw);
    } catch (...) {
        try {
            throw;
        } catch (const sigilano::ENoArmour&) {
            problem = words::kNoArmourFound; // on either road
        } catch (...) {
        }
        const sigilano::EscapedError error = sigilano::CatchEscaped(std::current_exception());
        Print(std::cerr, words::ToolErrorLine(error.kind, error.message) + "\n");
        if (!problem.empty())
            Print(std::cerr, std::string(words::kToolName) + ": " + problem + "\n");
        return 1;
    }
    return 0;
}
