// The memo's steps as every window takes them: what each gives back for a
// memo text and a password, and what load and save do with files.

#include "memo/Memo.h"

#include "errors/Errors.h"
#include "format/Message.h"
#include "format/base64.h"
#include "words/Words.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

using memo::Outcome;
using sigilano::LineEnds;
using Kind = memo::Outcome::Kind;

constexpr memo::MemoText Memo(std::u16string_view text, LineEnds ends = LineEnds::Translate) {
    return {text, ends};
}

std::u16string Utf16(std::string_view ansi) {
    return sigilano::AnsiToUtf16(ansi);
}

// While it lives, the process may map only `room` bytes beyond what it has
// mapped now, so a step that builds gigabytes fails instead of taking its
// time. Does nothing on Windows, and under AddressSanitizer, which maps far
// more than it uses.
class AddressSpaceRoom {
public:
    explicit AddressSpaceRoom([[maybe_unused]] std::size_t room) {
#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
        std::size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        ::getrlimit(RLIMIT_AS, &saved_);
        const rlimit bounded{pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + room,
                             saved_.rlim_max};
        bounded_ = pages > 0 && ::setrlimit(RLIMIT_AS, &bounded) == 0;
#endif
    }
    ~AddressSpaceRoom() {
#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
        if (bounded_) ::setrlimit(RLIMIT_AS, &saved_);
#endif
    }
    AddressSpaceRoom(const AddressSpaceRoom&) = delete;
    AddressSpaceRoom& operator=(const AddressSpaceRoom&) = delete;

private:
#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
    rlimit saved_{};
    bool bounded_ = false;
#endif
};

TEST(MemoSteps, EncryptAndDecryptGiveTheArmourAndTheTextBack) {
    for (const char* name : testutil::kVectors) {
        const std::string text = testutil::ReadFile(testutil::VectorPath(name, "text"));
        const std::string password = testutil::ReadFile(testutil::VectorPath(name, "password"));
        const std::string armoured = testutil::ReadFile(testutil::VectorPath(name, "armoured"));
        if (password.empty()) continue;
        // The control that keeps CR LF hands the text over as it is.
        const Outcome encrypted = memo::Encrypt(Memo(Utf16(text), LineEnds::Keep), Utf16(password));
        ASSERT_EQ(encrypted.kind, Kind::NewText) << name;
        EXPECT_EQ(encrypted.text, armoured) << name;
        const Outcome decrypted = memo::Decrypt(Memo(Utf16(armoured)), Utf16(password));
        const std::string expected(sigilano::CutAtNul(text));
        if (expected == armoured) continue;
        ASSERT_EQ(decrypted.kind, Kind::NewText) << name;
        EXPECT_EQ(decrypted.text, expected) << name;
    }
}

TEST(MemoSteps, AControlThatEndsLinesInLfGivesTheSameArmourAsOneThatKeepsCrLf) {
    const Outcome lf = memo::Encrypt(Memo(u"uno\ndos\u2029tres"), u"clave");
    const Outcome crlf = memo::Encrypt(Memo(u"uno\r\ndos\r\ntres", LineEnds::Keep), u"clave");
    ASSERT_EQ(lf.kind, Kind::NewText);
    EXPECT_EQ(lf.text, crlf.text);
    EXPECT_EQ(lf.text, sigilano::EncryptMessage("uno\r\ndos\r\ntres", "clave"));
}

