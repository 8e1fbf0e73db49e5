// Whole files in and out, with the error kinds and messages users see. The
// windows and the command-line tool read and write files through these
// alone; each platform supplies them (posix/ReadFile.cpp and
// posix/ReplaceFile.cpp, windows/Files.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// A file read a piece at a time. Opening it throws as ReadFileBytes does.
class FileReader {
public:
    explicit FileReader(const std::string& path);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // A regular file's size when it was opened; -1 for anything whose size
    // says nothing of what reading it gives (a FIFO, a device, a file of
    // size 0, as /proc's are).
    std::int64_t Size() const { return size_; }
    // Reads `count` bytes, or fewer only at the end; 0 at the end. Throws
    // EReadError.
    std::size_t Read(void* buffer, std::size_t count);
    // Back to the start, to read a regular file again. Throws EReadError.
    void Rewind();

private:
    std::intptr_t handle_; // the descriptor, or on Windows the HANDLE
    std::int64_t size_ = -1;
};

// The new content of the file `path` names, given a piece at a time and put
// in place by Commit. What both platforms promise: a regular file's content
// is replaced at once, readers see the old bytes or the new ones and never
// a mixture; a failure, or a replacement destroyed without Commit, leaves
// the old file whole and nothing beside it. What each adds (links, FIFOs and
// devices, hard links, read-only files, its temporary's name) is said at the
// top of its body: posix/ReplaceFile.cpp, windows/Files.cpp. The
// constructor throws EFCreateError ("Cannot create file "<full path>".
// <reason>"); Write and Commit throw EWriteError ("Stream write error") or
// EFCreateError, Write also EOutOfMemory.
class FileReplacement {
public:
    explicit FileReplacement(const std::string& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void Write(std::string_view piece);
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

} // namespace sigilano
