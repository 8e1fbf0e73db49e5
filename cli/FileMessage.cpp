#include "cli/FileMessage.h"

#include "errors/Errors.h"
#include "format/Armour.h"
#include "format/Envelope.h"
#include "format/Message.h"
#include "format/Pipeline.h"
#include "format/base64.h"
#include "secrets/Locked.h"
#include "text/Text.h"

#include "cipher/Wipe.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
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
constexpr std::size_t kTextPiece = kFilePiece;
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

// Reads exactly `count` bytes: a regular file that ends before the size it
// had gives fewer, and its message is not the one its length field says.
void ReadExactly(SteadyReader& reader, unsigned char* buffer, std::size_t count) {
    if (reader.Read(buffer, count) != count) throw EReadError(kStreamReadError);
}

// The decrypted message into the file, as it is.
class BytesOutput : public MessageOutput {
public:
    explicit BytesOutput(FileReplacement& out) : out_(out) {}
    unsigned char* Room(std::size_t count) override {
        if (room_.size() < count) room_.resize(count);
        return room_.data();
    }
    void Keep(std::size_t count) override { out_.Write(View(room_.data(), count)); }
    // The message's end.
    virtual void End() {}

protected:
    FileReplacement& out_;
    std::vector<unsigned char> room_;
};

// The decrypted text into the file as UTF-8, every CR LF made LF, also where
// a piece ends between the two.
class TextOutput final : public BytesOutput {
public:
    using BytesOutput::BytesOutput;
    void Keep(std::size_t count) override {
        std::string_view part = View(room_.data(), count);
        if (heldCr_ && (part.empty() || part.front() != '\n')) out_.Write("\r");
        heldCr_ = false;
        if (!part.empty() && part.back() == '\r') {
            heldCr_ = true;
            part.remove_suffix(1);
        }
        out_.Write(AnsiToUtf8(part, LineEnds::Translate));
    }
    void End() override {
        if (heldCr_) out_.Write("\r");
        heldCr_ = false;
    }

private:
    bool heldCr_ = false;
};

constexpr std::uint64_t kHashStart = 0xcbf29ce484222325u;
constexpr std::uint64_t kHashFactor = 0x9e3779b97f4a7c15u; // odd: no bits lost

std::uint64_t Round(std::uint64_t lane, std::uint64_t word) {
    lane = (lane ^ word) * kHashFactor;
    return (lane << 31) | (lane >> 33); // the high bits' changes reach the low
}

} // namespace

void SteadyReader::PassHash::Start() {
    for (std::size_t i = 0; i < 4; ++i)
        lanes_[i] = kHashStart + i;
    heldCount_ = 0;
}

void SteadyReader::PassHash::Block(const unsigned char* bytes) {
    for (std::size_t i = 0; i < 4; ++i) {
        std::uint64_t word;
        std::memcpy(&word, bytes + 8 * i, 8);
        lanes_[i] = Round(lanes_[i], word);
    }
}

void SteadyReader::PassHash::Add(const unsigned char* bytes, std::size_t count) {
    if (heldCount_ > 0) {
        const std::size_t taken = std::min(count, sizeof held_ - heldCount_);
        std::memcpy(held_ + heldCount_, bytes, taken);
        heldCount_ += taken;
        bytes += taken;
        count -= taken;
        if (heldCount_ < sizeof held_) return;
        Block(held_);
        heldCount_ = 0;
    }
    for (; count >= sizeof held_; bytes += sizeof held_, count -= sizeof held_)
        Block(bytes);
    std::memcpy(held_, bytes, count);
    heldCount_ = count;
}

std::uint64_t SteadyReader::PassHash::Value() const {
    std::uint64_t hash = heldCount_;
    for (std::uint64_t lane : lanes_)
        hash = Round(hash, lane);
    for (std::size_t i = 0; i < heldCount_; ++i)
        hash = Round(hash, held_[i]);
    return hash;
}

