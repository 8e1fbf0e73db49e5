// sigilano-cli through the real executable: both modes, the password sources,
// the exit statuses, and nothing written when it fails.

#include "cli/FileMessage.h"
#include "cli/Io.h"
#include "errors/Errors.h"
#include "format/Message.h"
#include "format/Streams.h"
#include "format/base64.h"
#include "text/Text.h"
#include "words/Words.h"

#include "FileFixtures.h"
#include "MailForms.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <random>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utmp.h> // login_tty

namespace {

namespace fs = std::filesystem;
using testutil::ReadFile;
using testutil::WriteFile;

struct Result {
    int status;
    std::string out;
    std::string err;
};

// The roads a decryption takes through the tool: from file to file, piece
// by piece; the whole text from standard input, or from a FIFO into a file.
struct DecryptRoad {
    const char* what;
    bool input, output; // INPUT is the file "in" (or the FIFO), OUTPUT the file "out"
    bool fifo;
};
constexpr DecryptRoad kDecryptRoads[] = {
    {"file to file", true, true, false},
    {"standard input to file", false, true, false},
    {"file to standard output", true, false, false},
    {"FIFO to file", true, true, true},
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
    // `prepare` runs in the child just before, to set limits or preloads.
    // Standard input is `input`, or the file `from` names (a device).
    Result Run(std::vector<std::string> args, const std::string& input = "",
               const std::function<void()>& prepare = {}, const std::string& from = {}) {
        WriteFile(Path("stdin"), input);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setsid();
            ::alarm(60); // a tool that hangs ends, and fails the test
            if (prepare) prepare();
            const int in = ::open(from.empty() ? Path("stdin").c_str() : from.c_str(), O_RDONLY);
            const int out = ::open(Path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(Path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(in, 0), ::dup2(out, 1), ::dup2(err, 2);
            testutil::Exec(SIGILANO_CLI, args);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return {WIFEXITED(status)     ? WEXITSTATUS(status)
                : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                      : -1,
                ReadFile(Path("stdout")), ReadFile(Path("stderr"))};
    }

    // What reached a reader of the tool's output as it came.
    struct Drained {
        int status;
        std::uint64_t bytes;
        bool zeros; // every one of them a zero byte
        std::string err;
    };

    // Runs the tool with its output read by this process as it comes: a
    // pipe as its standard output, or the FIFO `fifo`, which `args` names;
    // waits for the tool's end (a pidfd beside the output in one poll), so
    // that a tool that never opens the FIFO ends the reading too.
    Drained RunDrained(std::vector<std::string> args, const std::string& fifo,
                       const std::function<void()>& prepare) {
        int piped[2] = {-1, -1};
        if (fifo.empty() && ::pipe(piped) != 0) return {-1, 0, false, "no pipe"};
        const int data = fifo.empty() ? piped[0] : ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setsid();
            ::alarm(60);
            prepare();
            const int out = fifo.empty() ? piped[1] : ::open("/dev/null", O_WRONLY);
            const int err = ::open(Path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1), ::dup2(err, 2), ::close(data);
            testutil::Exec(SIGILANO_CLI, args);
        }
        if (fifo.empty()) ::close(piped[1]);
        ::fcntl(data, F_SETFL, O_NONBLOCK);
        const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        Drained drained{-1, 0, true, ""};
        std::vector<char> chunk(1 << 16);
        for (bool over = false; !over;) {
            pollfd waits[2] = {{data, POLLIN, 0}, {ended, POLLIN, 0}};
            ::poll(waits, 2, -1);
            over = waits[1].revents != 0; // the tool is gone: take what it left
            for (ssize_t n; (n = ::read(data, chunk.data(), chunk.size())) > 0;) {
                drained.bytes += static_cast<std::uint64_t>(n);
                drained.zeros = drained.zeros && std::all_of(chunk.begin(), chunk.begin() + n,
                                                             [](char c) { return c == 0; });
            }
        }
        ::close(data), ::close(ended);
        int status = 0;
        ::waitpid(pid, &status, 0);
        drained.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        drained.err = ReadFile(Path("stderr"));
        return drained;
    }

    // Decrypts `armour` by `road` under the password file "pw" (and the
    // options `extra`), with "out" holding "antes" beforehand.
    Result DecryptBy(const DecryptRoad& road, const std::string& armour,
                     const std::vector<std::string>& extra) {
        std::vector<std::string> args{"decrypt", "--password-file", Path("pw")};
        args.insert(args.end(), extra.begin(), extra.end());
        WriteFile(Path("out"), "antes");
        fs::remove(Path("in"));
        if (road.fifo)
            EXPECT_EQ(::mkfifo(Path("in").c_str(), 0600), 0);
        else
            WriteFile(Path("in"), armour);
        args.push_back(road.input ? Path("in") : "-");
        if (road.output) args.push_back(Path("out"));
        std::thread writer;
        if (road.fifo)
            writer = std::thread([&] {
                const int fd = ::open(Path("in").c_str(), O_WRONLY);
                EXPECT_EQ(::write(fd, armour.data(), armour.size()),
                          static_cast<ssize_t>(armour.size()));
                ::close(fd);
            });
        Result r = Run(args, road.input ? "" : armour);
        if (writer.joinable()) writer.join();
        return r;
    }

    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.insert(entry.path().filename());
        return names;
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

std::string Envelope(std::string_view armour) {
    sigilano::MemoryStream sink;
    sigilano::Base64ToStream(armour, sink);
    return std::string(sink.Bytes());
}

std::string Armour(const std::string& envelope) {
    return sigilano::BytesToBase64(envelope.data(), envelope.size());
}

// From a file into a file the tool goes a piece at a time (3 MiB of message
// to encrypt, 4 MiB of armoured text to decrypt): what it writes is the
// whole-text operations' result byte for byte, wherever the pieces fall.
TEST_F(CliTest, FileToFileInPiecesGivesTheWholeTextResult) {
    std::mt19937 rng(5);
    const std::string bytes = testutil::RandomBytes(rng, (6u << 20) + 17);
    const std::string armour = sigilano::EncryptMessage(bytes, "clave");
    std::string flat;
    for (const char ch : armour)
        if (ch != '\r' && ch != '\n') flat += ch;
    std::string rewrapped; // lines of 61 digits, indented, LF: groups cut at the pieces' ends
    for (std::size_t i = 0; i < flat.size(); i += 61)
        rewrapped += "\t" + flat.substr(i, 61) + "\n";
    const std::string blocks = Envelope(armour).substr(4);
    const auto field = [](std::size_t n) {
        const auto u = static_cast<std::uint32_t>(n);
        return std::string{static_cast<char>(u), static_cast<char>(u >> 8),
                           static_cast<char>(u >> 16), static_cast<char>(u >> 24)};
    };
    const std::string longer = Armour(field(bytes.size() + 100) + blocks);
    const std::string cut = Armour(field(bytes.size()) + blocks.substr(0, blocks.size() - 7));
    // Text read 4 MiB at a time, as the window loads a file: in UTF-8, after
    // one byte more a CR LF is cut in two, after three more an "ñ"; 8-bit
    // text, and text that is not UTF-8 only at its end.
    std::string lines, eightBit;
    for (std::size_t i = 0; i < (1u << 20) + 100; ++i)
        lines += "\xC3\xB1\r\n", eightBit += "\xF1\r\n\n";
    // Blocks decrypted a piece at a time end at multiples of 16 bytes, so
    // every piece cuts a CR LF in two, and the text ends at its NUL.
    std::string crlf = "x";
    for (std::size_t i = 0; i < (7u << 19); ++i)
        crlf += "\r\n";
    crlf += std::string("\0despu\xE9s", 7);
    const std::string crlfArmour = sigilano::EncryptMessage(crlf, "clave");

    struct Row {
        const char* what;
        std::vector<std::string> options;
        std::string input;
        std::string output;
    } rows[] = {
        {"nothing", {"encrypt", "--raw"}, "", "AAAAAA==\r\n"},
        {"one piece exactly",
         {"encrypt", "--raw"},
         bytes.substr(0, 3u << 20),
         sigilano::EncryptMessage(bytes.substr(0, 3u << 20), "clave")},
        {"three pieces", {"encrypt", "--raw"}, bytes, armour},
        {"its armour", {"decrypt", "--raw"}, armour, bytes},
        {"re-wrapped armour", {"decrypt", "--raw"}, rewrapped, bytes},
        {"a stored length past the blocks",
         {"decrypt", "--raw"},
         longer,
         bytes + std::string(100, '\0')},
        {"a last block cut short",
         {"decrypt", "--raw"},
         cut,
         sigilano::DecryptMessage(cut, "clave")},
        {"UTF-8 text, a CR LF cut",
         {"encrypt"},
         "x" + lines,
         sigilano::EncryptMessage(sigilano::FileText("x" + lines), "clave")},
        {"UTF-8 text, a letter cut",
         {"encrypt"},
         "xyz" + lines,
         sigilano::EncryptMessage(sigilano::FileText("xyz" + lines), "clave")},
        {"8-bit text",
         {"encrypt"},
         "x" + eightBit,
         sigilano::EncryptMessage(sigilano::FileText("x" + eightBit), "clave")},
        {"UTF-8 but for its end",
         {"encrypt"},
         lines + "\xF1",
         sigilano::EncryptMessage(sigilano::FileText(lines + "\xF1"), "clave")},
        {"text decrypted",
         {"decrypt"},
         crlfArmour,
         sigilano::AnsiToUtf8(sigilano::DecryptMessageText(crlfArmour, "clave"),
                              sigilano::LineEnds::Translate)},
        // Armour is read as the window loads a file: a byte-order mark an
        // editor put first is no part of it.
        {"armour saved with a byte-order mark",
         {"decrypt"},
         "\xEF\xBB\xBF" + sigilano::EncryptMessage("ni\xF1o\r\n", "clave"),
         "ni\xC3\xB1o\n"},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        WriteFile(Path("in"), row.input);
        std::vector<std::string> args = row.options;
        for (const std::string& arg :
             {std::string("--password-file"), Path("pw"), Path("in"), Path("out")})
            args.push_back(arg);
        const Result r = Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(ReadFile(Path("out")) == row.output);
    }

    // A FIFO says nothing of its length: its bytes are read whole first.
    const std::string fifo = Path("fifo");
    const std::string piped = "por la tuber\xED"
                              "a";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        EXPECT_EQ(::write(fd, piped.data(), piped.size()), static_cast<ssize_t>(piped.size()));
        ::close(fd);
    });
    const Result r = Run({"encrypt", "--raw", "--password-file", Path("pw"), fifo, Path("out")});
    writer.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(Path("out")), sigilano::EncryptMessage(piped, "clave"));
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
    constexpr rlim_t limit = RLIM_INFINITY; // AddressSanitizer reserves far more
#else
    constexpr rlim_t limit = rlim_t{256} << 20;
#endif
    struct Row {
        const char* what;
        const char* command;
        std::string input, output;
        int status;
    } rows[] = {
        {"a byte-order mark at the start is no text", "encrypt", "\xEF\xBB\xBFhola\n",
         sigilano::EncryptMessage("hola\r\n", "clave"), 0},
        {"8-bit text is taken as the window loads it", "encrypt", "canci\xF3n\n",
         sigilano::EncryptMessage("canci\xF3n\r\n", "clave"), 0},
        {"one further on is a character outside the set", "encrypt", "a\xEF\xBB\xBF", "", 1},
        {"decryption stops at the first NUL", "decrypt",
         sigilano::EncryptMessage(std::string("antes\r\n\0despu\xE9s", 15), "clave"), "antes\n", 0},
        {"a huge stored length of zeros", "decrypt", "////fw==\r\n", "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Result r = Run({row.command, "--password-file", Path("pw")}, row.input, [] {
            const rlimit bounded{limit, limit};
            if (limit != RLIM_INFINITY) ::setrlimit(RLIMIT_AS, &bounded);
        });
        EXPECT_EQ(r.status, row.status) << r.err;
        EXPECT_EQ(r.out, row.output);
    }
}

