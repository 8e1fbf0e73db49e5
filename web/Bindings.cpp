// What the page's worker (web/worker.js) calls: the shared words, as one
// object the page fills its controls from, and the memo's steps over the
// text of the page's memo. Every answer is a plain JavaScript object:
//
//   {kind: "unchanged", notice}                the memo keeps its text
//   {kind: "text", text, undoable, notice}     the memo's new text (a string), and
//                                              whether Ctrl+Z brings back the old;
//                                              `notice`, when there is one, for the
//                                              information box once it is in
//   {kind: "bytes", bytes}                     what a saved file holds (Uint8Array)
//   {kind: "refused", text, focusPassword}     for the information box
//   {kind: "error", errorKind, text}           for the error box
//   {kind: "blocks", work}                     block work for the other workers (below)
//
// The memo is a textarea, whose value ends every line in LF: its text goes
// both ways with LineEnds::Translate, as Qt's memo's does.
//
// The page runs one worker per core, each with its own module, and no
// memory is shared between them. A long encrypt or decrypt goes in three
// moves. First the step runs here until its block work (Survey): its first
// run of blocks of 256 KiB or more is copied out, cut into as many ranges
// as there are workers, by the rule the native threads follow
// (format/Envelope.h), the step goes no further, and its answer is
// "blocks", with the ranges as `work`: [{decrypt, parts: [Uint8Array, ...]}]. The page
// gives part i of every run to worker i ("blocks": each encrypts or
// decrypts its range alone), and hands the results back ("takeBlocks"),
// then the step runs again from the start ("finish", Replay), on the
// memo's text as the first run read it: its block work now finds the
// results of a run with the same bytes and takes them, and the answer is
// the step's own. A step whose block work is all short gives its
// answer the first time. Whatever the results, a run whose bytes differ
// from those held back is worked here, so the bytes are the same at every
// number of workers.
#include "errors/Escaped.h"
#include "format/Envelope.h"
#include "layout/Windows.h"
#include "memo/Memo.h"
#include "text/Text.h"
#include "words/Words.h"

#include "cipher/AES.h"
#include "secrets/Locked.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    w.set("aboutTextFlowing", Text(words::FlowingText(words::kAboutLines, "\n")));
    w.set("sampleText", Text(words::JoinLines(words::kSampleLines, "\n")));

    w.set("ok", Text(words::kOk));
    w.set("errorOk", Text(words::kBoxOk));
    w.set("loadCancelled", Text(words::kLoadCancelled));
    w.set("busy", Text(words::kBusyText));
    // The phone's own buttons, by their element ids.
    val phoneCaptions = val::object();
    for (const layout::PhoneControl& control : layout::kPhoneControls)
        phoneCaptions.set(std::string(control.name), Text(control.caption));
    w.set("phoneCaptions", phoneCaptions);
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

// The memo's new 8-bit text as the string the textarea takes. It is made by
// the browser's UTF-8 decoder, which keeps a text of Latin-1 letters (an
// armour, a Spanish letter) at one byte a character: such a string goes to
// the page in half the time of the two bytes a character that UTF-16's
// decoder always gives, and comes back as the memo's text at the next step
// in half the time again.
val MemoAnswer(const memo::Outcome& outcome) {
    val text = val::undefined();
    memo::SetMemoText(outcome.text, [&](const std::string& bytes) {
        const std::string utf8 = sigilano::AnsiToUtf8(bytes, kMemoEnds);
        static const val decoder = val::global("TextDecoder").new_();
        text = decoder.call<val>(
            "decode", emscripten::typed_memory_view(
                          utf8.size(), reinterpret_cast<const unsigned char*>(utf8.data())));
        return true;
    });
    val answer = Answer("text");
    answer.set("text", text);
    answer.set("undoable", outcome.undoable);
    return answer;
}

