// The password prompt on the controlling terminal. Each platform supplies
// it (posix/Terminal.cpp, windows/Terminal.cpp).
#pragma once

#include <cstddef>
#include <string>

namespace cli {

// Asks for a password on the controlling terminal after the prompt
// (words::kPasswordPrompt), with echo off, and restores the terminal however
// the read ends (a stop included). Gives the line without its end, at most
// `limit` bytes; every buffer the line passed through on its way is wiped.
// Throws EInvalidOperation when there is no terminal to ask on or the line
// is longer.
std::string AskPassword(std::size_t limit);

} // namespace cli
