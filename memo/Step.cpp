/*
 * Runs one memo step with the host held busy, puts a NewText result into the memo before the busy
 * state ends, and only then shows a refusal or notice.
 */
#include "memo/Step.h"

namespace memo {

namespace {

// The busy state for as long as it lives, ended on every way out.
class Busy {
public:
    explicit Busy(StepHost& host) : host_(host) { host_.SetBusy(true); }
    ~Busy() { host_.SetBusy(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    StepHost& host_;
};

} // namespace

Outcome RunStep(StepHost& host, const std::function<Outcome()>& step) {
    Outcome outcome;
    {
        // Ends at the block's close, or while unwinding from a throw, before any box is shown.
        const Busy busy(host);
        outcome = step();
        if (outcome.kind == Outcome::Kind::NewText)
            SetMemoText(outcome.text, [&](const std::string& text) {
                return host.SetMemoText(text, outcome.undoable);
            });
    }
    if (outcome.kind == Outcome::Kind::Refused) {
        host.ShowInformation(outcome.text);
        if (outcome.focusPassword) host.FocusPassword();
    } else if (!outcome.notice.empty()) {
        host.ShowInformation(outcome.notice);
    }
    return outcome;
}

} // namespace memo