TEST(MemoSteps, RefusalsLeaveTheMemoAndSayWhy) {
    struct Row {
        const char* what;
        Outcome outcome;
        std::string sentence;
        bool focusPassword;
    } rows[] = {
        {"empty password", memo::Encrypt(Memo(u"texto"), u""),
         std::string(words::kPasswordRequired), true},
        {"empty password, decrypt", memo::Decrypt(Memo(u"texto"), u""),
         std::string(words::kPasswordRequired), true},
        {"character of the memo", memo::Encrypt(Memo(u"uno\ndos \u4E2D"), u"clave"),
         "El carácter «中» (U+4E2D) de la línea 2, columna 5 no existe en el juego de "
         "caracteres de 8 bits (Windows-1252).\n\nCambie o quite ese carácter y vuelva a "
         "intentarlo.",
         false},
        {"character of the password", memo::Decrypt(Memo(u"texto"), u"clave\u4E2D"),
         std::string(words::kPasswordRefusal), false},
        {"wrong password",
         memo::Decrypt(Memo(Utf16(sigilano::EncryptMessage("hola", "clave"))), u"otra"),
         std::string(words::kWrongFill), true},
        {"wrong password, armour in a mail with an emoji",
         memo::Decrypt(Memo(u"Hola \U0001F600\n" +
                            Utf16(sigilano::EncryptMessage("hola", "clave")) + u"Adi\u00F3s"),
                       u"otra"),
         std::string(words::kWrongFill), true},
        {"saving a character", memo::SaveBytes(Memo(u"\U0001F600")),
         words::RefusalText(sigilano::EEncodingError("", 0x1F600, 1, 1)) +
             std::string(words::kMemoRefusalAdvice),
         false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.outcome.kind, Kind::Refused) << row.what;
        EXPECT_EQ(row.outcome.text, row.sentence) << row.what;
        EXPECT_EQ(row.outcome.focusPassword, row.focusPassword) << row.what;
    }
}

