// How a window runs a memo step (memo::RunStep), through a window that
// writes down every call it gets, in order.
#include "memo/Step.h"

#include "errors/Errors.h"
#include "errors/Escaped.h"
#include "words/Words.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Writes each host call down as a string in `calls`, in call order, so a test can compare the
// whole sequence at once. SetMemoText stores the text only when takesText_ is true and returns
// that flag, which lets a test play a memo control that refuses the text.
class RecordingHost : public memo::StepHost {
public:
    explicit RecordingHost(bool takesText = true) : takesText_(takesText) {}
    void SetBusy(bool busy) override { calls.push_back(busy ? "busy on" : "busy off"); }
    // The text is recorded exactly as received, so the NUL case below shows that RunStep passes
    // SetMemoText only the part before the NUL.
    bool SetMemoText(const std::string& text, bool undoable) override {
        calls.push_back("text " + text + (undoable ? " (undoable)" : ""));
        if (takesText_) memo = text;
        return takesText_;
    }
    void ShowInformation(const std::string& text) override { calls.push_back("box " + text); }
    void FocusPassword() override { calls.push_back("focus password"); }

    std::vector<std::string> calls;
    // Starts as "before" so a test can tell whether any text reached the memo.
    std::string memo = "before";

private:
    bool takesText_;
};

// Builds an Outcome field by field. Kind and text are always given, and the flags and the notice
// default to off and empty.
memo::Outcome Make(memo::Outcome::Kind kind, std::string text, bool undoable = false,
                   bool focusPassword = false, std::string notice = {}) {
    memo::Outcome outcome;
    outcome.notice = std::move(notice);
    outcome.kind = kind;
    outcome.text = std::move(text);
    outcome.undoable = undoable;
    outcome.focusPassword = focusPassword;
    return outcome;
}

using Kind = memo::Outcome::Kind;

// Each case lists the expected calls without the step itself. Text goes in while busy, and the box
// and the password focus come only after busy off; a notice shows even when the text is unchanged.
TEST(RunStep, EachOutcomeGivesItsCallsInOrder) {
    const struct {
        const char* what;
        memo::Outcome outcome;
        std::vector<std::string> calls;
        std::string memo;
    } cases[] = {
        {"unchanged", Make(Kind::Unchanged, ""), {"busy on", "busy off"}, "before"},
        {"encrypted text",
         Make(Kind::NewText, "armour"),
         {"busy on", "text armour", "busy off"},
         "armour"},
        {"decrypted text, undoable",
         Make(Kind::NewText, "carta", true),
         {"busy on", "text carta (undoable)", "busy off"},
         "carta"},
        {"text with a NUL goes in up to it",
         Make(Kind::NewText, std::string("ab\0cd", 5), true),
         {"busy on", "text ab (undoable)", "busy off"},
         "ab"},
        {"refusal of the text",
         Make(Kind::Refused, "no cabe"),
         {"busy on", "busy off", "box no cabe"},
         "before"},
        {"refusal of the password",
         Make(Kind::Refused, "falta la clave", false, true),
         {"busy on", "busy off", "box falta la clave", "focus password"},
         "before"},
        {"text with a notice: the box once the text is in and the busy state over",
         Make(Kind::NewText, "media carta", true, false, "faltan líneas"),
         {"busy on", "text media carta (undoable)", "busy off", "box faltan líneas"},
         "media carta"},
        {"a notice with the text unchanged still shows",
         Make(Kind::Unchanged, "", false, false, "faltan líneas"),
         {"busy on", "busy off", "box faltan líneas"},
         "before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHost host;
        // The step records itself, so its place among the host calls is checked too, and the
        // returned outcome must keep the step's kind.
        const memo::Outcome given = memo::RunStep(host, [&] {
            host.calls.push_back("step");
            return c.outcome;
        });
        std::vector<std::string> expected = c.calls;
        // The step runs right after "busy on" and before anything else, so it goes in at index 1
        // of every expected list.
        expected.insert(expected.begin() + 1, "step");
        EXPECT_EQ(host.calls, expected);
        EXPECT_EQ(host.memo, c.memo);
        EXPECT_EQ(given.kind, c.outcome.kind);
    }
}

// An exception from the step still lets RunStep call SetBusy(false), then leaves with the same
// exception, and SetMemoText is never called.
TEST(RunStep, AnErrorLeavesAfterTheBusyStateWithTheMemoAsItWas) {
    RecordingHost host;
    EXPECT_THROW(memo::RunStep(host,
                               [&]() -> memo::Outcome {
                                   host.calls.push_back("step");
                                   throw sigilano::EReadError(sigilano::kStreamReadError);
                               }),
                 sigilano::EReadError);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"busy on", "step", "busy off"}));
    EXPECT_EQ(host.memo, "before");
}

TEST(RunStep, ATextTheControlRefusesIsTooLargeForTheMemo) {
    // A host whose SetMemoText returns false, as a control that cannot take the text would.
    RecordingHost host(false);
    try {
        memo::RunStep(host, [] { return Make(Kind::NewText, "grande", true); });
        // Reached only if RunStep returns normally, which this case counts as a failure.
        FAIL() << "no error";
    } catch (const sigilano::EInvalidOperation& error) {
        EXPECT_EQ(error.Message(), words::kMemoCapacity);
    }
    // Busy off still follows the refused SetMemoText before the error leaves, and the memo keeps
    // its old text.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"busy on", "text grande (undoable)", "busy off"}));
    EXPECT_EQ(host.memo, "before");
}

// CatchEscaped rethrows the stored exception and gives back a kind and a message. The program's
// own errors keep their kind, std::bad_alloc becomes EOutOfMemory, and any other std::exception
// becomes "Exception" with its what() text.
TEST(CatchEscaped, GivesEachErrorItsKindAndMessage) {
    const struct {
        std::exception_ptr error;
        const char* kind;
        const char* message;
    } cases[] = {
        {std::make_exception_ptr(sigilano::EReadError(sigilano::kStreamReadError)), "EReadError",
         "Stream read error"},
        {std::make_exception_ptr(sigilano::EEncodingError("no cabe", U'中', 2, 3)),
         "EEncodingError", "no cabe"},
        {std::make_exception_ptr(std::bad_alloc()), "EOutOfMemory", "Out of memory"},
        {std::make_exception_ptr(std::length_error("too long")), "Exception", "too long"},
    };
    for (const auto& c : cases) {
        const sigilano::EscapedError escaped = sigilano::CatchEscaped(c.error);
        EXPECT_EQ(escaped.kind, c.kind);
        EXPECT_EQ(escaped.message, c.message);
    }
    // Something that is not an exception at all, here an int, leaves CatchEscaped unchanged
    // instead of being turned into a kind.
    EXPECT_THROW(sigilano::CatchEscaped(std::make_exception_ptr(42)), int);
}

} // namespace
