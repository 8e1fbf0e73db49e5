// Whole files in and out, with the error kinds and messages users see. The
// windows and the command-line tool read and write files through these
// alone; each platform supplies them (posix/ReadFile.cpp and
// posix/ReplaceFile.cpp, windows/Files.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sigilano {

// `path` made absolute against the working directory. On Windows a name the
// system keeps for a device ("aux.txt") stays a name in its folder.
std::string FullPath(const std::string& path);

// True when `path` names the system's null device (/dev/null; on Windows
// NUL, or a name the system reads as NUL): what is written there is
// discarded.
bool IsNullDevice(const std::string& path);

// Every byte of the file, or of standard input. Throw EFOpenError ("Cannot
// open file "<full path>". <reason>") when the file cannot be opened or is a
// folder, EReadError when reading fails. On Windows what is not a file on a
// disk is not read either: a reserved device name (kReservedName: "CON",
// "AUX", "nul.txt", ...) or a device, pipe or console (kNotADiskFile).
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
// the line. After UTF-16 LE's byte-order mark FF FE, the line ends at the
// two-byte unit CR or LF (a byte 0A or 0D may be half of any character). The string returned is the
// only buffer the bytes pass through, so a caller holding a secret has one copy to wipe. Same
// errors.
std::string ReadFirstLine(const std::string& path, std::size_t limit);
std::string ReadFirstLineOfStandardInput(std::size_t limit);

// Writes `bytes` as the whole new content of the file `path` names. What
// both platforms promise: a regular file's content is replaced at once,
// readers see the old bytes or the new ones and never a mixture; a failure
// leaves the old file whole and nothing beside it. What each adds (links,
// FIFOs and devices, hard links, read-only files, its temporary's name) is
// said at the top of its body: posix/ReplaceFile.cpp, windows/Files.cpp;
// on Windows a reserved device name or what is not a file on a disk is
// refused as above, with EFCreateError.
// Throws EFCreateError ("Cannot create file "<full path>". <reason>") or
// EWriteError ("Stream write error").
void ReplaceFile(const std::string& path, std::string_view bytes);

// All of `bytes` to standard output; throws EWriteError.
void WriteStandardOutput(std::string_view bytes);

// ---- For the platforms' readers -------------------------------------------

// Whether `read`, a first line as far as it has been read, ends with its
// line end by ReadFirstLine's rule.
inline bool EndsFirstLine(std::string_view read) {
    if (read.substr(0, 2) == "\xFF\xFE")
        return read.size() > 2 && read.size() % 2 == 0 && read.back() == '\0' &&
               (read[read.size() - 2] == '\n' || read[read.size() - 2] == '\r');
    return !read.empty() && (read.back() == '\n' || read.back() == '\r');
}

} // namespace sigilano