TEST_F(CliTest, TextModePasswordIsConvertedToo) {
    // The password file as editors save it, read as the window loads a file.
    const std::string password = "contrase\xF1"
                                 "a";
    const struct {
        const char* what;
        std::string file;
    } rows[] = {
        {"UTF-8", "contrase\xC3\xB1"
                  "a\r\n"},
        {"UTF-8 with its byte-order mark", "\xEF\xBB\xBF"
                                           "contrase\xC3\xB1"
                                           "a\n"},
        {"8-bit", "contrase\xF1"
                  "a\r\n"},
        {"UTF-16 with CR LF", std::string("\xFF\xFE"
                                          "c\0o\0n\0t\0r\0a\0s\0e\0\xF1\0a\0\r\0\n\0",
                                          24)},
        {"UTF-16 with no line end", std::string("\xFF\xFE"
                                                "c\0o\0n\0t\0r\0a\0s\0e\0\xF1\0a\0",
                                                22)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        WriteFile(Path("pw8"), row.file);
        const Result r = Run({"encrypt", "--password-file", Path("pw8")}, "x");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, sigilano::EncryptMessage("x", password));
    }
    // Raw mode takes the line's bytes as they are, a mark included.
    WriteFile(Path("pw8"), "\xEF\xBB\xBF"
                           "clave\n");
    EXPECT_EQ(Run({"encrypt", "--raw", "--password-file", Path("pw8")}, "x").out,
              sigilano::EncryptMessage("x", "\xEF\xBB\xBF"
                                            "clave"));
}

TEST_F(CliTest, RefusesACharacterOutsideTheSetAndSaysWhereOnlyInTheText) {
    const Result text = Run({"encrypt", "--password-file", Path("pw")}, "ok\nok \xE4\xB8\xAD");
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, "");
    EXPECT_EQ(text.err,
              "sigilano-cli: El car\xC3\xA1\x63ter \xC2\xAB\xE4\xB8\xAD\xC2\xBB (U+4E2D) de la "
              "l\xC3\xADnea 2, columna 4 no existe en el juego de caracteres de 8 bits "
              "(Windows-1252)\n");

    // From a file into a file too, and before any password is asked for:
    // here there is no terminal to ask on, and no refusal of that comes.
    WriteFile(Path("in"), "ok\nok \xE4\xB8\xAD");
    const Result file = Run({"encrypt", Path("in"), Path("out")});
    EXPECT_EQ(file.status, 1);
    EXPECT_EQ(file.err, text.err);
    EXPECT_FALSE(fs::exists(Path("out")));

    // In the password: neither the character nor where it stands. In
    // UTF-16, "\u010D" is the bytes 0D 01: the line does not end at its 0D,
    // and the character is refused rather than the password cut short.
    for (const std::string& password :
         {std::string("clave\xE4\xB8\xAD\n"), std::string("\xFF\xFEo\0k\0\x0D\x01\n\0", 10)}) {
        WriteFile(Path("pw-fuera"), password);
        const Result r = Run({"encrypt", "--password-file", Path("pw-fuera")}, "ok");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "sigilano-cli: El password del archivo tiene un car\xC3\xA1\x63ter que no "
                         "existe en el juego de caracteres de 8 bits (Windows-1252)\n");
    }
}

// UTF-16 that is no UTF-16, named as such on both roads: a file of an odd
// number of bytes, and half of a pair alone, which is named by its code:
// its UTF-8 form would be bytes that are no UTF-8.
TEST_F(CliTest, BrokenUtf16IsRefusedAsUtf16) {
    struct Row {
        std::string bytes;
        std::string refusal;
    };
    const Row rows[] = {
        {std::string("\xFF\xFEo\0k\0!", 7),
         "sigilano-cli: El texto no es UTF-16 v\xC3\xA1lido: tiene un n\xC3\xBAmero impar de "
         "bytes (l\xC3\xADnea 1, columna 3)\n"},
        {std::string("\xFF\xFEo\0\n\0k\0\x00\xD8!\0", 12),
         "sigilano-cli: El texto no es UTF-16 v\xC3\xA1lido: U+D800 es media pareja sin la otra "
         "mitad (l\xC3\xADnea 2, columna 2)\n"},
        {std::string("\xFE\xFF\0o\xDC\x01", 6),
         "sigilano-cli: El texto no es UTF-16 v\xC3\xA1lido: U+DC01 es media pareja sin la otra "
         "mitad (l\xC3\xADnea 1, columna 2)\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testutil::Hex(row.bytes));
        const Result whole = Run({"encrypt", "--password-file", Path("pw")}, row.bytes);
        EXPECT_EQ(whole.status, 1);
        EXPECT_EQ(whole.out, "");
        EXPECT_EQ(whole.err, row.refusal);
        WriteFile(Path("in"), row.bytes);
        const Result file =
            Run({"encrypt", "--password-file", Path("pw"), Path("in"), Path("out")});
        EXPECT_EQ(file.status, 1);
        EXPECT_EQ(file.err, row.refusal);
        EXPECT_FALSE(fs::exists(Path("out")));
    }
}

// A file of /sys says it holds 4096 bytes whatever it holds: it is read as
// the stream it is, on both roads, and its bytes are the message.
TEST_F(CliTest, AFileOfTheKernelIsReadAsAStream) {
    const std::string path = "/sys/devices/system/cpu/online";
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || info.st_size != 4096)
        GTEST_SKIP() << path << " is not here, or does not claim 4096 bytes";
    const std::string bytes = ReadFile(path);
    ASSERT_LT(bytes.size(), 4096u);
    const Result whole = Run({"encrypt", "--raw", "--password-file", Path("pw"), path});
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.out, sigilano::EncryptMessage(bytes, "clave"));
    const Result file = Run({"encrypt", "--raw", "--password-file", Path("pw"), path, Path("out")});
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(ReadFile(Path("out")), whole.out);
}

TEST_F(CliTest, ThePasswordFileIsReadToItsFirstLineEndOnly) {
    const std::string armour = sigilano::EncryptMessage("x", "clave");
    // A bare CR is a line end too.
    for (const char* content : {"clave\n", "clave\r\n", "clave\r", "clave", "clave\rotra\n"}) {
        WriteFile(Path("pw-cr"), content);
        const Result r = Run({"encrypt", "--raw", "--password-file", Path("pw-cr")}, "x");
        EXPECT_EQ(r.status, 0) << testing::PrintToString(content) << r.err;
        EXPECT_EQ(r.out, armour) << testing::PrintToString(content);
    }

    // Endless, or longer than any password: refused at once.
    const std::string tooLong =
        "sigilano-cli: La primera l\xC3\xADnea del archivo de password pasa de 1024 bytes\n";
    WriteFile(Path("pw-largo"), std::string(1025, 'a') + "\n");
    WriteFile(Path("pw-justo"), std::string(1024, 'a') + "\r\n");
    // A tool that read all of /dev/zero would run the machine out of memory
    // first; bounded, it fails in a moment.
    const auto boundedMemory = [] {
#if !defined(__SANITIZE_ADDRESS__)
        rlimit limit{256u << 20, 256u << 20};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
    };
    for (const std::string& file : {std::string("/dev/zero"), Path("pw-largo")}) {
        const Result r = Run({"encrypt", "--password-file", file}, "x", boundedMemory);
        EXPECT_EQ(r.status, 1) << file;
        EXPECT_EQ(r.err, tooLong) << file;
    }
    EXPECT_EQ(Run({"encrypt", "--password-file", Path("pw-justo")}, "x").status, 0);

    // A FIFO whose writer stays: the line is enough.
    const std::string fifo = Path("pw-fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The writer holds the FIFO open until the tool has ended, or for a
    // minute if the tool waits for the FIFO's end.
    std::promise<void> toolEnded;
    bool closedBeforeTheEnd = false;
    std::thread writer([&fifo, &closedBeforeTheEnd, ended = toolEnded.get_future()] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        EXPECT_EQ(::write(fd, "clave\n", 6), 6);
        closedBeforeTheEnd = ended.wait_for(std::chrono::minutes(1)) == std::future_status::timeout;
        ::close(fd);
    });
    const Result r = Run({"encrypt", "--raw", "--password-file", fifo}, "x");
    toolEnded.set_value();
    writer.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, armour);
    EXPECT_FALSE(closedBeforeTheEnd) << "the tool waited for the FIFO to close";

    // Standard input cannot give both the password and the input.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"encrypt", "--password-file", "-"},
          std::vector<std::string>{"decrypt", "--password-file=-", "-", Path("out")}}) {
        const Result both = Run(args, "clave\n");
        EXPECT_EQ(both.status, 2);
        EXPECT_NE(both.err.find("la entrada est\xC3\xA1ndar no puede dar a la vez"),
                  std::string::npos)
            << both.err;
    }
    WriteFile(Path("in"), "x");
    const Result fromStdin =
        Run({"encrypt", "--raw", "--password-file", "-", Path("in")}, "clave\n");
    EXPECT_EQ(fromStdin.status, 0) << fromStdin.err;
    EXPECT_EQ(fromStdin.out, armour);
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

struct OnTerminal {
    int status;            // the exit status, or 128 + the signal that ended it
    std::string shown;     // everything the terminal showed
    termios before, after; // the terminal's settings before the tool and after it
};

constexpr const char* kPrompt = "Escriba el password: ";
constexpr const char* kAgainPrompt = "Escr\xC3\xAD"
                                     "balo otra vez: ";

// Runs the tool with a terminal of its own and types `typed[0]` into it
// once the terminal shows `awaited` (the password prompt), and each line
// after it once the terminal asks again (an encryption's second prompt).
// `ignored` is a signal the tool starts with ignored; `afterTyping` runs
// once the last line is typed, `atPrompt` before the first.
OnTerminal RunOnTerminal(std::vector<std::string> args, const std::vector<std::string>& typed,
                         int ignored = 0, const std::function<void(pid_t)>& afterTyping = {},
                         const std::function<void(pid_t)>& atPrompt = {},
                         const std::string& awaited = kPrompt) {
    OnTerminal run{};
    int master = -1, terminal = -1;
    EXPECT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(::tcgetattr(terminal, &run.before), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(master);
        ::login_tty(terminal); // its controlling terminal: Ctrl+C reaches it
        if (ignored) std::signal(ignored, SIG_IGN);
        testutil::Exec(SIGILANO_CLI, args);
    }
    ::close(terminal); // so that reading ends when the tool has gone
    std::string& shown = run.shown;
    char buffer[4096];
    // Wait for the prompt, then type; a tool that never shows it is ended
    // after a while, failing the test rather than hanging it.
    while (shown.find(awaited) == std::string::npos) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 10000) <= 0) {
            ADD_FAILURE() << "the terminal never showed " << awaited;
            ::kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    if (atPrompt) atPrompt(pid);
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const std::size_t from = shown.size();
        while (i > 0 && shown.find(kAgainPrompt, from) == std::string::npos) {
            pollfd ready{master, POLLIN, 0};
            const ssize_t n =
                ::poll(&ready, 1, 10000) > 0 ? ::read(master, buffer, sizeof buffer) : 0;
            if (n <= 0) {
                ADD_FAILURE() << "the terminal never asked again";
                ::kill(pid, SIGKILL);
                break;
            }
            shown.append(buffer, static_cast<std::size_t>(n));
        }
        const ssize_t written = ::write(master, typed[i].data(), typed[i].size());
        EXPECT_EQ(written, static_cast<ssize_t>(typed[i].size()));
    }
    if (afterTyping) afterTyping(pid);
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
    // The master side reads the settings of the terminal the tool had.
    EXPECT_EQ(::tcgetattr(master, &run.after), 0);
    ::close(master);
    return run;
}

