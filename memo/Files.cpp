// The memo's load and save through the files themselves; a front-end with
// no files of its own (the web page) leaves this out.
#include "memo/Memo.h"

#include "message/Files.h"

namespace memo {

Outcome Load(const std::string& path, MemoText memo) {
    return LoadBytes(sigilano::ReadFileBytes(path), memo);
}

Outcome Save(const std::string& path, MemoText memo) {
    Outcome bytes = SaveBytes(memo);
    if (bytes.kind == Outcome::Kind::Refused) return bytes;
    sigilano::ReplaceFile(path, bytes.text);
    return {};
}

} // namespace memo
