// The password prompt on the controlling terminal, and text for a console.
// Each platform supplies them (posix/Terminal.cpp, windows/Terminal.cpp).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// Asks for a password on the controlling terminal after `prompt`
// (words::kPasswordPrompt, or kPasswordAgainPrompt the second time), with
// echo off, and restores the terminal however the read ends (a stop
// included). Gives the line without its end, at most `limit` bytes; every
// buffer the line passed through on its way is wiped. Throws
// EInvalidOperation when there is no terminal to ask on or the line is
// longer.
std::string AskPassword(std::string_view prompt, std::size_t limit);

// Whether standard input is a terminal, where a user types the text.
bool StandardInputIsTerminal();

// The text typed at a console that is standard input, in UTF-8 whatever the
// console's code page, up to a line that begins with Ctrl+Z (character 26),
// which ends it as Windows' own console does (a console that hands the
// character on instead of ending the read included).
// Nothing when standard input is no console, and on POSIX, where the
// terminal itself ends the text at Ctrl+D. Throws EReadError.
std::optional<std::string> ReadTypedText();

// Writes `text` (UTF-8) to a console, as its characters whatever the
// console's code page (WriteConsoleW), when standard output (`fd` 1) or
// standard error (2) is one; true then. False, having written nothing,
// when it is a file or a pipe, which take the bytes as they are, and on
// POSIX, whose terminals take UTF-8 bytes. Throws EWriteError.
bool WriteToConsole(int fd, std::string_view text);

} // namespace cli
