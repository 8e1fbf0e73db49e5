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
    bool force = false; // decrypt gives the bytes even where the fill says they are wrong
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
        } else if (arg == "--force") {
            options.force = true;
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

// The password as the file or the terminal gives it. At the terminal an
// encryption asks for it twice: a typo would seal a message nobody can read.
std::string Typed(const Options& options) {
    if (options.passwordFile) return cli::ReadPasswordLine(*options.passwordFile);
    if (!options.encrypt) return cli::AskPassword(words::kPasswordPrompt, cli::kPasswordLineLimit);
    std::string first = cli::AskPassword(words::kPasswordPrompt, cli::kPasswordLineLimit);
    if (first.empty()) return first; // refused as it stands
    const sigilano::SecretGuard firstGuard(first);
    std::string again = cli::AskPassword(words::kPasswordAgainPrompt, cli::kPasswordLineLimit);
    const sigilano::SecretGuard againGuard(again);
    if (again != first) throw sigilano::EInvalidOperation(std::string(words::kPasswordsDiffer));
    return std::string(first);
}

std::string ReadPassword(const Options& options) {
    std::string typed = Typed(options);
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

// What the tool says besides an error's line: what the armour was found to
// hold, on a line after the error's, or, after a decrypt that went through,
// what is missing from it.
struct Said {
    std::string problem;
    std::string notice;
};

// A decrypt is refused, with nothing written, when the message's fill did
// not decrypt to zeros (unless --force asks for the bytes all the same);
// cut armour, given as far as it goes, is said to be.
void Judge(const Options& options, const sigilano::Verdict& verdict, Said& said) {
    if (verdict.WrongFill() && !options.force) {
        said.problem = words::kForceHint;
        throw sigilano::EInvalidOperation(std::string(words::kWrongFill));
    }
    if (verdict.missing > 0) said.notice = words::CutArmourNotice(verdict.missing);
}

// Decrypts, or says what the armour was found to hold when it cannot be
// decoded.
std::string Decrypt(const Options& options, const std::string& input, const std::string& password,
                    Said& said) {
    sigilano::Verdict verdict;
    std::string result;
    try {
        // Text mode cuts the result at its first NUL anyway: ask only for
        // that much, so a damaged length field builds no zero bytes.
        result = options.raw ? sigilano::DecryptMessage(input, password, verdict)
                             : sigilano::DecryptMessageText(input, password, verdict);
    } catch (const sigilano::EReadError&) {
        said.problem = words::ArmourProblem(input);
        throw;
    }
    Judge(options, verdict, said);
    return result;
}

std::string Run(const Options& options, Said& said) {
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
                                 : Decrypt(options, input, password, said);
    }
    std::string().swap(input);

    if (!options.encrypt && !options.raw)
        result = sigilano::AnsiToUtf8(result, sigilano::LineEnds::Translate);
    return result;
}

// A file into a file, a piece at a time: the message is never held whole.
// Only when its armour cannot be decoded is the file read whole again, to
// look for a mail's armour and to say what it holds.
void RunOnFiles(const Options& options, Said& said) {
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
        message->WriteTo(options.output, password,
                         [&](const sigilano::Verdict& verdict) { Judge(options, verdict, said); });
    } catch (const sigilano::EReadError&) {
        // Described from the text as it was read: a FIFO cannot be opened
        // again, and a file that changed is not the one that was read.
        if (const std::string* text = message->WholeText(); text && !options.encrypt)
            said.problem = words::ArmourProblem(*text);
        throw;
    }
}

} // namespace

int main(int argc, char** argv) {
    sigilano::KeepOutOfDumps(); // before any text or password is read
    Options options;
    if (const std::optional<int> status = Parse(argc, argv, options)) return *status;
    Said said;
    const auto say = [](const std::string& what) {
        if (!what.empty()) Print(std::cerr, std::string(words::kToolName) + ": " + what + "\n");
    };
    try {
        if (options.input != "-" && options.output != "-" &&
            !sigilano::IsNullDevice(options.output))
            RunOnFiles(options, said);
        else
            cli::WriteAll(options.output, Run(options, said), !options.raw);
    } catch (...) {
        try {
            throw;
        } catch (const sigilano::ENoArmour&) {
            said.problem = words::kNoArmourFound; // on either road
        } catch (...) {
        }
        const sigilano::EscapedError error = sigilano::CatchEscaped(std::current_exception());
        Print(std::cerr, words::ToolErrorLine(error.kind, error.message) + "\n");
        say(said.problem);
        return 1;
    }
    say(said.notice);
    return 0;
}
