// What Windows adds to the files the program reads and replaces: names kept
// for devices and what is not a file on a disk are neither read nor written,
// the null device is known by its names, long paths are read and replaced
// like any others (a file and its temporary in one form), and a replaced
// file keeps its hidden and system attributes.

#include "errors/Errors.h"
#include "files/Files.h"
#include "files/windows/Shared.h"
#include "system/windows/Wide.h"

#include <gtest/gtest.h>

#include "system/windows/System.h"

#include <string>
#include <vector>

namespace {

using sigilano::Utf8ToWide;
using sigilano::WideToUtf8;

class FileKinds : public testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        dir_ = std::wstring(temp) + L"sigilano-kinds-" + std::to_wstring(::GetCurrentProcessId());
        ASSERT_TRUE(::CreateDirectoryW(dir_.c_str(), nullptr));
    }
    void TearDown() override {
        WIN32_FIND_DATAW found;
        const HANDLE search = ::FindFirstFileW((dir_ + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring path = dir_ + L"\\" + found.cFileName;
                ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(path.c_str());
            } while (::FindNextFileW(search, &found));
            ::FindClose(search);
        }
        ::RemoveDirectoryW(dir_.c_str());
    }

    std::string Path(const std::wstring& name) const { return WideToUtf8(dir_ + L"\\" + name); }

    std::wstring dir_;
};

// The error's text, or "" when there was none.
template <typename Step> std::string Refusal(Step&& step) {
    try {
        step();
    } catch (const sigilano::EStreamError& error) {
        return std::string(error.Kind()) + ": " + error.what();
    }
    return "";
}

