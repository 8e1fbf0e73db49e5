// The window's command line: `sigilano [FILE]`, `--help`, `--version`, and
// Qt's own options (-platform, -display, ...), which the application takes
// out of the arguments as it is built.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Answers --help (or -h) and --version, wherever they stand before "--", on
// standard output, and gives the exit status 0; nothing else is done, so no
// display is needed. Gives nothing when neither is there.
std::optional<int> AnswerInformationOptions(int argc, char** argv);

// Refuses, before the application is built and so with no display, what
// the command line cannot mean: an option neither the program's nor Qt's, a
// Qt option that needs a value given none, a second file. Says so on
// standard error with the usage, and gives the exit status 2.
std::optional<int> RefuseWrongArguments(int argc, char** argv);

// The file to open, from the arguments the application left (the program's
// name first): none, or one. Another file, or an option it does not know,
// is refused on standard error with the usage, and gives the exit status 2.
std::optional<int> FileToOpen(const QStringList& arguments, QString& file);