TEST_F(CliTest, AsksForThePasswordWithoutEcho) {
    WriteFile(Path("in"), "hola");
    struct Row {
        const char* typed;
        const char* password;
    } rows[] = {{"no-lo-muestres\n", "no-lo-muestres"},
                {"termina en espacio \n", "termina en espacio "}, // a space is a character
                // a CR typed literally (Ctrl+V) before the line end, as a
                // terminal sending CR LF gives it: the line end's, not the
                // password's
                {"termina-en-cr\x16\r\n", "termina-en-cr"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        const OnTerminal run =
            RunOnTerminal({"encrypt", "--raw", Path("in"), Path("out")}, {row.typed, row.typed});
        EXPECT_EQ(run.status, 0) << run.shown;
        EXPECT_NE(run.shown.find(kPrompt), std::string::npos);
        EXPECT_EQ(run.shown.find(std::string(row.password).substr(0, 6)), std::string::npos)
            << run.shown;
        EXPECT_EQ(ReadFile(Path("out")), sigilano::EncryptMessage("hola", row.password));
    }
}

// While the tool waits at its prompt, the line the password is typed into
// is locked in memory, out of swap: the process has locked pages then.
TEST_F(CliTest, ThePromptsLineIsKeptOutOfSwap) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer makes mlock a call that does nothing";
#endif
    rlimit limit{};
    ::getrlimit(RLIMIT_MEMLOCK, &limit);
    if (::geteuid() != 0 && limit.rlim_cur < 64 * 1024)
        GTEST_SKIP() << "locked memory is limited to " << limit.rlim_cur << " bytes here";
    WriteFile(Path("in"), "hola");
    std::string locked;
    const OnTerminal run = RunOnTerminal(
        {"encrypt", "--raw", Path("in"), Path("out")}, {"clave\n", "clave\n"}, 0, {},
        [&locked](pid_t pid) {
            std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
            for (std::string line; std::getline(status, line);)
                if (line.rfind("VmLck:", 0) == 0) locked = line;
        });
    EXPECT_EQ(run.status, 0) << run.shown;
    std::istringstream fields(locked.substr(locked.find(':') + 1));
    std::size_t kB = 0;
    fields >> kB;
    EXPECT_GE(kB, 4u) << "at the prompt: " << locked;
}

// However the prompt ends, the terminal is left as the tool found it: echo
// back on, and every other setting as it was.
TEST_F(CliTest, ThePromptLeavesTheTerminalAsItFoundIt) {
    WriteFile(Path("in"), "hola");
    struct Row {
        const char* how;
        std::vector<std::string> typed;
        int status;
    } rows[] = {
        {"answered", {"clave\n", "clave\n"}, 0},
        {"answered differently", {"clave\n", "calve\n"}, 1},
        {"cancelled with Ctrl+C", {"\x03"}, 128 + SIGINT},
        {"cancelled with Ctrl+C when asked again", {"clave\n", "\x03"}, 128 + SIGINT},
        {"ended by EOF (Ctrl+D)", {"\x04"}, 1}, // the empty password is refused, not asked again
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        const OnTerminal run = RunOnTerminal({"encrypt", Path("in"), Path("out")}, row.typed);
        EXPECT_EQ(run.status, row.status) << run.shown;
        EXPECT_TRUE(run.after.c_lflag & ECHO) << "echo left off";
        EXPECT_EQ(run.after.c_lflag, run.before.c_lflag);
        EXPECT_EQ(run.after.c_iflag, run.before.c_iflag);
        EXPECT_EQ(run.after.c_oflag, run.before.c_oflag);
        EXPECT_EQ(run.after.c_cflag, run.before.c_cflag);
        EXPECT_EQ(std::memcmp(run.after.c_cc, run.before.c_cc, sizeof run.before.c_cc), 0);
    }
}

// Reads what the terminal shows into `shown` until it holds `awaited` past
// `from`; false when it ends or shows nothing more for 10 s first.
bool AwaitShown(int master, std::string& shown, const std::string& awaited, std::size_t from = 0) {
    char buffer[4096];
    while (shown.find(awaited, from) == std::string::npos) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 10000) <= 0) return false;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) return false;
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// Ctrl+Z at the prompt, then fg (or bg and then fg), under a small shell
// with job control: the tool in a process group of its own in the
// foreground, the shell taking the terminal back while it is stopped and
// turning echo on for itself, as shells do. bg lets it go on in the
// background, where it is stopped again before it reads. Going on in
// the foreground, the tool turns echo off again and asks once more, once:
// the password typed then is not shown.
TEST_F(CliTest, AStopAtThePromptTurnsEchoOffAgainWhenItGoesOn) {
    WriteFile(Path("in"), "hola");
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "Ctrl+Z, bg, fg" : "Ctrl+Z, fg");
        int master = -1, terminal = -1;
        ASSERT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
        const std::string in = Path("in"), out = Path("out"), pw = "fuera-de-la-vista";
        fs::remove(out);
        const pid_t shell = ::fork();
        if (shell == 0) {
            ::close(master);
            ::login_tty(terminal);
            ::alarm(60);
            std::signal(SIGTTOU, SIG_IGN); // the shell sets the terminal from the background
            const pid_t job = ::fork();
            if (job == 0) {
                ::setpgid(0, 0);
                std::signal(SIGTTOU, SIG_DFL);
                ::execl(SIGILANO_CLI, SIGILANO_CLI, "encrypt", "--raw", in.c_str(), out.c_str(),
                        static_cast<char*>(nullptr));
                ::_exit(127);
            }
            ::setpgid(job, job);
            ::tcsetpgrp(0, job);
            int status = 0;
            ::waitpid(job, &status, WUNTRACED);
            if (!WIFSTOPPED(status)) ::_exit(100);
            ::tcsetpgrp(0, ::getpgrp());
            termios own{};
            ::tcgetattr(0, &own);
            own.c_lflag |= ECHO | ICANON;
            ::tcsetattr(0, TCSANOW, &own);
            const auto say = [](const char* text) {
                [[maybe_unused]] const ssize_t n = ::write(1, text, std::strlen(text));
            };
            say("[detenido]\n");
            char line[16];
            [[maybe_unused]] ssize_t n = ::read(0, line, sizeof line); // "bg" or "fg"
            if (background) {
                ::kill(-job, SIGCONT);
                // Stopped again from the background: by its read (SIGTTIN),
                // or by setting the terminal (SIGTTOU), as it must not.
                ::waitpid(job, &status, WUNTRACED);
                if (!WIFSTOPPED(status)) ::_exit(102);
                say("[detenido de nuevo]\n");
                n = ::read(0, line, sizeof line); // "fg"
            }
            ::tcsetpgrp(0, job);
            ::kill(-job, SIGCONT);
            ::waitpid(job, &status, 0);
            ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 101);
        }
        ::close(terminal);
        std::string shown;
        ASSERT_TRUE(AwaitShown(master, shown, kPrompt)) << shown;
        ASSERT_EQ(::write(master, "\x1a", 1), 1); // Ctrl+Z
        ASSERT_TRUE(AwaitShown(master, shown, "[detenido]")) << shown;
        if (background) {
            ASSERT_EQ(::write(master, "bg\n", 3), 3);
            ASSERT_TRUE(AwaitShown(master, shown, "[detenido de nuevo]")) << shown;
        }
        const std::size_t resumed = shown.size();
        ASSERT_EQ(::write(master, "fg\n", 3), 3);
        EXPECT_TRUE(AwaitShown(master, shown, kPrompt, resumed)) << "no prompt after fg: " << shown;
        const std::string typed = pw + "\n";
        ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        EXPECT_TRUE(AwaitShown(master, shown, kAgainPrompt, resumed)) << shown;
        ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        AwaitShown(master, shown, "\x01never"); // to the end
        int raw = 0;
        ::waitpid(shell, &raw, 0);
        ::close(master);
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0) << shown;
        EXPECT_EQ(shown.find(pw), std::string::npos) << "the password was shown: " << shown;
        const std::string after = shown.substr(resumed);
        EXPECT_EQ(after.find(kPrompt), after.rfind(kPrompt)) << "asked more than once: " << shown;
        EXPECT_EQ(shown.substr(0, resumed).find(kPrompt), shown.substr(0, resumed).rfind(kPrompt))
            << "asked again before fg: " << shown;
        EXPECT_EQ(ReadFile(out), sigilano::EncryptMessage("hola", pw));
    }
}

// A small shell with job control on `terminal`: the tool (`args`, after
// `prepare` in its process) in a process group of its own in the
// foreground; once it stops, the shell takes the terminal back, turns echo
// on for itself as shells do, says "[detenido]", reads a line ("fg"), gives
// the terminal back to the job and sends it SIGCONT. Ends with the tool's
// status.
pid_t StartJobControlShell(int master, int terminal, std::vector<std::string> args,
                           const std::function<void()>& prepare = {}) {
    const pid_t shell = ::fork();
    if (shell != 0) return shell;
    ::close(master);
    ::login_tty(terminal);
    ::alarm(60);
    std::signal(SIGTTOU, SIG_IGN); // the shell sets the terminal from the background
    const pid_t job = ::fork();
    if (job == 0) {
        ::setpgid(0, 0);
        std::signal(SIGTTOU, SIG_DFL);
        if (prepare) prepare();
        testutil::Exec(SIGILANO_CLI, args);
    }
    ::setpgid(job, job);
    ::tcsetpgrp(0, job);
    int status = 0;
    ::waitpid(job, &status, WUNTRACED);
    if (!WIFSTOPPED(status)) ::_exit(100);
    ::tcsetpgrp(0, ::getpgrp());
    termios own{};
    ::tcgetattr(0, &own);
    own.c_lflag |= ECHO | ICANON;
    ::tcsetattr(0, TCSANOW, &own);
    const char stopped[] = "[detenido]\n";
    [[maybe_unused]] ssize_t n = ::write(1, stopped, sizeof stopped - 1);
    char line[16];
    n = ::read(0, line, sizeof line); // "fg"
    ::tcsetpgrp(0, job);
    ::kill(-job, SIGCONT);
    ::waitpid(job, &status, 0);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 101);
}

// A typo in the password would seal a message nobody can read: encrypting
// asks twice and writes nothing when the two differ; decrypting asks once.
TEST_F(CliTest, EncryptAsksTwiceAtATerminalAndDecryptOnce) {
    WriteFile(Path("in"), "hola");
    WriteFile(Path("armour"), sigilano::EncryptMessage("hola", "clave"));
    struct Row {
        const char* what;
        std::vector<std::string> args, typed;
        int status;
        std::string out;
        bool askedAgain;
    } rows[] = {
        {"encrypt, the same twice",
         {"encrypt", "--raw", Path("in"), Path("out")},
         {"clave\n", "clave\n"},
         0,
         sigilano::EncryptMessage("hola", "clave"),
         true},
        {"encrypt, two that differ",
         {"encrypt", "--raw", Path("in"), Path("out")},
         {"clave\n", "calve\n"},
         1,
         "antes",
         true},
        {"decrypt",
         {"decrypt", "--raw", Path("armour"), Path("out")},
         {"clave\n"},
         0,
         "hola",
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WriteFile(Path("out"), "antes");
        const OnTerminal run = RunOnTerminal(row.args, row.typed);
        EXPECT_EQ(run.status, row.status) << run.shown;
        EXPECT_EQ(ReadFile(Path("out")), row.out);
        EXPECT_EQ(run.shown.find(kAgainPrompt) != std::string::npos, row.askedAgain) << run.shown;
        EXPECT_EQ(run.shown.find(words::kPasswordsDiffer) != std::string::npos, row.status == 1)
            << run.shown;
        EXPECT_EQ(Names(), (std::set<std::string>{"armour", "in", "out", "pw"}));
    }
}

TEST_F(CliTest, OnATerminalWithNoInputItSaysWhereTheTextComesFrom) {
    // Typed on the terminal: a line, then Ctrl+D at the start of the next.
    const OnTerminal run =
        RunOnTerminal({"encrypt", "--raw", "--password-file", Path("pw"), "-", Path("out")},
                      {"hola\n\x04"}, 0, {}, {}, "Ctrl+D");
    EXPECT_EQ(run.status, 0) << run.shown;
    EXPECT_NE(run.shown.find("sigilano-cli: se lee el texto de la entrada est\xC3\xA1ndar; "
                             "term\xC3\xADnelo con Ctrl+D al principio de una l\xC3\xADnea"),
              std::string::npos)
        << run.shown;
    EXPECT_EQ(ReadFile(Path("out")), sigilano::EncryptMessage("hola\n", "clave"));
    // Not said when the text comes from elsewhere.
    const Result piped = Run({"encrypt", "--raw", "--password-file", Path("pw")}, "hola");
    EXPECT_EQ(piped.err, "");
}

// Waits until a signal sent to the process is no longer pending: it has been
// handled, ignored or has ended the process, however long a busy machine
// takes to run it.
void WaitUntilTaken(pid_t pid, int signal) {
    const unsigned long long bit = 1ull << (signal - 1);
    for (;;) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        bool pending = false, ended = !status;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("State:", 0) == 0) ended = ended || line.find('Z') != std::string::npos;
            if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
                pending = pending || (std::stoull(line.substr(7), nullptr, 16) & bit) != 0;
        }
        if (ended || !pending) return;
        std::this_thread::yield();
    }
}

