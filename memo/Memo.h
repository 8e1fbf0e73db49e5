// The memo's steps, as every window takes them: encrypt and decrypt the
// memo's text, load a file into it, save it to a file. Plain functions over
// strings; a window turns a click into one call and shows what it gives.
//
// The text a window hands over is its control's own, in UTF-16, with its
// lines ending as the control keeps them (LineEnds::Translate for a control
// that ends lines in LF or U+2029, LineEnds::Keep for one that keeps CR LF).
// What goes back into the memo is 8-bit text with CR LF line ends, which the
// window converts with sigilano::AnsiToUtf16 and the same LineEnds.
//
// How a window runs a step, the same in every front-end:
// - The busy cursor shows from the moment the step is called until the new
//   text is in the memo (SetMemoText), and never over a box: a refusal is
//   shown, in the information box, after it has ended. For load and save it
//   starts once the file dialog has closed.
// - Errors the format or the files raise (EReadError, EFOpenError, ...)
//   leave the step and the window's handler, and are shown in the error box;
//   the memo keeps its text.
// - Every copy of the password is wiped on every way out: the 8-bit copy
//   made here by the step itself; a wide copy the window makes to hand over
//   (Win32's GetWindowTextW into a string) by the window, with SecretGuard. A
//   window that hands over its field's own storage (Qt's implicitly shared
//   QString) makes no copy: the field's text is the password field's own
//   state, which lives until the user clears it.
#pragma once

#include "text/Text.h"

#include <string>
#include <string_view>

