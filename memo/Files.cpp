// The memo's load and save through the files themselves; a front-end with
// no files of its own (the web page) leaves this out.
#include "memo/Memo.h"

#include "message/Errors.h"
#include "message/Files.h"
#include "words/Words.h"

namespace memo {

Outcome Load(const std::string& path, MemoText memo) {
    std::string bytes;
    try {
        bytes = sigilano::ReadRegularFileBytes(path);
    } catch (const sigilano::ENotRegularFile& error) {
        // The same error, with what the file is in words.
        throw sigilano::EFOpenError(words::NotRegularFileText(error));
    }
    return LoadBytes(std::move(bytes), memo);
}

Outcome Save(const std::string& path, MemoText memo) {
    Outcome bytes = SaveBytes(memo);
    if (bytes.kind == Outcome::Kind::Refused) return bytes;
    sigilano::ReplaceFile(path, bytes.text);
    return {};
}

} // namespace memo