std::size_t SteadyReader::Read(void* buffer, std::size_t count) {
    const std::size_t n = file_.Read(buffer, count);
    const std::int64_t size = file_.Size();
    if (size < 0) return n; // a FIFO or a device is read once, as it comes
    if (at_ == 0) hash_.Start();
    hash_.Add(static_cast<const unsigned char*>(buffer), n);
    at_ += static_cast<std::int64_t>(n);
    if (at_ > size) throw EReadError(kStreamReadError); // it grew
    if (n == count) return n;
    // The end: where the file ended when it was opened, with the bytes the
    // passes before gave.
    const std::uint64_t hash = hash_.Value();
    if (at_ != size || (ended_ && hash != first_)) throw EReadError(kStreamReadError);
    ended_ = true;
    first_ = hash;
    return n;
}

void SteadyReader::Rewind() {
    file_.Rewind();
    at_ = 0;
}

void SteadyReader::ReadToEnd() {
    auto piece = Buffer(kTextPiece);
    while (Read(piece.get(), kTextPiece) == kTextPiece) {
    }
}

StreamLimits LongestStreams() {
    const auto armour =
        static_cast<std::int64_t>(ArmouredLength(kLengthFieldSize + BlockBytes(kLongest)));
    const std::int64_t lines = (armour + 65) / 66; // 64 characters and CR LF each
    return {armour + 16 * lines + (64 << 20), kLongest};
}

std::string ReadArmourStream(SteadyReader& reader, FileForm form, std::int64_t most) {
    std::string bytes;
    std::size_t lineStart = 0;
    bool lineHasNul = false;
    auto piece = Buffer(kTextPiece);
    std::int64_t read = 0;
    bool utf16 = false;
    // A short piece is the end: a terminal, after Ctrl+D, would wait for
    // more were it read again.
    for (std::size_t n = kTextPiece;
         n == kTextPiece && (n = reader.Read(piece.get(), kTextPiece)) > 0;) {
        std::string_view part = View(piece.get(), n);
        if (bytes.empty() && read == 0) {
            utf16 = form == FileForm::Text && StartsAsUtf16(part);
            if (utf16) most = 2 * most + 3; // the mark, and a stray last byte
        }
        if (form == FileForm::Text && !utf16) {
            const std::size_t nul = part.find('\0');
            const bool ended = nul != std::string_view::npos;
            if (ended) part = part.substr(0, nul);
            read += static_cast<std::int64_t>(part.size());
            if (read > most) throw EReadError(kStreamReadError);
            bytes.append(part);
            if (ended) return bytes;
            continue;
        }
        read += static_cast<std::int64_t>(n);
        if (read > most) throw EReadError(kStreamReadError);
        if (form == FileForm::Text) {
            bytes.append(part);
            continue;
        }
        for (const char c : part) {
            if (lineHasNul && c != '\n') continue;
            if (c == '\0') {
                bytes.resize(lineStart);
                bytes.push_back('\0');
                lineHasNul = true;
                continue;
            }
            bytes.push_back(c);
            if (c == '\n') {
                lineStart = bytes.size();
                lineHasNul = false;
            }
        }
    }
    return bytes;
}

std::string ReadMessageStream(SteadyReader& reader, FileForm form, std::int64_t longest) {
    std::string bytes;
    auto piece = Buffer(kTextPiece);
    bool utf16 = false;
    std::int64_t characters = 0; // at least: the bytes that start none in UTF-8 are left out
    for (std::size_t n = kTextPiece;
         n == kTextPiece && (n = reader.Read(piece.get(), kTextPiece)) > 0;) {
        std::string_view part = View(piece.get(), n);
        if (bytes.empty()) utf16 = form == FileForm::Text && StartsAsUtf16(part);
        if (form == FileForm::Bytes) {
            bytes.append(part);
            if (static_cast<std::int64_t>(bytes.size()) > longest) TooLong();
            continue;
        }
        if (utf16) {
            bytes.append(part);
            if ((static_cast<std::int64_t>(bytes.size()) - 2) / 2 > longest) TooLong();
            continue;
        }
        const std::size_t nul = part.find('\0');
        const bool ended = nul != std::string_view::npos;
        if (ended) part = part.substr(0, nul);
        bytes.append(part);
        characters += std::count_if(part.begin(), part.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        });
        const bool marked = bytes.rfind("\xEF\xBB\xBF", 0) == 0; // one character, no byte
        if (characters - marked > longest ||
            static_cast<std::int64_t>(bytes.size()) > 3 * longest + 3)
            TooLong();
        if (ended) break;
    }
    return bytes;
}

