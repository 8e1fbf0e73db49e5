// Fixtures for the tests of files on POSIX systems: a program started in a
// child, a FIFO read without hanging, file access checked as another user,
// and a file's ACL and extended attributes through the system's own tools.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/fsuid.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testutil {

// In a child process: becomes `program`, given `args` after its name.
[[noreturn]] inline void Exec(const char* program, std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program)};
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(program, argv.data());
    ::_exit(127);
}

// Reads a FIFO on a thread of its own until `size` bytes came or its
// writer closed it. It opens at once, without waiting for a writer, so a
// writer that never comes (the FIFO replaced by a plain file) ends the read
// after a minute instead of hanging the test; a writer is given that long,
// however busy the machine.
class FifoReader {
public:
    FifoReader(const std::string& path, std::size_t size)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK)), thread_([this, size] {
              char chunk[65536];
              const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
              while (fd_ >= 0 && received_.size() < size &&
                     std::chrono::steady_clock::now() < giveUp) {
                  const ssize_t n = ::read(fd_, chunk, sizeof chunk);
                  if (n > 0) {
                      received_.append(chunk, static_cast<std::size_t>(n));
                  } else if (n == 0 && !received_.empty()) {
                      break; // its writer closed it
                  } else {
                      // No writer yet (0), or one that has nothing yet (EAGAIN).
                      ::usleep(10000);
                  }
              }
          }) {}
    ~FifoReader() { Take(); }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    // What came, once the reading is over.
    std::string Take() {
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_), fd_ = -1;
        return received_;
    }

private:
    int fd_;
    std::string received_;
    std::thread thread_;
};

// The user that permissions refuse: the tests run as root in CI, and root
// passes every permission check.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;

// While it lives, this thread's file access is checked as "nobody"'s when
// the tests run as root (the file system identity changes, and with it the
// powers to override permissions and to give files away). Otherwise it
// changes nothing: the user running the tests is refused alike.
class FileAccessAsNobody {
public:
    FileAccessAsNobody() : root_(::geteuid() == 0) {
        if (!root_) return;
        ::setfsgid(kNoGroup);
        ::setfsuid(kNobody);
    }
    ~FileAccessAsNobody() {
        if (!root_) return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    FileAccessAsNobody(const FileAccessAsNobody&) = delete;
    FileAccessAsNobody& operator=(const FileAccessAsNobody&) = delete;
    // Gives `path` to the user the access will be checked as; called before.
    static void GiveAway(const std::string& path) {
        if (::geteuid() == 0 && ::chown(path.c_str(), kNobody, kNoGroup) != 0) std::abort();
    }

private:
    bool root_;
};

// A command through the shell: what it printed, and its exit status.
inline std::string Shell(const std::string& command, int& status) {
    std::string printed;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        status = -1;
        return printed;
    }
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        printed.append(chunk, n);
    status = ::pclose(pipe);
    return printed;
}

inline std::string Shell(const std::string& command) {
    int status = 0;
    return Shell(command, status);
}

// `path` for the shell (test paths hold no quote).
inline std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// A file's POSIX ACL and its user.* extended attributes, as getfacl and
// getfattr (packages acl and attr) print them, without its name.
inline std::string AclOf(const std::string& path) {
    return Shell("getfacl --omit-header --absolute-names -- " + Quoted(path));
}

inline std::string UserAttributesOf(const std::string& path) {
    std::string printed =
        Shell("getfattr --absolute-names --dump --match='^user\\.' -- " + Quoted(path));
    if (printed.rfind("# file: ", 0) == 0) printed.erase(0, printed.find('\n') + 1);
    return printed;
}

// Why a file in `folder` cannot be given an ACL and user extended attributes
// with setfacl and setfattr; empty when it can.
inline std::string NoAclOrAttributesIn(const std::string& folder) {
    const std::string probe = folder + "/probe";
    std::FILE* made = std::fopen(probe.c_str(), "w");
    if (made) std::fclose(made);
    int status = 0;
    std::string why = Shell("setfacl -m u:nobody:r -- " + Quoted(probe), status);
    if (status == 0) why = Shell("setfattr -n user.probe -v 1 -- " + Quoted(probe), status);
    std::remove(probe.c_str());
    return status == 0 ? "" : why.empty() ? "setfacl or setfattr failed" : why;
}

} // namespace testutil
