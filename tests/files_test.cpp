// Files in and out: what replacing a file keeps of it (its mode, owner
// and group, its links, what it is), and faults: a full disk, a write that
// stops part-way. The old file survives them, and no temporary is left.

#include "errors/Errors.h"
#include "files/Files.h"

#include "FileFixtures.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using testutil::Names;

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

// Replaced, the new file is what does not fit; overwritten in place (a file
// with a second name), the room is asked for before a byte changes.
TEST_F(FullDisk, SavingMoreThanFitsFailsAndKeepsTheOldFile) {
    const std::string target = (dir_ / "carta.txt").string();
    const std::string other = (dir_ / "otro-nombre.txt").string();
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "overwritten in place" : "replaced");
        testutil::WriteFile(target, "la carta de antes");
        if (inPlace) fs::create_hard_link(target, other);
        const std::vector<std::string> names =
            inPlace ? std::vector<std::string>{"carta.txt", "otro-nombre.txt"}
                    : std::vector<std::string>{"carta.txt"};
        try {
            sigilano::ReplaceFile(target, std::string(256 * 1024, 'x'));
            ADD_FAILURE() << "a 256 KiB file fitted on a 64 KiB disk";
        } catch (const sigilano::EWriteError& error) {
            EXPECT_STREQ(error.what(), "Stream write error");
        }
        const std::string kept = testutil::ReadFile(target);
        EXPECT_TRUE(kept == "la carta de antes") << kept.size() << " bytes, not the old text";
        EXPECT_EQ(Names(dir_), names);

        // Given a piece at a time, the disk fills part-way: the same.
        try {
            sigilano::FileReplacement replacement(target);
            for (int piece = 0; piece < 8; ++piece)
                replacement.Write(std::string(32 * 1024, 'x'));
            replacement.Commit();
            ADD_FAILURE() << "256 KiB in pieces fitted on a 64 KiB disk";
        } catch (const sigilano::EWriteError&) {
        }
        EXPECT_EQ(testutil::ReadFile(target), "la carta de antes");
        EXPECT_EQ(Names(dir_), names);

        // What fits still saves, under every name.
        sigilano::ReplaceFile(target, "la carta nueva");
        EXPECT_EQ(testutil::ReadFile(inPlace ? other : target), "la carta nueva");
        fs::remove(other);
    }
}

// A 16 MiB ext4 file system of its own, made in a file and mounted through
// a loop device: ext4 keeps the blocks a failing fallocate did get, which
// tmpfs does not show.
class FullExt4 : public testing::Test {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("sigilano-ext4-" + std::to_string(::getpid()));
        dir_ = base_ / "m";
        fs::create_directories(dir_);
        const std::string image = (base_ / "image").string();
        const std::string make =
            "truncate -s 16M '" + image + "' && mkfs.ext4 -q -F '" + image + "' >/dev/null 2>&1";
        if (::geteuid() != 0 || std::system(make.c_str()) != 0) {
            fs::remove_all(base_);
            GTEST_SKIP() << "cannot make an ext4 image here (not root, or no mkfs.ext4)";
        }
        const std::string mount =
            "mount -o loop '" + image + "' '" + dir_.string() + "' >/dev/null 2>&1";
        if (std::system(mount.c_str()) != 0) {
            fs::remove_all(base_);
            GTEST_SKIP() << "cannot mount a loop device here (no loop devices, or a container "
                            "that refuses mounts)";
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount(dir_.c_str());
        fs::remove_all(base_);
    }
    static unsigned long long FreeBlocks(const fs::path& dir) {
        struct statvfs info {};
        EXPECT_EQ(::statvfs(dir.c_str(), &info), 0);
        return info.f_bfree;
    }
    fs::path base_, dir_;
    bool mounted_ = false;
};

