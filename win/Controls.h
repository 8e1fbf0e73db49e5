// What the two windows share: child controls made in one call, the fonts
// they name, the frameless window's placement, and the memos' text.
#pragma once

#include "win/Application.h"

#include "layout/Windows.h"
#include "system/windows/System.h"

#include <string>
#include <string_view>
#include <vector>

// The windows are laid out in pixels of a display at 96 dots per inch; on
// one set to another scale, each window takes the scale of the display it
// is created on, and every position, size and font height is multiplied by
// it. (The program declares itself aware of each monitor's scale in its
// manifest, so the system does not stretch its windows instead.)
class Scale {
public:
    explicit Scale(int dpi = 96) : dpi_(dpi) {}
    // The display under the middle of the desktop, where the windows first
    // show: its dots per inch.
    static Scale OfDesktop();
    // This scale, or the largest of the system's steps (a quarter more than
    // 96 dots per inch each) below it at which a window of `width` x
    // `height` at 96 dots per inch fits the work area of that display:
    // larger, a window manager cuts the window to the screen, its close
    // picture and buttons out of reach. Never below 96.
    Scale Fitting(int width, int height) const;
    // The scale both windows first take, so that they show at one size
    // side by side: the desktop's, or the largest step below it at which
    // each of them fits (OfDesktop().Fitting(), for the larger of the two).
    static Scale OfWindows();
    int operator()(int pixels) const { return ::MulDiv(pixels, dpi_, 96); }
    RECT operator()(const RECT& r) const {
        return {(*this)(r.left), (*this)(r.top), (*this)(r.right), (*this)(r.bottom)};
    }
    // Past 1.5 the pictures drawn at twice their size are used, scaled
    // down; up to it, those of their own size, scaled up.
    bool TwiceSizePictures() const { return dpi_ * 2 > 96 * 3; }
    int Dpi() const { return dpi_; }

private:
    int dpi_;
};

// A window's child controls as they are laid out at 96 dots per inch, each
// with the font it takes, so that the window can place them at its scale
// when it is built and again when it is moved to a monitor of another.
class Layout {
public:
    // Keeps `control` at `place` (left, top, right, bottom at 96 dots per
    // inch) with the font `*font` (none if null), which may be remade before
    // each Place; gives `control` back.
    HWND Keep(HWND control, const RECT& place, HFONT* font = nullptr);
    // Moves and sizes every control kept to its place at `scale`, and gives
    // it its font as that is now.
    void Place(const Scale& scale) const;

private:
    struct Kept {
        HWND control;
        RECT place;
        HFONT* font;
    };
    std::vector<Kept> kept_;
};

// For WM_DPICHANGED, once the window has taken the new scale: moves it to
// the place the system offers it on the new monitor (`lParam`).
void MoveToOfferedPlace(HWND window, LPARAM lParam);

// A child control at a place in its parent's client area, with the given
// font and, for a control that acts, a command id.
HWND CreateControl(HWND parent, const wchar_t* kind, const wchar_t* text, DWORD style, int x, int y,
                   int width, int height, HFONT font, int id = 0, DWORD exStyle = 0);

// A font by face and character height in pixels (at 96 dots per inch).
HFONT MakeFont(const wchar_t* face, int pixels, bool bold);

// The windows' table (layout/Windows.h) in Win32's terms: a place as a
// RECT of the window's client area at 96 dots per inch; a font at `scale`;
// a picture's resource, its file's name in capitals without the extension.
constexpr RECT PlaceOf(const layout::Rect& place) {
    return {place.left, place.top, place.right(), place.bottom()};
}
HFONT MakeFont(const layout::Font& font, const Scale& scale);
std::wstring PictureResource(std::string_view picture);

// The top-left corner that centres a window of `width` x `height` on the
// desktop (the area spanning all monitors), never above it; one wider than
// the desktop ends at its right edge.
POINT CentredOnDesktop(int width, int height);

// A control's whole text.
std::wstring ControlText(HWND control);

// The keys of a memo (a multi-line edit): Tab moves the focus on instead
// of being typed, and Esc does nothing, or closes the memo's window (its
// WM_CLOSE) where `escape` says so.
enum class EscapeKey { DoesNothing, ClosesWindow };
void MemoKeys(HWND edit, EscapeKey escape = EscapeKey::DoesNothing);

// Paints `window` and its controls now, where a dialog closed over them has
// left its picture (under wine, the screen is brought up to date in the
// same call), before long work keeps the thread from painting.
void PaintNow(HWND window);

// The title strip: a press of any mouse button on `area` of a frameless
// window moves it, as a title bar does.
bool InArea(HWND window, LPARAM screenPoint, const RECT& area);

// The keyboard focus of a window that is no dialog, kept as the dialog
// manager keeps a dialog's: the control that had it when the window was
// deactivated (by a switch to another program, a minimise, a box, a file
// dialog or the About window) has it again once the window is activated,
// restored, or given the focus itself; `first` until any has had it. The
// system would leave it on the window, where typed keys go nowhere.
class FocusKeeper {
public:
    explicit FocusKeeper(HWND first = nullptr) : focus_(first) {}
    // For the window's procedure: true when `message` is handled here
    // (WM_ACTIVATE on activation, WM_SETFOCUS), false for the window to go
    // on with it (WM_ACTIVATE on deactivation and WM_SIZE are also seen).
    bool Handle(HWND window, UINT message, WPARAM wParam);
    // Gives the kept control, if it can take it, the focus.
    void Give(HWND window) const;
    // Keeps `control` as the one to give it to.
    void Keep(HWND control) { focus_ = control; }

private:
    HWND focus_;
};

// Runs a modal loop until `done` is true, with the dialog keys (Tab, access
// keys) for `window`.
void RunModalLoop(HWND window, const bool& done);

// Takes a window's keys before IsDialogMessage: Enter, the keypad's too,
// presses the push button of `window` that has the focus, every time
// (under wine, IsDialogMessage's Enter pressed the button the first time,
// and after the box it opened, with the button reached again by Tab, not).
// True when it took `msg`.
bool PressFocusedButton(HWND window, const MSG& msg);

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
// the title strip moves the window, a double click there does nothing. The
// left button's move is the system's (the strip answers HTCAPTION); the
// right's and the middle's is the window's own, which ends when that button
// is released. Nothing when `message` is none of those.
bool HandleTitleStrip(HWND window, UINT message, WPARAM wParam);

// The title strip and the work area's white, maroon-framed rectangle, and
// the white bold title text at `labelAt`.
void PaintFrame(HDC dc, HBITMAP strip, const RECT& titleArea, const RECT& shape, HFONT font,
                const wchar_t* label, POINT labelAt);

// The windows' colours, the table's (layout/Windows.h).
constexpr COLORREF ColourRef(const layout::Colour& colour) {
    return RGB(colour.red, colour.green, colour.blue);
}
inline const COLORREF kMaroon = ColourRef(layout::kMaroon);
inline const COLORREF kWhite = ColourRef(layout::kWhite);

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
