// sigilano-cli through the real executable: both modes, the password sources,
// the exit statuses, and nothing written when it fails.

#include "message/Message.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testutil::ReadFile;
using testutil::WriteFile;

struct Result {
    int status;
    std::string out;
    std::string err;
};

class CliTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("sigilano-cli-test-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        WriteFile(Path("pw"), "clave\n");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Runs the tool in a session of its own, so it has no terminal to ask on;
    // with `addressLimit`, in no more address space than that.
    Result Run(std::vector<std::string> args, const std::string& input = "",
               rlim_t addressLimit = RLIM_INFINITY) {
        WriteFile(Path("stdin"), input);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setsid();
            const rlimit limit{addressLimit, addressLimit};
            if (addressLimit != RLIM_INFINITY) ::setrlimit(RLIMIT_AS, &limit);
            const int in = ::open(Path("stdin").c_str(), O_RDONLY);
            const int out = ::open(Path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(Path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(in, 0), ::dup2(out, 1), ::dup2(err, 2);
            std::vector<char*> argv{const_cast<char*>(SIGILANO_CLI)};
            for (auto& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execv(SIGILANO_CLI, argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(Path("stdout")),
                ReadFile(Path("stderr"))};
    }

    fs::path dir_;
};

TEST_F(CliTest, RawModeReproducesTheOpenSslVectors) {
    for (const char* name : testutil::kVectors) {
        SCOPED_TRACE(name);
        const std::string text = testutil::VectorPath(name, "text");
        const std::string password = testutil::VectorPath(name, "password");
        const std::string armoured = testutil::VectorPath(name, "armoured");

        const Result encrypted = Run({"encrypt", "--raw", "--password-file", password, text});
        EXPECT_EQ(encrypted.status, 0) << encrypted.err;
        EXPECT_EQ(encrypted.out, ReadFile(armoured));

        const Result decrypted = Run({"decrypt", "--raw", "--password-file", password, armoured});
        EXPECT_EQ(decrypted.status, 0) << decrypted.err;
        EXPECT_EQ(decrypted.out, ReadFile(text));
    }
}

TEST_F(CliTest, RawDecryptKeepsNulBytes) {
    const std::string text("a\0b\r\n", 5);
    const Result r = Run({"decrypt", "--raw", "--password-file", Path("pw")},
                         sigilano::EncryptMessage(text, "clave"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, text);
}

TEST_F(CliTest, TextModeWorksAsTheWindowDoes) {
    // UTF-8 in, Windows-1252 with CR LF encrypted, cut at the first NUL.
    const Result encrypted = Run({"encrypt", "--password-file", Path("pw")},
                                 std::string("Se\xC3\xB1or\nma\xC3\xB1\x61na\r\0ignored", 21));
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    EXPECT_EQ(encrypted.out, sigilano::EncryptMessage("Se\xF1or\r\nma\xF1"
                                                      "ana\r\n",
                                                      "clave"));

    const Result decrypted = Run({"decrypt", "--password-file", Path("pw")}, encrypted.out);
    ASSERT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, "Se\xC3\xB1or\nma\xC3\xB1"
                             "ana\n");
}

TEST_F(CliTest, TextModeTakesWhatTheWindowWouldHold) {
    // Under 256 MiB of address space: text mode asks the core only for the
    // text up to its first NUL, so a length field claiming 2^31 - 1 bytes
    // builds none of them and is the empty text at once.
#if defined(__SANITIZE_ADDRESS__)
    const rlim_t limit = RLIM_INFINITY; // AddressSanitizer reserves far more
#else
    const rlim_t limit = rlim_t{256} << 20;
#endif
    struct Row {
        const char* what;
        const char* command;
        std::string input, output;
        int status;
    } rows[] = {
        {"a byte-order mark at the start is no text", "encrypt", "\xEF\xBB\xBFhola\n",
         sigilano::EncryptMessage("hola\r\n", "clave"), 0},
        {"one further on is a character outside the set", "encrypt", "a\xEF\xBB\xBF", "", 1},
        {"decryption stops at the first NUL", "decrypt",
         sigilano::EncryptMessage(std::string("antes\r\n\0despu\xE9s", 15), "clave"), "antes\n", 0},
        {"a huge stored length of zeros", "decrypt", "////fw==\r\n", "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Result r = Run({row.command, "--password-file", Path("pw")}, row.input, limit);
        EXPECT_EQ(r.status, row.status) << r.err;
        EXPECT_EQ(r.out, row.output);
    }
}

TEST_F(CliTest, TextModePasswordIsConvertedToo) {
    WriteFile(Path("pw8"), "contrase\xC3\xB1"
                           "a\r\n");
    const Result r = Run({"encrypt", "--password-file", Path("pw8")}, "x");
    EXPECT_EQ(r.out, sigilano::EncryptMessage("x", "contrase\xF1"
                                                   "a"));
}

TEST_F(CliTest, RefusesACharacterOutsideTheSet) {
    const Result r = Run({"encrypt", "--password-file", Path("pw")}, "ok \xE4\xB8\xAD");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("U+4E2D"), std::string::npos) << r.err;
}

TEST_F(CliTest, PasswordSources) {
    WriteFile(Path("empty"), "\n");
    const Result empty = Run({"encrypt", "--password-file", Path("empty")}, "x");
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.err.find("Se requiere de un password para continuar"), std::string::npos);

    const Result folder = Run({"encrypt", "--password-file", dir_.string()}, "x");
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("Cannot open file \"" + dir_.string() + "\". Is a directory"),
              std::string::npos)
        << folder.err;

    const Result noTerminal = Run({"encrypt"}, "x");
    EXPECT_EQ(noTerminal.status, 1);
    EXPECT_NE(noTerminal.err.find("--password-file"), std::string::npos) << noTerminal.err;

    for (const char* option : {"--password=secreto", "--password", "-p"}) {
        const Result asArgument = Run({"encrypt", option, "secreto"}, "x");
        EXPECT_EQ(asArgument.status, 2) << option;
        EXPECT_EQ(asArgument.err.find("secreto"), std::string::npos) << asArgument.err;
    }
}

// Runs the tool with a terminal of its own, types `typed` into it and gives
// back everything the terminal showed.
std::string OnTerminal(std::vector<std::string> args, const std::string& typed, int& status) {
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        std::vector<char*> argv{const_cast<char*>(SIGILANO_CLI)};
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(SIGILANO_CLI, argv.data());
        ::_exit(127);
    }
    std::string shown;
    char buffer[4096];
    // Wait for the prompt, then type.
    while (shown.find("Password: ") == std::string::npos) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    const ssize_t written = ::write(master, typed.data(), typed.size());
    EXPECT_EQ(written, static_cast<ssize_t>(typed.size()));
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(master);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return shown;
}

