#include "ui/CommandLine.h"

#include "words/Words.h"

#include <cstring>
#include <iostream>
#include <string_view>

namespace {

int UsageError(std::string_view problem, const QString& detail) {
    std::cerr << words::kWindowProgramName << ": " << problem << detail.toStdString() << "\n"
              << words::kWindowUsage;
    return 2;
}

} // namespace

std::optional<int> AnswerInformationOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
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
    file = files.value(0);
    return std::nullopt;
}
