#include "cli/Io.h"

#include "cli/Terminal.h"

#include "cipher/Wipe.h"
#include "errors/Errors.h"
#include "files/Files.h"
#include "secrets/Locked.h"
#include "words/Words.h"

#include <optional>
#include <utility>

namespace cli {

std::string ReadInput(const std::string& path, sigilano::FileMessage::Operation operation,
                      sigilano::FileForm form, const sigilano::StreamLimits& limits) {
    using sigilano::FileMessage;
    std::optional<sigilano::SteadyReader> reader;
    if (path != "-") {
        reader.emplace(path);
    } else if (std::optional<std::string> typed = ReadTypedText()) {
        return std::move(*typed);
    } else {
        reader.emplace(sigilano::FileReader::StandardInput{});
    }
    const std::int64_t size = reader->Size();
    if (size < 0)
        return operation == FileMessage::Operation::Decrypt
                   ? sigilano::ReadArmourStream(*reader, form, limits.armour)
                   : sigilano::ReadMessageStream(*reader, form, limits.message);
    if (operation == FileMessage::Operation::Encrypt && form == sigilano::FileForm::Bytes &&
        size > limits.message)
        throw sigilano::EInvalidOperation(sigilano::kMessageTooLong);
    return sigilano::ReadWhole(*reader);
}

std::string ReadPasswordLine(const std::string& path) {
    // Room for the line end too, so a line of the limit with CR LF fits.
    constexpr std::size_t kRead = kPasswordLineLimit + 2;
    std::string line = path == "-" ? sigilano::ReadFirstLineOfStandardInput(kRead)
                                   : sigilano::ReadFirstLine(path, kRead);
    const sigilano::SecretGuard guard(line);
    std::size_t length = line.size();
    const bool ended = sigilano::EndsFirstLine(line);
    // One byte of line end, or a UTF-16 unit after the mark FF FE.
    if (ended) length -= line.substr(0, 2) == "\xFF\xFE" ? 2 : 1;
    // "\r\n" stops the read at the CR; a LF left behind is not read.
    if (length > kPasswordLineLimit || (!ended && line.size() == kRead))
        throw sigilano::EInvalidOperation(words::PasswordLineTooLong(kPasswordLineLimit));
    return line.substr(0, length);
}

void WriteAll(const std::string& path, const std::string& bytes, bool text) {
    if (path == "-") {
        if (!text || !WriteToConsole(1, bytes)) sigilano::WriteStandardOutput(bytes);
    } else if (!sigilano::IsNullDevice(path)) // NUL takes it all, as "> NUL" would
        sigilano::ReplaceFile(path, bytes);
}

} // namespace cli
