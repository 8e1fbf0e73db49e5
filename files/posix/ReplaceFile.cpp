// Replacing a file's content on POSIX systems. Besides what every platform
// promises (files/Files.h):
// - A symbolic link is followed: the file it leads to gets the bytes, and
//   the link stays a link.
// - Something that is not a regular file (a FIFO, a terminal, /dev/null) is
//   written into as it is; so is a descriptor named as a path (/dev/stdout,
//   /dev/fd/N, /proc/self/fd/N), the descriptor itself, as the shell opened
//   it (">>" appends).
// - A regular file is replaced by an unnamed file beside it (a named one
//   readable by its owner alone where the file system has no unnamed ones,
//   removed when the program is stopped), which takes the pieces as they
//   come, then the old file's permissions, owner and group, its POSIX ACL
//   (or none, whatever default the folder gives new files) and its user.*
//   extended attributes, is synced, and only then takes the old file's
//   place.
// - What is written into as it is, or overwritten in place (below), gets the
//   whole new content at once when it is committed, never a piece before:
//   a failure part-way has then written nothing there either. What is
//   written into as it is gets the pieces as they come once the content is
//   certain (FileReplacement::Certain): only the writing can fail then.
// - A file that cannot be replaced so keeps its identity and is overwritten
//   in place: one with several hard links (every name sees the new bytes),
//   one whose owner or group a new file could not have, one whose ACL or
//   extended attributes the new file could not be given, and one in a
//   folder where no new file may be made. Room for the bytes is checked first and
//   stop requests (posix/Signals.h) wait until the write is done, so only a
//   failing disk or a kill leaves it part-written.
#include "files/Files.h"

#include "errors/Errors.h"
#include "files/posix/Shared.h"
#include "files/posix/Signals.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace sigilano {
namespace {

using posix::CannotCreate;
using posix::CannotWrite;
using posix::Descriptor;

void WriteAllAt(int fd, std::string_view bytes, bool positioned, off_t at = 0) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = positioned ? ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                                at + static_cast<off_t>(done))
                                     : ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) CannotWrite();
        done += static_cast<std::size_t>(n);
    }
}

std::string Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "."; // a name in the working folder
    return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr int kNotHandedOver = -2;

// The descriptor a path such as /dev/stdout, /dev/fd/N or /proc/self/fd/N
// stands for, -1, or kNotHandedOver for one a FileReader of this program
// holds.
int NamedDescriptor(const std::string& path) {
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string& prefix :
         {std::string("/dev/fd/"), std::string("/proc/self/fd/"), own}) {
        if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size()) continue;
        // A number no descriptor has, or one this process has not open, is
        // a path like any other (and the system then says it is not there);
        // one a FileReader of this program holds (the tool's INPUT, where
        // the shell opened no descriptor of that number) was never handed
        // over: not there either, for the user.
        int fd = -1;
        const char* end = path.data() + path.size();
        const auto [stop, error] = std::from_chars(path.data() + prefix.size(), end, fd);
        if (error != std::errc() || stop != end || ::fcntl(fd, F_GETFD) < 0) return -1;
        if (posix::IsReadersDescriptor(fd)) return kNotHandedOver;
        return fd;
    }
    return -1;
}

struct Destination {
    std::string path; // the file itself, every link followed
    int descriptor;   // or one of this process's, named as a path
};

// Where `full` leads, through every symbolic link, also one that leads to
// a file not there yet (that file is then made).
Destination FollowLinks(const std::string& full) {
    std::string path = full;
    for (int hops = 0; hops < 40; ++hops) {
        const int fd = NamedDescriptor(path);
        if (fd == kNotHandedOver) CannotCreate(full, ENOENT);
        if (fd >= 0) return {path, fd};
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n < 0) break; // not a link (or not there): the folders above may be
        const std::string link(target, static_cast<std::size_t>(n));
        path = link.front() == '/' ? link : Folder(path) + "/" + link;
    }
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        std::string resolved = real;
        std::free(real);
        return {resolved, -1};
    }
    if (errno == ENOMEM) throw EOutOfMemory(kOutOfMemory);
    return {path, -1}; // not there yet, or creating it says what is wrong
}