// A file with a second name is overwritten in place, its room asked for
// first: refused for want of it, the file keeps its bytes and the disk its
// free blocks, so the next small save still fits. The new content fits on
// the disk once (in the temporary that holds it whole) but not twice, so
// the temporary is written and the room asked for in place is what is
// refused.
TEST_F(FullExt4, AFailedSaveInPlaceGivesBackTheRoomItAskedFor) {
    const std::string target = (dir_ / "out").string();
    testutil::WriteFile(target, "old\n");
    fs::create_hard_link(target, dir_ / "out.hl");
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(dir_.c_str(), &disk), 0);
    const unsigned long long free = disk.f_bavail * disk.f_frsize;
    const std::size_t size = static_cast<std::size_t>(free * 3 / 4) / 4096 * 4096;
    ASSERT_GT(2 * size, free);
    const unsigned long long before = FreeBlocks(dir_);
    try {
        sigilano::ReplaceFile(target, std::string(size, 'x'));
        ADD_FAILURE() << size << " bytes fitted twice in " << free;
    } catch (const sigilano::EWriteError& error) {
        EXPECT_STREQ(error.what(), "Stream write error");
    }
    EXPECT_EQ(testutil::ReadFile(target), "old\n");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_LE(info.st_blocks * 512, 64 * 1024) << "blocks kept past the file's end";
    EXPECT_GE(FreeBlocks(dir_) + 16, before);
    sigilano::ReplaceFile((dir_ / "next").string(), std::string(size, 'y'));
    EXPECT_EQ(fs::file_size(dir_ / "next"), size);
}

class ReplaceFileTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("sigilano-files-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        ::chmod(dir_.c_str(), 0755);
        fs::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

struct stat Stat(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

// New content given a piece at a time shows only once committed: until then
// every kind of name reads as it did, and a replacement dropped before it is
// committed (an operation that failed part-way) leaves it so, with nothing
// beside it.
TEST_F(ReplaceFileTest, PiecesShowOnlyOnceCommitted) {
    testutil::WriteFile(Path("carta.txt"), "antes\n");
    fs::create_symlink("carta.txt", dir_ / "enlace");
    testutil::WriteFile(Path("a.txt"), "antes\n");
    fs::create_hard_link(Path("a.txt"), Path("b.txt"));
    testutil::WriteFile(Path("registro.txt"), "antes\n");
    const int log = ::open(Path("registro.txt").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(log, 0);
    const std::vector<std::string> names = Names(dir_);
    struct Row {
        const char* what;
        std::string name; // written
        std::string read; // where the bytes show
        std::string after;
    } rows[] = {
        {"a file", Path("carta.txt"), Path("carta.txt"), "uno dos tres"},
        {"through a link", Path("enlace"), Path("carta.txt"), "uno dos tres"},
        {"a file with two links", Path("a.txt"), Path("b.txt"), "uno dos tres"},
        {"a descriptor", "/dev/fd/" + std::to_string(log), Path("registro.txt"),
         "antes\nuno dos tres"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string before = testutil::ReadFile(row.read);
        {
            sigilano::FileReplacement dropped(row.name);
            dropped.Write("uno ");
            dropped.Write("dos ");
            EXPECT_EQ(testutil::ReadFile(row.read), before);
        }
        EXPECT_EQ(testutil::ReadFile(row.read), before);
        EXPECT_EQ(Names(dir_), names);

        sigilano::FileReplacement replacement(row.name);
        replacement.Write("uno ");
        replacement.Write("dos ");
        EXPECT_EQ(testutil::ReadFile(row.read), before);
        replacement.Commit("tres");
        EXPECT_EQ(testutil::ReadFile(row.read), row.after);
        EXPECT_EQ(Names(dir_), names);
    }
    ::close(log);
    EXPECT_TRUE(fs::is_symlink(dir_ / "enlace"));
    EXPECT_EQ(Stat(Path("a.txt")).st_nlink, 2u);
}

// A file's size is trusted only where it says what reading gives.
TEST_F(ReplaceFileTest, AReaderSaysTheSizeOfARegularFileAlone) {
    testutil::WriteFile(Path("diez.txt"), "0123456789");
    testutil::WriteFile(Path("vacio.txt"), "");
    ASSERT_EQ(::mkfifo(Path("tubo").c_str(), 0600), 0);
    const int writer =
        ::open(Path("tubo").c_str(), O_RDWR); // so that opening it to read does not wait
    ASSERT_GE(writer, 0);
    struct Row {
        std::string path;
        std::int64_t size;
    } rows[] = {{Path("diez.txt"), 10},
                {Path("vacio.txt"), -1},
                {Path("tubo"), -1},
                {"/proc/self/status", -1}};
    for (const Row& row : rows) {
        const sigilano::FileReader reader(row.path);
        EXPECT_EQ(reader.Size(), row.size) << row.path;
    }
    sigilano::FileReader reader(Path("diez.txt"));
    char buffer[8];
    EXPECT_EQ(reader.Read(buffer, 8), 8u);
    EXPECT_EQ(reader.Read(buffer, 8), 2u);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(reader.Read(buffer, 8), 0u);
    ::close(writer);
    EXPECT_THROW(sigilano::FileReader{dir_.string()}, sigilano::EFOpenError);
}

TEST_F(ReplaceFileTest, AReplacedFileKeepsItsModeOwnerAndGroup) {
    const bool root = ::geteuid() == 0;
    for (const mode_t mode : {0600, 0640, 0604, 0755, 04755}) {
        SCOPED_TRACE(mode);
        const std::string file = Path("carta.txt");
        testutil::WriteFile(file, "antes");
        // Root can give the new file away too: to another owner and group.
        if (root) testutil::FileAccessAsNobody::GiveAway(file);
        ::chmod(file.c_str(), mode);
        const struct stat before = Stat(file);

        sigilano::ReplaceFile(file, "despu\xE9s");
        const struct stat after = Stat(file);
        EXPECT_EQ(testutil::ReadFile(file), "despu\xE9s");
        EXPECT_EQ(after.st_mode & 07777, mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_NE(after.st_ino, before.st_ino); // replaced, not overwritten
        EXPECT_EQ(Names(dir_), std::vector<std::string>{"carta.txt"});
        fs::remove(file);
    }
    // A new file: what the umask leaves of 0666.
    for (const mode_t umask : {027, 022, 002, 0}) {
        SCOPED_TRACE(umask);
        const mode_t mask = ::umask(umask);
        sigilano::ReplaceFile(Path("nueva.txt"), "x");
        ::umask(mask);
        EXPECT_EQ(Stat(Path("nueva.txt")).st_mode & 07777, 0666 & ~umask);
        fs::remove(Path("nueva.txt"));
    }
}

// In a folder with a default ACL the umask does not count: a new file gets
// the ACL and mode any program's new file gets there (touch's).
TEST_F(ReplaceFileTest, ANewFileTakesItsFoldersDefaultAcl) {
    if (const std::string why = testutil::NoAclOrAttributesIn(dir_.string()); !why.empty())
        GTEST_SKIP() << "no ACLs or user extended attributes in " << dir_ << ": " << why;
    testutil::Shell("setfacl -d -m u:nobody:rw,g::r,o::r " + testutil::Quoted(dir_.string()));
    const mode_t mask = ::umask(077);
    testutil::Shell("touch -- " + testutil::Quoted(Path("touched")));
    sigilano::ReplaceFile(Path("written"), "x");
    ::umask(mask);
    EXPECT_NE(testutil::AclOf(Path("touched")).find("mask::rw-"), std::string::npos)
        << testutil::AclOf(Path("touched"));
    EXPECT_EQ(testutil::AclOf(Path("written")), testutil::AclOf(Path("touched")));
    EXPECT_EQ(Stat(Path("written")).st_mode, Stat(Path("touched")).st_mode);
}

// The ACL and the user's extended attributes, set and read with the
// system's own tools, stay with the name: copied to the new file, with the
// mode. A file with no ACL gets none from the folder's default ACL, which
// new files there take.
TEST_F(ReplaceFileTest, AReplacedFileKeepsItsAclAndExtendedAttributes) {
    if (const std::string why = testutil::NoAclOrAttributesIn(dir_.string()); !why.empty())
        GTEST_SKIP() << "no ACLs or user extended attributes in " << dir_ << ": " << why;
    using testutil::Quoted;
    using testutil::Shell;
    struct Row {
        const char* what;
        std::vector<std::string> commands; // run on the file ({} in each is its name)
    } rows[] = {
        {"an ACL and user attributes",
         {"setfacl -m u:nobody:r,g:nogroup:rw,m::rw {}", "setfattr -n user.autor -v Ana {}",
          "setfattr -n user.binario -v 0x00ff0a {}", "setfattr -n user.vacio {}"}},
        {"an ACL on a 0600 file", {"chmod 0600 {}", "setfacl -m u:nobody:rw {}"}},
        {"no ACL, in a folder whose default ACL names a user", {"setfacl -b {}", "chmod 0640 {}"}},
    };
    const std::string file = Path("carta.txt");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove(file);
        Shell("setfacl -b -k " + Quoted(dir_.string()));
        if (std::string(row.what).find("default ACL") != std::string::npos)
            Shell("setfacl -d -m u:nobody:rwx " + Quoted(dir_.string()));
        testutil::WriteFile(file, "antes");
        for (std::string command : row.commands) {
            command.replace(command.find("{}"), 2, "-- " + Quoted(file));
            int status = 0;
            const std::string printed = Shell(command, status);
            ASSERT_EQ(status, 0) << command << ": " << printed;
        }
        const std::string acl = testutil::AclOf(file);
        const std::string attributes = testutil::UserAttributesOf(file);
        const struct stat before = Stat(file);

        sigilano::ReplaceFile(file, "despu\xE9s");
        EXPECT_EQ(testutil::ReadFile(file), "despu\xE9s");
        EXPECT_NE(Stat(file).st_ino, before.st_ino); // replaced, not overwritten
        EXPECT_EQ(Stat(file).st_mode, before.st_mode);
        EXPECT_EQ(testutil::AclOf(file), acl);
        EXPECT_EQ(testutil::UserAttributesOf(file), attributes);
        EXPECT_EQ(Names(dir_), std::vector<std::string>{"carta.txt"});
    }
}

TEST_F(ReplaceFileTest, SymbolicLinksAreFollowedAndStayLinks) {
    fs::create_directories(dir_ / "real");
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // link, what it holds
        std::string file;                                       // the file written
        bool existed;
    } rows[] = {
        {"absolute", {{"link", Path("real/a.txt")}}, Path("real/a.txt"), true},
        {"relative", {{"link", "real/a.txt"}}, Path("real/a.txt"), true},
        {"chain", {{"link", "middle"}, {"middle", "real/a.txt"}}, Path("real/a.txt"), true},
        {"to a file not there yet", {{"link", "real/new.txt"}}, Path("real/new.txt"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testutil::WriteFile(Path("real/a.txt"), "texto en claro");
        ::chmod(Path("real/a.txt").c_str(), 0600);
        for (const auto& [link, to] : row.links)
            fs::create_symlink(to, dir_ / link);

        sigilano::ReplaceFile(Path("link"), "armadura");
        for (const auto& [link, to] : row.links) {
            EXPECT_TRUE(fs::is_symlink(dir_ / link)) << link;
            EXPECT_EQ(fs::read_symlink(dir_ / link), to);
        }
        EXPECT_EQ(testutil::ReadFile(row.file), "armadura");
        if (row.existed) {
            EXPECT_EQ(Stat(row.file).st_mode & 07777, 0600);
        }
        EXPECT_EQ(Names(dir_ / "real").size(), row.existed ? 1u : 2u);
        for (const auto& [link, to] : row.links)
            fs::remove(dir_ / link);
        fs::remove(row.file);
    }
}

TEST_F(ReplaceFileTest, WhatIsNotARegularFileIsWrittenInto) {
    const std::string fifo = Path("tubo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string bytes(200000, 'z'); // more than a pipe holds at once
    testutil::FifoReader reader(fifo, bytes.size());
    sigilano::ReplaceFile(fifo, bytes);
    const std::string received = reader.Take();
    EXPECT_TRUE(received == bytes) << received.size() << " of " << bytes.size() << " bytes";
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"tubo"});

    // A device: a null device of this test's own, so that a writer that
    // replaced it would harm nothing but the test's folder.
    if (::geteuid() != 0) return;
    const std::string device = Path("nulo");
    ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    sigilano::ReplaceFile(device, "nada");
    EXPECT_TRUE(fs::is_character_file(device));
}

// /dev/stdout and its kin name a descriptor the program already has, as a
// shell's ">>" opened it: the bytes go to that descriptor, and the file
// behind it is neither replaced nor written from its start.
TEST_F(ReplaceFileTest, ADescriptorNamedAsAPathIsWrittenToAsItIs) {
    const std::string log = Path("registro.txt");
    testutil::WriteFile(log, "antes\n");
    const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    fs::create_symlink("/dev/fd/" + std::to_string(fd), dir_ / "enlace");
    const ino_t inode = Stat(log).st_ino;
    for (const std::string& name :
         {"/dev/fd/" + std::to_string(fd), "/proc/self/fd/" + std::to_string(fd), Path("enlace")})
        sigilano::ReplaceFile(name, "+");
    ::close(fd);
    EXPECT_EQ(testutil::ReadFile(log), "antes\n+++");
    EXPECT_EQ(Stat(log).st_ino, inode);
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"enlace", "registro.txt"}));
}

TEST_F(ReplaceFileTest, AFolderIsNeitherReadNorReplaced) {
    const std::string folder = Path("carpeta");
    fs::create_directory(folder);
    try {
        sigilano::ReadFileBytes(folder);
        ADD_FAILURE() << "a folder was read";
    } catch (const sigilano::EFOpenError& error) {
        EXPECT_EQ(error.Message(), "Cannot open file \"" + folder + "\". Is a directory");
    }
    try {
        sigilano::ReplaceFile(folder, "x");
        ADD_FAILURE() << "a folder was written";
    } catch (const sigilano::EFCreateError& error) {
        EXPECT_EQ(error.Message(), "Cannot create file \"" + folder + "\". Is a directory");
    }
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(ReplaceFileTest, ADescriptorPathOfNoOpenDescriptorIsAFileThatIsNotThere) {
    // Past int's range, and a number no descriptor of the process has.
    for (const char* name : {"/dev/fd/99999999999", "/dev/fd/98765", "/proc/self/fd/98765"}) {
        try {
            sigilano::ReplaceFile(name, "x");
            ADD_FAILURE() << name << " was written";
        } catch (const sigilano::EFCreateError& error) {
            EXPECT_EQ(error.Message(),
                      "Cannot create file \"" + std::string(name) + "\". No such file or directory")
                << name;
        }
    }
}

TEST_F(ReplaceFileTest, AFileWithSeveralLinksIsOverwrittenForEveryName) {
    const std::string a = Path("a.txt"), b = Path("b.txt");
    testutil::WriteFile(a, "el texto en claro, largo");
    fs::create_hard_link(a, b);
    const ino_t inode = Stat(a).st_ino;
    for (const std::string bytes : {"corto", "algo mucho m\xE1s largo que lo de antes", ""}) {
        sigilano::ReplaceFile(a, bytes);
        EXPECT_EQ(testutil::ReadFile(b), bytes);
        EXPECT_EQ(Stat(a).st_ino, inode);
        EXPECT_EQ(Stat(a).st_nlink, 2u);
    }
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"a.txt", "b.txt"}));

    // What cannot fit is refused before a byte changes.
    testutil::WriteFile(a, "se queda");
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    EXPECT_THROW(sigilano::ReplaceFile(a, std::string(10000, 'x')), sigilano::EWriteError);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(testutil::ReadFile(b), "se queda");
}

