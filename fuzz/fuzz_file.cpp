// libFuzzer: -max_len=262144 -timeout=5 -rss_limit_mb=2048
//
// The file-to-file road against the whole-text road, on any armour and
// password:
// - Decryption given the armour in pieces cut every k characters (k from
//   the input: the carry of groups and blocks between pieces, the length
//   field cut anywhere) gives what DecryptMessage gives, and to the first NUL
//   what DecryptMessageText gives, or fails where it fails;
// - FileMessage from a file into a file, raw and in text form, the file read
//   k bytes at a time (a CR LF cut between decrypted pieces, a UTF-8
//   character cut between read ones, the NUL cut, a mail's armour found
//   inside), writes the bytes the tool's whole-text road writes, or throws
//   the same.
// Stored lengths above 1 MiB are skipped, as in fuzz_decrypt.
//
// Input: one byte n, then n bytes of password (at most 40), one byte k, then
// the text.
#include "Claimed.h"
#include "cli/FileMessage.h"
#include "errors/Errors.h"
#include "format/Armour.h"
#include "format/Envelope.h"
#include "format/Message.h"
#include "format/Pipeline.h"
#include "format/Streams.h"
#include "format/base64.h"
#include "text/Text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class Collected final : public sigilano::MessageOutput {
public:
    unsigned char* Room(std::size_t count) override {
        room_.resize(count);
        return room_.data();
    }
    void Keep(std::size_t count) override {
        bytes.append(reinterpret_cast<const char*>(room_.data()), count);
    }
    std::string bytes;

private:
    std::vector<unsigned char> room_;
};

enum class Outcome { Bytes, ReadError, EncodingError };
struct Result {
    Outcome outcome = Outcome::Bytes;
    std::string bytes;
    bool operator==(const Result& other) const {
        return outcome == other.outcome && bytes == other.bytes;
    }
};

template <typename F> Result Try(F&& f) {
    try {
        return {Outcome::Bytes, f()};
    } catch (const sigilano::EReadError&) {
        return {Outcome::ReadError, {}};
    } catch (const sigilano::EEncodingError&) {
        return {Outcome::EncodingError, {}};
    }
}

std::string ReadBack(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The armour in pieces of `k` characters through Decryption, as the file
// road decodes it, the mail search and the zero fill as FileMessage does them.
Result InPieces(std::string_view armoured, std::string_view password, std::size_t k,
                sigilano::Decryption::Cut cut) {
    return Try([&] {
        AES::KeySchedule schedule;
        sigilano::ExpandPassword(schedule, password);
        Collected out;
        sigilano::Decryption decryption(schedule, cut, out);
        bool decoded = false;
        try {
            for (std::size_t at = 0; at < armoured.size(); at += k)
                decryption.Take(armoured.substr(at, k));
            decryption.Finish();
            decoded = true;
        } catch (const sigilano::EReadError&) {
        }
        if (decoded && decryption.Whole()) return out.bytes;
        if (!sigilano::FindArmour(armoured).empty()) {
            // The whole text's road, as the file road then takes it.
            return cut == sigilano::Decryption::Cut::StoredLength
                       ? sigilano::DecryptMessage(armoured, password)
                       : sigilano::DecryptMessageText(armoured, password);
        }
        if (!decoded) throw sigilano::EReadError(sigilano::kStreamReadError);
        decryption.FillToLength();
        return out.bytes;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t n = std::min<std::size_t>(data[0] % 41, size - 2);
    const std::string password(reinterpret_cast<const char*>(data + 1), n);
    const std::size_t k = 1 + data[1 + n] % 97;
    const std::string text(reinterpret_cast<const char*>(data + 2 + n), size - 2 - n);
    if (Claimed(text) > (1 << 20) || Claimed(sigilano::FindArmour(text)) > (1 << 20)) return 0;

    using Cut = sigilano::Decryption::Cut;
    const Result whole = Try([&] { return sigilano::DecryptMessage(text, password); });
    const Result wholeText = Try([&] { return sigilano::DecryptMessageText(text, password); });
    if (!(InPieces(text, password, k, Cut::StoredLength) == whole)) std::abort();
    if (!(InPieces(text, password, k, Cut::FirstNul) == wholeText)) std::abort();

    if (password.empty()) return 0; // the tool refuses it before either road
    static const std::string dir = [] {
        char name[] = "/tmp/fuzz_file-XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        return std::string(name);
    }();
    const std::string in = dir + "/in", out = dir + "/out";
    {
        std::ofstream file(in, std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    for (const sigilano::FileForm form : {sigilano::FileForm::Bytes, sigilano::FileForm::Text}) {
        std::remove(out.c_str());
        const bool raw = form == sigilano::FileForm::Bytes;
        const Result road = Try([&] {
            sigilano::FileMessage(in, sigilano::FileMessage::Operation::Decrypt, form,
                                  sigilano::LongestStreams(), k)
                .WriteTo(out, password);
            return ReadBack(out);
        });
        const Result expected = Try([&] {
            if (raw) return sigilano::DecryptMessage(text, password);
            return sigilano::AnsiToUtf8(
                sigilano::DecryptMessageText(sigilano::ArmourFileText(text), password),
                sigilano::LineEnds::Translate);
        });
        if (!(road == expected)) std::abort();
    }
    return 0;
}
