// Whole files in and out under faults: a full disk, and a write that stops
// part-way. The old file survives both, and no temporary is left.

#include "message/Errors.h"
#include "message/Files.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sys/mount.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A 64 KiB filesystem of its own, when this process may mount one (root,
// outside a locked-down container).
class FullDisk : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("sigilano-full-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k") != 0) {
            fs::remove_all(dir_);
            GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                         << "); the write fault is still covered by the file size limit test";
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount(dir_.c_str());
        fs::remove_all(dir_);
    }
    fs::path dir_;
    bool mounted_ = false;
};

TEST_F(FullDisk, SavingMoreThanFitsFailsAndKeepsTheOldFile) {
    const std::string target = (dir_ / "carta.txt").string();
    testutil::WriteFile(target, "la carta de antes");
    try {
        sigilano::ReplaceFile(target, std::string(256 * 1024, 'x'));
        FAIL() << "a 256 KiB file fitted on a 64 KiB disk";
    } catch (const sigilano::EWriteError& error) {
        EXPECT_STREQ(error.what(), "Stream write error");
    }
    EXPECT_EQ(testutil::ReadFile(target), "la carta de antes");
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"carta.txt"});

    // What fits still saves.
    sigilano::ReplaceFile(target, "la carta nueva");
    EXPECT_EQ(testutil::ReadFile(target), "la carta nueva");
}

} // namespace