TEST_F(CliTest, ASignalIgnoredBeforeThePromptIsIgnoredAfterIt) {
    // After the password the tool waits to write its OUTPUT, a FIFO: an
    // interrupt it was started to ignore must not end it then.
    WriteFile(Path("in"), "hola");
    ASSERT_EQ(::mkfifo(Path("out").c_str(), 0600), 0);
    std::string written;
    const OnTerminal run =
        RunOnTerminal({"encrypt", "--raw", Path("in"), Path("out")}, {"clave\n", "clave\n"}, SIGINT,
                      [&](pid_t pid) {
                          // Opening the FIFO waits for the tool to open it: the prompt is over.
                          const int fifo = ::open(Path("out").c_str(), O_RDONLY);
                          ASSERT_GE(fifo, 0);
                          ::kill(pid, SIGINT);
                          WaitUntilTaken(pid, SIGINT);
                          char buffer[256];
                          for (ssize_t n; (n = ::read(fifo, buffer, sizeof buffer)) > 0;)
                              written.append(buffer, static_cast<std::size_t>(n));
                          ::close(fifo);
                      });
    EXPECT_EQ(run.status, 0) << run.shown;
    EXPECT_EQ(written, sigilano::EncryptMessage("hola", "clave"));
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
    EXPECT_EQ(ReadFile(Path("stderr")), "sigilano-cli: memoria insuficiente: Out of memory\n");
    EXPECT_EQ(ReadFile(Path("stdout")), "");
#endif
}

// From a file the output is never held whole, whatever OUTPUT names: a file
// (with the pieces in its temporary, also where it is overwritten in place,
// a file with a second name), or what is written into as it is (/dev/stdout
// into a pipe, a FIFO), which takes the zero bytes as they come once the
// armour has been read whole and found sound. An armour claiming 300 MiB of
// zero bytes decrypts under a 160 MiB address-space limit. Armour that then
// fails writes nothing there.
TEST_F(CliTest, TheOutputIsNotHeldInMemoryForAnyFileOutput) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit this test sets";
#else
    const std::uint32_t claimed = 300u << 20;
    const unsigned char field[4] = {
        static_cast<unsigned char>(claimed), static_cast<unsigned char>(claimed >> 8),
        static_cast<unsigned char>(claimed >> 16), static_cast<unsigned char>(claimed >> 24)};
    const std::string claim = sigilano::BytesToBase64(field, 4) + "\r\n";
    const auto limited = [] {
        rlimit limit{160u << 20, 160u << 20};
        ::setrlimit(RLIMIT_AS, &limit);
    };
    enum class Output { File, Linked, StandardOutput, Fifo };
    const struct {
        const char* what;
        Output output;
        std::string armour;
        std::uint64_t written; // 0: the run fails
    } rows[] = {
        {"a plain file", Output::File, claim, claimed},
        {"a file with a second name", Output::Linked, claim, claimed},
        {"/dev/stdout into a pipe", Output::StandardOutput, claim, claimed},
        {"a FIFO", Output::Fifo, claim, claimed},
        {"/dev/stdout, damaged after the field", Output::StandardOutput, claim + "AA#A\r\n", 0},
        {"a FIFO, damaged after the field", Output::Fifo, claim + "AA#A\r\n", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        WriteFile(Path("claim"), row.armour);
        std::vector<std::string> args{"decrypt", "--raw", "--password-file", Path("pw"),
                                      Path("claim")};
        if (row.output == Output::File || row.output == Output::Linked) {
            WriteFile(Path("out"), "old");
            if (row.output == Output::Linked) fs::create_hard_link(Path("out"), Path("out.hl"));
            args.push_back(Path("out"));
            const Result r = Run(args, "", limited);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(fs::file_size(Path("out")), claimed);
            if (row.output == Output::Linked) {
                EXPECT_EQ(fs::file_size(Path("out.hl")), claimed);
            }
            fs::remove(Path("out"));
            fs::remove(Path("out.hl"));
            continue;
        }
        std::string fifo;
        if (row.output == Output::Fifo) {
            fifo = Path("fifo");
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        }
        args.push_back(row.output == Output::Fifo ? fifo : "/dev/stdout");
        const Drained d = RunDrained(args, fifo, limited);
        EXPECT_EQ(d.status, row.written ? 0 : 1) << d.err;
        EXPECT_EQ(d.bytes, row.written);
        EXPECT_TRUE(d.zeros);
        if (!fifo.empty()) fs::remove(fifo);
    }
#endif
}

// A 16 MiB message under address-space limits that each let the run get one
// step further. Read whole from standard input: reading the input, the
// envelope, the base64 text (encrypt); reading, the envelope, the decrypted
// text (decrypt). From a file into a file, in place: the buffers of the
// pieces. Every one is an error with the file left as it was; none is a
// short or empty result.
TEST_F(CliTest, OutOfMemoryAtEveryStepIsAnErrorAndKeepsTheFile) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limits this test sets";
#else
    std::mt19937 rng(7);
    const std::string message = testutil::RandomBytes(rng, 16u << 20);
    const std::string armour = sigilano::EncryptMessage(message, "clave");
    struct Row {
        const char* command;
        const std::string& input;
        std::vector<unsigned> limitsMiB;
        bool fromStandardInput;
        const std::string& result; // under no limit
    } rows[] = {
        // Where each step failed, found with gdb's "catch throw" on this
        // machine: encrypt reads under 22 MiB, sizes the envelope under 42,
        // the base64 text under 68; decrypt reads under 28, reserves the
        // envelope under 46, sizes the text under 62. From file to file both
        // need some 16 MiB (a thread that cannot be had there leaves its
        // range to the calling thread).
        {"encrypt", message, {12, 30, 50}, true, armour},
        {"decrypt", armour, {14, 38, 56}, true, message},
        {"encrypt", message, {12}, false, armour},
        {"decrypt", armour, {12}, false, message},
    };
    for (const Row& row : rows) {
        const std::string input = row.fromStandardInput ? "-" : Path("victim");
        for (const unsigned mib : row.limitsMiB) {
            SCOPED_TRACE(std::string(row.command) + " from " + input + " under " +
                         std::to_string(mib) + " MiB");
            WriteFile(Path("victim"), row.input);
            const Result r =
                Run({row.command, "--raw", "--password-file", Path("pw"), input, Path("victim")},
                    row.input, [mib] {
                        const rlim_t bytes = rlim_t{mib} << 20;
                        rlimit limit{bytes, bytes};
                        ::setrlimit(RLIMIT_AS, &limit);
                    });
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "sigilano-cli: memoria insuficiente: Out of memory\n");
            EXPECT_TRUE(ReadFile(Path("victim")) == row.input) << "the file was changed";
            EXPECT_EQ(Names(),
                      (std::set<std::string>{"pw", "stdin", "stdout", "stderr", "victim"}));
        }
        // Without a limit the same run succeeds: the limits are what failed.
        WriteFile(Path("victim"), row.input);
        EXPECT_EQ(Run({row.command, "--raw", "--password-file", Path("pw"), input, Path("victim")},
                      row.input)
                      .status,
                  0);
        EXPECT_TRUE(ReadFile(Path("victim")) == row.result);
    }
#endif
}

// A stop while the output is part-way written: a preloaded shim writes half
// of the new content, then sends the signal. Nothing is left beside OUTPUT
// and OUTPUT is as it was, with an unnamed temporary and with a named one;
// a file that must be overwritten in place is written whole first.
TEST_F(CliTest, AStopPartWayLeavesTheOldFileAndNothingBesideIt) {
    std::mt19937 rng(11);
    const std::string message = testutil::RandomBytes(rng, 1u << 20);
    const std::string armour = sigilano::EncryptMessage(message, "clave");
    enum Temporary { Unnamed, Named, InPlace, InPlaceWhileHeld };
    struct Row {
        int signal;
        Temporary temporary;
        int status;
    } rows[] = {
        {SIGTERM, Unnamed, 128 + SIGTERM},
        {SIGINT, Unnamed, 128 + SIGINT},
        {SIGHUP, Unnamed, 128 + SIGHUP},
        {SIGKILL, Unnamed, 128 + SIGKILL},
        {SIGTERM, Named, 128 + SIGTERM},
        {SIGINT, Named, 128 + SIGINT},
        {SIGHUP, Named, 128 + SIGHUP},
        {SIGQUIT, Named, 128 + SIGQUIT},
        {SIGTERM, InPlace, 128 + SIGTERM},
        // before then, while the temporary beside it takes the pieces
        {SIGTERM, InPlaceWhileHeld, 128 + SIGTERM},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(strsignal(row.signal)) + " " +
                     (row.temporary == Unnamed   ? "unnamed"
                      : row.temporary == Named   ? "named"
                      : row.temporary == InPlace ? "in place"
                                                 : "in place, while held"));
        WriteFile(Path("victim"), message);
        std::set<std::string> expected = {"pw", "stdin", "stdout", "stderr", "victim"};
        if (row.temporary == InPlace || row.temporary == InPlaceWhileHeld) {
            fs::create_hard_link(Path("victim"), Path("other-name"));
            expected.insert("other-name");
        }
        const Result r =
            Run({"encrypt", "--raw", "--password-file", Path("pw"), Path("victim"), Path("victim")},
                "", [&row] {
                    ::setenv("LD_PRELOAD", SIGILANO_STOP_SHIM, 1);
                    ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
                    ::setenv("SIGILANO_SHIM_STOP", std::to_string(row.signal).c_str(), 1);
                    if (row.temporary == Named)
                        ::setenv("SIGILANO_SHIM_NO_TMPFILE", "EOPNOTSUPP", 1);
                    if (row.temporary == InPlace) ::setenv("SIGILANO_SHIM_STOP_AT_PWRITE", "1", 1);
                });
        EXPECT_EQ(r.status, row.status) << r.err;
        EXPECT_TRUE(ReadFile(Path("victim")) == (row.temporary == InPlace ? armour : message));
        EXPECT_EQ(Names(), expected);
        fs::remove(Path("other-name"));
    }
}

// Armour that decodes to fewer than the length field's 4 bytes holds no
// message: a read error on both roads, file to file too, with OUTPUT as it
// was; 4 bytes are a length field, and the empty message.
TEST_F(CliTest, ArmourTooShortForTheLengthFieldIsAReadError) {
    struct Row {
        const char* armour;
        int status;
    } rows[] = {{"AA==\r\n", 1}, {"AAA=\r\n", 1}, {"AAAA\r\n", 1}, {"AAAAAA==\r\n", 0}};
    for (const Row& row : rows) {
        for (const bool raw : {true, false}) {
            SCOPED_TRACE(std::string(row.armour) + (raw ? " raw" : " text"));
            WriteFile(Path("in"), row.armour);
            WriteFile(Path("out"), "old");
            std::vector<std::string> args = {"decrypt", "--password-file", Path("pw"), Path("in")};
            if (raw) args.insert(args.begin() + 1, "--raw");
            const Result piped = Run(args);
            args.push_back(Path("out"));
            const Result r = Run(args);
            EXPECT_EQ(r.status, row.status) << r.err;
            EXPECT_EQ(piped.status, row.status) << piped.err;
            EXPECT_EQ(ReadFile(Path("out")), row.status ? "old" : "");
            if (row.status) {
                EXPECT_NE(r.err.find("Stream read error"), std::string::npos) << r.err;
            }
        }
    }
}

