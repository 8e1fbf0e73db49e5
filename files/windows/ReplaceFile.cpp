// Replacing a file on Windows: see ReadFile.cpp for what it adds to what
// every platform promises.
#include "files/Files.h"

#include "files/windows/Shared.h"

#include <cstring>
#include <memory>
#include <random>

namespace sigilano {

using namespace windows;

// The temporary is made when the replacement is, and takes each piece as it
// comes; Commit puts it in the file's place.
struct FileReplacement::Pending {
    explicit Pending(const std::string& path)
        : full(FullPath(path)), target(ReplacementTarget(full)), file(INVALID_HANDLE_VALUE) {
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
            temporary = TemporaryName(target, entropy());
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

// Every piece goes to the temporary as it comes already.
void FileReplacement::Certain() {}

void FileReplacement::Commit(std::string_view last) {
    pending_->Commit(last);
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
    FileReplacement(path).Commit(bytes);
}

} // namespace sigilano
