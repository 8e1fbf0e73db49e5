// The application as a whole on Windows: its title and icon, the boxes
// through which the program speaks outside its own windows, and the event
// dispatch that shows what escapes a handler.
#pragma once

#include "system/windows/System.h"

#include <string>

// The title every box and the taskbar show (words::ApplicationTitle of the
// program file), fixed at start.
const std::wstring& Title();

// The icon group "MAINICON", or the system's application icon.
HICON MainIcon(int size);

// The error box (the message as words::ErrorBoxText gives it) and the
// information box: caption the application title, one OK button; modal to the active window of the
// program, whose focused control has the focus again once the box is closed.
void ShowErrorBox(const std::string& message);
void ShowInformationBox(const std::wstring& text);

// Runs one event handler the way a window dispatches events: an error that
// leaves it is shown in the error box, and the program goes on.
template <typename Handler> void Dispatch(Handler&& handler);
void ReportEscapedError();

template <typename Handler> void Dispatch(Handler&& handler) {
    try {
        handler();
    } catch (...) {
        ReportEscapedError();
    }
}
