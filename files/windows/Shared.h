// What the Windows file bodies share: the system's reason in words, the
// errors they raise, the system's reading of names and a handle that closes
// itself.
#pragma once

#include "errors/Errors.h"
#include "files/Files.h"
#include "system/windows/Wide.h"

#include "system/windows/System.h"

#include <algorithm>
#include <io.h>
#include <string>
#include <string_view>
#include <utility>

namespace sigilano::windows {

// The system's description of `error`, without trailing periods, spaces or
// line breaks.
inline std::string Reason(DWORD error) {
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

[[noreturn]] inline void CannotOpen(const std::string& full, const std::string& reason) {
    throw EFOpenError("Cannot open file \"" + full + "\". " + reason);
}

[[noreturn]] inline void CannotOpen(const std::string& full, DWORD error) {
    CannotOpen(full, Reason(error));
}

[[noreturn]] inline void CannotCreate(const std::string& full, const std::string& reason) {
    throw EFCreateError("Cannot create file \"" + full + "\". " + reason);
}

[[noreturn]] inline void CannotCreate(const std::string& full, DWORD error) {
    CannotCreate(full, Reason(error));
}

// The system's own reading of a name: GetFullPathNameW, which turns a
// reserved device name into "\\.\<device>".
inline std::wstring SystemFullPath(const std::wstring& wide) {
    const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return wide;
    std::wstring full(length, L'\0');
    full.resize(::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr));
    return full;
}

inline bool StartsWith(std::wstring_view text, std::wstring_view start) {
    return text.substr(0, start.size()) == start;
}

// The device that `wide` names by the system's rule for reserved names (CON,
// PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any folder, and with an
// extension or trailing spaces where the system reads them so), or nothing.
// The rule is the system's, through GetFullPathNameW, since it has changed
// from one Windows to the next. A device path written out ("\\.\COM1") is
// the user's own choice, and is judged by what it opens.
inline std::wstring ReservedDevice(const std::wstring& wide) {
    if (StartsWith(wide, L"\\\\.\\") || StartsWith(wide, L"\\\\?\\")) return {};
    const std::wstring full = SystemFullPath(wide);
    return StartsWith(full, L"\\\\.\\") ? full.substr(4) : std::wstring();
}

// Why a reserved name is refused: "The name is reserved for the device AUX".
inline std::string ReservedReason(const std::wstring& device) {
    return kReservedName + WideToUtf8(device);
}

// A device, a pipe or a console is not a file on a disk.
inline bool IsDiskFile(HANDLE handle) {
    return ::GetFileType(handle) == FILE_TYPE_DISK;
}

// A name in the devices' own namespace ("\\.\pipe\x", "\\.\COM1"), not on a
// drive ("\\.\C:\carta.txt"): the system finds no attributes for most of them.
inline bool InDeviceNamespace(const std::wstring& full) {
    if (!StartsWith(full, L"\\\\.\\")) return false;
    const std::wstring_view rest = std::wstring_view(full).substr(4);
    return !(rest.size() >= 2 && rest[1] == L':');
}

// A full path as the file calls take it: one of MAX_PATH characters or more
// (with `room` to spare for what is added to it) only in its "\\\\?\\" form,
// which the calls take at any length, where the plain form needs a manifest
// that declares the program long-path aware and a system that allows it.
inline std::wstring ForSystem(const std::wstring& full, std::size_t room = 0) {
    if (full.size() + room < MAX_PATH || StartsWith(full, L"\\\\?\\") ||
        StartsWith(full, L"\\\\.\\"))
        return full;
    if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2); // \\server\share
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
    return full;
}

// The temporary that stands in for `target` (a name as ForSystem gives it)
// while the new content is written: beside it, "<target>.<number>.tmp",
// the number below a million, so at most kTemporaryRoom characters more.
inline constexpr std::size_t kTemporaryRoom = 12;

inline std::wstring TemporaryName(const std::wstring& target, unsigned number) {
    return target + L"." + std::to_wstring(number % 1000000) + L".tmp";
}

// The file to be replaced, its full path as the calls take it, with room for
// its temporary's name: both are then in the same form, the long one
// wherever the temporary's would reach MAX_PATH.
inline std::wstring ReplacementTarget(const std::string& full) {
    return ForSystem(Utf8ToWide(full), kTemporaryRoom);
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

inline std::string ReadHandle(HANDLE handle) {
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
inline std::string ReadLine(HANDLE handle, std::size_t limit) {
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

inline void WriteHandle(HANDLE handle, std::string_view bytes) {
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
inline HANDLE DescriptorHandle(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    // -2: the C runtime's "no stream" for a descriptor that has no handle.
    if (handle == INVALID_HANDLE_VALUE || handle == reinterpret_cast<HANDLE>(-2)) {
        if (fd == 1) throw EWriteError(kStreamWriteError);
        throw EReadError(kStreamReadError);
    }
    return handle;
}

} // namespace sigilano::windows