TEST_F(FileKinds, ANameKeptForADeviceIsNeitherReadNorWritten) {
    // Reading AUX would wait for a serial port for good; NUL would read as
    // an empty file. The bare names are devices on every Windows; with an
    // extension they are where the system says so (wine and Windows 10).
    const struct {
        const wchar_t* name;
        const char* device;
    } rows[] = {
        {L"NUL", "NUL"},       {L"con", "con"},   {L"aux.txt", "aux"},  {L"nul.txt", "nul"},
        {L"COM1.txt", "COM1"}, {L"lpt1", "lpt1"}, {L"prn .log", "prn"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(WideToUtf8(row.name));
        const std::string path = Path(row.name);
        const std::string reason =
            std::string(". The name is reserved for the device ") + row.device;
        EXPECT_EQ(Refusal([&] { sigilano::ReadFileBytes(path); }),
                  "EFOpenError: Cannot open file \"" + path + "\"" + reason);
        EXPECT_EQ(Refusal([&] { sigilano::ReadFirstLine(path, 1024); }),
                  "EFOpenError: Cannot open file \"" + path + "\"" + reason);
        EXPECT_EQ(Refusal([&] { sigilano::ReplaceFile(path, "x"); }),
                  "EFCreateError: Cannot create file \"" + path + "\"" + reason);
        EXPECT_EQ(sigilano::FullPath(path), path);
    }
    // Nothing was made beside them.
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((dir_ + L"\\*.*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    int names = 0;
    do
        ++names;
    while (::FindNextFileW(search, &found));
    ::FindClose(search);
    EXPECT_EQ(names, 2); // "." and ".."
    // A name that only starts like one is a file like any other.
    sigilano::ReplaceFile(Path(L"auxiliar.txt"), "x");
    EXPECT_EQ(sigilano::ReadFileBytes(Path(L"auxiliar.txt")), "x");
}

TEST_F(FileKinds, APipeIsNotAFileOnADisk) {
    const std::wstring name = L"\\\\.\\pipe\\sigilano-" + std::to_wstring(::GetCurrentProcessId());
    const HANDLE pipe = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 2,
                                           4096, 4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    const std::string path = WideToUtf8(name);
    // Refused before a byte is read, where reading would wait for a writer.
    EXPECT_EQ(Refusal([&] { sigilano::ReadFileBytes(path); }),
              "EFOpenError: Cannot open file \"" + path + "\". It is not a file on a disk");
    EXPECT_EQ(Refusal([&] { sigilano::ReplaceFile(path, "x"); }),
              "EFCreateError: Cannot create file \"" + path + "\". It is not a file on a disk");
    ::CloseHandle(pipe);
}

TEST_F(FileKinds, TheNullDeviceIsKnownByItsNames) {
    for (const wchar_t* name : {L"NUL", L"nul", L"nul.txt", L"\\\\.\\NUL"})
        EXPECT_TRUE(sigilano::IsNullDevice(WideToUtf8(name))) << WideToUtf8(name);
    for (const wchar_t* name : {L"con", L"nula.txt", L"aux"})
        EXPECT_FALSE(sigilano::IsNullDevice(WideToUtf8(name))) << WideToUtf8(name);
    EXPECT_TRUE(sigilano::IsNullDevice(Path(L"NUL")));
    EXPECT_FALSE(sigilano::IsNullDevice(Path(L"carta.txt")));
}

// A path of 250 characters, which its temporary's name takes past MAX_PATH,
// and one of 300, past it itself: each is read and replaced like any other.
TEST_F(FileKinds, LongPathsAreReadAndReplaced) {
    for (const std::size_t length : {250u, 300u}) {
        SCOPED_TRACE(length);
        // Folders of 50 characters, then a file's name to the length.
        std::wstring folder = dir_;
        std::vector<std::wstring> folders;
        while (folder.size() + 51 + 10 < length) {
            folder += L"\\carpeta-de-un-nombre-largo-" + std::wstring(21, L'x');
            folders.push_back(folder);
            ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
        }
        const std::wstring name =
            L"\\carta" + std::wstring(length - folder.size() - 10, L'-') + L".txt";
        const std::string path = WideToUtf8(folder + name);
        ASSERT_EQ(path.size(), length);
        sigilano::ReplaceFile(path, "antes");   // a new file
        sigilano::ReplaceFile(path, "despues"); // one replaced
        EXPECT_EQ(sigilano::ReadFileBytes(path), "despues");
        EXPECT_EQ(sigilano::ReadFirstLine(path, 1024), "despues");
        EXPECT_EQ(sigilano::FullPath(path), path);
        // An error names the path as the user knows it.
        EXPECT_EQ(Refusal([&] {
                      sigilano::ReadFileBytes(path + ".no");
                  }).rfind("EFOpenError: Cannot open file \"" + path + ".no\". ", 0),
                  0u);

        ::DeleteFileW((L"\\\\?\\" + folder + name).c_str());
        for (auto f = folders.rbegin(); f != folders.rend(); ++f)
            ::RemoveDirectoryW((L"\\\\?\\" + *f).c_str());
    }
}

// A file to replace and its temporary take one form: the long one ("\\?\")
// as soon as the temporary's name, up to 12 characters more, would reach
// MAX_PATH, where the plain form ends without a manifest that allows more.
TEST(ReplacementNames, TheTemporaryTakesTheLongFormWithItsFile) {
    const struct {
        std::size_t length;
        bool longForm;
    } rows[] = {{100, false}, {247, false}, {248, true}, {250, true}, {259, true}, {300, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.length);
        const std::string full = "C:\\" + std::string(row.length - 3, 'a');
        const std::wstring target = sigilano::windows::ReplacementTarget(full);
        const std::wstring temporary = sigilano::windows::TemporaryName(target, 999999);
        const bool longTarget = target.rfind(L"\\\\?\\", 0) == 0;
        EXPECT_EQ(longTarget, row.longForm);
        EXPECT_EQ(temporary.rfind(L"\\\\?\\", 0) == 0, longTarget);
        if (!longTarget) {
            EXPECT_LT(temporary.size(), std::size_t{MAX_PATH}) << WideToUtf8(temporary);
        }
        EXPECT_EQ(temporary.rfind(target + L".", 0), 0u);
    }
}

TEST_F(FileKinds, AReplacedFileKeepsItsHiddenAndSystemAttributes) {
    const struct {
        const wchar_t* name;
        DWORD attributes;
    } rows[] = {
        {L"oculta.txt", FILE_ATTRIBUTE_HIDDEN},
        {L"sistema.txt", FILE_ATTRIBUTE_SYSTEM},
        {L"ambas.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
        {L"normal.txt", FILE_ATTRIBUTE_NORMAL}, // and an ordinary file does not become one
    };
    constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    for (const auto& row : rows) {
        SCOPED_TRACE(WideToUtf8(row.name));
        const std::string path = Path(row.name);
        sigilano::ReplaceFile(path, "antes");
        ASSERT_TRUE(::SetFileAttributesW(Utf8ToWide(path).c_str(), row.attributes));
        sigilano::ReplaceFile(path, "despues");
        EXPECT_EQ(sigilano::ReadFileBytes(path), "despues");
        EXPECT_EQ(::GetFileAttributesW(Utf8ToWide(path).c_str()) & kept, row.attributes & kept);
    }
}

} // namespace
