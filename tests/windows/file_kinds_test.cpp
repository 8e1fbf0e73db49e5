// What Windows adds to the files the program reads and replaces: the
// attributes a replaced file keeps.

#include "message/Errors.h"
#include "message/Files.h"
#include "message/windows/Wide.h"

#include <gtest/gtest.h>

#include "message/windows/System.h"

#include <string>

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
