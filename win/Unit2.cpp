#include "win/Unit2.h"

#include "win/Application.h"
#include "win/Controls.h"
#include "win/Pictures.h"

#include "message/Errors.h"
#include "message/windows/Wide.h"
#include "words/Words.h"

TForm2* Form2 = nullptr;

namespace {

const wchar_t* const kClassName = L"TForm2";
constexpr int kCerrarId = 110;
constexpr RECT kTitleArea{0, 0, 468, 21};

// The edit control breaks lines at CR LF.
std::wstring Joined(const auto& lines) {
    return sigilano::Utf8ToWide(words::JoinLines(lines, "\r\n"));
}

} // namespace

TForm2::TForm2(HWND owner) : owner_(owner) {
    Form2 = this; // set before the window is built, as the window variables are
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    RegisterWindowClass(kClassName, FormProcedure<TForm2>,
                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));

    font_ = MakeFont(L"MS Sans Serif", 11, false);
    labelFont_ = MakeFont(L"Tahoma", 11, true);
    strip_ = LoadBitmapPicture(L"TITULO");
    close_ = LoadBitmapPicture(L"CERRAR");
    banner_ = LoadJpegPicture(L"BANNER", 462, 55);
    if (!strip_ || !close_ || !banner_)
        throw sigilano::EInvalidOperation(std::string(words::kAboutPicturesMissing));

    // Owned by the main window: above it, no taskbar button of its own.
    window_ = ::CreateWindowExW(
        0, kClassName, sigilano::Utf8ToWide(words::kAboutWindowTitle).c_str(),
        WS_POPUP | WS_CLIPCHILDREN, 0, 0, 468, 544, owner, nullptr, instance, this);
    if (!window_) throw sigilano::EInvalidOperation(std::string(words::kAboutWindowNotCreated));

    Cerrar = CreateControl(window_, L"STATIC", sigilano::Utf8ToWide(words::kCloseName).c_str(),
                           SS_OWNERDRAW | SS_NOTIFY, 449, 2, 16, 15, nullptr, kCerrarId);
    const DWORD memo = WS_TABSTOP | ES_MULTILINE | ES_READONLY;
    Memo1 = CreateControl(window_, L"EDIT", Joined(words::kAboutLines).c_str(), memo, 5, 25, 455,
                          392, font_);
    Memo2 = CreateControl(window_, L"EDIT", Joined(words::kSampleLines).c_str(), memo, 5, 424, 455,
                          53, font_);
    MemoKeys(Memo1);
    MemoKeys(Memo2);
    focus_ = Memo1;
}

TForm2::~TForm2() {
    if (window_) ::DestroyWindow(window_);
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(font_), static_cast<HGDIOBJ>(labelFont_),
                           static_cast<HGDIOBJ>(strip_), static_cast<HGDIOBJ>(close_),
                           static_cast<HGDIOBJ>(banner_)})
        if (object) ::DeleteObject(object);
    Form2 = nullptr;
}

void TForm2::ShowModal() {
    if (!shownBefore_) {
        // Centred on the desktop the first time only; later showings keep
        // the place it was hidden at.
        shownBefore_ = true;
        const POINT place = CentredOnDesktop(468, 544);
        ::SetWindowPos(window_, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    closed_ = false;
    ::EnableWindow(owner_, FALSE);
    ::ShowWindow(window_, SW_SHOW);
    ::SetForegroundWindow(window_);
    ::SetActiveWindow(window_);
    ::SetFocus(focus_); // the memo that had it when the window was last hidden
    RunModalLoop(window_, closed_);
}

// Hides the About window; it keeps its place for the next showing.
void TForm2::CerrarClick() {
    const HWND focus = ::GetFocus();
    if (focus == Memo1 || focus == Memo2) focus_ = focus;
    // The owner is enabled before the window hides, so that the system
    // hands it the activation.
    ::EnableWindow(owner_, TRUE);
    ::ShowWindow(window_, SW_HIDE);
    ::SetActiveWindow(owner_);
    closed_ = true;
}

LRESULT TForm2::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (HandleTitleStrip(window_, message, wParam)) return 0;
    switch (message) {
    case WM_NCHITTEST:
        return InArea(window_, lParam, kTitleArea) ? HTCAPTION : HTCLIENT;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_DRAWITEM:
        DrawPicture(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hDC, close_,
                    reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->rcItem);
        return TRUE;
    case WM_COMMAND:
        // Enter and Esc come as the dialog keys' OK and Cancel: there is no
        // default or cancel button, so they leave the window open.
        if (LOWORD(wParam) == kCerrarId) CerrarClick();
        return 0;
    case WM_CLOSE:
        CerrarClick();
        return 0;
    default:
        return ::DefWindowProcW(window_, message, wParam, lParam);
    }
}

void TForm2::Paint() {
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(window_, &paint);
    PaintFrame(dc, strip_, kTitleArea, RECT{0, 21, 468, 544}, labelFont_,
               sigilano::Utf8ToWide(words::kAboutTitleText).c_str(), {5, 3});
    DrawPicture(dc, banner_, RECT{3, 484, 3 + 462, 484 + 55});
    ::EndPaint(window_, &paint);
}
