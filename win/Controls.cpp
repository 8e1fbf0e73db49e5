#include "win/Controls.h"

#include "win/Pictures.h"

#include "system/windows/Wide.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>

namespace {

// The display under the middle of the desktop, where the windows first show.
HMONITOR MiddleMonitor() {
    const POINT middle{
        ::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXVIRTUALSCREEN) / 2,
        ::GetSystemMetrics(SM_YVIRTUALSCREEN) + ::GetSystemMetrics(SM_CYVIRTUALSCREEN) / 2};
    return ::MonitorFromPoint(middle, MONITOR_DEFAULTTOPRIMARY);
}

} // namespace

Scale Scale::Fitting(int width, int height) const {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(MiddleMonitor(), &info)) return *this;
    const long freeWidth = info.rcWork.right - info.rcWork.left;
    const long freeHeight = info.rcWork.bottom - info.rcWork.top;
    int dpi = dpi_;
    while (dpi > 96 &&
           (::MulDiv(width, dpi, 96) > freeWidth || ::MulDiv(height, dpi, 96) > freeHeight))
        dpi = std::max(96, (dpi - 1) / 24 * 24);
    return Scale(dpi);
}

Scale Scale::OfWindows() {
    return OfDesktop().Fitting(std::max(layout::kForm1.place.width, layout::kForm2.place.width),
                               std::max(layout::kForm1.place.height, layout::kForm2.place.height));
}

