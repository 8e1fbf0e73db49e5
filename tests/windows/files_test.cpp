// Files on Windows, whole and in pieces: names in any script through the wide-character
// API, a replacement that leaves the old file whole when it cannot be done,
// the messages users see, and standard input from a pipe.

#include "errors/Errors.h"
#include "files/Files.h"
#include "system/windows/Wide.h"

#include <gtest/gtest.h>

#include "system/windows/System.h"

#include <algorithm>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

namespace {

using sigilano::Utf8ToWide;
using sigilano::WideToUtf8;

// Each test gets a fresh folder in the temporary directory, named by process id; SetUp asserts
// that it was created, so a folder left with the same name by an earlier run fails the test.
class WindowsFiles : public testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        dir_ = std::wstring(temp) + L"sigilano-files-" + std::to_wstring(::GetCurrentProcessId());
        ASSERT_TRUE(::CreateDirectoryW(dir_.c_str(), nullptr));
    }
    void TearDown() override {
        // Attributes are cleared before each delete because DeleteFileW refuses a read-only file,
        // and a test that stops early can leave carta.txt read-only.
        for (const std::wstring& name : Names()) {
            const std::wstring path = dir_ + L"\\" + name;
            ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileW(path.c_str());
        }
        ::RemoveDirectoryW(dir_.c_str());
    }

    // Gives the UTF-8 form that the sigilano functions take, so a wide name outside the ANSI code
    // page reaches them intact.
    std::string Path(const std::wstring& name) const { return WideToUtf8(dir_ + L"\\" + name); }

    // Lists the folder without "." and "..", sorted so a test can compare it with a literal
    // vector; comparing it with the target's name alone shows that no temporary was left beside
    // it.
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        const HANDLE search = ::FindFirstFileW((dir_ + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.push_back(name);
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::wstring dir_;
};

TEST_F(WindowsFiles, NamesOutsideTheAnsiCodePageAreReachedExactly) {
    // Neither the Cyrillic, the Chinese nor the emoji exist in any 8-bit
    // code page: through the ANSI calls they would become "?".
    const std::wstring name = L"carta \u00f1 \u0416 \u4e2d \U0001F600.txt";
    sigilano::ReplaceFile(Path(name), "hola\r\n");
    EXPECT_EQ(Names(), std::vector<std::wstring>{name});
    EXPECT_EQ(sigilano::ReadFileBytes(Path(name)), "hola\r\n");

    // Replacing with an empty string leaves a file of zero bytes under the same name, not a
    // deleted one.
    sigilano::ReplaceFile(Path(name), "");
    EXPECT_EQ(sigilano::ReadFileBytes(Path(name)), "");
    EXPECT_EQ(Names(), std::vector<std::wstring>{name});
}

TEST_F(WindowsFiles, AReplacementThatCannotBeDoneLeavesTheOldFileWhole) {
    const std::string target = Path(L"carta.txt");
    sigilano::ReplaceFile(target, "la carta de antes");

    // Another program holds the file open and shares it with no one.
    const HANDLE held = ::CreateFileW(Utf8ToWide(target).c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // Share mode 0 on the held handle makes any other open of the file fail, so ReplaceFile must
    // throw while the old content and name stay as they were.
    EXPECT_THROW(sigilano::ReplaceFile(target, "la carta nueva"), sigilano::EFCreateError);
    ::CloseHandle(held);
    EXPECT_EQ(sigilano::ReadFileBytes(target), "la carta de antes");
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"carta.txt"});

    // A read-only file is refused, and stays as it was.
    ::SetFileAttributesW(Utf8ToWide(target).c_str(), FILE_ATTRIBUTE_READONLY);
    // Catches by hand instead of EXPECT_THROW so the message can be checked to begin with the
    // quoted full path followed by ". ".
    try {
        sigilano::ReplaceFile(target, "la carta nueva");
        FAIL() << "a read-only file was replaced";
    } catch (const sigilano::EFCreateError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Cannot create file \"" + target + "\". ", 0), 0u)
            << error.what();
    }
    EXPECT_EQ(sigilano::ReadFileBytes(target), "la carta de antes");
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"carta.txt"});

    ::SetFileAttributesW(Utf8ToWide(target).c_str(), FILE_ATTRIBUTE_NORMAL);
    // Once the attribute is cleared the same call succeeds, which shows the refusal came from
    // read-only alone.
    sigilano::ReplaceFile(target, "la carta nueva");
    EXPECT_EQ(sigilano::ReadFileBytes(target), "la carta nueva");
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"carta.txt"});
}