TEST_F(ReplaceFileTest, InAFolderThatTakesNoNewFileTheFileIsOverwrittenInPlace) {
    const std::string file = Path("escribible.txt");
    testutil::WriteFile(file, "antes, m\xE1s largo");
    testutil::WriteFile(Path("solo-lectura.txt"), "queda");
    ::chmod(Path("solo-lectura.txt").c_str(), 0444);
    testutil::FileAccessAsNobody::GiveAway(file);
    testutil::FileAccessAsNobody::GiveAway(Path("solo-lectura.txt"));
    const ino_t inode = Stat(file).st_ino;
    ::chmod(dir_.c_str(), 0555);
    {
        const testutil::FileAccessAsNobody nobody;
        sigilano::ReplaceFile(file, "despu\xE9s");
        for (const char* name : {"nueva.txt", "solo-lectura.txt"}) {
            try {
                sigilano::ReplaceFile(Path(name), "x");
                ADD_FAILURE() << name << " written";
            } catch (const sigilano::EFCreateError& error) {
                EXPECT_EQ(error.Message(),
                          "Cannot create file \"" + Path(name) + "\". Permission denied");
            }
        }
    }
    ::chmod(dir_.c_str(), 0755);
    EXPECT_EQ(testutil::ReadFile(file), "despu\xE9s");
    EXPECT_EQ(Stat(file).st_ino, inode);
    EXPECT_EQ(testutil::ReadFile(Path("solo-lectura.txt")), "queda");
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"escribible.txt", "solo-lectura.txt"}));
}

