#include "cli/Io.h"

#include "cipher/Wipe.h"
#include "message/Errors.h"
#include "message/Files.h"
#include "words/Words.h"

namespace cli {

std::string ReadAll(const std::string& path) {
    return path == "-" ? sigilano::ReadStandardInput() : sigilano::ReadFileBytes(path);
}

std::string ReadPasswordLine(const std::string& path) {
    // Room for the line end too, so a line of the limit with CR LF fits.
    constexpr std::size_t kRead = kPasswordLineLimit + 2;
    std::string line = path == "-" ? sigilano::ReadFirstLineOfStandardInput(kRead)
                                   : sigilano::ReadFirstLine(path, kRead);
    AES::WipeGuard guard(line);
    std::size_t length = line.size();
    const bool ended = length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r');
    if (ended) --length;
    // "\r\n" stops the read at the CR; a LF left behind is not read.
    if (length > kPasswordLineLimit || (!ended && line.size() == kRead))
        throw sigilano::EInvalidOperation(words::PasswordLineTooLong(kPasswordLineLimit));
    return line.substr(0, length);
}

void WriteAll(const std::string& path, const std::string& bytes) {
    if (path == "-")
        sigilano::WriteStandardOutput(bytes);
    else
        sigilano::ReplaceFile(path, bytes);
}

} // namespace cli
