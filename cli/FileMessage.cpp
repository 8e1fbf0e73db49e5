#include "cli/FileMessage.h"

#include "format/Armour.h"
#include "format/Envelope.h"
#include "errors/Errors.h"
#include "secrets/Locked.h"
#include "format/Message.h"
#include "text/Text.h"
#include "format/base64.h"

#include "cipher/Wipe.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace sigilano {
namespace {

constexpr std::int64_t kLongest = std::numeric_limits<std::int32_t>::max();

// Message bytes encrypted at a time: whole blocks and whole armour lines
// (48 bytes), so that the pieces' armour put end to end is the whole
// message's. 3 MiB, and 4 MiB of armoured text read at a time to decrypt:
// a piece's blocks take some 80 ms on two threads here, beside which its
// thread's start (under 0.1 ms) and its reads and writes are nothing, and
// the buffers stay some 12 MiB.
constexpr std::int64_t kPiece = 3 << 20;
constexpr std::size_t kTextPiece = 4 << 20;
static_assert(kPiece % 48 == 0);

// Room for `size` bytes, not cleared; EOutOfMemory when there is none.
std::unique_ptr<unsigned char[]> Buffer(std::size_t size) {
    try {
        return std::unique_ptr<unsigned char[]>(new unsigned char[size]);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(kOutOfMemory);
    }
}

std::string_view View(const unsigned char* bytes, std::size_t count) {
    return {reinterpret_cast<const char*>(bytes), count};
}

[[noreturn]] void TooLong() {
    throw EInvalidOperation(kMessageTooLong);
}

// Armour that decoded, a piece at a time, to no whole envelope: the text may
// be a mail around the armour, to be read whole and searched.
struct NotWhole {};

// Reads exactly `count` bytes: a regular file that ends before the size it
// had gives fewer, and its message is not the one its length field says.
void ReadExactly(FileReader& reader, unsigned char* buffer, std::size_t count) {
    if (reader.Read(buffer, count) != count) throw EReadError(kStreamReadError);
}

// The decrypted message on its way out: cut to its stored length, and in
// text form at its first NUL and converted to UTF-8 as it goes.
class Outgoing {
public:
    Outgoing(FileReplacement& out, FileForm form) : out_(out), form_(form) {}

    void SetLength(std::int32_t stored) { left_ = std::max<std::int32_t>(stored, 0); }
    // Whether any further byte of the message counts.
    bool Wants() const { return left_ > 0; }

    void Take(const unsigned char* bytes, std::int64_t count) {
        std::string_view part = View(bytes, static_cast<std::size_t>(std::min(count, left_)));
        left_ -= static_cast<std::int64_t>(part.size());
        if (form_ == FileForm::Bytes) return out_.Write(part);
        if (const std::size_t nul = part.find('\0'); nul != std::string_view::npos) {
            part = part.substr(0, nul);
            left_ = 0; // zero bytes past the blocks would end it too
        }
        // CR LF becomes LF: a CR that ends a piece waits to see what follows.
        if (heldCr_ && (part.empty() || part.front() != '\n')) out_.Write("\r");
        heldCr_ = false;
        if (!part.empty() && part.back() == '\r') {
            heldCr_ = true;
            part.remove_suffix(1);
        }
        out_.Write(AnsiToUtf8(part, LineEnds::Translate));
    }

    // What the stored length asks for past the blocks: zero bytes in bytes
    // form, nothing in text form.
    void End() {
        if (form_ == FileForm::Text) return out_.Commit(heldCr_ ? "\r" : "");
        const std::string zeros(static_cast<std::size_t>(std::min<std::int64_t>(left_, 1 << 20)),
                                '\0');
        for (; left_ > static_cast<std::int64_t>(zeros.size()); left_ -= zeros.size())
            out_.Write(zeros);
        out_.Commit(std::string_view(zeros).substr(0, static_cast<std::size_t>(left_)));
    }

private:
    FileReplacement& out_;
    FileForm form_;
    std::int64_t left_ = 0;
    bool heldCr_ = false;
};

} // namespace

FileMessage::FileMessage(const std::string& input, Operation operation, FileForm form)
    : operation_(operation), form_(form), reader_(input) {
    const std::int64_t size = reader_.Size();
    if (form_ == FileForm::Bytes && size >= 0) {
        // Read as it is encrypted or decrypted.
        if (operation_ == Operation::Encrypt && size > kLongest) TooLong();
        return;
    }
    try {
        if (size >= 0) {
            operation_ == Operation::Encrypt ? ReadText() : CheckArmour();
            return;
        }
        // A file that says no size (a FIFO) is read once, whole.
        held_ = true;
        std::string bytes = ReadRest();
        if (form_ == FileForm::Bytes) {
            message_ = std::move(bytes);
        } else if (operation_ == Operation::Encrypt) {
            message_ = FileText(std::move(bytes));
        } else {
            message_ = ArmourFileText(std::move(bytes));
        }
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(kOutOfMemory);
    } catch (const std::length_error&) {
        throw EOutOfMemory(kOutOfMemory);
    }
    if (operation_ == Operation::Encrypt && static_cast<std::int64_t>(message_.size()) > kLongest)
        TooLong();
}