// A name beside `target` that nothing has yet, to try with O_EXCL or link:
// ".sgl", ten letters or digits and ".tmp", whatever the target's own name,
// so that it fits wherever a name of the longest length (NAME_MAX) does.
std::string TemporaryName(const std::string& target, unsigned attempt) {
    static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long seed = static_cast<unsigned long long>(::getpid()) * 1000003u +
                              static_cast<unsigned long long>(now.tv_sec) * 7919u +
                              static_cast<unsigned long long>(now.tv_nsec) * 31u +
                              attempt * 104729u + reinterpret_cast<std::uintptr_t>(&attempt);
    for (const char c : target) // the target's name too: two saves beside each other differ
        seed = (seed ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    const std::string folder = Folder(target);
    std::string name = (folder == "." && target.find('/') == std::string::npos ? std::string()
                        : folder == "/"                                        ? folder
                                                                               : folder + "/") +
                       ".sgl";
    for (int i = 0; i < 10; ++i, seed /= 36)
        name += kDigits[seed % 36];
    return name + ".tmp";
}

bool ProcHasDescriptors() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

// The new content on its way to replacing `target`: unnamed where the file
// system allows, else named and removed by a stop; open for reading too,
// so that what it holds can go in place of the old bytes instead.
class Replacement {
public:
    Replacement(const std::string& target, SignalGuard& stops) : target_(target), stops_(stops) {}
    ~Replacement() {
        if (!name_.empty()) {
            ::unlink(name_.c_str());
            stops_.Forget();
        }
    }

    // Makes the file with `mode` (0600 while it stands in for an existing
    // file, whose mode it takes at the end; 0666 for a new one, of which
    // the system then applies the umask or the folder's default ACL, as for
    // any new file); gives 0, or the errno that stopped it.
    int Create(mode_t mode) {
        const std::string folder = Folder(target_);
#ifdef O_TMPFILE
        if (ProcHasDescriptors()) {
            fd_.reset(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
            if (fd_.get() >= 0) return 0;
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
        }
#endif
        for (unsigned attempt = 0;; ++attempt) {
            std::string name = TemporaryName(target_, attempt);
            stops_.RemoveOnSignal(name); // armed first: a stop right after the open finds it
            fd_.reset(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
            if (fd_.get() >= 0) {
                name_ = std::move(name);
                return 0;
            }
            stops_.Forget();
            if (errno != EEXIST || attempt == 100) return errno;
        }
    }

    int fd() const {
        return fd_.get();
    }

    // Synced and closed, then in the target's place.
    void TakePlace(const std::string& full) {
        if (::fsync(fd_.get()) != 0) CannotWrite();
        if (name_.empty()) Link(full);
        if (!fd_.Close()) CannotWrite();
        if (::rename(name_.c_str(), target_.c_str()) != 0) CannotCreate(full, errno);
        name_.clear();
        stops_.Forget();
        // Makes the new name last; the file is in place whatever this gives.
        Descriptor folder(::open(Folder(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.get() >= 0) ::fsync(folder.get());
    }

private:
    // An unnamed file gets a name only now that it is complete, and keeps it
    // only until the rename: the one moment a kill could leave it behind.
    void Link(const std::string& full) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
        for (unsigned attempt = 0;; ++attempt) {
            std::string name = TemporaryName(target_, attempt);
            stops_.RemoveOnSignal(name);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                name_ = std::move(name);
                return;
            }
            stops_.Forget();
            if (errno != EEXIST || attempt == 100) CannotCreate(full, errno);
        }
    }

    std::string target_;
    SignalGuard& stops_;
    Descriptor fd_;
    std::string name_; // while a named file exists
};

// The POSIX ACL is kept as this extended attribute, in the system's own
// binary form, so it is copied with no library.
constexpr char kAccessAcl[] = "system.posix_acl_access";

// The names of `path`'s extended attributes, each ended by a NUL (none on a
// file system without them), or nothing when they cannot be read.
std::optional<std::string> AttributeNames(const std::string& path) {
    for (;;) {
        const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
        if (size < 0) return errno == ENOTSUP ? std::optional<std::string>("") : std::nullopt;
        std::string names(static_cast<std::size_t>(size), '\0');
        const ssize_t listed = ::listxattr(path.c_str(), names.data(), names.size());
        if (listed >= 0) return names.substr(0, static_cast<std::size_t>(listed));
        if (errno != ERANGE) return std::nullopt; // ERANGE: one was added meanwhile
    }
}

std::optional<std::string> AttributeValue(const std::string& path, const char* name) {
    for (;;) {
        const ssize_t size = ::getxattr(path.c_str(), name, nullptr, 0);
        if (size < 0) return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t read = ::getxattr(path.c_str(), name, value.data(), value.size());
        if (read >= 0) return value.substr(0, static_cast<std::size_t>(read));
        if (errno != ERANGE) return std::nullopt;
    }
}

// Gives the new file `fd` the ACL and the user.* attributes of `target`, and
// no ACL where `target` has none (a default ACL of the folder gave the new
// file one). Other namespaces are the system's (security.*) or root's own
// (trusted.*), and stay as the system made them. False when any of it is
// refused.
bool CopyAclAndUserAttributes(const std::string& target, int fd) {
    const std::optional<std::string> names = AttributeNames(target);
    if (!names) return false;
    bool hasAcl = false;
    for (std::size_t at = 0; at < names->size();) {
        const std::string name = names->c_str() + at;
        at += name.size() + 1;
        const bool acl = name == kAccessAcl;
        if (!acl && name.compare(0, 5, "user.") != 0) continue;
        hasAcl = hasAcl || acl;
        const std::optional<std::string> value = AttributeValue(target, name.c_str());
        if (!value || ::fsetxattr(fd, name.c_str(), value->data(), value->size(), 0) != 0)
            return false;
    }
    return hasAcl || ::fremovexattr(fd, kAccessAcl) == 0 || errno == ENODATA || errno == ENOTSUP;
}

// Gives back the blocks reserved past the end of the file `fd` up to
// `reserved` bytes from its start; the file's bytes stay as they are. A
// truncation to the size it has is what frees them (a hole punched past the
// end is ignored by ext4).
void ReleasePastEnd(int fd, std::size_t reserved) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size >= static_cast<off_t>(reserved)) return;
    while (::ftruncate(fd, info.st_size) != 0 && errno == EINTR) {
    }
}

// The new content as a whole: bytes in memory, or the first `size` bytes
// of the file `from` (a temporary that took the pieces as they came).
struct Content {
    std::string_view bytes;
    int from = -1;
    std::size_t size = bytes.size();
};

// Writes `content` into `fd` from its start, a MiB at a time from a file.
void WriteContent(int fd, const Content& content) {
    if (content.from < 0) return WriteAllAt(fd, content.bytes, true);
    constexpr std::size_t kPart = 1 << 20;
    std::unique_ptr<char[]> part(new (std::nothrow) char[kPart]);
    if (!part) throw EOutOfMemory(kOutOfMemory);
    for (std::size_t at = 0; at < content.size;) {
        const ssize_t n = ::pread(content.from, part.get(), std::min(kPart, content.size - at),
                                  static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) CannotWrite();
        WriteAllAt(fd, {part.get(), static_cast<std::size_t>(n)}, true, static_cast<off_t>(at));
        at += static_cast<std::size_t>(n);
    }
}

// Overwrites the regular file `target` where it is, as the file it is.
void OverwriteInPlace(const std::string& full, const std::string& target, int refusal,
                      const Content& content, SignalGuard& stops) {
    const std::size_t size = content.size;
    Descriptor fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.get() < 0) CannotCreate(full, refusal ? refusal : errno);
    // Everything that can be known to fail is tried before a byte changes.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        size > limit.rlim_cur)
        CannotWrite();
    if (size > 0 && ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        // A fallocate that fails for want of room may keep what it did get
        // (ext4 does): past the file's end, those blocks would fill the disk.
        ReleasePastEnd(fd.get(), size);
        CannotWrite();
    }
    stops.HoldSignals();
    try {
        WriteContent(fd.get(), content);
        if (::ftruncate(fd.get(), static_cast<off_t>(size)) != 0) CannotWrite();
    } catch (...) {
        ReleasePastEnd(fd.get(), size);
        throw;
    }
    if (::fsync(fd.get()) != 0 || !fd.Close()) CannotWrite();
}

} // namespace

