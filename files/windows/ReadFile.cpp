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

#include "files/windows/Shared.h"

#include <algorithm>
#include <cstring>
#include <io.h>
#include <memory>
#include <random>
#include <utility>

namespace sigilano {

using namespace windows;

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

FileReader::FileReader(StandardInput)
    : handle_(reinterpret_cast<std::intptr_t>(DescriptorHandle(0))), owned_(false) {
    const auto handle = reinterpret_cast<HANDLE>(handle_);
    LARGE_INTEGER size{}, at{};
    const LARGE_INTEGER none{};
    if (::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileSizeEx(handle, &size) &&
        ::SetFilePointerEx(handle, none, &at, FILE_CURRENT) && size.QuadPart > at.QuadPart) {
        start_ = at.QuadPart;
        size_ = size.QuadPart - at.QuadPart;
    }
}

FileReader::~FileReader() {
    if (owned_) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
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
    LARGE_INTEGER start{};
    start.QuadPart = start_;
    if (!::SetFilePointerEx(reinterpret_cast<HANDLE>(handle_), start, nullptr, FILE_BEGIN))
        throw EReadError(kStreamReadError);
}

} // namespace sigilano
