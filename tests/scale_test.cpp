// The format's largest message through sigilano-cli, from a file into a
// file: 2^31 - 1 bytes encrypt and decrypt under an address-space limit of a
// thirty-second of that, so neither it nor its armour is held whole; a
// longer file is refused before anything is written. Minutes of work and
// 5 GiB of disk: labelled "scale", run alone by ctest -L scale.

#include "format/Message.h"
#include "format/base64.h"

#include "FileFixtures.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kLargest = 2147483647;
constexpr rlim_t kAddressSpace = rlim_t{64} << 20;

class Scale : public testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "AddressSanitizer needs more address space than the limit this test sets";
#endif
        dir_ = fs::temp_directory_path() / ("sigilano-scale-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(Path("pw")) << "clave\n";
    }
    void TearDown() override {
        fs::remove_all(dir_);
    }

    std::string Path(const std::string& name) const {
        return (dir_ / name).string();
    }

    // A file of `size` zero bytes that takes no room on the disk.
    void Sparse(const std::string& name, std::int64_t size) {
        const int fd = ::open(Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    }

    // Runs the tool under the address-space limit; its exit status, and
    // what it said on standard error in `err`.
    int Tool(std::vector<std::string> args, std::string& err) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const rlimit limit{kAddressSpace, kAddressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
            const int out = ::open(Path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 2);
            testutil::Exec(SIGILANO_CLI, args);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::ifstream in(Path("stderr"));
        err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        fs::remove(Path("stderr"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
};

using testutil::Names;

// Line `line` (from 0) of the armour in `path`, or the last with -1.
std::string Line(const std::string& path, std::int64_t line) {
    constexpr std::int64_t kLine = 66;
    std::ifstream in(path, std::ios::binary);
    const std::int64_t size = static_cast<std::int64_t>(fs::file_size(path));
    const std::int64_t at = line >= 0 ? line * kLine : (size - 1) / kLine * kLine;
    in.seekg(at);
    std::string text(static_cast<std::size_t>(std::min(kLine, size - at)), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
}

TEST_F(Scale, AFileLongerThanTheLengthFieldSaysIsRefusedAndNothingWritten) {
    Sparse("tres-gib", std::int64_t{3} << 30);
    std::string err;
    EXPECT_EQ(Tool({"encrypt", "--raw", "--password-file", Path("pw"), Path("tres-gib"),
                    Path("armadura")},
                   err),
              1);
    EXPECT_EQ(err, "sigilano-cli: el texto es demasiado largo para el formato: Message longer "
                   "than 2147483647 bytes\n");
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"pw", "tres-gib"}));
}

TEST_F(Scale, TheLargestMessageGoesThroughWithoutBeingHeld) {
    const std::int64_t armour =
        static_cast<std::int64_t>(sigilano::ArmouredLength(4 + kLargest + 1));
    const std::int64_t needed = armour + kLargest + (std::int64_t{1} << 30);
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(dir_.c_str(), &disk), 0);
    const auto free =
        static_cast<std::int64_t>(disk.f_bavail) * static_cast<std::int64_t>(disk.f_frsize);
    if (free < needed)
        GTEST_SKIP() << "needs " << (needed >> 20) << " MiB free in " << dir_ << ", has "
                     << (free >> 20);

    Sparse("mensaje", kLargest);
    std::string err;
    ASSERT_EQ(
        Tool({"encrypt", "--raw", "--password-file", Path("pw"), Path("mensaje"), Path("armadura")},
             err),
        0)
        << err;
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(Path("armadura"))), armour);
    // Past the first, every line of zero bytes' armour depends only on where
    // it ends: the second and the last are those of a short message of
    // zeros whose last line is as long (36 bytes).
    const std::string small = sigilano::EncryptMessage(std::string(128, '\0'), "clave");
    ASSERT_EQ(small.size(), 66u + 66u + 50u);
    EXPECT_EQ(Line(Path("armadura"), 1), small.substr(66, 66));
    EXPECT_EQ(Line(Path("armadura"), -1), small.substr(132));
    fs::remove(Path("mensaje"));

    ASSERT_EQ(
        Tool({"decrypt", "--raw", "--password-file", Path("pw"), Path("armadura"), Path("vuelta")},
             err),
        0)
        << err;
    ASSERT_EQ(static_cast<std::int64_t>(fs::file_size(Path("vuelta"))), kLargest);
    std::ifstream back(Path("vuelta"), std::ios::binary);
    std::vector<char> chunk(1 << 20);
    std::int64_t nonZero = 0;
    while (back.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || back.gcount() > 0)
        nonZero += std::count_if(chunk.begin(), chunk.begin() + back.gcount(),
                                 [](char c) { return c != 0; });
    EXPECT_EQ(nonZero, 0);
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"armadura", "pw", "vuelta"}));
}

} // namespace