void WriteStandardOutput(std::string_view bytes) {
    SignalGuard stops; // a size limit on a redirected output is a write error
    WriteAllAt(STDOUT_FILENO, bytes, false);
}

// How the new content goes out is settled when the replacement is made.
// Into a new file beside the target, a piece at a time, as it comes; what
// cannot be replaced (a descriptor, a FIFO or a device, a file overwritten
// in place) gets all of it at once at the end, so that a failure before
// then has written nothing there either; a descriptor, a FIFO or a device
// gets it as it comes from the moment the content is certain.
struct FileReplacement::Pending {
    enum class Way { Replace, IntoDescriptor, Into, InPlace };

    explicit Pending(const std::string& path) : full(FullPath(path)) {
        // A relative name in a working folder deeper than PATH_MAX has no
        // full path the system takes: it is used as given.
        const bool usable = full.size() < PATH_MAX && full.front() == '/';
        const Destination destination = FollowLinks(usable ? full : path);
        target = destination.path;
        // The shell's own redirection, as ">>" opened it: written to as it is.
        if (destination.descriptor >= 0) {
            way = Way::IntoDescriptor;
            descriptor = destination.descriptor;
            return;
        }
        exists = ::stat(target.c_str(), &old) == 0;
        if (exists && S_ISDIR(old.st_mode)) CannotCreate(full, EISDIR);
        if (exists && !S_ISREG(old.st_mode)) {
            way = Way::Into;
            return;
        }
        if (exists && old.st_nlink > 1) way = Way::InPlace;
        replacement.emplace(target, stops);
        if (const int error = replacement->Create(exists ? 0600 : 0666)) {
            replacement.reset();
            if (exists && (error == EACCES || error == EPERM || way == Way::InPlace)) {
                way = Way::InPlace;
                refusal = error == EACCES || error == EPERM ? error : 0;
                return;
            }
            CannotCreate(full, error);
        }
        // What is overwritten in place keeps the temporary only to hold the
        // pieces until they are complete, so that they need no memory.
        if (way == Way::InPlace) return;
        // Owner and group first: changing them clears the set-ID bits.
        if (exists && ::fchown(replacement->fd(), old.st_uid, old.st_gid) != 0) way = Way::InPlace;
    }

