// The error kinds of the program. Every failure is one of these exceptions:
// a kind, readable at run time, and a plain message. They travel out of the
// operation that failed to the one place that shows them (the window's error
// box, the command-line tool's last line).
#pragma once

#include <stdexcept>
#include <string>

namespace sigilano {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // The kind's name, e.g. "EReadError".
    virtual const char* Kind() const noexcept { return "Exception"; }
    std::string Message() const { return what(); }
};

#define SIGILANO_ERROR_KIND(Name, Base)                                                            \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
        const char* Kind() const noexcept override { return #Name; }                               \
    }

SIGILANO_ERROR_KIND(EStreamError, Exception);
SIGILANO_ERROR_KIND(EReadError, EStreamError);
SIGILANO_ERROR_KIND(EWriteError, EStreamError);
SIGILANO_ERROR_KIND(EFOpenError, EStreamError);
SIGILANO_ERROR_KIND(EFCreateError, EStreamError);
SIGILANO_ERROR_KIND(EOutOfMemory, Exception);
SIGILANO_ERROR_KIND(EInvalidOperation, Exception);

#undef SIGILANO_ERROR_KIND

// A text that cannot be converted to or from the 8-bit character set: a
// Unicode character the set lacks, or bytes that are not UTF-8. Carries what
// and where, so that a front-end can tell the user in words; the message
// itself is plain and names neither. Front-ends never show what or where
// for a password.
class EEncodingError : public Exception {
public:
    EEncodingError(const std::string& message, char32_t codePoint, long long line, long long column)
        : Exception(message), codePoint_(codePoint), line_(line), column_(column) {}
    const char* Kind() const noexcept override { return "EEncodingError"; }
    // The offending character; 0 for bytes that are not UTF-8.
    char32_t CodePoint() const noexcept { return codePoint_; }
    // 1-based; lines end at LF, columns count characters.
    long long Line() const noexcept { return line_; }
    long long Column() const noexcept { return column_; }

private:
    char32_t codePoint_;
    long long line_;
    long long column_;
};

// A file opened in a window that is not a regular file: a FIFO, a device, a
// socket. Its kind is that of every other open failure (EFOpenError); it
// carries the full path and what the file is, so that a front-end can say
// so in words. The message itself is "Cannot open file "<full path>"".
class ENotRegularFile : public EFOpenError {
public:
    enum class What { Fifo, CharacterDevice, BlockDevice, Socket, Other };
    ENotRegularFile(const std::string& fullPath, What what)
        : EFOpenError("Cannot open file \"" + fullPath + "\""), path_(fullPath), what_(what) {}
    const char* Kind() const noexcept override { return "EFOpenError"; }
    const std::string& Path() const noexcept { return path_; }
    What Is() const noexcept { return what_; }

private:
    std::string path_;
    What what_;
};

// The messages the streams raise, as users of other copies know them.
inline constexpr const char* kStreamReadError = "Stream read error";
inline constexpr const char* kStreamWriteError = "Stream write error";
inline constexpr const char* kMemoryStreamError = "Out of memory while expanding memory stream";
inline constexpr const char* kOutOfMemory = "Out of memory";
// Why a text's bytes are no text (EEncodingError, with the code point 0).
inline constexpr const char* kNotUtf8 = "Text is not valid UTF-8";
inline constexpr const char* kNotUtf16 = "Text is not valid UTF-16"; // an odd number of bytes
// A text longer than the envelope's length field can state.
inline constexpr const char* kMessageTooLong = "Message longer than 2147483647 bytes";

// Why a name is not opened or replaced as a file (after "Cannot open file
// "<full path>". "): a name Windows keeps for a device, followed by the
// device's name ("...device AUX"), or a device, pipe or console.
inline constexpr const char* kReservedName = "The name is reserved for the device ";
inline constexpr const char* kNotADiskFile = "It is not a file on a disk";

} // namespace sigilano
