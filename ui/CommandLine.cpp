/*
 * Checks the window's command line at two stages. Before the application is built,
 * RefuseWrongArguments reads the raw argv and steps over Qt's options and their values, so only
 * the program's own arguments are judged, and AnswerInformationOptions handles help and version.
 * Afterwards, FileToOpen reads what Qt left, where any option still present is unknown. Every
 * refusal goes through UsageError. In both parsers "--" ends the options, and every argument after
 * it counts as a file.
 */
#include "ui/CommandLine.h"

#include "words/Words.h"

#include <cstring>
#include <iostream>
#include <string_view>

namespace {

// Writes "program: problem detail" and then the usage to standard error; 2 is the exit status for
// a usage error.
int UsageError(std::string_view problem, const QString& detail) {
    std::cerr << words::kWindowProgramName << ": " << problem << detail.toStdString() << "\n"
              << words::kWindowUsage;
    return 2;
}

// The options Qt's application takes out of the arguments as it is built:
// those followed by a value, then those alone. Qt accepts each with one dash
// or two.
constexpr std::string_view kQtOptionsWithValue[] = {"platform",        "platformpluginpath",
                                                    "platformtheme",   "plugin",
                                                    "qwindowgeometry", "qwindowtitle",
                                                    "qwindowicon",     "geometry",
                                                    "title",           "icon",
                                                    "display",         "name",
                                                    "visual",          "session",
                                                    "style",           "stylesheet"};
constexpr std::string_view kQtOptionsAlone[] = {"reverse", "widgetcount", "nograb",
                                                "dograb",  "sync",        "testability"};
// Options that carry their value after "=" in the same argument.
constexpr std::string_view kQtOptionsWithJoinedValue[] = {
    "style=", "stylesheet=", "qmljsdebugger="};

// The name of an option without its one or two dashes.
std::string_view OptionName(std::string_view argument) {
    // Callers pass only arguments of two or more characters starting with '-', so at least one
    // character is left; "---x" becomes "-x", which no list holds.
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    return argument;
}

template <std::size_t N> bool Among(std::string_view name, const std::string_view (&names)[N]) {
    for (const std::string_view known : names)
        if (name == known) return true;
    return false;
}

// Matches by prefix, so "-style=Fusion" gives the name "style=Fusion", which starts with "style=".
bool HasJoinedValue(std::string_view name) {
    for (const std::string_view prefix : kQtOptionsWithJoinedValue)
        if (name.starts_with(prefix)) return true;
    return false;
}

} // namespace

std::optional<int> RefuseWrongArguments(int argc, char** argv) {
    bool optionsEnded = false;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Only the first "--" ends the options; a later "--" is counted as a file.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument.size() > 1 && argument.starts_with('-')) {
            const std::string_view name = OptionName(argument);
            // For "-display :0", the value ":0" is skipped with the option rather than counted as
            // a file.
            if (Among(name, kQtOptionsWithValue)) {
                if (i + 1 == argc)
                    return UsageError(words::kOptionWithoutValue, QString::fromLocal8Bit(argv[i]));
                ++i;
            } else if (!Among(name, kQtOptionsAlone) && !HasJoinedValue(name)) {
                return UsageError(words::kUnknownOption, QString::fromLocal8Bit(argv[i]));
            }
        } else if (++files == 2) {
            // A lone "-" is too short to be an option and counts as a file; the second file is the
            // one named in the message.
            return UsageError(words::kOneFileOnly, QString::fromLocal8Bit(argv[i]));
        }
    }
    return std::nullopt;
}

std::optional<int> AnswerInformationOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // "prog -- --help" therefore opens a file named "--help" rather than printing help.
        if (argument == "--") break;
        if (argument == "--help" || argument == "-h") {
            std::cout << words::kWindowUsage << "\n" << words::kWindowHelp;
            return 0;
        }
        if (argument == "--version") {
            std::cout << words::kWindowVersion;
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<int> FileToOpen(const QStringList& arguments, QString& file) {
    bool optionsEnded = false;
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) {
            return UsageError(words::kUnknownOption, argument);
        } else {
            files << argument;
        }
    }
    if (files.size() > 1) return UsageError(words::kOneFileOnly, files[1]);
    // With no file given, value(0) leaves `file` empty.
    file = files.value(0);
    return std::nullopt;
}
