#include "memo/Memo.h"

#include "errors/Errors.h"
#include "format/Armour.h"
#include "format/Message.h"
#include "secrets/Locked.h"
#include "words/Words.h"

namespace memo {
namespace {

Outcome Refusal(std::string sentence, bool password = false) {
    return {Outcome::Kind::Refused, std::move(sentence), password};
}

Outcome Replacing(const std::string& old, std::string text, bool undoable) {
    if (text == old) return {};
    return {Outcome::Kind::NewText, std::move(text), false, undoable};
}

// The memo's text encrypted or decrypted; `verdict` is the decryption's.
using Operation = std::string (*)(std::string_view, std::string_view, sigilano::Verdict&);

std::string Encrypted(std::string_view text, std::string_view password, sigilano::Verdict&) {
    return sigilano::EncryptMessage(text, password);
}

std::string Decrypted(std::string_view armour, std::string_view password,
                      sigilano::Verdict& verdict) {
    return sigilano::DecryptMessageText(armour, password, verdict);
}

Outcome MemoRefusal(const MemoBytes& memo) {
    return Refusal(memo.refusal + std::string(words::kMemoRefusalAdvice));
}

Outcome Transform(const MemoBytes& memo, std::u16string_view password, Operation operation,
                  bool undoable) {
    if (password.empty()) return Refusal(std::string(words::kPasswordRequired), true);
    // A mail's emoji around the armour does not keep it from being read;
    // one inside it is refused as ever.
    std::string armour;
    const bool decrypting = operation == &Decrypted;
    if (!memo.refusal.empty() && decrypting) armour = sigilano::FindArmour(memo.text);
    if (!memo.refusal.empty() && armour.empty()) return MemoRefusal(memo);
    std::string password8;
    try {
        password8 = sigilano::Utf16ToAnsi(password);
    } catch (const sigilano::EEncodingError&) {
        // The conversion wipes what it had made of the password.
        return Refusal(std::string(words::kPasswordRefusal));
    }
    const sigilano::SecretGuard guard(password8);
    sigilano::Verdict verdict;
    const std::string_view text = armour.empty() ? std::string_view(memo.text) : armour;
    std::string result = operation(text, password8, verdict);
    if (verdict.WrongFill()) {
        // Not the message: shown nowhere, kept nowhere.
        const sigilano::SecretGuard resultGuard(result);
        return Refusal(std::string(words::kWrongFill), true);
    }
    Outcome outcome = armour.empty()
                          ? Replacing(memo.text, std::move(result), undoable)
                          : Outcome{Outcome::Kind::NewText, std::move(result), false, undoable};
    if (verdict.missing > 0) outcome.notice = words::CutArmourNotice(verdict.missing);
    return outcome;
}

} // namespace

MemoBytes ReadMemo(MemoText memo) {
    try {
        return {sigilano::Utf16ToAnsi(memo.text, memo.ends), {}};
    } catch (const sigilano::EEncodingError& error) {
        // The character named is the first that shows, where one does: an
        // invisible one before it is passed over in armour to decrypt.
        std::string refusal = words::RefusalText(error);
        try {
            sigilano::Utf16ToAnsi(memo.text, memo.ends, sigilano::Outside::Invisible);
        } catch (const sigilano::EEncodingError& visible) {
            refusal = words::RefusalText(visible);
        }
        return {sigilano::Utf16ToAnsi(memo.text, memo.ends, sigilano::Outside::Substitute),
                std::move(refusal)};
    }
}

Outcome Encrypt(const MemoBytes& memo, std::u16string_view password) {
    return Transform(memo, password, &Encrypted, false);
}

Outcome Decrypt(const MemoBytes& memo, std::u16string_view password) {
    return Transform(memo, password, &Decrypted, true);
}

std::string FileText(std::string bytes) {
    return sigilano::FileText(std::move(bytes));
}

Outcome LoadBytes(std::string bytes, const MemoBytes& memo) {
    std::string text;
    try {
        text = FileText(std::move(bytes));
    } catch (const sigilano::EEncodingError& error) {
        return Refusal(words::RefusalText(error) + std::string(words::kFileRefusalAdvice));
    }
    // A memo holding a character the 8-bit set lacks differs from any file.
    if (memo.refusal.empty() && text == memo.text) return {};
    return {Outcome::Kind::NewText, std::move(text), false, true};
}

Outcome SaveBytes(const MemoBytes& memo) {
    if (!memo.refusal.empty()) return MemoRefusal(memo);
    return {Outcome::Kind::NewText, memo.text, false};
}

void ExceedsCapacity() {
    throw sigilano::EInvalidOperation(std::string(words::kMemoCapacity));
}

} // namespace memo
