// Files in and out on Windows, whole or a piece at a time. Paths are UTF-8 and go to the system
// through the wide-character API, so every name a user can give is reached
// whatever the ANSI code page is. Replacing a file adds to what every
// platform promises (message/Files.h):
// - A read-only file is refused, not replaced behind its owner's back.
// - A file another program holds open without sharing is refused before
//   anything is written.
// - The new bytes go to "<name>.<number>.tmp" beside the file as they come,
//   written through to the disk, and take its place with ReplaceFileW,
//   which keeps the old file's attributes, owner and security (MoveFileExW
//   for a new file).
#include "message/Files.h"

#include "message/Errors.h"
#include "message/windows/Wide.h"

#include "message/windows/System.h"

#include <algorithm>
#include <cstring>
#include <io.h>
#include <memory>
#include <random>
#include <utility>

namespace sigilano {
namespace {

// The system's description of `error`, without trailing periods, spaces or
// line breaks.
std::string Reason(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason =
        length ? WideToUtf8(std::wstring_view(text, length)) : "Error " + std::to_string(error);
    if (text) ::LocalFree(text);
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ' ||
                               reason.back() == '\n' || reason.back() == '\r'))
        reason.pop_back();
    return reason;
}

[[noreturn]] void CannotOpen(const std::string& full, DWORD error) {
    throw EFOpenError("Cannot open file \"" + full + "\". " + Reason(error));
}

[[noreturn]] void CannotCreate(const std::string& full, DWORD error) {
    throw EFCreateError("Cannot create file \"" + full + "\". " + Reason(error));
}

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid()) ::CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    bool Close() { return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }
    void Reset(HANDLE handle) {
        if (valid()) ::CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_;
};

std::string ReadHandle(HANDLE handle) {
    std::string bytes;
    LARGE_INTEGER size{};
    if (::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileSizeEx(handle, &size) &&
        size.QuadPart > 0)
        bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    char chunk[65536];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(handle, chunk, sizeof chunk, &n, nullptr)) {
            // The writer of a pipe closing it is its end, not a failure.
            if (::GetLastError() == ERROR_BROKEN_PIPE) break;
            throw EReadError(kStreamReadError);
        }
        if (n == 0) break;
        bytes.append(chunk, n);
    }
    return bytes;
}

// A byte at a time, so nothing past the line is taken from a pipe, into a
// string that never grows and so leaves no copy behind.
std::string ReadLine(HANDLE handle, std::size_t limit) {
    std::string line(limit, '\0');
    std::size_t have = 0;
    while (have < limit) {
        DWORD n = 0;
        if (!::ReadFile(handle, line.data() + have, 1, &n, nullptr)) {
            if (::GetLastError() == ERROR_BROKEN_PIPE) break;
            throw EReadError(kStreamReadError);
        }
        if (n == 0) break;
        const char end = line[have++];
        if (end == '\n' || end == '\r') break;
    }
    line.resize(have);
    return line;
}

void WriteHandle(HANDLE handle, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 30));
        DWORD n = 0;
        if (!::WriteFile(handle, bytes.data() + done, part, &n, nullptr) || n == 0)
            throw EWriteError(kStreamWriteError);
        done += n;
    }
}

// The system handle behind standard input (0) or output (1). A program
// started without one (its output closed, say) has none: for output that
// is a write error, as a failed write would be.
HANDLE DescriptorHandle(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    // -2: the C runtime's "no stream" for a descriptor that has no handle.
    if (handle == INVALID_HANDLE_VALUE || handle == reinterpret_cast<HANDLE>(-2)) {
        if (fd == 1) throw EWriteError(kStreamWriteError);
        throw EReadError(kStreamReadError);
    }
    return handle;
}

} // namespace

std::string FullPath(const std::string& path) {
    const std::wstring wide = Utf8ToWide(path);
    const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return path;
    std::wstring full(length, L'\0');
    full.resize(::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr));
    return WideToUtf8(full);
}

std::string ReadStandardInput() {
    return ReadHandle(DescriptorHandle(0));
}

std::string ReadFirstLineOfStandardInput(std::size_t limit) {
    return ReadLine(DescriptorHandle(0), limit);
}

void WriteStandardOutput(std::string_view bytes) {
    WriteHandle(DescriptorHandle(1), bytes);
}