// INPUT changed by another program while the tool reads it, at a chosen
// read (the shim counts them): cut short, grown, or one byte changed between
// the two passes text encryption makes. Each is a read error with OUTPUT as
// it was, never a different result with status 0. The input is checked to
// have changed, so that a row whose read never came fails too.
TEST_F(CliTest, AFileChangingWhileItIsReadIsAReadError) {
    std::mt19937 rng(5);
    const std::string message = testutil::RandomBytes(rng, 12u << 20);
    const std::string armour = sigilano::EncryptMessage(message, "clave");
    const std::string text(16u << 20, 'a');
    const std::size_t lineEnd = armour.find("\r\n", 8u << 20) + 2;
    struct Row {
        const char* what;
        std::vector<std::string> mode; // the command and its form
        const std::string& input;
        std::string change; // SIGILANO_SHIM_CHANGE without the file
    } rows[] = {
        {"raw decryption, cut part-way", {"decrypt", "--raw"}, armour, "3:cut:8388608"},
        {"raw decryption, cut to nothing", {"decrypt", "--raw"}, armour, "2:cut:0"},
        {"text decryption, cut at a line end while decrypting",
         {"decrypt"},
         armour,
         "9:cut:" + std::to_string(lineEnd)},
        {"text encryption, changed between its two reads",
         {"encrypt"},
         text,
         "7:flip:" + std::to_string(text.size() - 1)},
        {"raw encryption, grown", {"encrypt", "--raw"}, message, "3:grow:100"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WriteFile(Path("in"), row.input);
        WriteFile(Path("out"), "old");
        std::vector<std::string> args = row.mode;
        for (const std::string& arg :
             {std::string("--password-file"), Path("pw"), Path("in"), Path("out")})
            args.push_back(arg);
        const std::string change = row.change + ":" + Path("in");
        const Result r = Run(args, "", [&change] {
            ::setenv("LD_PRELOAD", SIGILANO_STOP_SHIM, 1);
            ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
            ::setenv("SIGILANO_SHIM_CHANGE", change.c_str(), 1);
        });
        EXPECT_TRUE(ReadFile(Path("in")) != row.input) << "the shim never changed the input";
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("Stream read error"), std::string::npos) << r.err;
        EXPECT_TRUE(ReadFile(Path("out")) == "old") << "OUTPUT was written";
        EXPECT_EQ(Names(), (std::set<std::string>{"in", "out", "pw", "stdin", "stdout", "stderr"}));
    }
}

// Whether the file system makes unnamed files or refuses them (with
// EOPNOTSUPP, or with EISDIR as older kernels do, when the named temporary
// must serve), the new content is synced to the disk before it takes the
// old file's place: a preloaded shim notes every file synced, linked and
// renamed, in order.
TEST_F(CliTest, TheNewFileIsSyncedBeforeItTakesTheOldOnesPlace) {
    const std::string armour = sigilano::EncryptMessage("antes", "clave");
    struct Row {
        const char* refusal; // of O_TMPFILE, or none
        std::vector<std::string> steps;
    } rows[] = {
        {nullptr, {"fsync", "link", "rename"}}, // named only once complete
        {"EOPNOTSUPP", {"fsync", "rename"}},
        {"EISDIR", {"fsync", "rename"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.refusal ? std::string("unnamed files refused with ") + row.refusal
                                 : std::string("unnamed files"));
        WriteFile(Path("victim"), "antes");
        fs::remove(Path("calls"));
        const Result r =
            Run({"encrypt", "--raw", "--password-file", Path("pw"), Path("victim"), Path("victim")},
                "", [this, &row] {
                    ::setenv("LD_PRELOAD", SIGILANO_STOP_SHIM, 1);
                    ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
                    ::setenv("SIGILANO_SHIM_LOG", Path("calls").c_str(), 1);
                    if (row.refusal) ::setenv("SIGILANO_SHIM_NO_TMPFILE", row.refusal, 1);
                });
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFile(Path("victim")), armour);
        EXPECT_EQ(Names(),
                  (std::set<std::string>{"calls", "pw", "stdin", "stdout", "stderr", "victim"}));

        // What was done to the file that now has the name.
        struct stat info {};
        ASSERT_EQ(::stat(Path("victim").c_str(), &info), 0);
        std::istringstream calls(ReadFile(Path("calls")));
        std::vector<std::string> steps;
        for (std::string call, inode; calls >> call >> inode;)
            if (inode == std::to_string(info.st_ino)) steps.push_back(call);
        EXPECT_EQ(steps, row.steps);
    }
}

// Where the new file cannot be given the old one's ACL and extended
// attributes (a preloaded shim refuses them, as a security module may), the
// file is overwritten in place, as one of another owner is: it keeps them.
TEST_F(CliTest, AFileWhoseAttributesCannotBeCopiedIsOverwrittenInPlace) {
    if (const std::string why = testutil::NoAclOrAttributesIn(dir_.string()); !why.empty())
        GTEST_SKIP() << "no ACLs or user extended attributes in " << dir_ << ": " << why;
    const std::string victim = Path("victim");
    WriteFile(victim, "antes");
    for (const char* command : {"setfacl -m u:nobody:r -- ", "setfattr -n user.autor -v Ana -- "}) {
        int status = 0;
        const std::string printed = testutil::Shell(command + testutil::Quoted(victim), status);
        ASSERT_EQ(status, 0) << command << printed;
    }
    const std::string acl = testutil::AclOf(victim);
    const std::string attributes = testutil::UserAttributesOf(victim);
    struct stat before {};
    ASSERT_EQ(::stat(victim.c_str(), &before), 0);

    const Result r =
        Run({"encrypt", "--raw", "--password-file", Path("pw"), victim, victim}, "", [] {
            ::setenv("LD_PRELOAD", SIGILANO_STOP_SHIM, 1);
            ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
            ::setenv("SIGILANO_SHIM_NO_XATTR", "1", 1);
        });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(victim), sigilano::EncryptMessage("antes", "clave"));
    struct stat after {};
    ASSERT_EQ(::stat(victim.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced, not overwritten in place";
    EXPECT_EQ(testutil::AclOf(victim), acl);
    EXPECT_EQ(testutil::UserAttributesOf(victim), attributes);
    EXPECT_EQ(Names(), (std::set<std::string>{"pw", "stdin", "stdout", "stderr", "victim"}));
}

// Past the file size limit the tool is not killed: it fails as on a full
// disk, with the old file intact and nothing beside it.
TEST_F(CliTest, TheFileSizeLimitIsAWriteError) {
    const std::string message(100000, 'm');
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary" : "unnamed temporary");
        WriteFile(Path("victim"), message);
        const Result r =
            Run({"encrypt", "--raw", "--password-file", Path("pw"), Path("victim"), Path("victim")},
                "", [named] {
                    rlimit limit{65536, 65536};
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                    if (!named) return;
                    ::setenv("LD_PRELOAD", SIGILANO_STOP_SHIM, 1);
                    ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
                    ::setenv("SIGILANO_SHIM_NO_TMPFILE", "EOPNOTSUPP", 1);
                });
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "sigilano-cli: error de escritura: Stream write error\n");
        EXPECT_EQ(ReadFile(Path("victim")), message);
        EXPECT_EQ(Names(), (std::set<std::string>{"pw", "stdin", "stdout", "stderr", "victim"}));
    }
}

// What OUTPUT names decides how it is written: through a symbolic link, into
// a FIFO, for every hard link, keeping a 0600 file 0600.
TEST_F(CliTest, OutputIsWrittenAsWhatItNames) {
    const std::string armour = sigilano::EncryptMessage("secreto", "clave");
    WriteFile(Path("real"), "secreto");
    ::chmod(Path("real").c_str(), 0600);
    fs::create_symlink("real", Path("link"));
    fs::create_hard_link(Path("real"), Path("hard"));
    // Encrypting in place through the link and the hard link.
    const Result r =
        Run({"encrypt", "--raw", "--password-file", Path("pw"), Path("link"), Path("link")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(Path("link")));
    EXPECT_EQ(ReadFile(Path("real")), armour);
    EXPECT_EQ(ReadFile(Path("hard")), armour); // no name keeps the text in the clear
    struct stat info {};
    ::stat(Path("real").c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_nlink, 2u);

    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    testutil::FifoReader reader(fifo, armour.size());
    const Result intoFifo =
        Run({"encrypt", "--raw", "--password-file", Path("pw"), "-", fifo}, "secreto");
    EXPECT_EQ(intoFifo.status, 0) << intoFifo.err;
    EXPECT_EQ(reader.Take(), armour);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// INPUT is read as the shell hands it over: a FIFO (a process
// substitution, say) to its end. Only the window refuses what is not a
// regular file.
TEST_F(CliTest, InputMayBeAFifo) {
    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&fifo] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        EXPECT_EQ(::write(fd, "secreto", 7), 7);
        ::close(fd);
    });
    const Result r = Run({"encrypt", "--raw", "--password-file", Path("pw"), fifo});
    writer.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, sigilano::EncryptMessage("secreto", "clave"));
}

// Damaged armour from a FIFO, whose writer has gone, and from /dev/zero,
// which never ends (named, or as standard input, the tool's own limit of
// some 3.7 GB read): each a read error within a time limit (the alarm ends
// a tool that hangs), /dev/zero under a 1 GiB address-space limit too, and
// the FIFO's damage described from what was read.
TEST_F(CliTest, DamagedArmourFromAFifoOrAnEndlessDeviceIsAReadError) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit this test sets";
#else
    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const bool raw : {true, false}) {
        SCOPED_TRACE(raw ? "raw" : "text");
        std::thread writer([&fifo] {
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            EXPECT_EQ(::write(fd, "AAAA#AAA\r\n", 10), 10);
            ::close(fd);
        });
        std::vector<std::string> args = {"decrypt", "--password-file", Path("pw"), fifo,
                                         Path("out")};
        if (raw) args.insert(args.begin() + 1, "--raw");
        const Result r = Run(args, "", [] { ::alarm(20); });
        writer.join();
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("Stream read error"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("«#»"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(Path("out")));

        const auto limited = [] {
            ::alarm(60);
            rlimit limit{1u << 30, 1u << 30};
            ::setrlimit(RLIMIT_AS, &limit);
        };
        args[args.size() - 2] = "/dev/zero";
        const Result zero = Run(args, "", limited);
        EXPECT_EQ(zero.status, 1) << zero.err;
        EXPECT_EQ(zero.err, "sigilano-cli: error de lectura: Stream read error\n");
        EXPECT_FALSE(fs::exists(Path("out")));
        // The same from standard input, into a file and to standard output.
        args[args.size() - 2] = "-";
        const Result intoFile = Run(args, "", limited, "/dev/zero");
        EXPECT_EQ(intoFile.status, 1) << intoFile.err;
        EXPECT_EQ(intoFile.err, zero.err);
        EXPECT_FALSE(fs::exists(Path("out")));
        args.pop_back();
        const Result toOutput = Run(args, "", limited, "/dev/zero");
        EXPECT_EQ(toOutput.status, 1) << toOutput.err;
        EXPECT_EQ(toOutput.err, zero.err);
        EXPECT_EQ(toOutput.out, "");
    }
#endif
}

// A pipe that never ends, as `cat /dev/zero |` or `yes QUFBQUFB |` gives
// one: a thread writes `pattern` into it over and over until its reader has
// gone, and counts what it wrote.
class EndlessPipe {
public:
    explicit EndlessPipe(std::string pattern) {
        if (::pipe(ends_) != 0) ADD_FAILURE() << "no pipe";
        writer_ = std::thread([this, pattern = std::move(pattern)] {
            std::string block;
            while (block.size() < 65536)
                block += pattern;
            for (ssize_t n; (n = ::write(ends_[1], block.data(), block.size())) > 0;)
                written_ += static_cast<std::uint64_t>(n);
            ::close(ends_[1]);
        });
    }
    // The reading end, as a path for a program that opens it.
    std::string Path() const { return "/dev/fd/" + std::to_string(ends_[0]); }
    // Closes the reading end and waits for the writer: what it wrote.
    std::uint64_t Written() {
        ::close(ends_[0]);
        writer_.join();
        return written_;
    }

private:
    int ends_[2] = {-1, -1};
    std::thread writer_;
    std::uint64_t written_ = 0;
};