// New content given a piece at a time shows only once committed; dropped
// before that (an operation that failed part-way), it leaves the old file
// as it was and nothing beside it.
TEST_F(WindowsFiles, PiecesShowOnlyOnceCommitted) {
    const std::string target = Path(L"carta.txt");
    sigilano::ReplaceFile(target, "antes");
    {
        // Goes out of scope without Commit, so its pieces must vanish: the old content is still
        // read and no temporary is left.
        sigilano::FileReplacement dropped(target);
        dropped.Write("uno ");
        dropped.Write("dos ");
        EXPECT_EQ(sigilano::ReadFileBytes(target), "antes");
    }
    EXPECT_EQ(sigilano::ReadFileBytes(target), "antes");
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"carta.txt"});

    // Covers a target that exists and one that does not yet, with a name outside the ANSI code
    // page; the result is 4 + 100000 + 5 = 100009 bytes.
    for (const std::string& name : {target, Path(L"nueva \u4e2d.txt")}) {
        sigilano::FileReplacement replacement(name);
        replacement.Write("uno ");
        replacement.Write(std::string(100000, 'x'));
        replacement.Commit(" tres");
        EXPECT_EQ(sigilano::ReadFileBytes(name), "uno " + std::string(100000, 'x') + " tres");
    }
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"carta.txt", L"nueva \u4e2d.txt"}));
}

TEST_F(WindowsFiles, AReaderSaysTheSizeOfAFileAndReadsItInPieces) {
    sigilano::ReplaceFile(Path(L"diez.txt"), "0123456789");
    sigilano::ReplaceFile(Path(L"vacio.txt"), "");
    // An empty file reports a size of -1, not 0.
    EXPECT_EQ(sigilano::FileReader(Path(L"vacio.txt")).Size(), -1);
    sigilano::FileReader reader(Path(L"diez.txt"));
    EXPECT_EQ(reader.Size(), 10);
    char buffer[8];
    EXPECT_EQ(reader.Read(buffer, 8), 8u);
    // Ten bytes read 8 at a time: the first read gives 8, this one the remaining 2 ("89"), and the
    // next one 0 at the end.
    EXPECT_EQ(reader.Read(buffer, 8), 2u);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(reader.Read(buffer, 8), 0u);
    // A folder cannot be opened as a file to read.
    EXPECT_THROW(sigilano::FileReader{WideToUtf8(dir_)}, sigilano::EFOpenError);
}

