// The application as a whole on Windows: its title and icon, the boxes
// through which the program speaks outside its own windows, and the event
// dispatch that shows what escapes a handler.
#pragma once

#include "message/windows/System.h"

#include <string>

// The program file's name up to its first ".", lower case after the first
// character: "C:\Programas\MyTool.EXE" gives "Mytool".
std::wstring ApplicationTitle(const std::wstring& programPath);

// The title every box and the taskbar show, fixed at start.
const std::wstring& Title();

// The icon group "MAINICON", or the system's application icon.
HICON MainIcon(int size);

// The error box's text: the message with a period added unless it is empty
// or already ends in a character of code 0x2E or less.
std::wstring ErrorBoxText(const std::wstring& message);

// The error box and the information box: caption the application title,
// one OK button; modal to the active window of the program, whose focused
// control has the focus again once the box is closed.
void ShowErrorBox(const std::wstring& message);
void ShowInformationBox(const std::wstring& text);

// The program's messages are UTF-8; the system's calls take UTF-16.
std::wstring Wide(const std::string& utf8);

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

// Shows the wait cursor while it lives.
class BusyCursor {
public:
    BusyCursor() : previous_(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
    ~BusyCursor() { ::SetCursor(previous_); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    HCURSOR previous_;
};