// What an endless stream gives on every road that reads one, at limits
// lowered to 1 MiB of armour and of message (the tool's own are gigabytes):
// INPUT named (/dev/zero itself, or the pipe as /dev/fd/N), standard input
// (the pipe as descriptor 0), and the file road's FileMessage. Armour past
// its limit is a read error; a message past its own is too long; in text
// form each ends at its first NUL, so zero bytes are an empty text there.
// Each has read no more than a piece (4 MiB) past its limit.
TEST(StreamLimits, AnEndlessStreamIsReadOnlyToItsLimitOnEveryRoad) {
    using sigilano::FileForm;
    using Operation = sigilano::FileMessage::Operation;
    constexpr std::int64_t kMost = 1 << 20;
    const sigilano::StreamLimits limits{kMost, kMost};
    std::signal(SIGPIPE, SIG_IGN); // the writer learns of the reader's end by EPIPE
    enum class Ends { ReadError, TooLong, EmptyText };
    struct Row {
        std::string pattern; // written over and over; empty for /dev/zero itself
        Operation operation;
        FileForm form;
        Ends ends;
        std::int64_t most; // bytes it may read
    };
    const std::string zero(1, '\0'), yes = "QUFBQUFB\n";
    const Row rows[] = {
        {"", Operation::Decrypt, FileForm::Bytes, Ends::ReadError, kMost},
        {"", Operation::Decrypt, FileForm::Text, Ends::EmptyText, 0},
        {"", Operation::Encrypt, FileForm::Bytes, Ends::TooLong, kMost},
        {"", Operation::Encrypt, FileForm::Text, Ends::EmptyText, 0},
        {zero, Operation::Decrypt, FileForm::Bytes, Ends::ReadError, kMost},
        {zero, Operation::Decrypt, FileForm::Text, Ends::EmptyText, 0},
        {zero, Operation::Encrypt, FileForm::Bytes, Ends::TooLong, kMost},
        {zero, Operation::Encrypt, FileForm::Text, Ends::EmptyText, 0},
        {yes, Operation::Decrypt, FileForm::Bytes, Ends::ReadError, kMost},
        {yes, Operation::Decrypt, FileForm::Text, Ends::ReadError, kMost},
        {yes, Operation::Encrypt, FileForm::Bytes, Ends::TooLong, kMost},
        {yes, Operation::Encrypt, FileForm::Text, Ends::TooLong, kMost},
        // Three bytes a character in UTF-8, one byte of the message each ("€"):
        // too long at the limit's characters, three times its bytes.
        {"\xE2\x82\xAC", Operation::Encrypt, FileForm::Text, Ends::TooLong, 3 * kMost + 3},
        // After UTF-16's mark, two bytes a character, NULs among them.
        {"\xFF\xFEQ\0U\0", Operation::Decrypt, FileForm::Text, Ends::ReadError, 2 * kMost + 3},
    };
    enum class Road { Named, StandardInput, FileRoad };
    for (const Row& row : rows) {
        for (const Road road : {Road::Named, Road::StandardInput, Road::FileRoad}) {
            SCOPED_TRACE(testutil::Hex(row.pattern.substr(0, 4)) +
                         (row.operation == Operation::Decrypt ? ", decrypt" : ", encrypt") +
                         (row.form == FileForm::Bytes ? ", raw" : ", text") +
                         (road == Road::Named           ? ", named"
                          : road == Road::StandardInput ? ", standard input"
                                                        : ", FileMessage"));
            std::optional<EndlessPipe> pipe;
            if (!row.pattern.empty()) pipe.emplace(row.pattern);
            const std::string path = pipe ? pipe->Path() : "/dev/zero";
            int saved = -1;
            if (road == Road::StandardInput) {
                saved = ::dup(0);
                const int fd = ::open(path.c_str(), O_RDONLY);
                ::dup2(fd, 0);
                ::close(fd);
            }
            std::string text;
            Ends ended = Ends::EmptyText;
            bool gave = false;
            try {
                if (road == Road::FileRoad) {
                    const sigilano::FileMessage message(path, row.operation, row.form, limits);
                    if (message.WholeText()) text = *message.WholeText();
                } else {
                    text = cli::ReadInput(road == Road::Named ? path : "-", row.operation, row.form,
                                          limits);
                }
                gave = true;
            } catch (const sigilano::EReadError&) {
                ended = Ends::ReadError;
            } catch (const sigilano::EInvalidOperation& error) {
                EXPECT_STREQ(error.what(), sigilano::kMessageTooLong);
                ended = Ends::TooLong;
            }
            if (road == Road::StandardInput) {
                ::dup2(saved, 0);
                ::close(saved);
            }
            if (row.ends == Ends::EmptyText) {
                EXPECT_TRUE(gave);
                EXPECT_EQ(text, "");
            } else {
                EXPECT_FALSE(gave) << text.size() << " bytes given";
                EXPECT_EQ(ended, row.ends);
            }
            if (pipe) {
                // What the pipe itself holds (64 KiB here) and a block on the way.
                constexpr std::uint64_t kInThePipe = 2 << 20;
                EXPECT_LE(pipe->Written(),
                          static_cast<std::uint64_t>(row.most) + (4u << 20) + kInThePipe);
            }
        }
    }
}

TEST_F(CliTest, AnOutputNamingNoOpenDescriptorIsAClearError) {
    const Result r =
        Run({"encrypt", "--raw", "--password-file", Path("pw"), "-", "/dev/fd/99999999999"}, "x");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "sigilano-cli: no se puede crear el archivo: Cannot create file "
                     "\"/dev/fd/99999999999\". No such file or directory\n");
}

// /dev/fd/3 when the shell opened no descriptor 3: the number the tool's
// own INPUT then gets is no OUTPUT; it is not there, as /dev/fd/4 is not.
TEST_F(CliTest, ADescriptorTheShellDidNotOpenIsNoOutput) {
    WriteFile(Path("in"), "secreto");
    for (const char* output : {"/dev/fd/3", "/dev/fd/4"}) {
        SCOPED_TRACE(output);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int out = ::open(Path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(Path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1), ::dup2(err, 2);
            for (int fd = 3; fd < 1024; ++fd)
                ::close(fd);
            ::execl(SIGILANO_CLI, SIGILANO_CLI, "encrypt", "--raw", "--password-file",
                    Path("pw").c_str(), Path("in").c_str(), output, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int raw = 0;
        ::waitpid(pid, &raw, 0);
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
        EXPECT_EQ(ReadFile(Path("stderr")), std::string("sigilano-cli: no se puede crear el "
                                                        "archivo: Cannot create file \"") +
                                                output + "\". No such file or directory\n");
        EXPECT_EQ(ReadFile(Path("in")), "secreto");
    }
}

TEST_F(CliTest, UsageAndInformation) {
    EXPECT_EQ(Run({}).status, 2);
    EXPECT_EQ(Run({"scramble"}).status, 2);
    EXPECT_EQ(Run({"encrypt", "--frobnicate"}).status, 2);
    EXPECT_EQ(Run({"encrypt", "a", "b", "c"}).status, 2);
    const Result help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("encrypt"), std::string::npos);
    EXPECT_EQ(Run({"--version"}).out, words::kToolVersion);

    // --help anywhere before "--" is the help, whatever else is there.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"encrypt", "--help"},
          std::vector<std::string>{"decrypt", "--raw", "-h", "entrada"},
          std::vector<std::string>{"scramble", "--help"}}) {
        const Result r = Run(args);
        EXPECT_EQ(r.status, 0) << args[0] << r.err;
        EXPECT_EQ(r.out, help.out);
    }
}

// The error line says in Spanish what went wrong, with the format's own
// text after it as every copy of the program words it, and never the name
// of an error class.
TEST_F(CliTest, ErrorLinesSpeakSpanishAndKeepTheFormatsText) {
    struct Row {
        std::vector<std::string> args;
        std::string input;
        std::string err;
    } rows[] = {
        {{"encrypt", "--password-file", Path("pw"), Path("falta.txt")},
         "",
         "sigilano-cli: no se puede abrir el archivo: Cannot open file \"" + Path("falta.txt") +
             "\". No such file or directory\n"},
        {{"encrypt", "--password-file", Path("pw"), "-", Path("no-hay/salida.txt")},
         "x",
         "sigilano-cli: no se puede crear el archivo: Cannot create file \"" +
             Path("no-hay/salida.txt") + "\". No such file or directory\n"},
        {{"decrypt", "--password-file", Path("pw")},
         "AAA", // three digits: no length
         "sigilano-cli: error de lectura: Stream read error\n"},
        {{"encrypt", "--password-file", Path("vacio")},
         "x",
         "sigilano-cli: Se requiere de un password para continuar\n"},
    };
    WriteFile(Path("vacio"), "\n");
    for (const Row& row : rows) {
        const Result r = Run(row.args, row.input);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, row.err);
    }
}

// A wrong password is refused on every road and in both modes: status 1,
// nothing written, OUTPUT as it was; --force gives the bytes all the same. A
// length that is a multiple of 16 has no fill and cannot be checked.
TEST_F(CliTest, AWrongPasswordIsRefusedOnEveryRoadUnlessForced) {
    const std::string text = "Ma\xF1"
                             "ana a las ocho, en la estaci\xF3n.\r\n"; // 36 bytes
    const std::string sixteens(32, 'd');
    WriteFile(Path("pw"), "mala\n");
    for (const DecryptRoad& road : kDecryptRoads) {
        for (const bool raw : {true, false}) {
            SCOPED_TRACE(std::string(road.what) + (raw ? ", raw" : ", text"));
            const std::vector<std::string> mode =
                raw ? std::vector<std::string>{"--raw"} : std::vector<std::string>{};
            const std::string armour = sigilano::EncryptMessage(text, "buena");
            const Result refused = DecryptBy(road, armour, mode);
            EXPECT_EQ(refused.status, 1);
            EXPECT_EQ(refused.err, "sigilano-cli: " + std::string(words::kWrongFill) +
                                       "\nsigilano-cli: " + std::string(words::kForceHint) + "\n");
            EXPECT_EQ(refused.out, "");
            EXPECT_EQ(ReadFile(Path("out")), "antes");
            EXPECT_EQ(Names(),
                      (std::set<std::string>{"in", "out", "pw", "stdin", "stdout", "stderr"}));

            std::vector<std::string> forced = mode;
            forced.push_back("--force");
            const Result given = DecryptBy(road, armour, forced);
            EXPECT_EQ(given.status, 0) << given.err;
            const std::string bytes =
                raw ? sigilano::DecryptMessage(armour, "mala")
                    : sigilano::AnsiToUtf8(sigilano::DecryptMessageText(armour, "mala"),
                                           sigilano::LineEnds::Translate);
            EXPECT_EQ(road.output ? ReadFile(Path("out")) : given.out, bytes);

            const Result unchecked =
                DecryptBy(road, sigilano::EncryptMessage(sixteens, "buena"), mode);
            EXPECT_EQ(unchecked.status, 0) << unchecked.err;
            EXPECT_EQ(unchecked.err, "");
        }
    }
}

// The right password is never refused, in both modes, from file to file and
// through standard input and output: random bytes of lengths from 0 to 400
// in steps of 7, which meet every length of fill (the format's tests take
// every length on both roads of the decryption).
TEST_F(CliTest, TheRightPasswordIsNeverRefused) {
    std::mt19937 rng(400);
    for (std::size_t n = 0; n <= 400; n += 7) {
        const std::string text = testutil::RandomBytes(rng, n);
        const std::string armour = sigilano::EncryptMessage(text, "clave");
        WriteFile(Path("in"), armour);
        for (const bool raw : {true, false}) {
            SCOPED_TRACE(testing::Message() << n << (raw ? ", raw" : ", text"));
            const std::string expected =
                raw ? text
                    : sigilano::AnsiToUtf8(sigilano::CutAtNul(text), sigilano::LineEnds::Translate);
            std::vector<std::string> args{"decrypt", "--password-file", Path("pw")};
            if (raw) args.push_back("--raw");
            const Result piped = Run(args, armour);
            ASSERT_EQ(piped.status, 0) << piped.err;
            ASSERT_EQ(piped.out, expected);
            args.insert(args.end(), {Path("in"), Path("out")});
            const Result files = Run(args);
            ASSERT_EQ(files.status, 0) << files.err;
            ASSERT_EQ(ReadFile(Path("out")), expected);
        }
    }
}