// What the decryption found of the armour: a message with no fill to check
// is given as it decrypts, and cut armour as far as it goes, with a notice
// of what is missing for the box.
TEST(MemoSteps, DecryptGivesWhatTheArmourHoldsAndSaysWhatIsMissing) {
    const std::string long300 = sigilano::EncryptMessage(std::string(300, 'c'), "clave");
    std::size_t at = 0;
    for (int line = 0; line < 5; ++line)
        at = long300.find('\n', at) + 1;
    const std::string cut = long300.substr(0, at); // 320 of its 412 characters
    const std::string sixteens = sigilano::EncryptMessage(std::string(32, 's'), "clave");
    struct Row {
        const char* what;
        std::string armour;
        const char16_t* password;
        std::string text, notice;
    } rows[] = {
        {"the right password", long300, u"clave", std::string(300, 'c'), ""},
        {"no fill to check", sixteens, u"otra", sigilano::DecryptMessageText(sixteens, "otra"), ""},
        {"cut armour", cut, u"clave", sigilano::DecryptMessageText(cut, "clave"),
         words::CutArmourNotice(92)},
        {"cut armour, wrong password", cut, u"otra", sigilano::DecryptMessageText(cut, "otra"),
         words::CutArmourNotice(92)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Outcome decrypted = memo::Decrypt(Memo(Utf16(row.armour)), row.password);
        ASSERT_EQ(decrypted.kind, Kind::NewText);
        EXPECT_EQ(decrypted.text, row.text);
        EXPECT_EQ(decrypted.notice, row.notice);
        EXPECT_TRUE(decrypted.undoable);
    }
}

TEST(MemoSteps, AResultEqualToTheMemoLeavesItAlone) {
    const std::string armoured = sigilano::EncryptMessage("hola", "clave");
    EXPECT_EQ(memo::LoadBytes(armoured, Memo(Utf16(armoured), LineEnds::Keep)).kind,
              Kind::Unchanged);
}

TEST(MemoSteps, DecryptStopsAtTheFirstNulWithoutBuildingADamagedLengthsFill) {
    // A length field of 2^31 - 1 over one block: the text form is the block's
    // bytes up to the first NUL, given at once; the full form would be 2 GiB,
    // far more than the room the step is given here.
    sigilano::MemoryStream envelope;
    sigilano::Base64ToStream(sigilano::EncryptMessage("hola", "clave"), envelope);
    std::string bytes(envelope.Bytes());
    bytes.replace(0, 4, "\xFF\xFF\xFF\x7F", 4);
    const std::string damaged = sigilano::BytesToBase64(bytes.data(), bytes.size());
    const std::u16string memoText = Utf16(damaged);
    Outcome decrypted;
    {
        const AddressSpaceRoom room(256u << 20);
        decrypted = memo::Decrypt(Memo(memoText), u"clave");
    }
    ASSERT_EQ(decrypted.kind, Kind::NewText);
    EXPECT_EQ(decrypted.text, "hola");
}

TEST(MemoSteps, AFilesBytesBecomeMemoText) {
    struct Row {
        const char* what;
        std::string bytes;
        std::string text;
    } rows[] = {
        {"8-bit text as it is", "canci\xF3n\r\n", "canci\xF3n\r\n"},
        {"a UTF-8 letter converted", "canci\xC3\xB3n", "canci\xF3n"},
        {"byte-order mark dropped", "\xEF\xBB\xBFhola", "hola"},
        {"every line end made CR LF", "a\nb\rc\r\nd", "a\r\nb\r\nc\r\nd"},
        {"cut at the first NUL", std::string("antes\0despu\xE9s", 12), "antes"},
        {"a UTF-16 letter, as Notepad saves \"Unicode\"",
         std::string("\xFF\xFE"
                     "C\0\xF1\0\n\0\xAC\x20",
                     10),
         "C\xF1\r\n\x80"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(memo::FileText(row.bytes), row.text) << row.what;
        const Outcome loaded = memo::LoadBytes(row.bytes, Memo(u"otro"));
        EXPECT_EQ(loaded.kind, Kind::NewText) << row.what;
        EXPECT_EQ(loaded.text, row.text) << row.what;
    }
    const Outcome refused = memo::LoadBytes("uno\n\xE4\xB8\xAD", Memo(u"otro"));
    EXPECT_EQ(refused.kind, Kind::Refused);
    EXPECT_EQ(refused.text, words::RefusalText(sigilano::EEncodingError("", 0x4E2D, 2, 1)) +
                                std::string(words::kFileRefusalAdvice));
    // A memo the 8-bit set cannot hold differs from every file.
    EXPECT_EQ(memo::LoadBytes("", Memo(u"\u4E2D")).kind, Kind::NewText);
}

// A mail pasted whole, with an emoji around the armour: the armour is found
// and decrypted; an emoji inside it is refused as any other character.
TEST(MemoSteps, DecryptFindsTheArmourInAMailWithCharactersTheSetLacks) {
    const std::string armour = sigilano::EncryptMessage("Nos vemos a las ocho.", "clave");
    const std::u16string mail = u"Hola \U0001F600\n\n> " + Utf16(armour.substr(0, 30)) + u"\n> " +
                                Utf16(armour.substr(30)) + u"\n-- \nAna \u738B";
    const Outcome decrypted = memo::Decrypt(Memo(mail, LineEnds::Keep), u"clave");
    EXPECT_EQ(decrypted.kind, Kind::NewText);
    EXPECT_EQ(decrypted.text, "Nos vemos a las ocho.");
    EXPECT_TRUE(decrypted.undoable);

    const std::u16string inside =
        Utf16(armour.substr(0, 20)) + u"\U0001F600" + Utf16(armour.substr(20));
    const Outcome refused = memo::Decrypt(Memo(inside, LineEnds::Keep), u"clave");
    EXPECT_EQ(refused.kind, Kind::Refused);
    EXPECT_EQ(refused.text, words::RefusalText(sigilano::EEncodingError("", 0x1F600, 1, 21)) +
                                std::string(words::kMemoRefusalAdvice));
    // Encrypting such a memo is refused as ever.
    EXPECT_EQ(memo::Encrypt(Memo(mail, LineEnds::Keep), u"clave").kind, Kind::Refused);
}

// What a webmail's text control hands the windows and the page: blank lines
// between the armour's lines, quoted or not, and invisible characters on
// them, which the 8-bit set lacks but for the soft hyphen. The armour is
// found; encrypting or saving such a memo is refused as ever, naming the
// first of them.
TEST(MemoSteps, DecryptPassesOverBlankLinesAndInvisibleCharacters) {
    const std::string armour = sigilano::EncryptMessage(std::string(100, 'm'), "clave");
    std::u16string mail = u"Hola Juan,\n\n";
    const char16_t* const invisible[] = {u"\u200B", u"\u200C", u"\u200D",
                                         u"\u2060", u"\uFEFF", u"\u00AD"};
    std::size_t i = 0;
    for (std::size_t at = 0; at < armour.size(); ++i) {
        const std::size_t end = armour.find("\r\n", at);
        const std::u16string line = Utf16(armour.substr(at, end - at));
        mail += u"> " + std::u16string(invisible[i % 6]) + line.substr(0, 9) +
                invisible[(i + 1) % 6] + line.substr(9) + invisible[(i + 2) % 6] + u"\n> \n\n";
        at = end + 2;
    }
    mail += u"-- \nAna\n";
    for (const LineEnds ends : {LineEnds::Keep, LineEnds::Translate}) {
        const Outcome decrypted = memo::Decrypt(Memo(mail, ends), u"clave");
        EXPECT_EQ(decrypted.kind, Kind::NewText);
        EXPECT_EQ(decrypted.text, std::string(100, 'm'));
    }
    const std::string refusal = words::RefusalText(sigilano::EEncodingError("", 0x200B, 3, 3)) +
                                std::string(words::kMemoRefusalAdvice);
    const Outcome encrypted = memo::Encrypt(Memo(mail), u"clave");
    EXPECT_EQ(encrypted.kind, Kind::Refused);
    EXPECT_EQ(encrypted.text, refusal);
    const Outcome saved = memo::SaveBytes(Memo(mail));
    EXPECT_EQ(saved.kind, Kind::Refused);
    EXPECT_EQ(saved.text, refusal);

    // A character that shows, inside the armour, is refused where it
    // stands, the invisible ones before it passed over.
    const std::size_t at = mail.find(u'\u200C');
    const std::u16string inside = mail.substr(0, at) + u"\u738B" + mail.substr(at);
    const Outcome refused = memo::Decrypt(Memo(inside), u"clave");
    EXPECT_EQ(refused.kind, Kind::Refused);
    EXPECT_EQ(refused.text, words::RefusalText(sigilano::EEncodingError("", 0x738B, 3, 13)) +
                                std::string(words::kMemoRefusalAdvice));
}

class MemoFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            std::filesystem::temp_directory_path() /
            ("memo-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string Path(const char* name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};

TEST_F(MemoFiles, SaveWritesTheMemoAs8BitTextAndLoadReadsItBack) {
    const std::string path = Path("carta.txt");
    EXPECT_EQ(memo::Save(path, Memo(u"año\n€")).kind, Kind::Unchanged);
    EXPECT_EQ(testutil::ReadFile(path), "a\xF1o\r\n\x80");
    const Outcome loaded = memo::Load(path, Memo(u""));
    EXPECT_EQ(loaded.kind, Kind::NewText);
    EXPECT_EQ(loaded.text, "a\xF1o\r\n\x80");
}

TEST_F(MemoFiles, ARefusedSaveWritesNothingAndAFailedLoadThrows) {
    const std::string path = Path("carta.txt");
    testutil::WriteFile(path, "antes");
    EXPECT_EQ(memo::Save(path, Memo(u"\u4E2D")).kind, Kind::Refused);
    EXPECT_EQ(testutil::ReadFile(path), "antes");
    EXPECT_THROW(memo::Load(Path("no-existe.txt"), Memo(u"")), sigilano::EFOpenError);
}

// The memo holds no NUL: the control is given what comes before the first,
// of a step's 8-bit text and of typed or pasted UTF-16 alike.
TEST(MemoSteps, TheMemoIsGivenTheTextUpToItsFirstNul) {
    const struct {
        std::string text;
        std::string given;
    } rows[] = {
        {"hola", "hola"},
        {std::string("ho\0la\0", 6), "ho"},
        {std::string("\0hola", 5), ""},
        {"", ""},
    };
    for (const auto& row : rows) {
        std::string given = "unset";
        memo::SetMemoText(row.text, [&](const std::string& text) {
            given = text;
            return true;
        });
        EXPECT_EQ(given, row.given) << testutil::Hex(row.text);
        std::u16string wide(row.text.begin(), row.text.end()), wideGiven = u"unset";
        memo::SetMemoText(wide, [&](std::u16string_view text) {
            wideGiven = text;
            return true;
        });
        EXPECT_EQ(wideGiven, std::u16string(row.given.begin(), row.given.end()))
            << testutil::Hex(row.text);
    }
}

TEST(MemoSteps, ATextTheControlRefusesExceedsTheMemosCapacity) {
    std::string given;
    memo::SetMemoText("hola", [&](const std::string& text) {
        given = text;
        return true;
    });
    EXPECT_EQ(given, "hola");
    for (int way = 0; way < 2; ++way) {
        try {
            memo::SetMemoText("hola", [&](const std::string&) -> bool {
                if (way == 0) return false;
                throw std::bad_alloc();
            });
            ADD_FAILURE() << "no error, way " << way;
        } catch (const sigilano::EInvalidOperation& error) {
            EXPECT_EQ(error.Message(), words::kMemoCapacity);
        }
    }
}

} // namespace
