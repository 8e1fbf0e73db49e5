// File and terminal input and output of the command-line tool.
#pragma once

#include <string>

namespace cli {

// The whole of `path` ("-" for standard input). Throws EFOpenError or
// EReadError.
std::string ReadAll(const std::string& path);

// The first line of `path` without its LF or CR LF.
std::string ReadFirstLine(const std::string& path);

// Asks for a password on the controlling terminal after "Password: ", with
// echo off, and restores the terminal however the read ends. Throws
// EInvalidOperation when there is no terminal to ask on.
std::string AskPassword();

// Writes `bytes` to `path` ("-" for standard output). A file is written to a
// temporary beside it and renamed into place only once every byte is on disk,
// so a failure leaves no partial file and an existing file as it was.
// Throws EFCreateError or EWriteError.
void WriteAll(const std::string& path, const std::string& bytes);

} // namespace cli