FileMessage::FileMessage(const std::string& input, Operation operation, FileForm form,
                         const StreamLimits& limits, std::size_t piece)
    : operation_(operation), form_(form), piece_(piece), reader_(input) {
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
        std::string bytes = operation_ == Operation::Decrypt
                                ? ReadArmourStream(reader_, form_, limits.armour)
                                : ReadMessageStream(reader_, form_, limits.message);
        if (form_ == FileForm::Bytes) {
            message_ = std::move(bytes);
        } else if (operation_ == Operation::Encrypt) {
            message_ = FileText(std::move(bytes));
        } else {
            message_ = ArmourFileText(std::move(bytes));
        }
        whole_ = operation_ == Operation::Decrypt;
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(kOutOfMemory);
    } catch (const std::length_error&) {
        throw EOutOfMemory(kOutOfMemory);
    }
    if (operation_ == Operation::Encrypt &&
        static_cast<std::int64_t>(message_.size()) > limits.message)
        TooLong();
}

std::string ReadWhole(SteadyReader& reader) {
    // A read past the size finds the end, or that the file grew.
    std::string bytes(static_cast<std::size_t>(reader.Size()) + 1, '\0');
    bytes.resize(reader.Read(bytes.data(), bytes.size()));
    return bytes;
}

std::string FileMessage::ReadRest() {
    return ReadWhole(reader_);
}

// The text as the window loads a file, read twice: the first time to find
// out whether it is UTF-8, the second to convert it. Only the converted text
// is held, in room for the most it can grow to (every LF made CR LF): pages
// never written cost nothing.
void FileMessage::ReadText() {
    held_ = true;
    const std::int64_t size = reader_.Size();
    FileTextInPieces text;
    auto piece = Buffer(piece_);
    for (std::size_t n; (n = reader_.Read(piece.get(), piece_)) > 0;)
        text.Check(View(piece.get(), n));
    reader_.Rewind();
    if (text.IsUtf16()) {
        message_ = FileText(ReadRest());
        if (static_cast<std::int64_t>(message_.size()) > kLongest) TooLong();
        return;
    }
    message_.reserve(static_cast<std::size_t>(std::min(2 * size, kLongest + 1)));
    for (std::size_t n; (n = reader_.Read(piece.get(), piece_)) > 0;) {
        if (!text.Convert(View(piece.get(), n), message_)) {
            reader_.ReadToEnd(); // the text ends at its NUL; the rest must be what was checked
            break;
        }
        if (static_cast<std::int64_t>(message_.size()) > kLongest) TooLong();
    }
    text.Finish(message_);
}

// Armour to decrypt, as the window loads a file: read once now to find out
// whether it is UTF-8, and if it is once more for a character it refuses;
// then as it is decrypted, converted as it goes.
void FileMessage::CheckArmour() {
    auto piece = Buffer(piece_);
    for (std::size_t n; (n = reader_.Read(piece.get(), piece_)) > 0;)
        text_.Check(View(piece.get(), n));
    reader_.Rewind();
    if (text_.IsUtf16()) {
        held_ = true;
        message_ = ArmourFileText(ReadRest());
        whole_ = true;
        return;
    }
    if (!text_.IsUtf8()) return;
    FileTextInPieces refusals = text_;
    std::string converted;
    try {
        for (std::size_t n; (n = reader_.Read(piece.get(), piece_)) > 0;) {
            converted.clear();
            refusals.Convert(View(piece.get(), n), converted);
        }
        refusals.Finish(converted);
    } catch (const EEncodingError&) {
        // Refused somewhere: a mail's emoji, perhaps, around the armour.
        reader_.Rewind();
        held_ = true;
        message_ = ArmourFileText(ReadRest());
        whole_ = true;
        return;
    }
    reader_.Rewind();
}

