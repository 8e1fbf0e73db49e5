// Whole files in and out, with the error kinds and messages users see. The
// window and the command-line tool read and write files through these alone;
// each platform supplies them (posix/Files.cpp, windows/Files.cpp).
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

// The file, or standard input, up to and including its first CR or LF and
// never further, at most `limit` bytes: a FIFO or a device is not read past
// the line. The string returned is the only buffer the bytes pass through,
// so a caller holding a secret has one copy to wipe. Same errors.
std::string ReadFirstLine(const std::string& path, std::size_t limit);
std::string ReadFirstLineOfStandardInput(std::size_t limit);

// Writes `bytes` as the whole new content of the file `path` names.
// - A symbolic link is followed: the file it leads to gets the bytes, and
//   the link stays a link.
// - Something that is not a regular file (a FIFO, a terminal, /dev/null) is
//   written into as it is; so is a descriptor named as a path (/dev/stdout,
//   /dev/fd/N, /proc/self/fd/N), the descriptor itself, as the shell opened
//   it (">>" appends).
// - A regular file is replaced at once: the bytes go to an unnamed file
//   beside it (a named one readable by its owner alone where the file
//   system has no unnamed ones, removed when the program is stopped), which
//   takes the old file's permissions, owner and group, is synced, and only
//   then takes the old file's place. A failure leaves the old file as it was
//   and nothing beside it.
// - A file that cannot be replaced so keeps its identity and is overwritten
//   in place: one with several hard links (every name sees the new bytes),
//   one whose owner or group a new file could not have, and one in a folder
//   where no new file may be made. Room for the bytes is checked first and
//   stop requests wait until the write is done, so only a failing disk or a
//   kill leaves it part-written.
// Throws EFCreateError ("Cannot create file "<full path>". <reason>") or
// EWriteError ("Stream write error").
void ReplaceFile(const std::string& path, std::string_view bytes);

// All of `bytes` to standard output; throws EWriteError.
void WriteStandardOutput(std::string_view bytes);

} // namespace sigilano
