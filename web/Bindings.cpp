// What the page's worker (web/worker.js) calls: the shared words, as one
// object the page fills its controls from, and the memo's steps over the
// text of the page's memo. Every answer is a plain JavaScript object:
//
//   {kind: "unchanged"}                        the memo keeps its text
//   {kind: "text", text, undoable}             the memo's new text (a string), and
//                                              whether Ctrl+Z brings back the old
//   {kind: "bytes", bytes}                     what a saved file holds (Uint8Array)
//   {kind: "refused", text, focusPassword}     for the information box
//   {kind: "error", errorKind, text}           for the error box
//
// The memo is a textarea, whose value ends every line in LF: its text goes
// both ways with LineEnds::Translate, as Qt's memo's does.
#include "errors/Escaped.h"
#include "memo/Memo.h"
#include "text/Text.h"
#include "words/Words.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

using emscripten::val;

namespace {

constexpr sigilano::LineEnds kMemoEnds = sigilano::LineEnds::Translate;

// A UTF-8 string as a JavaScript string.
val Text(std::string_view utf8) {
    return val(std::string(utf8));
}

val Words() {
    val w = val::object();
    w.set("windowTitle", Text(words::kMainWindowTitle));
    w.set("titleText", Text(words::kTitleText));
    w.set("creditsText", Text(words::kCreditsText));
    w.set("passwordGroup", Text(words::kPasswordGroup));
    w.set("passwordHint", Text(words::kPasswordHint));
    w.set("memoHint", Text(words::kMemoHint));
    val captions = val::array();
    for (std::string_view caption :
         {words::kEncryptCaption, words::kDecryptCaption, words::kOpenCaption, words::kSaveCaption,
          words::kAboutCaption})
        captions.call<void>("push", Text(caption));
    w.set("captions", captions);
    w.set("fileFilterPattern", Text(words::kFileFilterPattern));
    w.set("defaultExtension", Text(words::kDefaultExtension));

    w.set("closeName", Text(words::kCloseName));
    w.set("memoName", Text(words::kMemoName));
    w.set("passwordName", Text(words::kPasswordName));
    w.set("aboutTextName", Text(words::kAboutTextName));
    w.set("sampleName", Text(words::kSampleName));

    w.set("aboutWindowTitle", Text(words::kAboutWindowTitle));
    w.set("aboutTitleText", Text(words::kAboutTitleText));
    w.set("aboutText", Text(words::JoinLines(words::kAboutLines, "\n")));
    w.set("sampleText", Text(words::JoinLines(words::kSampleLines, "\n")));

    w.set("ok", Text(words::kOk));
    w.set("errorOk", Text(words::kErrorBoxOk));
    w.set("loadCancelled", Text(words::kLoadCancelled));
    return w;
}

// The title of the boxes, by the rule every copy of the program follows for
// its own file's name.
std::string ApplicationTitle(const std::string& pageName) {
    return words::ApplicationTitle(pageName);
}

val Answer(const char* kind) {
    val answer = val::object();
    answer.set("kind", kind);
    return answer;
}

// The memo's new 8-bit text as the string the textarea takes.
val MemoAnswer(const memo::Outcome& outcome) {
    std::u16string converted;
    memo::SetMemoText(outcome.text, [&](const std::string& bytes) {
        converted = sigilano::AnsiToUtf16(bytes, kMemoEnds);
        return true;
    });
    val answer = Answer("text");
    answer.set("text", converted);
    answer.set("undoable", outcome.undoable);
    return answer;
}

// What the memo takes of text typed, pasted or dropped into it.
std::u16string Typed(const std::u16string& text) {
    std::u16string taken;
    memo::SetMemoText(std::u16string_view(text), [&](std::u16string_view held) {
        taken = held;
        return true;
    });
    return taken;
}

val RefusalAnswer(const memo::Outcome& outcome) {
    val answer = Answer("refused");
    answer.set("text", Text(outcome.text));
    answer.set("focusPassword", outcome.focusPassword);
    return answer;
}

val ErrorAnswer(std::string_view kind, std::string_view message) {
    val answer = Answer("error");
    answer.set("errorKind", Text(kind));
    answer.set("text", Text(words::ErrorBoxText(message)));
    return answer;
}

// Runs a step the way a window's handler does: what it gives goes back to
// the page, and an error that leaves it becomes the error box's words.
template <typename Step> val Run(Step&& step) {
    try {
        return step();
    } catch (...) {
        const sigilano::EscapedError error = sigilano::CatchEscaped(std::current_exception());
        return ErrorAnswer(error.kind, error.message);
    }
}

// An error the page itself meets (a file that cannot be read), in the error
// box's words.
val ErrorText(const std::string& kind, const std::string& message) {
    return ErrorAnswer(kind, message);
}

val MemoOutcome(const memo::Outcome& outcome) {
    switch (outcome.kind) {
    case memo::Outcome::Kind::Unchanged:
        return Answer("unchanged");
    case memo::Outcome::Kind::NewText:
        return MemoAnswer(outcome);
    case memo::Outcome::Kind::Refused:
        break;
    }
    return RefusalAnswer(outcome);
}

// The password is not handed over as a string, which would leave a copy in
// the module's memory: the worker writes its UTF-16 units at `address`, in
// memory of its own that it wipes afterwards.
std::u16string_view Password(std::uintptr_t address, std::size_t length) {
    return {reinterpret_cast<const char16_t*>(address), length};
}

val Encrypt(const std::u16string& memo, std::uintptr_t password, std::size_t length) {
    return Run([&] {
        return MemoOutcome(memo::Encrypt({memo, kMemoEnds}, Password(password, length)));
    });
}

val Decrypt(const std::u16string& memo, std::uintptr_t password, std::size_t length) {
    return Run([&] {
        return MemoOutcome(memo::Decrypt({memo, kMemoEnds}, Password(password, length)));
    });
}

// `bytes` is the file's Uint8Array, taken byte for byte.
val Load(std::string bytes, const std::u16string& memo) {
    return Run([&] { return MemoOutcome(memo::LoadBytes(std::move(bytes), {memo, kMemoEnds})); });
}

val Save(const std::u16string& memo) {
    return Run([&] {
        const memo::Outcome outcome = memo::SaveBytes({memo, kMemoEnds});
        if (outcome.kind != memo::Outcome::Kind::NewText) return MemoOutcome(outcome);
        val answer = Answer("bytes");
        // A copy the page owns, not a view of the module's memory.
        answer.set("bytes", val::global("Uint8Array")
                                .new_(emscripten::typed_memory_view(
                                    outcome.text.size(),
                                    reinterpret_cast<const unsigned char*>(outcome.text.data()))));
        return answer;
    });
}

} // namespace

EMSCRIPTEN_BINDINGS(sigilano) {
    emscripten::function("words", &Words);
    emscripten::function("applicationTitle", &ApplicationTitle);
    emscripten::function("encrypt", &Encrypt);
    emscripten::function("decrypt", &Decrypt);
    emscripten::function("load", &Load);
    emscripten::function("save", &Save);
    emscripten::function("errorText", &ErrorText);
    emscripten::function("typed", &Typed);
}
