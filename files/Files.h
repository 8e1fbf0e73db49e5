// Files in and out, whole or a piece at a time, with the error kinds and
// messages users see. The windows and the command-line tool read and write
// files through these alone; each platform supplies them (posix/ReadFile.cpp
// and posix/ReplaceFile.cpp, windows/ReadFile.cpp and windows/ReplaceFile.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// A file read a piece at a time. Opening it throws as ReadFileBytes does.
class FileReader {
public:
    explicit FileReader(const std::string& path);
    // Standard input, from where it stands, left open at the end.
    struct StandardInput {};
    explicit FileReader(StandardInput);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // A regular file's size when it was opened (standard input's, what is
    // left of it from where it stands); -1 for anything whose size says
    // nothing of what reading it gives: a FIFO, a device, a file of size 0,
    // and on Linux any file of the kernel's own file systems (/proc, /sys),
    // whose size is 0 or a page whatever they hold.
    std::int64_t Size() const { return size_; }
    // Reads `count` bytes, or fewer only at the end; 0 at the end. Throws
    // EReadError.
    std::size_t Read(void* buffer, std::size_t count);
    // Back to the start (where standard input stood), to read a regular file
    // again. Throws EReadError.
    void Rewind();

private:
    std::intptr_t handle_; // the descriptor, or on Windows the HANDLE
    bool owned_ = true;    // closed at the end: not standard input
    std::int64_t start_ = 0;
    std::int64_t size_ = -1;
};

// The new content of the file `path` names, given a piece at a time and put
// in place by Commit. What both platforms promise: a regular file's content
// is replaced at once, readers see the old bytes or the new ones and never
// a mixture; a failure, or a replacement destroyed without Commit, leaves
// the old file whole and nothing beside it. What each adds (links, FIFOs and
// devices, hard links, read-only files, its temporary's name) is said at the
// top of its body: posix/ReplaceFile.cpp, windows/ReplaceFile.cpp; on Windows a
// reserved device name or what is not a file on a disk is refused as above.
// The constructor throws EFCreateError ("Cannot create file "<full path>".
// <reason>"); Write and Commit throw EWriteError ("Stream write error") or
// EFCreateError, Write also EOutOfMemory.
class FileReplacement {
public:
    explicit FileReplacement(const std::string& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void Write(std::string_view piece);
    // Says that what was given so far, and everything given from now on, is
    // the new content for sure: nothing but writing it can fail any more.
    // What would take it all at once at the end because it cannot be
    // replaced (on POSIX a FIFO, a terminal, a device, a descriptor named as
    // a path) takes what it holds now and each piece after as it comes, so
    // that a long content is never held in memory; a write failing then
    // leaves it with part of the content, as a failing write of it all at
    // once would. The rest goes on as before, each piece to its temporary.
    // Throws as Commit does.
    void Certain();
    // Writes `last`, then puts the new content in place.
    void Commit(std::string_view last = {});

private:
    struct Pending;
    std::unique_ptr<Pending> pending_;
};

// Writes `bytes` as the whole new content of the file `path` names: a
// FileReplacement committed with them.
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
