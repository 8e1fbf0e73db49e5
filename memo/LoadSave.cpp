// The memo's load and save through the files themselves; a front-end with
// no files of its own (the web page) leaves this out.
#include "memo/Memo.h"

#include "errors/Errors.h"
#include "files/Files.h"
#include "words/Words.h"

namespace memo {

Outcome Load(const std::string& path, const MemoBytes& memo) {
    std::string bytes;
    try {
        bytes = sigilano::ReadRegularFileBytes(path);
    } catch (const sigilano::ENotRegularFile& error) {
        // The same error, with what the file is in words.
        throw sigilano::EFOpenError(words::NotRegularFileText(error));
    }
    return LoadBytes(std::move(bytes), memo);
}

Outcome Save(const std::string& path, const MemoBytes& memo) {
    if (!memo.refusal.empty()) return SaveBytes(memo);
    sigilano::ReplaceFile(path, memo.text);
    return {};
}

} // namespace memo
