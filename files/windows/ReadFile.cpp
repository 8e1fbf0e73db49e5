// Files in and out on Windows, whole or a piece at a time. Paths are UTF-8
// and go to the system through the wide-character API, so every name a user
// can give is reached whatever the ANSI code page is. Replacing a file adds to what every
// platform promises (files/Files.h):
// - A read-only file is refused, not replaced behind its owner's back.
// - A file another program holds open without sharing is refused before
//   anything is written.
// - The new bytes go to "<name>.<number>.tmp" beside the file as they come,
//   written through to the disk, and take its place with ReplaceFileW,
//   which keeps the old file's owner and security (MoveFileExW for a new
//   file); a hidden or system file stays hidden or system.
#include "files/Files.h"

#include "errors/Errors.h"
#include "system/windows/Wide.h"

#include "system/windows/System.h"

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

[[noreturn]] void CannotOpen(const std::string& full, const std::string& reason) {
    throw EFOpenError("Cannot open file \"" + full + "\". " + reason);
}

[[noreturn]] void CannotOpen(const std::string& full, DWORD error) {
    CannotOpen(full, Reason(error));
}

[[noreturn]] void CannotCreate(const std::string& full, const std::string& reason) {
    throw EFCreateError("Cannot create file \"" + full + "\". " + reason);
}

[[noreturn]] void CannotCreate(const std::string& full, DWORD error) {
    CannotCreate(full, Reason(error));
}

// The system's own reading of a name: GetFullPathNameW, which turns a
// reserved device name into "\\.\<device>".
std::wstring SystemFullPath(const std::wstring& wide) {
    const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return wide;
    std::wstring full(length, L'\0');
    full.resize(::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr));
    return full;
}

bool StartsWith(std::wstring_view text, std::wstring_view start) {
    return text.substr(0, start.size()) == start;
}

// The device that `wide` names by the system's rule for reserved names (CON,
// PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any folder, and with an
// extension or trailing spaces where the system reads them so), or nothing.
// The rule is the system's, through GetFullPathNameW, since it has changed
// from one Windows to the next. A device path written out ("\\.\COM1") is
// the user's own choice, and is judged by what it opens.
std::wstring ReservedDevice(const std::wstring& wide) {
    if (StartsWith(wide, L"\\\\.\\") || StartsWith(wide, L"\\\\?\\")) return {};
    const std::wstring full = SystemFullPath(wide);
    return StartsWith(full, L"\\\\.\\") ? full.substr(4) : std::wstring();
}

// Why a reserved name is refused: "The name is reserved for the device AUX".
std::string ReservedReason(const std::wstring& device) {
    return kReservedName + WideToUtf8(device);
}

// A device, a pipe or a console is not a file on a disk.
bool IsDiskFile(HANDLE handle) {
    return ::GetFileType(handle) == FILE_TYPE_DISK;
}

// A name in the devices' own namespace ("\\.\pipe\x", "\\.\COM1"), not on a
// drive ("\\.\C:\carta.txt"): the system finds no attributes for most of them.
bool InDeviceNamespace(const std::wstring& full) {
    if (!StartsWith(full, L"\\\\.\\")) return false;
    const std::wstring_view rest = std::wstring_view(full).substr(4);
    return !(rest.size() >= 2 && rest[1] == L':');
}

// A full path as the file calls take it: one of MAX_PATH characters or more
// (with `room` to spare for what is added to it) only in its "\\\\?\\" form,
// which the calls take at any length, where the plain form needs a manifest
// that declares the program long-path aware and a system that allows it.
std::wstring ForSystem(const std::wstring& full, std::size_t room = 0) {
    if (full.size() + room < MAX_PATH || StartsWith(full, L"\\\\?\\") ||
        StartsWith(full, L"\\\\.\\"))
        return full;
    if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2); // \\server\share
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
    return full;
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
        ++have;
        if (EndsFirstLine(std::string_view(line).substr(0, have))) break;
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
    if (ReservedDevice(wide).empty()) return WideToUtf8(SystemFullPath(wide));
    // "aux.txt" is shown as the name it is, in the folder it names.
    std::size_t split = wide.find_last_of(L"\\/");
    std::wstring folder;
    if (split != std::wstring::npos)
        folder = wide.substr(0, ++split);
    else if (wide.size() >= 2 && wide[1] == L':')
        folder = wide.substr(0, split = 2); // "C:aux.txt", in C:'s working folder
    else
        folder = L".", split = 0;
    std::wstring full = SystemFullPath(folder);
    if (!full.empty() && full.back() != L'\\') full += L'\\';
    return WideToUtf8(full + wide.substr(split));
}

