// A message from a file into a file, a piece of a few MiB at a time, so that
// neither the message nor its armoured text is held whole: what the
// command-line tool does when INPUT and OUTPUT are both named files.
#pragma once

#include "files/Files.h"
#include "format/Message.h"
#include "text/Text.h"

#include "cipher/AES.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace sigilano {

// What the files hold: the tool's two modes.
enum class FileForm {
    Bytes, // the bytes as they are, both ways
    Text,  // in, a text file as the window loads it (sigilano::FileText: 8-bit,
           // UTF-8 converted where it is UTF-8, see FileTextInPieces), the
           // message to encrypt or the armour to decrypt; out, the
           // decrypted text up to its first NUL as UTF-8 with every CR LF
           // made LF
};

// The input, read a piece at a time as FileReader reads it, one pass after
// another (Rewind starts the next). A regular file must read as the size it
// had when it was opened, and every pass that reaches its end must give the
// same bytes as the first that did: a file cut short, grown or changed
// meanwhile is an EReadError, never a different message.
class SteadyReader {
public:
    explicit SteadyReader(const std::string& path) : file_(path) {}
    explicit SteadyReader(FileReader::StandardInput from) : file_(from) {}
    std::int64_t Size() const { return file_.Size(); }
    std::size_t Read(void* buffer, std::size_t count);
    void Rewind();
    // Reads the rest of the pass, so that a pass that needed only part of
    // the file is checked all the same.
    void ReadToEnd();

private:
    // A hash of a pass's bytes, whatever pieces they come in: eight bytes
    // at a time in four lanes, the bytes short of a whole 32 held for the
    // next piece. It tells a changed file from the same one, nothing more.
    class PassHash {
    public:
        void Start();
        void Add(const unsigned char* bytes, std::size_t count);
        std::uint64_t Value() const; // of the bytes added since Start

    private:
        void Block(const unsigned char* bytes);
        std::uint64_t lanes_[4] = {};
        unsigned char held_[32] = {};
        std::size_t heldCount_ = 0;
    };

    FileReader file_;
    std::int64_t at_ = 0;     // bytes read in this pass
    PassHash hash_;           // of them
    bool ended_ = false;      // a pass reached the end, and gave:
    std::uint64_t first_ = 0; // the hash of its bytes
};

// How far an input that says no size (a pipe, a FIFO, a device) is read
// before it is refused, so that an endless one (/dev/zero, `yes`) is neither
// read for ever nor held whole.
struct StreamLimits {
    // Armour to decrypt, in characters (a UTF-16 text's bytes count half):
    // past it, EReadError as for armour that does not decode.
    std::int64_t armour;
    // The message to encrypt, in bytes of the 8-bit message: past it,
    // EInvalidOperation "Message longer than 2147483647 bytes", as for a
    // file of that size.
    std::int64_t message;
};

// The tool's own: the message, the longest the length field states
// (2^31 - 1 bytes); the armour, that message's (2,952,790,022 characters in
// 44,739,243 lines), with room for a mail around it: 16 characters more on
// each of those lines (quote markers, indentation, blanks at the end, lines
// wrapped shorter), and 64 MiB of other text (a greeting, a signature,
// other armour): 3,735,726,774 characters in all.
StreamLimits LongestStreams();

// A regular file (Size() >= 0) read whole from where it stands, straight
// into the string returned, which has the file's size from the start: never
// twice the file while a string grows.
std::string ReadWhole(SteadyReader& reader);

// Armour from a stream, read once, as far as it can matter and no further.
// In text form the text ends at its first NUL, as a loaded file's does (a
// UTF-16 text after its mark is read whole); in bytes, a line that holds a
// NUL can be no armour's line (nor decode as base64), and is kept as that
// one NUL. Throws EReadError past `most` characters.
std::string ReadArmourStream(SteadyReader& reader, FileForm form, std::int64_t most);

// A message to encrypt from a stream, read once. In text form the text ends
// at its first NUL (a UTF-16 text after its mark is read whole), and is
// refused as too long as soon as it holds more characters than a message of
// `longest` bytes can (each character is at least one byte of the message),
// or more bytes than such a message's UTF-8 (three a character, and the
// mark); in bytes, past `longest` bytes.
std::string ReadMessageStream(SteadyReader& reader, FileForm form, std::int64_t longest);

// Armoured text read at a time to decrypt, and text to check and convert.
inline constexpr std::size_t kFilePiece = 4 << 20;

class FileMessage {
public:
    enum class Operation { Encrypt, Decrypt };

    // Opens `input`, and reads what must be known before a password is
    // asked for, so that the refusals that need none come first:
    // EFOpenError and EReadError as ReadFileBytes gives them, EEncodingError
    // as FileTextToAnsi does (where in the file), and EInvalidOperation for
    // a message longer than the length field can state (2^31 - 1 bytes),
    // for bytes before they are read. Text to be encrypted is read and
    // converted now (a regular file twice, once to find out whether it is
    // UTF-8), and only its converted form is held until it is written;
    // bytes to be encrypted are held whole only when the file does not say
    // its size (a FIFO, a device: read as far as StreamLimits lets it), and
    // so is armour to be decrypted. Other
    // text to be decrypted is read now to find out whether it is UTF-8
    // (and, if it is, once more for what it refuses).
    FileMessage(const std::string& input, Operation operation, FileForm form)
        : FileMessage(input, operation, form, LongestStreams()) {}
    // The same, an input that says no size read only as far as `limits`,
    // and a file's text read `piece` bytes at a time to be checked,
    // converted and decrypted (fewer than kFilePiece for a fuzzer, to meet
    // the pieces' ends in a short text).
    FileMessage(const std::string& input, Operation operation, FileForm form,
                const StreamLimits& limits, std::size_t piece = kFilePiece);

    // Encrypts or decrypts the input into `output` under the 8-bit
    // `password`. Writes what ReplaceFile(output, ...) would with
    // EncryptMessage(message, password), DecryptMessage(input, password),
    // or in text form AnsiToUtf8(DecryptMessageText(armour, password),
    // LineEnds::Translate), the message or the armour read as FileForm
    // says; keeps ReplaceFile's promise: a failure at any piece leaves
    // `output` whole and nothing beside it. Throws what those throw; a
    // regular file that is not the size it was when opened by the time it
    // has been read is an EReadError. A decryption is given to `judge` once
    // the armour has been read, before anything of it can reach `output`:
    // what `judge` throws leaves `output` as it was. Without one, every
    // decryption is written.
    using Judge = std::function<void(const Verdict&)>;
    void WriteTo(const std::string& output, std::string_view password, const Judge& judge = {});

    // The whole input as the form reads it, once it has been read whole to
    // decrypt (a FIFO's, or armour that did not decode): what a failure is
    // described from, since the input may not be read again (a FIFO, whose
    // writer has gone). Null otherwise.
    const std::string* WholeText() const { return whole_ ? &message_ : nullptr; }

private:
    std::string ReadRest();
    void ReadText();
    void CheckArmour();
    void Encrypt(FileReplacement& out, const AES::KeySchedule& schedule);
    bool Decrypt(const std::string& output, const AES::KeySchedule& schedule, const Judge& judge);

    Operation operation_;
    FileForm form_;
    std::size_t piece_;
    SteadyReader reader_;
    FileTextInPieces text_; // how text to decrypt is read, once checked
    bool whole_ = false;    // the armour to decrypt is held whole in message_
    bool held_ = false;     // the message or armour was read whole first, into:
    std::string message_;
};

} // namespace sigilano