namespace {

// The file opened for reading; others may read it meanwhile, not change it.
HANDLE OpenForReading(const std::string& path) {
    const std::string full = FullPath(path);
    const HANDLE file = ::CreateFileW(Utf8ToWide(full).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A folder cannot be opened as a file; say so rather than "access denied".
        const DWORD attributes = ::GetFileAttributesW(Utf8ToWide(full).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            CannotOpen(full, ERROR_DIRECTORY);
        CannotOpen(full, error);
    }
    return file;
}

} // namespace

std::string ReadFileBytes(const std::string& path) {
    const Handle file(OpenForReading(path));
    return ReadHandle(file.get());
}

std::string ReadFirstLine(const std::string& path, std::size_t limit) {
    const Handle file(OpenForReading(path));
    return ReadLine(file.get(), limit);
}

FileReader::FileReader(const std::string& path)
    : handle_(reinterpret_cast<std::intptr_t>(OpenForReading(path))) {
    const auto handle = reinterpret_cast<HANDLE>(handle_);
    LARGE_INTEGER size{};
    if (::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileSizeEx(handle, &size) &&
        size.QuadPart > 0)
        size_ = size.QuadPart;
}

FileReader::~FileReader() {
    ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::size_t FileReader::Read(void* buffer, std::size_t count) {
    std::size_t have = 0;
    while (have < count) {
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(count - have, 1 << 30));
        DWORD n = 0;
        if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), static_cast<char*>(buffer) + have, part,
                        &n, nullptr)) {
            if (::GetLastError() == ERROR_BROKEN_PIPE) break;
            throw EReadError(kStreamReadError);
        }
        if (n == 0) break;
        have += n;
    }
    return have;
}

void FileReader::Rewind() {
    const LARGE_INTEGER start{};
    if (!::SetFilePointerEx(reinterpret_cast<HANDLE>(handle_), start, nullptr, FILE_BEGIN))
        throw EReadError(kStreamReadError);
}

// The temporary is made when the replacement is, and takes each piece as it
// comes; Commit puts it in the file's place.
struct FileReplacement::Pending {
    explicit Pending(const std::string& path)
        : full(FullPath(path)), target(Utf8ToWide(full)), file(INVALID_HANDLE_VALUE) {
        const DWORD attributes = ::GetFileAttributesW(target.c_str());
        exists = attributes != INVALID_FILE_ATTRIBUTES;
        if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) CannotCreate(full, ERROR_DIRECTORY);
        // A read-only file is not replaced behind its owner's back.
        if (exists && (attributes & FILE_ATTRIBUTE_READONLY))
            CannotCreate(full, ERROR_ACCESS_DENIED);

        // A file that another program holds open without sharing it cannot be
        // replaced: find that out before anything is written, and say why.
        // (ReplaceFileW would also fail, later, and wine's leaves a stray
        // temporary of its own behind when it does.)
        if (exists) {
            Handle probe(::CreateFileW(target.c_str(), DELETE | GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
            if (!probe.valid()) CannotCreate(full, ::GetLastError());
        }

        // The temporary lies beside the file, on the same volume, so that the
        // replacement is one rename. Written through to the disk before it
        // takes the file's place.
        std::random_device entropy;
        for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
            temporary = target + L"." + std::to_wstring(entropy() % 1000000) + L".tmp";
            file.Reset(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
            if (!file.valid() && ::GetLastError() != ERROR_FILE_EXISTS) break;
        }
        if (!file.valid()) CannotCreate(full, ::GetLastError());
    }

    ~Pending() {
        if (committed) return;
        if (file.valid()) file.Close();
        ::DeleteFileW(temporary.c_str());
    }

    void Commit(std::string_view last) {
        WriteHandle(file.get(), last);
        if (!::FlushFileBuffers(file.get()) || !file.Close()) throw EWriteError(kStreamWriteError);
        // ReplaceFileW keeps the old file's attributes, owner and security;
        // a new file simply takes the name.
        bool replaced = false;
        if (exists)
            replaced = ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                      REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
        if (!replaced && !::MoveFileExW(temporary.c_str(), target.c_str(),
                                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            CannotCreate(full, ::GetLastError());
        committed = true;
    }

    std::string full;
    std::wstring target;
    bool exists = false;
    std::wstring temporary;
    Handle file;
    bool committed = false;
};

FileReplacement::FileReplacement(const std::string& path)
    : pending_(std::make_unique<Pending>(path)) {}

FileReplacement::~FileReplacement() = default;

void FileReplacement::Write(std::string_view piece) {
    WriteHandle(pending_->file.get(), piece);
}

void FileReplacement::Commit(std::string_view last) {
    pending_->Commit(last);
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
    FileReplacement(path).Commit(bytes);
}

} // namespace sigilano
