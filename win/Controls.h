// What the two windows share: child controls made in one call, the fonts
// they name, the frameless window's placement, and the memos' text.
#pragma once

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

// A control's whole text, and its text set.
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

// The pictures' colours.
inline const COLORREF kMaroon = RGB(128, 0, 0);
inline const COLORREF kWhite = RGB(255, 255, 255);
