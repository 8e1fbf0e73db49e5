// Whole files in and out, with the error kinds and messages users see. The
// windows and the command-line tool read and write files through these
// alone; each platform supplies them (posix/ReadFile.cpp and
// posix/ReplaceFile.cpp, windows/Files.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sigilano {

// `path` made absolute against the working directory.
std::string FullPath(const std::string& path);

// Every byte of the file, or of standard input. Throw EFOpenError ("Cannot
// open file "<full path>". <reason>") when the file cannot be opened or is a
// folder, EReadError when reading fails.
std::string ReadFileBytes(const std::string& path);
std::string ReadStandardInput();

// A file a user opens in a window (the open dialog, a file given at start,
// a drop): as ReadFileBytes, but a regular file only, and nothing waits on
// the way. The tool reads its INPUT with ReadFileBytes, which takes FIFOs
// and devices as a shell hands them over; a window would hang on a FIFO
// with no writer, or read a device for ever. A FIFO, a device or a socket
// is refused with ENotRegularFile before a byte is read.
std::string ReadRegularFileBytes(const std::string& path);

// The file, or standard input, up to and including its first CR or LF and
// never further, at most `limit` bytes: a FIFO or a device is not read past
// the line. The string returned is the only buffer the bytes pass through,
// so a caller holding a secret has one copy to wipe. Same errors.
std::string ReadFirstLine(const std::string& path, std::size_t limit);
std::string ReadFirstLineOfStandardInput(std::size_t limit);

// Writes `bytes` as the whole new content of the file `path` names. What
// both platforms promise: a regular file's content is replaced at once,
// readers see the old bytes or the new ones and never a mixture; a failure
// leaves the old file whole and nothing beside it. What each adds (links,
// FIFOs and devices, hard links, read-only files, its temporary's name) is
// said at the top of its body: posix/ReplaceFile.cpp, windows/Files.cpp.
// Throws EFCreateError ("Cannot create file "<full path>". <reason>") or
// EWriteError ("Stream write error").
void ReplaceFile(const std::string& path, std::string_view bytes);

// All of `bytes` to standard output; throws EWriteError.
void WriteStandardOutput(std::string_view bytes);

} // namespace sigilano