namespace memo {

// What the window does once a step has returned.
struct Outcome {
    enum class Kind {
        Unchanged, // nothing: the memo keeps its text, cursor and undo history
        NewText,   // `text` (8-bit) becomes the memo's whole text
        Refused,   // `text` (UTF-8) is shown in the information box
    };
    Kind kind = Kind::Unchanged;
    std::string text;
    // A refusal of the password: the password field takes the focus.
    bool focusPassword = false;
    // For NewText: whether Ctrl+Z in the memo brings back the text it
    // replaces. A decrypted or loaded text can be undone, so that a wrong
    // password or the wrong file costs nothing. Armoured text cannot: once a
    // message is encrypted, no copy of it is kept, and the memo's undo
    // history is cleared with it.
    bool undoable = false;
    // For NewText and Unchanged: what the information box says once the
    // step's text is in the memo (UTF-8), empty for nothing. Cut armour
    // given as far as it goes says how much of it is missing.
    std::string notice{};
};

// The memo's text in a control: UTF-16 and how its lines end.
struct MemoText {
    std::u16string_view text;
    sigilano::LineEnds ends;
};

// The memo's text read for a step: its 8-bit form, or, for a memo holding a
// character the 8-bit set lacks, the words that name it and where it stands
// (the first that shows, where one does, rather than an invisible one such
// as U+200B before it: see sigilano::IsInvisible).
// Reading it first, in a statement of its own, lets a window drop its copy
// of the control's text (as large as the memo again) before the step's work
// begins; each step below also takes a MemoText and reads it itself.
struct MemoBytes {
    // With a refusal, the text with every character the set lacks as
    // sigilano::kSubstitute, or sigilano::kSoftHyphen for an invisible one:
    // only for finding armour in it, never shown, saved or encrypted.
    std::string text;
    std::string refusal; // empty when the text could be read
};
MemoBytes ReadMemo(MemoText memo);

// The encrypt and decrypt buttons: an empty password is refused (focus to
// the field), then a character of the memo or of the password that the
// 8-bit set lacks (for decrypting, only one that stands inside the armour:
// a mail's emoji around it does not matter); otherwise the memo's text
// becomes its armoured text, or the message inside it (armour inside a
// mail is found, see sigilano::FindArmour). A result equal to the memo's text leaves the memo
// alone. Decryption gives the text up to its first NUL, all a memo holds,
// and never builds the zero bytes a damaged length field asks for. Throws
// what EncryptMessage and DecryptMessageText throw.
// Decryption refuses, and the memo keeps its text, when the armour is one
// whole envelope whose fill did not decrypt to zeros (words::kWrongFill,
// focus to the password field): most likely a wrong password. A message
// whose length is a multiple of 16 has no fill and cannot be checked; it is
// given as it decrypts, as is damaged armour. Armour cut short at its end
// is given as far as it goes, with words::CutArmourNotice as its notice.
Outcome Encrypt(const MemoBytes& memo, std::u16string_view password);
Outcome Decrypt(const MemoBytes& memo, std::u16string_view password);

// A file's bytes as memo text: sigilano::FileText (8-bit, a UTF-8 or UTF-16
// letter converted, every kind of line end made CR LF, cut at the first
// NUL). Throws EEncodingError for a letter with a character the 8-bit set
// lacks.
std::string FileText(std::string bytes);

// The open button, once a file is chosen (and a file given at start or
// dropped on the memo): the file's `bytes` become the memo's text. A
// character the set lacks is refused, naming where it stands; a text equal
// to the memo's is left alone.
Outcome LoadBytes(std::string bytes, const MemoBytes& memo);

// The save button, once a name is chosen: NewText with the bytes the file
// gets (the memo's 8-bit text), or a character the set lacks refused.
Outcome SaveBytes(const MemoBytes& memo);

// The same steps through the files themselves (sigilano::ReadRegularFileBytes
// and sigilano::ReplaceFile, memo/LoadSave.cpp): Load gives what LoadBytes
// gives, Save gives Unchanged once the file is written, or the refusal, with
// nothing written. Both throw what the file calls throw; a file that is not a
// regular one (a FIFO, a device) is EFOpenError with what it is in words
// (words::NotRegularFileText), and nothing waits for it.
Outcome Load(const std::string& path, const MemoBytes& memo);
Outcome Save(const std::string& path, const MemoBytes& memo);

// Puts a step's new text into the memo through `set`, the control's own
// call, which either returns false or throws std::bad_alloc when the text
// is more than the control can take: then EInvalidOperation ("Text exceeds
// memo capacity") is thrown and the memo keeps its text. Every text that
// enters the memo goes through here, and the memo holds no NUL: `set` is
// given the text up to its first NUL. Text typed, pasted or dropped into a
// memo whose control would keep a NUL goes in through the second form, in
// the control's UTF-16 (`set` takes a std::u16string_view), cut the same
// way.
template <typename Set> void SetMemoText(const std::string& text, Set&& set);
template <typename Set> void SetMemoText(std::u16string_view text, Set&& set);

// ---- Details -------------------------------------------------------------

inline Outcome Encrypt(MemoText memo, std::u16string_view password) {
    return Encrypt(ReadMemo(memo), password);
}
inline Outcome Decrypt(MemoText memo, std::u16string_view password) {
    return Decrypt(ReadMemo(memo), password);
}
inline Outcome LoadBytes(std::string bytes, MemoText memo) {
    return LoadBytes(std::move(bytes), ReadMemo(memo));
}
inline Outcome SaveBytes(MemoText memo) {
    return SaveBytes(ReadMemo(memo));
}
inline Outcome Load(const std::string& path, MemoText memo) {
    return Load(path, ReadMemo(memo));
}
inline Outcome Save(const std::string& path, MemoText memo) {
    return Save(path, ReadMemo(memo));
}

[[noreturn]] void ExceedsCapacity();

template <typename Text, typename Set> void SetMemoTextUpToNul(const Text& text, Set&& set) {
    bool taken = false;
    try {
        const std::size_t nul = text.find(typename Text::value_type());
        taken = nul == Text::npos ? set(text) : set(text.substr(0, nul));
    } catch (const std::bad_alloc&) {
    }
    if (!taken) ExceedsCapacity();
}

template <typename Set> void SetMemoText(const std::string& text, Set&& set) {
    SetMemoTextUpToNul(text, set);
}
template <typename Set> void SetMemoText(std::u16string_view text, Set&& set) {
    SetMemoTextUpToNul(text, set);
}

} // namespace memo
