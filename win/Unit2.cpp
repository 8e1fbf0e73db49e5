#include "win/Unit2.h"

#include "win/Application.h"
#include "win/Controls.h"
#include "win/Pictures.h"

#include "errors/Errors.h"
#include "system/windows/Wide.h"
#include "words/Words.h"

#include <utility>

TForm2* Form2 = nullptr;

namespace {

const wchar_t* const kClassName = L"TForm2";
constexpr int kCerrarId = 110;
// The window's size, and its title strip, at 96 dots per inch.
constexpr int kWidth = 468;
constexpr int kHeight = 544;
constexpr RECT kTitleArea{0, 0, kWidth, 21};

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

    strip_ = LoadBitmapPicture(L"TITULO"); // drawn stretched, at any scale

    // Owned by the main window: above it, no taskbar button of its own.
    // Sized, and its controls placed, at the scale of the display it is
    // built on (TakeScale, below).
    window_ = ::CreateWindowExW(
        0, kClassName, sigilano::Utf8ToWide(words::kAboutWindowTitle).c_str(),
        WS_POPUP | WS_CLIPCHILDREN, 0, 0, kWidth, kHeight, owner, nullptr, instance, this);
    if (!window_) throw sigilano::EInvalidOperation(std::string(words::kAboutWindowNotCreated));

    // Places at 96 dots per inch.
    Cerrar = layout_.Keep(CreateControl(window_, L"STATIC",
                                        sigilano::Utf8ToWide(words::kCloseName).c_str(),
                                        SS_OWNERDRAW | SS_NOTIFY, 0, 0, 0, 0, nullptr, kCerrarId),
                          {449, 2, 449 + 16, 2 + 15});
    const DWORD memo = WS_TABSTOP | ES_MULTILINE | ES_READONLY;
    Memo1 = layout_.Keep(CreateControl(window_, L"EDIT", Joined(words::kAboutLines).c_str(), memo,
                                       0, 0, 0, 0, nullptr),
                         {5, 25, 5 + 455, 25 + 392}, &font_);
    Memo2 = layout_.Keep(CreateControl(window_, L"EDIT", Joined(words::kSampleLines).c_str(), memo,
                                       0, 0, 0, 0, nullptr),
                         {5, 424, 5 + 455, 424 + 53}, &font_);
    MemoKeys(Memo1);
    MemoKeys(Memo2);
    focus_.Keep(Memo1);

    TakeScale(Scale::OfDesktop().Fitting(kWidth, kHeight));
}

void TForm2::TakeScale(const Scale& S) {
    // The fonts and pictures at the new scale first; the old ones go once
    // no control holds them.
    const HBITMAP close = LoadScaledPicture(L"CERRAR", S(16), S(15), S.TwiceSizePictures());
    const HBITMAP banner = LoadJpegPicture(L"BANNER", S(462), S(55));
    if (!strip_ || !close || !banner) {
        for (const HBITMAP picture : {close, banner})
            if (picture) ::DeleteObject(picture);
        throw sigilano::EInvalidOperation(std::string(words::kAboutPicturesMissing));
    }
    const HGDIOBJ old[] = {std::exchange(close_, close), std::exchange(banner_, banner),
                           std::exchange(font_, MakeFont(L"MS Sans Serif", S(11), false)),
                           std::exchange(labelFont_, MakeFont(L"Tahoma", S(11), true))};
    scale_ = S;
    ::SetWindowPos(window_, nullptr, 0, 0, S(kWidth), S(kHeight),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    layout_.Place(S);
    for (const HGDIOBJ object : old)
        if (object) ::DeleteObject(object);
    ::InvalidateRect(window_, nullptr, TRUE);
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
        const POINT place = CentredOnDesktop(scale_(kWidth), scale_(kHeight));
        ::SetWindowPos(window_, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    closed_ = false;
    ::EnableWindow(owner_, FALSE);
    ::ShowWindow(window_, SW_SHOW);
    ::SetForegroundWindow(window_);
    ::SetActiveWindow(window_);
    focus_.Give(window_); // the memo that had it when the window was last hidden
    RunModalLoop(window_, closed_);
}

// Hides the About window; it keeps its place for the next showing.
void TForm2::CerrarClick() {
    const HWND focus = ::GetFocus();
    if (focus == Memo1 || focus == Memo2) focus_.Keep(focus);
    // The owner is enabled before the window hides, so that the system
    // hands it the activation.
    ::EnableWindow(owner_, TRUE);
    ::ShowWindow(window_, SW_HIDE);
    ::SetActiveWindow(owner_);
    closed_ = true;
}

LRESULT TForm2::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (HandleTitleStrip(window_, message, wParam)) return 0;
    if (focus_.Handle(window_, message, wParam)) return 0;
    switch (message) {
    case WM_NCHITTEST:
        return InArea(window_, lParam, scale_(kTitleArea)) ? HTCAPTION : HTCLIENT;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_DPICHANGED:
        // Moved to a monitor of another scale: the window takes it.
        TakeScale(Scale(LOWORD(wParam)));
        MoveToOfferedPlace(window_, lParam);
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
    const Scale& S = scale_;
    PaintFrame(dc, strip_, S(kTitleArea), S(RECT{0, 21, kWidth, kHeight}), labelFont_,
               sigilano::Utf8ToWide(words::kAboutTitleText).c_str(), {S(5), S(3)});
    DrawPicture(dc, banner_, S(RECT{3, 484, 3 + 462, 484 + 55}));
    ::EndPaint(window_, &paint);
}