TEST_F(WindowsFiles, OpenAndCreateErrorsNameTheFullPathAndTheSystemsReason) {
    // Rows: a missing file, a folder read as a file, a folder as a replacement target, and a file
    // in a missing folder.
    const struct {
        std::string path;
        bool create;
    } rows[] = {
        {Path(L"no-existe.txt"), false},
        {WideToUtf8(dir_), false},
        {WideToUtf8(dir_), true},
        {Path(L"no-existe\\carta.txt"), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        std::string message;
        try {
            if (row.create)
                sigilano::ReplaceFile(row.path, "x");
            else
                sigilano::ReadFileBytes(row.path);
            FAIL() << "no error";
        } catch (const sigilano::EStreamError& error) {
            EXPECT_STREQ(error.Kind(), row.create ? "EFCreateError" : "EFOpenError");
            message = error.what();
        }
        // Every message is the verb, the quoted path, ". ", then the system's reason.
        const std::string start = std::string(row.create ? "Cannot create" : "Cannot open") +
                                  " file \"" + row.path + "\". ";
        ASSERT_EQ(message.rfind(start, 0), 0u) << message;
        const std::string reason = message.substr(start.size());
        EXPECT_FALSE(reason.empty());
        // The reason is trimmed: no closing period, newline or space, so it ends the sentence
        // cleanly.
        EXPECT_NE(reason.back(), '.');
        EXPECT_NE(reason.back(), '\n');
        EXPECT_NE(reason.back(), ' ');
    }
    // None of the failed calls left anything in the folder.
    EXPECT_TRUE(Names().empty());
}

TEST_F(WindowsFiles, ARelativePathIsReportedInFull) {
    // Makes dir_ the current directory so the relative "carta.txt" resolves inside it.
    ASSERT_TRUE(::SetCurrentDirectoryW(dir_.c_str()));
    EXPECT_EQ(sigilano::FullPath("carta.txt"), Path(L"carta.txt"));
    try {
        sigilano::ReadFileBytes("carta.txt");
        FAIL() << "no error";
    } catch (const sigilano::EFOpenError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Cannot open file \"" + Path(L"carta.txt"), 0),
                  0u);
    }
    // Moves the current directory back to the temporary one; Windows will not remove a folder that
    // is a process's current directory, so TearDown would fail to remove dir_.
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    ::SetCurrentDirectoryW(temp);
}

// A pipe whose writer has closed it reads, on Windows, as a failure with
// ERROR_BROKEN_PIPE: that is the end of the input, not a read error.
TEST(WindowsStandardInput, APipeItsWriterClosedEndsTheInput) {
    struct Row {
        const char* what;
        std::string written;
        // A plain function pointer, which each captureless lambda in the rows converts to.
        std::string (*read)();
        std::string expected;
    } rows[] = {
        {"everything", "uno\r\ndos", [] { return sigilano::ReadStandardInput(); }, "uno\r\ndos"},
        {"the first line", "clave\nresto",
         [] { return sigilano::ReadFirstLineOfStandardInput(100); }, "clave\n"},
        {"a first line without its end", "clave",
         [] { return sigilano::ReadFirstLineOfStandardInput(100); }, "clave"},
        {"nothing", "", [] { return sigilano::ReadStandardInput(); }, ""},
    };
    // Keeps a copy of descriptor 0 so the real standard input can be put back after each row.
    const int saved = ::_dup(0);
    ASSERT_GE(saved, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HANDLE reader = nullptr, writer = nullptr;
        ASSERT_TRUE(::CreatePipe(&reader, &writer, nullptr, 0));
        DWORD written = 0;
        // Nothing is written for the empty row; closing the writer before reading makes the reader
        // see the data and then ERROR_BROKEN_PIPE.
        if (!row.written.empty()) {
            ASSERT_TRUE(::WriteFile(writer, row.written.data(),
                                    static_cast<DWORD>(row.written.size()), &written, nullptr));
        }
        ::CloseHandle(writer);
        // Wraps the pipe's handle in a CRT descriptor; _O_BINARY keeps "\r\n" from being
        // translated, as the first row expects it unchanged.
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(reader), _O_RDONLY | _O_BINARY);
        ASSERT_GE(fd, 0);
        // Puts the pipe on descriptor 0, where the standard-input readers look.
        ASSERT_EQ(::_dup2(fd, 0), 0);
        ::_close(fd); // closes the pipe's handle; standard input holds a copy
        std::string read;
        // The broken pipe must end the input without an error.
        EXPECT_NO_THROW(read = row.read());
        EXPECT_EQ(read, row.expected);
        ::_dup2(saved, 0);
    }
    ::_close(saved);
}

} // namespace