TEST_F(CliTest, AsksForThePasswordWithoutEcho) {
    WriteFile(Path("in"), "hola");
    struct Row {
        const char* typed;
        const char* password;
    } rows[] = {{"no-lo-muestres\n", "no-lo-muestres"},
                {"termina en espacio \n", "termina en espacio "}}; // a space is a character
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        int status = -1;
        const std::string shown =
            OnTerminal({"encrypt", "--raw", Path("in"), Path("out")}, row.typed, status);
        EXPECT_EQ(status, 0) << shown;
        EXPECT_NE(shown.find("Password: "), std::string::npos);
        EXPECT_EQ(shown.find(std::string(row.password).substr(0, 6)), std::string::npos) << shown;
        EXPECT_EQ(ReadFile(Path("out")), sigilano::EncryptMessage("hola", row.password));
    }
}

TEST_F(CliTest, ThePasswordAppearsInNoOutputAndNoMessage) {
    const std::string secret = "Zq7-secreto-unico";
    WriteFile(Path("secret"), secret + "\n");
    const Result cases[] = {
        Run({"encrypt", "--password-file", Path("secret")}, "texto"),
        Run({"decrypt", "--password-file", Path("secret")}, "#mal#"),
        Run({"decrypt", "--password-file", Path("secret"), Path("missing")}),
        Run({"encrypt", "--password-file", Path("secret"), "-", Path("no/dir")}, "x"),
        Run({"encrypt", "--password-file", Path("secret")}, "\xE4\xB8\xAD"),
    };
    for (const Result& r : cases) {
        EXPECT_EQ(r.out.find(secret), std::string::npos);
        EXPECT_EQ(r.err.find(secret), std::string::npos) << r.err;
    }
}

TEST_F(CliTest, ALengthThatCannotBeHeldIsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit this test sets";
#else
    // 2^31 - 1 bytes claimed by a 10-character armour, under a 1 GiB limit.
    WriteFile(Path("huge"), "////fw==\r\n");
    const pid_t pid = ::fork();
    if (pid == 0) {
        rlimit limit{1u << 30, 1u << 30};
        ::setrlimit(RLIMIT_AS, &limit);
        const int out = ::open(Path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(Path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1), ::dup2(err, 2);
        ::execl(SIGILANO_CLI, SIGILANO_CLI, "decrypt", "--raw", "--password-file",
                Path("pw").c_str(), Path("huge").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    EXPECT_EQ(ReadFile(Path("stderr")), "sigilano-cli: Out of memory (EOutOfMemory)\n");
    EXPECT_EQ(ReadFile(Path("stdout")), "");
#endif
}

TEST_F(CliTest, UsageAndInformation) {
    EXPECT_EQ(Run({}).status, 2);
    EXPECT_EQ(Run({"scramble"}).status, 2);
    EXPECT_EQ(Run({"encrypt", "--frobnicate"}).status, 2);
    EXPECT_EQ(Run({"encrypt", "a", "b", "c"}).status, 2);
    const Result help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("encrypt"), std::string::npos);
    EXPECT_EQ(Run({"--version"}).out, "sigilano-cli 1.0.0\n");
}

TEST_F(CliTest, FailureWritesNothingAndKeepsAnExistingFile) {
    WriteFile(Path("out"), "previous");
    const Result r = Run({"decrypt", "--password-file", Path("pw"), "-", Path("out")}, "#no#");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "sigilano-cli: Stream read error (EReadError)\n");
    EXPECT_EQ(ReadFile(Path("out")), "previous");

    const Result missing =
        Run({"encrypt", "--password-file", Path("pw"), Path("nope"), Path("new")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Cannot open file \"" + Path("nope") + "\""), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("new")));

    const Result unwritable =
        Run({"encrypt", "--password-file", Path("pw"), "-", Path("no-such-dir/out")}, "x");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("Cannot create file"), std::string::npos) << unwritable.err;

    const Result ontoFolder =
        Run({"encrypt", "--password-file", Path("pw"), "-", dir_.string()}, "x");
    EXPECT_EQ(ontoFolder.status, 1);

    // Only the files this test made are left: no temporaries.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
        names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"out", "pw", "stdin", "stdout", "stderr"}));
}

TEST_F(CliTest, WritesTheOutputFileWhole) {
    WriteFile(Path("out"), "previous content that is longer");
    const Result r =
        Run({"encrypt", "--raw", "--password-file", Path("pw"), "-", Path("out")}, "abc");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(Path("out")), sigilano::EncryptMessage("abc", "clave"));
}

} // namespace