TEST_F(ReplaceFileTest, AFileANewOneCouldNotStandInForIsOverwrittenInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a second user: runs as root";
    // Root's file, writable by all, in a folder open to all: a new file made
    // by "nobody" would be nobody's, and its group bits would speak of
    // another group.
    const std::string file = Path("de-root.txt");
    testutil::WriteFile(file, "antes");
    ::chmod(file.c_str(), 0666);
    ::chmod(dir_.c_str(), 0777);
    const ino_t inode = Stat(file).st_ino;
    {
        const testutil::FileAccessAsNobody nobody;
        sigilano::ReplaceFile(file, "despu\xE9s");
    }
    EXPECT_EQ(testutil::ReadFile(file), "despu\xE9s");
    EXPECT_EQ(Stat(file).st_uid, 0u);
    EXPECT_EQ(Stat(file).st_ino, inode);
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"de-root.txt"});
}

// What a window opens: a regular file, or through a link to one; a FIFO
// with no writer and a device are refused at once, saying what they are,
// and a folder as before. The tool's reader takes the FIFO as it comes.
TEST_F(ReplaceFileTest, AWindowReadsOnlyRegularFilesAndWaitsForNothing) {
    using What = sigilano::ENotRegularFile::What;
    testutil::WriteFile(Path("carta.txt"), "hola");
    fs::create_symlink("carta.txt", Path("enlace.txt"));
    EXPECT_EQ(sigilano::ReadRegularFileBytes(Path("enlace.txt")), "hola");
    const std::string fifo = Path("tubo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(Path("carpeta"));
    struct Row {
        std::string path;
        std::optional<What> what; // none: a folder
    } rows[] = {{fifo, What::Fifo}, {"/dev/null", What::CharacterDevice}, {Path("carpeta"), {}}};
    for (const Row& row : rows) {
        try {
            sigilano::ReadRegularFileBytes(row.path);
            ADD_FAILURE() << row.path << " was read";
        } catch (const sigilano::ENotRegularFile& error) {
            EXPECT_EQ(error.Is(), row.what) << row.path;
            EXPECT_EQ(error.Path(), row.path);
            EXPECT_STREQ(error.Kind(), "EFOpenError");
        } catch (const sigilano::EFOpenError& error) {
            EXPECT_FALSE(row.what) << row.path;
            EXPECT_EQ(error.Message(), "Cannot open file \"" + row.path + "\". Is a directory");
        }
    }
    std::thread writer([&fifo] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        EXPECT_EQ(::write(fd, "por el tubo", 11), 11);
        ::close(fd);
    });
    EXPECT_EQ(sigilano::ReadFileBytes(fifo), "por el tubo");
    writer.join();
}

