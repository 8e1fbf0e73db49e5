// Where the command-line tool reads and writes: files, or standard input and
// output for "-", and the terminal for the password.
#pragma once

#include <string>

namespace cli {

// The whole of `path`, or of standard input for "-".
std::string ReadAll(const std::string& path);

// The first line of `path` without its LF or CR LF.
std::string ReadFirstLine(const std::string& path);

// Asks for a password on the controlling terminal after "Password: ", with
// echo off, and restores the terminal however the read ends. Throws
// EInvalidOperation when there is no terminal to ask on.
std::string AskPassword();

// Writes `bytes` to `path` (see sigilano::ReplaceFile), or to standard
// output for "-".
void WriteAll(const std::string& path, const std::string& bytes);

} // namespace cli