Scale Scale::OfDesktop() {
    const HMONITOR monitor = MiddleMonitor();
    // Each monitor's own scale where the system has it (Windows 8.1 and
    // later, through shcore); else the system's.
    using GetDpiForMonitorCall = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    if (const HMODULE shcore = ::LoadLibraryW(L"shcore.dll")) {
        const auto call = reinterpret_cast<GetDpiForMonitorCall>(
            reinterpret_cast<void*>(::GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT x = 0, y = 0;
        const bool found = call && SUCCEEDED(call(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y));
        ::FreeLibrary(shcore);
        if (found && x > 0) return Scale(static_cast<int>(x));
    }
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return Scale(dpi > 0 ? dpi : 96);
}

HWND CreateControl(HWND parent, const wchar_t* kind, const wchar_t* text, DWORD style, int x, int y,
                   int width, int height, HFONT font, int id, DWORD exStyle) {
    const HWND control = ::CreateWindowExW(
        exStyle, kind, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    if (font) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

HWND Layout::Keep(HWND control, const RECT& place, HFONT* font) {
    kept_.push_back({control, place, font});
    return control;
}

void Layout::Place(const Scale& scale) const {
    for (const Kept& kept : kept_) {
        const RECT at = scale(kept.place);
        ::SetWindowPos(kept.control, nullptr, at.left, at.top, at.right - at.left,
                       at.bottom - at.top, SWP_NOZORDER | SWP_NOACTIVATE);
        if (kept.font)
            ::SendMessageW(kept.control, WM_SETFONT, reinterpret_cast<WPARAM>(*kept.font), TRUE);
    }
}

void MoveToOfferedPlace(HWND window, LPARAM lParam) {
    const auto* offered = reinterpret_cast<const RECT*>(lParam);
    ::SetWindowPos(window, nullptr, offered->left, offered->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HFONT MakeFont(const layout::Font& font, const Scale& scale) {
    return MakeFont(sigilano::Utf8ToWide(font.face).c_str(), scale(font.pixels), font.bold);
}

std::wstring PictureResource(std::string_view picture) {
    std::wstring name;
    for (const char c : picture.substr(0, picture.find('.')))
        name += static_cast<wchar_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return name;
}

HFONT MakeFont(const wchar_t* face, int pixels, bool bold) {
    return ::CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                         DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, face);
}

POINT CentredOnDesktop(int width, int height) {
    const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int desktopWidth = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int desktopHeight = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // Too wide, the window's right edge stands at the desktop's: the close
    // and minimise pictures and the buttons are on the right. Too high, its
    // top at the desktop's, with the title strip.
    return {width > desktopWidth ? left + desktopWidth - width : left + (desktopWidth - width) / 2,
            top + std::max(0, (desktopHeight - height) / 2)};
}

std::wstring ControlText(HWND control) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

namespace {

// Tab onto a push button draws it as the default one, with a heavy border;
// as the focus moves on to another kind of control the system gives the
// border back to the window's default button, and this window has none, so
// the last button reached keeps it. No button keeps it then.
void DropDefaultBorders(HWND window) {
    for (HWND child = ::GetWindow(window, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t kind[16] = {};
        ::GetClassNameW(child, kind, 16);
        if (::_wcsicmp(kind, L"Button") == 0 &&
            (::GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            ::SendMessageW(child, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
}

LRESULT CALLBACK MemoKeysProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR escCloses) {
    if (message == WM_SETFOCUS) DropDefaultBorders(::GetParent(edit));
    // A multi-line edit would close its window on Esc; it does so only where
    // it is asked to, once, through the window's own close.
    if ((message == WM_KEYDOWN || message == WM_CHAR) && wParam == VK_ESCAPE) {
        if (escCloses && message == WM_KEYDOWN) ::PostMessageW(::GetParent(edit), WM_CLOSE, 0, 0);
        return 0;
    }
    if (message == WM_GETDLGCODE) {
        LRESULT code = ::DefSubclassProc(edit, message, wParam, lParam);
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB)
            code &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
        return code;
    }
    return ::DefSubclassProc(edit, message, wParam, lParam);
}

} // namespace

void MemoKeys(HWND edit, EscapeKey escape) {
    ::SetWindowSubclass(edit, MemoKeysProc, 1, escape == EscapeKey::ClosesWindow);
}

void PaintNow(HWND window) {
    // The window system's news of what was uncovered comes with the
    // thread's messages: the paint messages are taken from the queue (and
    // with them, under wine, the X server's), then the window and its
    // controls are painted whole.
    MSG message;
    for (int i = 0; i < 64 && ::PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i)
        ::DispatchMessageW(&message);
    ::RedrawWindow(window, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ::PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE); // and shown
}

bool InArea(HWND window, LPARAM screenPoint, const RECT& area) {
    POINT point{static_cast<short>(LOWORD(screenPoint)), static_cast<short>(HIWORD(screenPoint))};
    ::ScreenToClient(window, &point);
    return ::PtInRect(&area, point) != 0;
}

bool FocusKeeper::Handle(HWND window, UINT message, WPARAM wParam) {
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            // Still on the control: the focus leaves it after this message.
            const HWND focus = ::GetFocus();
            if (focus && ::IsChild(window, focus)) focus_ = focus;
            return false;
        }
        if (HIWORD(wParam)) return false; // minimised: the keys go to the window
        Give(window);
        return true;
    case WM_SETFOCUS:
        Give(window);
        return true;
    case WM_SIZE:
        // Restored from minimised while active: the focus is still the window's.
        if (wParam == SIZE_RESTORED && ::GetFocus() == window) Give(window);
        return false;
    default:
        return false;
    }
}

void FocusKeeper::Give(HWND window) const {
    // Its own style, not IsWindowVisible: the window may be on its way to
    // being shown.
    if (focus_ && ::IsWindow(focus_) && ::IsChild(window, focus_) &&
        (::GetWindowLongW(focus_, GWL_STYLE) & WS_VISIBLE) && ::IsWindowEnabled(focus_))
        ::SetFocus(focus_);
}

bool PressFocusedButton(HWND window, const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_RETURN) return false;
    const HWND focus = ::GetFocus();
    if (!focus || focus != msg.hwnd || !::IsChild(window, focus)) return false;
    wchar_t kind[16] = {};
    ::GetClassNameW(focus, kind, 16);
    const LONG type = ::GetWindowLongW(focus, GWL_STYLE) & BS_TYPEMASK;
    if (::_wcsicmp(kind, L"Button") != 0 || (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON))
        return false;
    // As IsDialogMessage presses a button: its command to its window.
    ::SendMessageW(::GetParent(focus), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(focus), BN_CLICKED),
                   reinterpret_cast<LPARAM>(focus));
    return true;
}

void RunModalLoop(HWND window, const bool& done) {
    MSG msg;
    while (!done && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (PressFocusedButton(window, msg) || ::IsDialogMessageW(window, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    if (!done) ::PostQuitMessage(static_cast<int>(msg.wParam)); // a quit ends the program
}

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background, HICON icon,
                         HICON smallIcon) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = background;
    windowClass.hIcon = icon;
    windowClass.hIconSm = smallIcon;
    windowClass.lpszClassName = name;
    ::RegisterClassExW(&windowClass);
}

namespace {

// A move started by the right or the middle button. The system's own move
// (SC_MOVE) ends only on a left-button release, Enter or Esc: started by
// another button, it would go on after that button is let go, the window
// following the pointer with no button held. This one holds the pointer
// until the button that started it is released.
struct OwnMove {
    HWND window = nullptr;
    UINT releasedBy = 0; // WM_RBUTTONUP or WM_MBUTTONUP
    POINT grip{};        // the pointer's place in the window
};
OwnMove gMove;

void StartOwnMove(HWND window, UINT releasedBy) {
    RECT place{};
    ::GetWindowRect(window, &place);
    POINT pointer{};
    ::GetCursorPos(&pointer);
    gMove = {window, releasedBy, {pointer.x - place.left, pointer.y - place.top}};
    ::SetCapture(window);
}

} // namespace

bool HandleTitleStrip(HWND window, UINT message, WPARAM wParam) {
    const bool moving = gMove.window == window;
    switch (message) {
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        // Any mouse button moves it, not only the left one.
        if (wParam == HTCAPTION && !moving)
            StartOwnMove(window, message == WM_NCRBUTTONDOWN ? WM_RBUTTONUP : WM_MBUTTONUP);
        return true;
    case WM_MOUSEMOVE:
        if (!moving) return false;
        {
            POINT pointer{};
            ::GetCursorPos(&pointer);
            ::SetWindowPos(window, nullptr, pointer.x - gMove.grip.x, pointer.y - gMove.grip.y, 0,
                           0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return true;
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONUP:
    case WM_CONTEXTMENU:
        if (!moving) return false;
        if (message == gMove.releasedBy) ::ReleaseCapture(); // and WM_CAPTURECHANGED ends it
        return true;
    case WM_CAPTURECHANGED:
        if (moving) gMove = {};
        return false;
    case WM_NCLBUTTONDBLCLK:
        return true; // a frameless window of fixed size is not maximised
    default:
        return false;
    }
}

void PaintFrame(HDC dc, HBITMAP strip, const RECT& titleArea, const RECT& shape, HFONT font,
                const wchar_t* label, POINT labelAt) {
    DrawPicture(dc, strip, titleArea);
    const HBRUSH white = ::CreateSolidBrush(kWhite);
    ::FillRect(dc, &shape, white);
    ::DeleteObject(white);
    const HBRUSH maroon = ::CreateSolidBrush(kMaroon);
    ::FrameRect(dc, &shape, maroon);
    ::DeleteObject(maroon);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, kWhite);
    const HGDIOBJ old = ::SelectObject(dc, font);
    ::TextOutW(dc, labelAt.x, labelAt.y, label, static_cast<int>(wcslen(label)));
    ::SelectObject(dc, old);
}