// A regular file when it is looked at, a FIFO with no writer when it is
// opened (the shim puts it there just before the open): the window's read
// refuses it as a FIFO at once, without waiting for a writer. Run in a
// probe with the shim preloaded; the alarm ends a probe that waits.
TEST_F(ReplaceFileTest, ANameSwappedForAFifoAtTheOpenIsRefusedWithoutWaiting) {
    const std::string name = Path("carta.txt");
    testutil::WriteFile(name, "hola");
    int piped[2];
    ASSERT_EQ(::pipe(piped), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(20);
        ::dup2(piped[1], 1);
        ::setenv("LD_PRELOAD", SIGILANO_STOP_SHIM, 1);
        ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
        ::setenv("SIGILANO_SHIM_FIFO_AT_OPEN", name.c_str(), 1);
        std::vector<std::string> args{name};
        testutil::Exec(SIGILANO_READ_FILE_PROBE, args);
    }
    ::close(piped[1]);
    std::string said(256, '\0');
    const ssize_t n = ::read(piped[0], said.data(), said.size());
    ::close(piped[0]);
    said.resize(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    int raw = 0;
    ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
    EXPECT_TRUE(WIFEXITED(raw)) << "the probe was ended by signal " << WTERMSIG(raw)
                                << " (14: it waited for a writer)";
    EXPECT_EQ(said, "not regular " +
                        std::to_string(static_cast<int>(sigilano::ENotRegularFile::What::Fifo)) +
                        "\n");
    EXPECT_TRUE(fs::is_fifo(name)) << "the shim did not swap the name";
}

// Names of the longest lengths the system takes, over an existing file and
// as a new one: the temporary beside them has a short name of its own.
TEST_F(ReplaceFileTest, NamesUpToTheLongestAreWritten) {
    for (const std::size_t length : {249u, 250u, 254u, 255u}) {
        SCOPED_TRACE(length);
        const std::string target = Path(std::string(length, 'a'));
        sigilano::ReplaceFile(target, "nuevo");
        EXPECT_EQ(testutil::ReadFile(target), "nuevo");
        sigilano::ReplaceFile(target, "otra vez");
        EXPECT_EQ(testutil::ReadFile(target), "otra vez");
        EXPECT_EQ(Names(dir_), std::vector<std::string>{std::string(length, 'a')});
        fs::remove(target);
    }
    // 85 three-byte characters: 255 bytes.
    std::string cjk;
    for (int i = 0; i < 85; ++i)
        cjk += "\xE6\xBC\xA2";
    sigilano::ReplaceFile(Path(cjk), "漢");
    EXPECT_EQ(testutil::ReadFile(Path(cjk)), "漢");
}

// A relative name in a working folder deeper than PATH_MAX: written there.
TEST_F(ReplaceFileTest, ARelativeNameInAFolderDeeperThanPathMax) {
    const int start = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(start, 0);
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    const std::string level(200, 'd');
    int depth = 0;
    for (; depth * 201 < PATH_MAX + 400; ++depth) {
        ASSERT_EQ(::mkdir(level.c_str(), 0700), 0);
        ASSERT_EQ(::chdir(level.c_str()), 0);
    }
    std::string error;
    try {
        sigilano::ReplaceFile("salida.txt", "al fondo");
        sigilano::ReplaceFile("salida.txt", "al fondo, otra vez");
    } catch (const std::exception& e) {
        error = e.what();
    }
    const std::string kept = testutil::ReadFile("salida.txt");
    const std::vector<std::string> names = Names(".");
    ::unlink("salida.txt");
    for (; depth > 0; --depth) {
        EXPECT_EQ(::chdir(".."), 0);
        EXPECT_EQ(::rmdir(level.c_str()), 0);
    }
    EXPECT_EQ(::fchdir(start), 0);
    ::close(start);
    EXPECT_EQ(error, "");
    EXPECT_EQ(kept, "al fondo, otra vez");
    EXPECT_EQ(names, std::vector<std::string>{"salida.txt"});
}

} // namespace