// Armour cut short at its end gives what it holds, as ever, and says on
// standard error how much of it is missing.
TEST_F(CliTest, CutArmourGivesWhatItHoldsAndSaysWhatIsMissing) {
    const std::string armour = sigilano::EncryptMessage(std::string(300, 'c'), "clave");
    std::size_t at = 0;
    for (int line = 0; line < 5; ++line)
        at = armour.find('\n', at) + 1;
    const std::string cut = armour.substr(0, at); // 5 of its 7 lines: 320 of 412 characters
    for (const DecryptRoad& road : kDecryptRoads) {
        for (const bool raw : {true, false}) {
            SCOPED_TRACE(std::string(road.what) + (raw ? ", raw" : ", text"));
            const Result r = DecryptBy(
                road, cut, raw ? std::vector<std::string>{"--raw"} : std::vector<std::string>{});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "sigilano-cli: " + words::CutArmourNotice(92) + "\n");
            const std::string held =
                raw ? sigilano::DecryptMessage(cut, "clave")
                    : sigilano::AnsiToUtf8(sigilano::DecryptMessageText(cut, "clave"),
                                           sigilano::LineEnds::Translate);
            EXPECT_EQ(road.output ? ReadFile(Path("out")) : r.out, held);
        }
    }
}

// Armour as mail programs hand it back: every form gives the message, or
// the same refusal, on the whole-text road and from file to file, in both
// modes.
TEST_F(CliTest, MailFormsGiveTheSameOnBothRoads) {
    const std::string message =
        "Nos vemos el martes a las ocho, en el caf\xE9 de siempre.\r\nCa\xF1\xF3n";
    const std::string armour = sigilano::EncryptMessage(message, "clave");
    const std::string other = sigilano::EncryptMessage("Otro mensaje", "clave");
    for (const mailforms::Form& form :
         mailforms::Forms(armour, other, "\xF0\x9F\x98\x80", "\xE7\x8E\x8B\xE5\xB0\x8F",
                          mailforms::kInvisibleUtf8)) {
        SCOPED_TRACE(form.what);
        WriteFile(Path("in"), form.text);
        for (const bool raw : {true, false}) {
            SCOPED_TRACE(raw ? "raw" : "text");
            std::vector<std::string> args{"decrypt", "--password-file", Path("pw")};
            if (raw) args.push_back("--raw");
            const Result whole = Run(args, form.text);
            args.insert(args.end(), {Path("in"), Path("out")});
            fs::remove(Path("out"));
            const Result file = Run(args);
            EXPECT_EQ(whole.status, form.found ? 0 : 1) << whole.err;
            EXPECT_EQ(file.status, whole.status);
            EXPECT_EQ(file.err, whole.err);
            if (form.found) {
                EXPECT_EQ(whole.out, raw ? message
                                         : "Nos vemos el martes a las ocho, en el caf\xC3\xA9 de "
                                           "siempre.\nCa\xC3\xB1\xC3\xB3n");
                EXPECT_EQ(ReadFile(Path("out")), whole.out);
            } else {
                EXPECT_EQ(whole.out, "");
                EXPECT_FALSE(fs::exists(Path("out")));
            }
        }
    }
}

// Where no whole armour is found, the error says what was: quote markers,
// or text around it.
TEST_F(CliTest, QuotedArmourOrTextAroundItIsNamed) {
    // Three lines of armour, its last line lost.
    const std::string whole = sigilano::EncryptMessage(std::string(100, 'm'), "clave");
    ASSERT_EQ(std::count(whole.begin(), whole.end(), '\n'), 3);
    const std::string armour = whole.substr(0, whole.rfind("\r\n", whole.size() - 3) + 2);
    // Seven lines, the last lost, and a blank line after the first: the
    // armour goes on across it, as an HTML mail copied to text leaves it.
    const std::string seven = sigilano::EncryptMessage(std::string(300, 'm'), "clave");
    ASSERT_EQ(std::count(seven.begin(), seven.end(), '\n'), 7);
    const std::string six = seven.substr(0, seven.rfind("\r\n", seven.size() - 3) + 2);
    const std::size_t firstLine = six.find('\n') + 1;
    const std::string split = six.substr(0, firstLine) + "\r\n" + six.substr(firstLine);
    struct Row {
        const char* what;
        std::string input;
        std::string hint;
    } rows[] = {
        {"quoted", mailforms::Prefixed(armour, "> "),
         "sigilano-cli: el texto armado est\xC3\xA1 citado como en un correo: sus l\xC3\xADneas "
         "empiezan por \xC2\xAB>\xC2\xBB; quite esas marcas y vuelva a intentarlo\n"},
        {"text before and after", "Hola, Juan:\r\n\r\n" + armour + "\r\nSaludos, Ana.\r\n",
         "sigilano-cli: hay texto alrededor del texto armado (l\xC3\xADneas 3 a 4): antes, en la "
         "l\xC3\xADnea 1 (\xC2\xABHola, Juan:\xC2\xBB); despu\xC3\xA9s, en la l\xC3\xADnea 6 "
         "(\xC2\xABSaludos, Ana.\xC2\xBB); deje solo las l\xC3\xADneas del texto armado\n"},
        {"text after", armour + "--\r\nAna\r\n",
         "sigilano-cli: hay texto alrededor del texto armado (l\xC3\xADneas 1 a 2): "
         "despu\xC3\xA9s, "
         "en la l\xC3\xADnea 3 (\xC2\xAB--\xC2\xBB); deje solo las l\xC3\xADneas del texto "
         "armado\n"},
        {"a blank line inside", "Hola, Juan:\r\n" + split + "Saludos, Ana.\r\n",
         "sigilano-cli: hay texto alrededor del texto armado (l\xC3\xADneas 2 a 8): antes, en la "
         "l\xC3\xADnea 1 (\xC2\xABHola, Juan:\xC2\xBB); despu\xC3\xA9s, en la l\xC3\xADnea 9 "
         "(\xC2\xABSaludos, Ana.\xC2\xBB); deje solo las l\xC3\xADneas del texto armado\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Result r = Run({"decrypt", "--raw", "--password-file", Path("pw")}, row.input);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "sigilano-cli: error de lectura: Stream read error\n" + row.hint);
    }
}

// A mail that holds no armour is said to hold none, on both roads, rather
// than refused for a character the 8-bit set lacks in its prose (a reply
// line's narrow no-break space); one inside the armour is still refused
// where it stands.
TEST_F(CliTest, AMailWithoutArmourIsSaidToHoldNone) {
    const std::string none =
        "El lun, 14 dic 2026 a las 9:12\xE2\x80\xAF"
        "a.m., Ana <ana@example.com> escribi\xC3\xB3:\n> Hola Juan,\n> \xC2\xBFnos vemos?\n";
    const std::string armour = sigilano::EncryptMessage("hola", "clave");
    const std::string inside = "Hola\n" + armour.substr(0, 10) + "\xE2\x80\x8B\xE7\x8E\x8B" +
                               armour.substr(10) + "\xE2\x80\xAF\n";
    const struct {
        std::string text, err;
    } rows[] = {
        {none,
         "sigilano-cli: error de lectura: Stream read error\nsigilano-cli: no se encontr\xC3\xB3 "
         "texto armado en la entrada: ninguna serie de l\xC3\xADneas base64 forma un mensaje "
         "entero\n"},
        {inside, "sigilano-cli: El car\xC3\xA1\x63ter \xC2\xAB\xE7\x8E\x8B\xC2\xBB (U+738B) de la "
                 "l\xC3\xADnea 2, columna 12 no existe en el juego de caracteres de 8 bits "
                 "(Windows-1252)\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        WriteFile(Path("in"), row.text);
        const Result whole = Run({"decrypt", "--password-file", Path("pw")}, row.text);
        const Result file =
            Run({"decrypt", "--password-file", Path("pw"), Path("in"), Path("out")});
        EXPECT_EQ(whole.status, 1);
        EXPECT_EQ(whole.err, row.err);
        EXPECT_EQ(file.status, 1);
        EXPECT_EQ(file.err, row.err);
        EXPECT_FALSE(fs::exists(Path("out")));
    }
}

TEST_F(CliTest, FailureWritesNothingAndKeepsAnExistingFile) {
    WriteFile(Path("out"), "previous");
    const Result r = Run({"decrypt", "--password-file", Path("pw"), "-", Path("out")}, "#no#");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "sigilano-cli: error de lectura: Stream read error\n"
              "sigilano-cli: la l\xC3\xADnea 1, columna 1 tiene \xC2\xAB#\xC2\xBB, que no es "
              "un car\xC3\xA1\x63ter del texto armado (A-Z, a-z, 0-9, + y /, con = al "
              "final)\n");
    EXPECT_EQ(ReadFile(Path("out")), "previous");

    // From a file into a file, a fault found only in the last piece: the
    // pieces before it went to a temporary, and that is gone.
    // It says what the armour holds as the whole text's road does.
    std::mt19937 rng(3);
    std::string damaged = sigilano::EncryptMessage(testutil::RandomBytes(rng, 7u << 20), "clave");
    damaged[damaged.size() - 10] = '#';
    WriteFile(Path("damaged"), damaged);
    const Result late =
        Run({"decrypt", "--raw", "--password-file", Path("pw"), Path("damaged"), Path("out")});
    EXPECT_EQ(late.status, 1);
    EXPECT_EQ(late.err.rfind("sigilano-cli: error de lectura: Stream read error\n", 0), 0u)
        << late.err;
    EXPECT_EQ(late.err, Run({"decrypt", "--raw", "--password-file", Path("pw")}, damaged).err);
    EXPECT_EQ(ReadFile(Path("out")), "previous");
    fs::remove(Path("damaged"));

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

// ---- Each road's edges: the pieces' ends, stray bytes, the temporary ----

// Both roads for the same arguments: from INPUT into standard output (the
// whole text) and from INPUT into a file (a piece at a time).
struct BothRoads {
    Result whole, file;
    std::string written; // what the file road left in OUTPUT
};

// The 4-byte field a message's armour starts with, holding `length`.
std::string LengthField(std::uint32_t length) {
    return {static_cast<char>(length), static_cast<char>(length >> 8),
            static_cast<char>(length >> 16), static_cast<char>(length >> 24)};
}

class CliEdgeTest : public CliTest {
protected:
    BothRoads RunBoth(std::vector<std::string> args, const std::string& input) {
        WriteFile(Path("in"), input);
        args.insert(args.end(), {"--password-file", Path("pw"), Path("in")});
        BothRoads both;
        both.whole = Run(args);
        fs::remove(Path("out"));
        args.push_back(Path("out"));
        both.file = Run(args);
        both.written = fs::exists(Path("out")) ? ReadFile(Path("out")) : "(no file)";
        return both;
    }
};

// A text decrypted a piece at a time ends at its first NUL, also when the
// NUL is in the first 4 MiB piece and more pieces follow it: in the
// decrypted message, and in the armour's own text, as a loaded file ends
// there.
TEST_F(CliEdgeTest, ANulInTheFirstPieceEndsTheText) {
    std::mt19937 rng(17);
    std::string letters = testutil::RandomBytes(rng, 9u << 20);
    for (char& c : letters)
        c = static_cast<char>('a' + static_cast<unsigned char>(c) % 26);
    const std::string afterNul = std::string("antes\r\n\0", 8) + letters;
    const std::string armour = sigilano::EncryptMessage("hola\r\n", "clave");
    const struct {
        const char* what;
        std::string input;
        std::string output;
    } rows[] = {
        {"a NUL in the message", sigilano::EncryptMessage(afterNul, "clave"), "antes\n"},
        {"a NUL in the armour's text, after the armour",
         armour + std::string("\0", 1) + sigilano::EncryptMessage(letters, "otra"), "hola\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_GT(row.input.size(), 8u << 20);
        const BothRoads both = RunBoth({"decrypt"}, row.input);
        EXPECT_EQ(both.whole.status, 0) << both.whole.err;
        EXPECT_EQ(both.file.status, 0) << both.file.err;
        EXPECT_TRUE(both.whole.out == row.output) << both.whole.out.size() << " bytes";
        EXPECT_TRUE(both.written == row.output) << both.written.size() << " bytes";
    }
}

// A character of four UTF-8 bytes (an emoji) whose first one, two or three
// bytes end a 4 MiB piece: the file is UTF-8 all the same, and the emoji is
// refused where it stands, never the file read as 8-bit text.
TEST_F(CliEdgeTest, AFourByteCharacterCutByAPieceEndIsRefused) {
    for (const std::size_t before : {1u, 2u, 3u}) {
        SCOPED_TRACE(std::to_string(before) + " bytes before the piece's end");
        // "ñ" then "a"s, then the emoji's first bytes at the piece's end.
        const std::size_t filler = (4u << 20) - 2 - before;
        const std::string text =
            "\xC3\xB1" + std::string(filler, 'a') + "\xF0\x9F\x98\x80" + "fin\n";
        WriteFile(Path("in"), text);
        const Result r = Run({"encrypt", "--password-file", Path("pw"), Path("in"), Path("out")});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "sigilano-cli: El car\xC3\xA1\x63ter \xC2\xAB\xF0\x9F\x98\x80\xC2\xBB "
                         "(U+1F600) de la l\xC3\xADnea 1, columna " +
                             std::to_string(filler + 2) +
                             " no existe en el juego de caracteres de 8 bits (Windows-1252)\n");
        EXPECT_FALSE(fs::exists(Path("out")));
    }
}

// UTF-16 armour (after FF FE or FE FF) whose last unit is cut in half: the
// stray byte is refused where it stands, on both roads, and nothing is
// written; the same armour whole decrypts.
TEST_F(CliEdgeTest, UTF16ArmourWithAStrayLastByteIsRefused) {
    const std::string armour = sigilano::EncryptMessage("hola mundo", "clave");
    const std::string lastLine = armour.substr(0, armour.size() - 2); // no line end
    const auto utf16 = [](const std::string& text, bool bigEndian) {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char c : text)
            bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        return bytes;
    };
    const std::size_t column = lastLine.size() + 1;
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const BothRoads sound = RunBoth({"decrypt"}, utf16(lastLine, bigEndian));
        EXPECT_EQ(sound.whole.status, 0) << sound.whole.err;
        EXPECT_EQ(sound.whole.out, "hola mundo");
        EXPECT_EQ(sound.written, "hola mundo");

        const BothRoads stray = RunBoth({"decrypt"}, utf16(lastLine, bigEndian) + "x");
        for (const Result* r : {&stray.whole, &stray.file}) {
            EXPECT_EQ(r->status, 1);
            EXPECT_EQ(r->out, "");
            EXPECT_NE(r->err.find("(l\xC3\xADnea 1, columna " + std::to_string(column) + ")"),
                      std::string::npos)
                << r->err;
        }
        EXPECT_EQ(stray.written, "(no file)");
    }
}