std::string FileMessage::ReadRest() {
    std::string bytes;
    auto piece = Buffer(kTextPiece);
    for (std::size_t n; (n = reader_.Read(piece.get(), kTextPiece)) > 0;) {
        bytes.append(View(piece.get(), n));
        if (static_cast<std::int64_t>(bytes.size()) > kLongest &&
            operation_ == Operation::Encrypt && form_ == FileForm::Bytes)
            TooLong();
    }
    return bytes;
}

// The text as the window loads a file, read twice: the first time to find
// out whether it is UTF-8, the second to convert it. Only the converted text
// is held, in room for the most it can grow to (every LF made CR LF): pages
// never written cost nothing.
void FileMessage::ReadText() {
    held_ = true;
    const std::int64_t size = reader_.Size();
    FileTextInPieces text;
    auto piece = Buffer(kTextPiece);
    std::int64_t seen = 0;
    for (std::size_t n; (n = reader_.Read(piece.get(), kTextPiece)) > 0;) {
        text.Check(View(piece.get(), n));
        seen += static_cast<std::int64_t>(n);
    }
    if (seen != size) throw EReadError(kStreamReadError); // it changed meanwhile
    reader_.Rewind();
    if (text.IsUtf16()) {
        message_ = FileText(ReadRest());
        if (static_cast<std::int64_t>(message_.size()) > kLongest) TooLong();
        return;
    }
    message_.reserve(static_cast<std::size_t>(std::min(2 * size, kLongest + 1)));
    for (std::size_t n; (n = reader_.Read(piece.get(), kTextPiece)) > 0;) {
        if (!text.Convert(View(piece.get(), n), message_)) break;
        if (static_cast<std::int64_t>(message_.size()) > kLongest) TooLong();
    }
    text.Finish(message_);
}

// Armour to decrypt, as the window loads a file: read once now to find out
// whether it is UTF-8, and if it is once more for a character it refuses;
// then as it is decrypted, converted as it goes.
void FileMessage::CheckArmour() {
    auto piece = Buffer(kTextPiece);
    std::int64_t seen = 0;
    for (std::size_t n; (n = reader_.Read(piece.get(), kTextPiece)) > 0;) {
        text_.Check(View(piece.get(), n));
        seen += static_cast<std::int64_t>(n);
    }
    if (seen != reader_.Size()) throw EReadError(kStreamReadError); // it changed meanwhile
    reader_.Rewind();
    if (text_.IsUtf16()) {
        held_ = true;
        message_ = ArmourFileText(ReadRest());
        return;
    }
    if (!text_.IsUtf8()) return;
    FileTextInPieces refusals = text_;
    std::string converted;
    try {
        for (std::size_t n; (n = reader_.Read(piece.get(), kTextPiece)) > 0;) {
            converted.clear();
            refusals.Convert(View(piece.get(), n), converted);
        }
        refusals.Finish(converted);
    } catch (const EEncodingError&) {
        // Refused somewhere: a mail's emoji, perhaps, around the armour.
        reader_.Rewind();
        held_ = true;
        message_ = ArmourFileText(ReadRest());
        return;
    }
    reader_.Rewind();
}

void FileMessage::WriteTo(const std::string& output, std::string_view password) {
    const LockedStack stack; // where the cipher keeps its copies of the key and the schedule
    AES::KeySchedule schedule;
    const SecretGuard scheduleGuard(schedule);
    ExpandPassword(schedule, password);
    if (operation_ == Operation::Encrypt) {
        FileReplacement out(output);
        return Encrypt(out, schedule);
    }
    if (!held_) {
        try {
            FileReplacement out(output);
            return Decrypt(out, schedule);
        } catch (const EReadError&) {
            // Not base64 as a whole (or the file could not be read: then it
            // cannot be read again either, and says so below).
        } catch (const NotWhole&) {
        }
        // Armour inside a mail, or damaged armour: the whole text, searched
        // and decrypted as in memory. Nothing has been written meanwhile.
        reader_.Rewind();
        held_ = true;
        message_ = form_ == FileForm::Bytes ? ReadRest() : ArmourFileText(ReadRest());
    }
    FileReplacement out(output);
    if (form_ == FileForm::Bytes) return out.Commit(DecryptMessage(message_, password));
    out.Commit(AnsiToUtf8(DecryptMessageText(message_, password), LineEnds::Translate));
}

