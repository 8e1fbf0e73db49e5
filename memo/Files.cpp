// The memo's load and save through the files themselves; a front-end with
// no files of its own (the web page) leaves this out.
#include "memo/Memo.h"

#include "message/Files.h"

namespace memo {

Outcome Load(const std::string& path, const Memo8& memo) {
    return LoadBytes(sigilano::ReadFileBytes(path), memo);
}

Outcome Save(const std::string& path, const Memo8& memo) {
    if (!memo.refusal.empty()) return SaveBytes(memo);
    sigilano::ReplaceFile(path, memo.text);
    return {};
}

} // namespace memo