// A mail's no-break spaces in UTF-8 (C2 A0) before or after the armour's
// lines, as --raw reads them and as text: blanks, on both roads.
TEST_F(CliEdgeTest, NoBreakSpacesInUtf8AroundTheLinesAreBlanks) {
    const std::string message = "Nos vemos el martes";
    const std::string armour = sigilano::EncryptMessage(message, "clave");
    const std::string nbsp = "\xC2\xA0";
    const struct {
        const char* what;
        std::string mail;
    } rows[] = {
        {"after each line", mailforms::Prefixed(armour, "", nbsp)},
        {"two after each line", mailforms::Prefixed(armour, "", nbsp + nbsp)},
        {"after each line, before its CR LF, quoted", mailforms::Prefixed(armour, "> ", nbsp)},
        {"before each line", mailforms::Prefixed(armour, nbsp + nbsp)},
        {"before and after", mailforms::Prefixed(armour, nbsp, " " + nbsp)},
    };
    for (const auto& row : rows) {
        for (const bool raw : {true, false}) {
            SCOPED_TRACE(std::string(row.what) + (raw ? ", raw" : ", text"));
            const BothRoads both =
                RunBoth(raw ? std::vector<std::string>{"decrypt", "--raw"}
                            : std::vector<std::string>{"decrypt"},
                        "Hola Juan" + nbsp + "\r\n\r\n" + row.mail + "Saludos" + nbsp + "\r\n");
            EXPECT_EQ(both.whole.status, 0) << both.whole.err;
            EXPECT_EQ(both.file.status, 0) << both.file.err;
            EXPECT_EQ(both.whole.out, message);
            EXPECT_EQ(both.written, message);
        }
    }
}

// A length field past what the blocks hold: the blocks, then zero bytes up
// to the length, one more than the blocks included, on both roads; in text
// the zero bytes end the text.
TEST_F(CliEdgeTest, AStoredLengthPastTheBlocksIsFilledWithZeroBytes) {
    std::mt19937 rng(23);
    std::string two = testutil::RandomBytes(rng, 32);
    two.back() = '\0'; // the fill of "31 over two blocks", which a wrong password would leave
    const auto blocksOf = [](const std::string& message) {
        return Envelope(sigilano::EncryptMessage(message, "clave")).substr(4);
    };
    const struct {
        const char* what;
        std::string message; // whole blocks
        std::uint32_t stored;
    } rows[] = {
        {"17 over one block", two.substr(0, 16), 17},
        {"31 over two blocks", two, 31}, // not past: cut short
        {"33 over two blocks", two, 33},
        {"48 over two blocks", two, 48},
        {"1 over none", "", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string armour = Armour(LengthField(row.stored) + blocksOf(row.message));
        std::string expected = row.message.substr(0, row.stored);
        expected.resize(row.stored, '\0');
        const BothRoads raw = RunBoth({"decrypt", "--raw"}, armour);
        EXPECT_EQ(raw.whole.status, 0) << raw.whole.err;
        EXPECT_EQ(raw.file.status, 0) << raw.file.err;
        EXPECT_EQ(testutil::Hex(raw.whole.out), testutil::Hex(expected));
        EXPECT_EQ(testutil::Hex(raw.written), testutil::Hex(expected));
    }
}

// What the damaged armour's second line names is trimmed of tabs as of
// spaces, and a line of tabs alone is as blank as an empty one.
TEST_F(CliEdgeTest, TheDamagedArmoursDiagnosisTrimsTabs) {
    const std::string whole = sigilano::EncryptMessage(std::string(100, 'm'), "clave");
    const std::string armour = whole.substr(0, whole.rfind("\r\n", whole.size() - 3) + 2);
    const std::string around =
        "sigilano-cli: hay texto alrededor del texto armado (l\xC3\xADneas 3 a 4): antes, en la "
        "l\xC3\xADnea 1 (\xC2\xABHola, Juan:\xC2\xBB); despu\xC3\xA9s, en la l\xC3\xADnea 6 "
        "(\xC2\xABSaludos, Ana.\xC2\xBB); deje solo las l\xC3\xADneas del texto armado\n";
    const std::string notADigit =
        "sigilano-cli: la l\xC3\xADnea 1, columna 4 tiene \xC2\xAB#\xC2\xBB, que no es "
        "un car\xC3\xA1\x63ter del texto armado (A-Z, a-z, 0-9, + y /, con = al final)\n";
    const struct {
        const char* what;
        std::string input;
        std::string hint;
    } rows[] = {
        {"tabs around the text",
         "\tHola, Juan:\t\r\n\t\r\n" + armour + "\t \r\n\tSaludos, Ana.\t\r\n", around},
        {"tabs alone on the lines between",
         "Hola, Juan:\r\n\t\t\r\n" + armour + "\t\r\nSaludos, Ana.\r\n", around},
        {"a digit's place after a tab", "\tAA#A\t\r\n", notADigit},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const BothRoads both = RunBoth({"decrypt", "--raw"}, row.input);
        for (const Result* r : {&both.whole, &both.file}) {
            EXPECT_EQ(r->status, 1);
            EXPECT_EQ(r->err, "sigilano-cli: error de lectura: Stream read error\n" + row.hint);
        }
    }
}

// Where the system has no unnamed files, the temporary that stands in for
// an existing OUTPUT has a name beside it: while it is written, only its
// owner can read it, whatever the umask; at the end the file has the old
// one's mode again. The shim stops the tool half-way through its first
// large write, so the temporary can be looked at.
TEST_F(CliEdgeTest, TheNamedTemporaryIsTheOwnersAloneWhileItIsWritten) {
    std::mt19937 rng(29);
    const std::string message = testutil::RandomBytes(rng, 1u << 20);
    WriteFile(Path("in"), message);
    WriteFile(Path("out"), "old");
    ASSERT_EQ(::chmod(Path("out").c_str(), 0644), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        ::alarm(60);
        ::umask(0);
        ::setenv("LD_PRELOAD", SIGILANO_STOP_SHIM, 1);
        ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
        ::setenv("SIGILANO_SHIM_NO_TMPFILE", "EOPNOTSUPP", 1);
        ::setenv("SIGILANO_SHIM_STOP", std::to_string(SIGSTOP).c_str(), 1);
        const int err = ::open(Path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, 2);
        std::vector<std::string> args{"encrypt",  "--raw",    "--password-file",
                                      Path("pw"), Path("in"), Path("out")};
        testutil::Exec(SIGILANO_CLI, args);
    }
    int raw = 0;
    ASSERT_EQ(::waitpid(pid, &raw, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(raw)) << "the tool ended: " << ReadFile(Path("stderr"));
    std::vector<std::string> temporaries;
    for (const std::string& name : Names())
        if (name != "in" && name != "out" && name != "pw" && name != "stderr")
            temporaries.push_back(name);
    ASSERT_EQ(temporaries.size(), 1u) << "no named temporary beside OUTPUT";
    struct stat info {};
    ASSERT_EQ(::stat(Path(temporaries[0]).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << std::oct << (info.st_mode & 07777);
    ::kill(pid, SIGCONT);
    ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadFile(Path("stderr"));
    EXPECT_TRUE(ReadFile(Path("out")) == sigilano::EncryptMessage(message, "clave"));
    ASSERT_EQ(::stat(Path("out").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u) << std::oct << (info.st_mode & 07777);
    EXPECT_EQ(Names(), (std::set<std::string>{"in", "out", "pw", "stderr"}));
}

// The tool stopped after its prompt while it writes OUTPUT (the shim sends
// it SIGTSTP, as Ctrl+Z would), under a small shell with job control that
// then does what fg does: the terminal back to the job and SIGCONT. The
// prompt's handlers are long gone by then: OUTPUT is the armour byte for
// byte, and the terminal showed the prompt once.
TEST_F(CliEdgeTest, GoingOnAfterAStopPastThePromptWritesOnlyTheArmour) {
    std::mt19937 rng(31);
    const std::string message = testutil::RandomBytes(rng, 1u << 20);
    WriteFile(Path("in"), message);
    int master = -1, terminal = -1;
    ASSERT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    const std::string in = Path("in"), out = Path("out");
    const pid_t shell = StartJobControlShell(master, terminal, {"encrypt", "--raw", in, out}, [] {
        ::setenv("LD_PRELOAD", SIGILANO_STOP_SHIM, 1);
        ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
        ::setenv("SIGILANO_SHIM_STOP", std::to_string(SIGTSTP).c_str(), 1);
    });
    ::close(terminal);
    std::string shown;
    ASSERT_TRUE(AwaitShown(master, shown, kPrompt)) << shown;
    ASSERT_EQ(::write(master, "clave\n", 6), 6);
    ASSERT_TRUE(AwaitShown(master, shown, kAgainPrompt)) << shown; // an encrypt asks twice
    ASSERT_EQ(::write(master, "clave\n", 6), 6);
    ASSERT_TRUE(AwaitShown(master, shown, "[detenido]")) << shown;
    ASSERT_EQ(::write(master, "fg\n", 3), 3);
    AwaitShown(master, shown, "\x01never"); // to the end
    int raw = 0;
    ::waitpid(shell, &raw, 0);
    ::close(master);
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0) << shown;
    const std::string written = ReadFile(out);
    const std::string armour = sigilano::EncryptMessage(message, "clave");
    EXPECT_EQ(written.size(), armour.size());
    const std::size_t differs = static_cast<std::size_t>(
        std::mismatch(written.begin(), written.end(), armour.begin(), armour.end()).first -
        written.begin());
    EXPECT_TRUE(written == armour)
        << "from byte " << differs << ": " << written.substr(differs, 40);
}

} // namespace