void FileMessage::Encrypt(FileReplacement& out, const AES::KeySchedule& schedule) {
    const std::int64_t n = held_ ? static_cast<std::int64_t>(message_.size()) : reader_.Size();
    const std::int64_t most = std::min(n, kPiece);
    auto plain = Buffer(held_ ? 0 : static_cast<std::size_t>(most));
    auto envelope = Buffer(static_cast<std::size_t>(kLengthField + BlockBytes(most)));
    auto armour = Buffer(ArmouredLength(static_cast<std::size_t>(kLengthField + BlockBytes(most))));
    auto* const characters = reinterpret_cast<char*>(armour.get());
    const auto armoured = [&](std::int64_t count) {
        return std::string_view(
            characters, BytesToBase64(envelope.get(), static_cast<std::size_t>(count), characters));
    };

    PutLengthField(static_cast<std::int32_t>(n), envelope.get());
    const auto* inMemory = reinterpret_cast<const unsigned char*>(message_.data());
    for (std::int64_t done = 0;;) {
        const std::int64_t count = std::min(kPiece, n - done);
        const unsigned char* bytes = held_ ? inMemory + done : plain.get();
        if (!held_) ReadExactly(reader_, plain.get(), static_cast<std::size_t>(count));
        EncryptBlocks(bytes, count, envelope.get() + kLengthField, schedule);
        done += count;
        if (done == n) {
            if (!held_ && reader_.Read(plain.get(), 1) != 0) throw EReadError(kStreamReadError);
            return out.Commit(armoured(kLengthField + BlockBytes(count)));
        }
        // The piece's armour is whole lines; the 4 bytes past them start the
        // next piece's first line.
        out.Write(armoured(kPiece));
        std::memcpy(envelope.get(), envelope.get() + kPiece, kLengthField);
    }
}

void FileMessage::Decrypt(FileReplacement& out, const AES::KeySchedule& schedule) {
    auto read = Buffer(kTextPiece);
    std::string converted;
    bool more = true;
    // The armour's next piece as the form reads it; empty at its end.
    const auto next = [&]() -> std::string_view {
        while (more) {
            const std::size_t n = reader_.Read(read.get(), kTextPiece);
            if (form_ == FileForm::Bytes) {
                more = n > 0;
                return View(read.get(), n);
            }
            converted.clear();
            if (n > 0) {
                more = text_.Convert(View(read.get(), n), converted);
            } else {
                text_.Finish(converted);
                more = false;
            }
            if (!converted.empty()) return converted;
        }
        return {};
    };

    // A block cut by the end of the piece before, then this piece's bytes.
    std::vector<unsigned char> decoded(16), plain;
    Base64Decoder decoder;
    Outgoing message(out, form_);
    unsigned char field[4];
    std::size_t fieldHave = 0;
    std::size_t carried = 0;
    std::int64_t decodedBytes = 0;
    for (bool end = false; !end;) {
        const std::string_view piece = next();
        end = piece.empty();
        const std::size_t room = 16 + piece.size() / 4 * 3 + 3;
        if (decoded.size() < room) decoded.resize(room), plain.resize(room + 16);
        const std::size_t fresh = end ? decoder.Finish(decoded.data() + carried)
                                      : decoder.Decode(piece, decoded.data() + carried);
        decodedBytes += static_cast<std::int64_t>(fresh);
        const std::size_t have = carried + fresh;
        std::size_t at = 0;
        // The length field comes first.
        if (fieldHave < sizeof field) {
            while (fieldHave < sizeof field && at < have)
                field[fieldHave++] = decoded[at++];
            if (fieldHave == sizeof field) message.SetLength(LengthFieldValue(field));
        }
        // Whole blocks; at the end, a short one too, zero-filled.
        const std::size_t blocks = end ? have - at : (have - at) / 16 * 16;
        if (blocks > 0 && message.Wants()) {
            DecryptBlocks(decoded.data() + at, static_cast<std::int64_t>(blocks), plain.data(),
                          schedule);
            message.Take(plain.data(), BlockBytes(static_cast<std::int64_t>(blocks)));
        }
        carried = have - at - blocks;
        std::memmove(decoded.data(), decoded.data() + at + blocks, carried);
    }
    if (fieldHave < sizeof field) throw EReadError(kStreamReadError);
    if (!IsWholeEnvelope(LengthFieldValue(field), decodedBytes)) throw NotWhole{};
    message.End();
}

} // namespace sigilano
