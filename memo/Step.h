// How a window runs one of the memo's steps, the same in every front-end:
// - the busy state (the wait cursor) from the moment the step is called
//   until its new text is in the memo, and on every way out;
// - a NewText outcome goes into the memo through memo::SetMemoText (cut at
//   its first NUL; a text the control cannot take is EInvalidOperation,
//   "Text exceeds memo capacity"), undoable as the outcome says;
// - a refusal shows in the information box once the busy state has ended,
//   never under the wait cursor; a refusal of the password then gives the
//   password field the focus;
// - so does an outcome's notice, after its text is in the memo;
// - an error that leaves the step leaves RunStep too, after the busy state
//   has ended, for the window's handler to show in the error box; the memo
//   keeps its text.
// Each window implements StepHost over its own controls.
#pragma once

#include "memo/Memo.h"

#include <functional>
#include <string>

namespace memo {

class StepHost {
public:
    // The wait cursor (and whatever else holds the window still) on or off.
    virtual void SetBusy(bool busy) = 0;
    // The memo's control takes `text` (8-bit, no NUL) as its whole text;
    // false when it cannot. `undoable`: Ctrl+Z brings back the text it
    // replaced (Outcome::undoable).
    virtual bool SetMemoText(const std::string& text, bool undoable) = 0;
    // The information box with `text` (UTF-8), until the user closes it.
    virtual void ShowInformation(const std::string& text) = 0;
    virtual void FocusPassword() = 0;

protected:
    ~StepHost() = default;
};

// Runs `step` for `host` by the rules above; gives the outcome it returned.
Outcome RunStep(StepHost& host, const std::function<Outcome()>& step);

} // namespace memo
