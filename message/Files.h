// Whole files in and out, with the error kinds and messages users see.
#pragma once

#include <string>
#include <string_view>

namespace sigilano {

// `path` made absolute against the working directory.
std::string FullPath(const std::string& path);

// Every byte of the file. Throws EFOpenError ("Cannot open file "<full
// path>". <reason>") when it cannot be opened or is a folder, EReadError
// when reading fails.
std::string ReadFileBytes(const std::string& path);

// Writes `bytes` as the whole new content of `path`. They go to a temporary
// file beside it, which replaces the file only once every byte is on disk:
// a failure leaves the old file as it was and no temporary behind. The file
// keeps the permissions of the one it replaces. Throws EFCreateError
// ("Cannot create file "<full path>". <reason>") or EWriteError ("Stream
// write error").
void ReplaceFile(const std::string& path, std::string_view bytes);

// The rest of an open descriptor's input, and all of `bytes` to one; throw
// EReadError and EWriteError. With `firstLineOnly` reading may stop after
// the first LF.
std::string ReadDescriptor(int fd, bool firstLineOnly = false);
void WriteDescriptor(int fd, std::string_view bytes);

} // namespace sigilano
