// What the two windows share: child controls made in one call, the fonts
// they name, the frameless window's placement, and the memos' text.
#pragma once

#include "win/Application.h"

#include "message/windows/System.h"

#include <string>

// A child control at a place in its parent's client area, with the given
// font and, for a control that acts, a command id.
HWND CreateControl(HWND parent, const wchar_t* kind, const wchar_t* text, DWORD style, int x, int y,
                   int width, int height, HFONT font, int id = 0, DWORD exStyle = 0);

// A font by face and character height in pixels (at 96 dots per inch).
HFONT MakeFont(const wchar_t* face, int pixels, bool bold);

// The top-left corner that centres a window of `width` x `height` on the
// desktop (the area spanning all monitors), never left of or above it.
POINT CentredOnDesktop(int width, int height);

// A control's whole text.
std::wstring ControlText(HWND control);

// The keys of a memo (a multi-line edit): Tab moves the focus on instead
// of being typed, and Esc does nothing instead of closing the window.
void MemoKeys(HWND edit);

// The title strip: a press of any mouse button on `area` of a frameless
// window moves it, as a title bar does.
bool InArea(HWND window, LPARAM screenPoint, const RECT& area);
void StartWindowMove(HWND window);

// Runs a modal loop until `done` is true, with the dialog keys (Tab, access
// keys) for `window`.
void RunModalLoop(HWND window, const bool& done);

// Registers the class of a program window, whose procedure is `procedure`;
// with `icon`, the one its taskbar button shows.
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background,
                         HICON icon = nullptr, HICON smallIcon = nullptr);

// The procedure of the windows of class `Form`: finds the Form object the
// window was created for (CreateWindowExW's last argument) and has it handle
// each message inside the window's dispatch, where an error that leaves a
// handler is shown in the error box and the window goes on.
template <typename Form>
LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What both frameless windows handle alike: a press of any mouse button on
// the title strip moves the window, a double click there does nothing.
// Nothing when `message` is none of those.
bool HandleTitleStrip(HWND window, UINT message, WPARAM wParam);

// The title strip and the work area's white, maroon-framed rectangle, and
// the white bold title text at `labelAt`.
void PaintFrame(HDC dc, HBITMAP strip, const RECT& titleArea, const RECT& shape, HFONT font,
                const wchar_t* label, POINT labelAt);

// The pictures' colours.
inline const COLORREF kMaroon = RGB(128, 0, 0);
inline const COLORREF kWhite = RGB(255, 255, 255);

template <typename Form>
LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->Attach(window);
    }
    auto* form = reinterpret_cast<Form*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) return ::DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    Dispatch([&] { result = form->HandleMessage(message, wParam, lParam); });
    return result;
}