bool IsNullDevice(const std::string& path) {
    const std::wstring wide = Utf8ToWide(path);
    const std::wstring device =
        StartsWith(wide, L"\\\\.\\") ? wide.substr(4) : ReservedDevice(wide);
    return ::CompareStringOrdinal(device.c_str(), -1, L"NUL", -1, TRUE) == CSTR_EQUAL;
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
    // A device would be read as if it were a file: AUX waits for a serial
    // port for good, NUL reads as empty.
    if (const std::wstring device = ReservedDevice(Utf8ToWide(path)); !device.empty())
        CannotOpen(full, ReservedReason(device));
    const std::wstring name = ForSystem(Utf8ToWide(full));
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A folder cannot be opened as a file; say so rather than "access denied".
        const DWORD attributes = ::GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            CannotOpen(full, ERROR_DIRECTORY);
        CannotOpen(full, error);
    }
    if (!IsDiskFile(file)) {
        ::CloseHandle(file);
        CannotOpen(full, kNotADiskFile);
    }
    return file;
}

} // namespace

std::string ReadFileBytes(const std::string& path) {
    const Handle file(OpenForReading(path));
    return ReadHandle(file.get());
}

std::string ReadRegularFileBytes(const std::string& path) {
    const Handle file(OpenForReading(path));
    // A named pipe or a device (COM1, CON) opens like a file; only a file
    // on a disk is read.
    switch (::GetFileType(file.get())) {
    case FILE_TYPE_DISK:
        return ReadHandle(file.get());
    case FILE_TYPE_PIPE:
        throw ENotRegularFile(FullPath(path), ENotRegularFile::What::Fifo);
    case FILE_TYPE_CHAR:
        throw ENotRegularFile(FullPath(path), ENotRegularFile::What::CharacterDevice);
    default:
        throw ENotRegularFile(FullPath(path), ENotRegularFile::What::Other);
    }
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
    // The target has room for the temporary's ".<number>.tmp", so that both
    // are in the same form.
    explicit Pending(const std::string& path)
        : full(FullPath(path)), target(ForSystem(Utf8ToWide(full), 12)),
          file(INVALID_HANDLE_VALUE) {
        if (const std::wstring device = ReservedDevice(Utf8ToWide(path)); !device.empty())
            CannotCreate(full, ReservedReason(device));
        if (InDeviceNamespace(Utf8ToWide(full))) CannotCreate(full, kNotADiskFile);
        attributes = ::GetFileAttributesW(target.c_str());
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
            if (!IsDiskFile(probe.get())) CannotCreate(full, kNotADiskFile);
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
        // ReplaceFileW keeps the old file's owner and security (and on
        // Windows its attributes); a new file simply takes the name.
        bool replaced = false;
        if (exists)
            replaced = ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                      REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
        if (!replaced && !::MoveFileExW(temporary.c_str(), target.c_str(),
                                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            CannotCreate(full, ::GetLastError());
        // A hidden or system file stays one. Wine's ReplaceFileW gives the
        // file the new one's attributes (and a move always does): put the
        // old ones back by hand.
        constexpr DWORD kKept =
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        if (exists && (attributes & kKept)) {
            const DWORD now = ::GetFileAttributesW(target.c_str());
            if (now != INVALID_FILE_ATTRIBUTES && (now & kKept) != (attributes & kKept))
                ::SetFileAttributesW(target.c_str(), (now & ~kKept) | (attributes & kKept));
        }
        committed = true;
    }

    std::string full;
    std::wstring target;
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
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