    void Write(std::string_view piece) {
        if (replacement) return WriteAllAt(replacement->fd(), piece, false);
        if (into >= 0) return WriteAllAt(into, piece, false);
        try {
            held.append(piece);
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory(kOutOfMemory);
        } catch (const std::length_error&) {
            throw EOutOfMemory(kOutOfMemory);
        }
    }

    // From now on what is written into as it is takes the pieces as they
    // come; a file overwritten in place still waits until they are complete.
    void Certain() {
        if ((way != Way::IntoDescriptor && way != Way::Into) || into >= 0) return;
        if (way == Way::Into) { // a FIFO, a terminal or a device, as it is
            opened.reset(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
            if (opened.get() < 0) CannotCreate(full, errno);
        }
        into = way == Way::Into ? opened.get() : descriptor;
        WriteAllAt(into, held, false);
        std::string().swap(held);
    }

    void Commit(std::string_view last) {
        if (way == Way::IntoDescriptor || way == Way::Into) {
            Certain(); // if it was not before: all it holds now
            WriteAllAt(into, last, false);
            if (opened.get() >= 0 && !opened.Close()) CannotWrite();
            return;
        }
        if (way == Way::Replace) {
            Write(last);
            // The ACL once the bytes are in, so that a named temporary stays
            // its owner's alone while it is written; the mode after it, which
            // it leaves as the old file has it (the ACL's mask is the old
            // group bits).
            if (exists && !CopyAclAndUserAttributes(target, replacement->fd()))
                return OverwriteInPlaceFrom(replacement->fd());
            if (exists && ::fchmod(replacement->fd(), old.st_mode & 07777) != 0) CannotWrite();
            return replacement->TakePlace(full);
        }
        if (replacement) {
            Write(last);
            return OverwriteInPlaceFrom(replacement->fd());
        }
        // All at once: when nothing came before `last`, `last` itself.
        if (!held.empty()) Write(last);
        const std::string_view bytes = held.empty() ? last : std::string_view(held);
        OverwriteInPlace(full, target, refusal, Content{bytes}, stops);
    }

    // The new content in place, from the temporary that holds it whole: a
    // file with several names, or one that cannot take the old one's owner,
    // ACL or attributes.
    void OverwriteInPlaceFrom(int fd) {
        const off_t size = ::lseek(fd, 0, SEEK_END);
        if (size < 0) CannotWrite();
        OverwriteInPlace(full, target, 0, Content{{}, fd, static_cast<std::size_t>(size)}, stops);
    }

    std::string full;
    SignalGuard stops; // before the replacement, which removes its file by it
    std::string target;
    Way way = Way::Replace;
    int descriptor = -1;
    struct stat old {};
    bool exists = false;
    int refusal = 0; // why no new file could be made, for an in-place write
    std::optional<Replacement> replacement;
    std::string held;
    int into = -1;     // once certain: where the pieces go as they come
    Descriptor opened; // the FIFO, terminal or device, opened for them
};

FileReplacement::FileReplacement(const std::string& path)
    : pending_(std::make_unique<Pending>(path)) {}

FileReplacement::~FileReplacement() = default;

void FileReplacement::Write(std::string_view piece) {
    pending_->Write(piece);
}

void FileReplacement::Certain() {
    pending_->Certain();
}

void FileReplacement::Commit(std::string_view last) {
    pending_->Commit(last);
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
    FileReplacement(path).Commit(bytes);
}

} // namespace sigilano