void FileMessage::WriteTo(const std::string& output, std::string_view password,
                          const Judge& judge) {
    const LockedStack stack; // where the cipher keeps its copies of the key and the schedule
    AES::KeySchedule schedule;
    const SecretGuard scheduleGuard(schedule);
    ExpandPassword(schedule, password);
    if (operation_ == Operation::Encrypt) {
        FileReplacement out(output);
        return Encrypt(out, schedule);
    }
    if (!held_ && Decrypt(output, schedule, judge)) return;
    // Armour inside a mail: the whole text, searched and decrypted as in
    // memory. Nothing has been written meanwhile.
    Verdict verdict;
    std::string message =
        form_ == FileForm::Bytes
            ? DecryptMessage(message_, password, verdict)
            : AnsiToUtf8(DecryptMessageText(message_, password, verdict), LineEnds::Translate);
    if (judge) judge(verdict);
    ReplaceFile(output, message);
}

void FileMessage::Encrypt(FileReplacement& out, const AES::KeySchedule& schedule) {
    const std::int64_t n = held_ ? static_cast<std::int64_t>(message_.size()) : reader_.Size();
    const std::int64_t most = std::min(n, kPiece);
    auto plain = Buffer(held_ ? 0 : static_cast<std::size_t>(most));
    auto armour = Buffer(Encryption::ArmourRoom(most));
    auto* const characters = reinterpret_cast<char*>(armour.get());
    Encryption encryption(schedule, static_cast<std::int32_t>(n), most);
    const auto* inMemory = reinterpret_cast<const unsigned char*>(message_.data());
    for (std::int64_t done = 0;;) {
        const std::int64_t count = std::min(kPiece, n - done);
        const unsigned char* bytes = held_ ? inMemory + done : plain.get();
        if (!held_) ReadExactly(reader_, plain.get(), static_cast<std::size_t>(count));
        const std::string_view armoured(characters, encryption.Take(bytes, count, characters));
        done += count;
        if (done < n) {
            out.Write(armoured);
            continue;
        }
        if (!held_ && reader_.Read(plain.get(), 1) != 0) throw EReadError(kStreamReadError);
        return out.Commit(armoured);
    }
}

// The armour read a piece at a time and decrypted as it comes. Returns false,
// with the whole text in message_ and nothing written, when it did not decode
// to one whole envelope and a mail's armour is found inside it instead.
bool FileMessage::Decrypt(const std::string& output, const AES::KeySchedule& schedule,
                          const Judge& judge) {
    auto read = Buffer(piece_);
    std::string converted;
    bool more = true;
    // The armour's next piece as the form reads it; empty at its end.
    const auto next = [&]() -> std::string_view {
        while (more) {
            const std::size_t n = reader_.Read(read.get(), piece_);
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

    std::optional<FileReplacement> out(std::in_place, output);
    std::unique_ptr<BytesOutput> message = form_ == FileForm::Bytes
                                               ? std::make_unique<BytesOutput>(*out)
                                               : std::make_unique<TextOutput>(*out);
    Decryption decryption(schedule,
                          form_ == FileForm::Bytes ? Decryption::Cut::StoredLength
                                                   : Decryption::Cut::FirstNul,
                          *message);
    bool decoded = false;
    try {
        for (std::string_view piece; !(piece = next()).empty();)
            decryption.Take(piece);
        decryption.Finish();
        decoded = true;
    } catch (const EReadError&) {
        // Not base64 as a whole (or the file could not be read: then it
        // cannot be read again either, and says so below).
    }
    const bool damaged = !decoded || !decryption.Whole();
    if (damaged) {
        reader_.Rewind();
        message_ = form_ == FileForm::Bytes ? ReadRest() : ArmourFileText(ReadRest());
        whole_ = true;
        if (!FindArmour(message_).empty()) return false;
        if (!decoded) throw EReadError(kStreamReadError);
        std::string().swap(message_);
    }
    reader_.ReadToEnd(); // a text cut at its NUL: the rest must still be what was checked
    if (judge) judge(decryption.Judged());
    // Read whole and sound: the result is certain, and an output that takes
    // it as it comes need not hold the zero bytes a damaged length field
    // asks for (up to 2^31 - 1 of them).
    out->Certain();
    if (damaged) decryption.FillToLength();
    message->End();
    out->Commit();
    return true;
}

} // namespace sigilano