// An answer with the outcome's notice, when it has one.
val Noticed(val answer, const memo::Outcome& outcome) {
    if (!outcome.notice.empty()) answer.set("notice", Text(outcome.notice));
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
        return Noticed(Answer("unchanged"), outcome);
    case memo::Outcome::Kind::NewText:
        return Noticed(MemoAnswer(outcome), outcome);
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

// ---- Block work on the other workers ---------------------------------------

// A run of blocks held back, and once the workers have done it, its result.
struct HeldRun {
    bool decrypt;
    std::vector<unsigned char> in;
    std::unique_ptr<unsigned char, decltype(&std::free)> out{nullptr, &std::free};
    std::size_t outBytes = 0;
    bool taken = false;
};
std::vector<HeldRun> gHeld;

// A shorter run is worked here: handing it out costs a message each way
// per worker and the step run twice, more than its blocks take (a 64 KiB
// click on a loaded machine took twice as long with eight workers as with
// one).
constexpr std::int64_t kLeastBytesForWorkers = 256 * 1024;

// Ends the step's first run once its block work is held back: what the
// step would do after it (the armour of blocks not yet there, say) is done
// when it runs again.
struct HeldBack {};

// Holds back the first long run that the workers would cut into more than
// one range, and ends the step there. A step with a second long run (rare:
// a text tried whole, then a mail's armour inside it) works that one on its
// own when it runs again.
class Survey final : public sigilano::BlockWork {
public:
    explicit Survey(unsigned workers) : workers_(workers) {}
    bool Run(bool decrypt, const unsigned char* in, std::int64_t count, unsigned char*) override {
        if (count < kLeastBytesForWorkers || sigilano::BlockRanges(count, workers_) < 2)
            return false;
        gHeld.push_back({decrypt, std::vector<unsigned char>(in, in + count)});
        throw HeldBack{};
    }

private:
    unsigned workers_;
};

// Takes the workers' results for a run with the same bytes as one held back.
class Replay final : public sigilano::BlockWork {
public:
    bool Run(bool decrypt, const unsigned char* in, std::int64_t count,
             unsigned char* out) override {
        const auto size = static_cast<std::size_t>(count);
        const auto blocks = static_cast<std::size_t>(sigilano::BlockBytes(count));
        for (HeldRun& held : gHeld) {
            if (held.taken || held.decrypt != decrypt || held.in.size() != size ||
                held.outBytes != blocks || std::memcmp(held.in.data(), in, size) != 0)
                continue;
            std::memcpy(out, held.out.get(), blocks);
            held.taken = true;
            return true;
        }
        return false;
    }
};

// The block work goes to `work` for as long as this lives.
class BlockWorkSet {
public:
    explicit BlockWorkSet(sigilano::BlockWork* work) { sigilano::SetBlockWork(work); }
    ~BlockWorkSet() { sigilano::SetBlockWork(nullptr); }
    BlockWorkSet(const BlockWorkSet&) = delete;
    BlockWorkSet& operator=(const BlockWorkSet&) = delete;
};

// The "blocks" answer: every held run cut into its ranges, each a copy.
val HeldWork(unsigned workers) {
    val work = val::array();
    for (const HeldRun& held : gHeld) {
        const auto count = static_cast<std::int64_t>(held.in.size());
        const unsigned ranges = sigilano::BlockRanges(count, workers);
        val parts = val::array();
        for (unsigned i = 0; i < ranges; ++i) {
            const std::int64_t begin = sigilano::RangeBegin(count, i, ranges);
            const std::int64_t end = sigilano::RangeBegin(count, i + 1, ranges);
            parts.call<void>(
                "push", val::global("Uint8Array")
                            .new_(emscripten::typed_memory_view(
                                static_cast<std::size_t>(end - begin), held.in.data() + begin)));
        }
        val run = val::object();
        run.set("decrypt", held.decrypt);
        run.set("parts", parts);
        work.call<void>("push", run);
    }
    val answer = Answer("blocks");
    answer.set("work", work);
    return answer;
}

using MemoStep = memo::Outcome (*)(const memo::MemoBytes&, std::u16string_view);

// The step whose block work went to the workers, and the memo's text as it
// read it: the step runs again over their results on that text, which need
// not come over from the page and be read a second time.
struct HeldStep {
    MemoStep step = nullptr;
    memo::MemoBytes memo;
};
HeldStep gHeldStep;

// A step over the memo with `workers` workers to share its block work.
val StepOverMemo(MemoStep step, const std::u16string& memo, std::uintptr_t password,
                 std::size_t length, unsigned workers) {
    return Run([&] {
        gHeld.clear();
        gHeldStep = {};
        memo::MemoBytes read = memo::ReadMemo({memo, kMemoEnds});
        Survey work(workers);
        const BlockWorkSet set(&work);
        try {
            return MemoOutcome(step(read, Password(password, length)));
        } catch (const HeldBack&) {
            gHeldStep = {step, std::move(read)};
            return HeldWork(workers);
        }
    });
}

// The held step again, over the results the workers have given.
val Finish(std::uintptr_t password, std::size_t length) {
    return Run([&] {
        const HeldStep held = std::exchange(gHeldStep, {});
        if (!held.step) throw std::logic_error("no step waits for its blocks");
        Replay work;
        const BlockWorkSet set(&work);
        const memo::Outcome outcome = held.step(held.memo, Password(password, length));
        gHeld.clear();
        return MemoOutcome(outcome);
    });
}

memo::Outcome EncryptStep(const memo::MemoBytes& memo, std::u16string_view password) {
    return memo::Encrypt(memo, password);
}
memo::Outcome DecryptStep(const memo::MemoBytes& memo, std::u16string_view password) {
    return memo::Decrypt(memo, password);
}

val Encrypt(const std::u16string& memo, std::uintptr_t password, std::size_t length,
            unsigned workers) {
    return StepOverMemo(&EncryptStep, memo, password, length, workers);
}

val Decrypt(const std::u16string& memo, std::uintptr_t password, std::size_t length,
            unsigned workers) {
    return StepOverMemo(&DecryptStep, memo, password, length, workers);
}

// A worker's range of a held run: its blocks encrypted or decrypted under the
// password, as the step's own block work would (the last range's short
// block zero-filled).
val Blocks(bool decrypt, std::string in, std::uintptr_t password, std::size_t length) {
    const sigilano::LockedStack stack;
    AES::KeySchedule schedule;
    const sigilano::SecretGuard scheduleGuard(schedule);
    {
        std::string password8 = sigilano::Utf16ToAnsi(Password(password, length));
        const sigilano::SecretGuard guard(password8);
        sigilano::ExpandPassword(schedule, password8);
    }
    const auto count = static_cast<std::int64_t>(in.size());
    std::string out(static_cast<std::size_t>(sigilano::BlockBytes(count)), '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    const auto* from = reinterpret_cast<const unsigned char*>(in.data());
    if (decrypt)
        sigilano::DecryptBlocks(from, count, bytes, schedule);
    else
        sigilano::EncryptBlocks(from, count, bytes, schedule);
    return val::global("Uint8Array").new_(emscripten::typed_memory_view(out.size(), bytes));
}

// The workers' result for held run `run`: `bytes` bytes at `address`, memory
// the worker took with _malloc, which is now the run's.
void TakeBlocks(unsigned run, std::uintptr_t address, std::size_t bytes) {
    std::unique_ptr<unsigned char, decltype(&std::free)> out(
        reinterpret_cast<unsigned char*>(address), &std::free);
    if (run >= gHeld.size()) return;
    gHeld[run].out = std::move(out);
    gHeld[run].outBytes = bytes;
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
    emscripten::function("blocks", &Blocks);
    emscripten::function("takeBlocks", &TakeBlocks);
    emscripten::function("finish", &Finish);
}
