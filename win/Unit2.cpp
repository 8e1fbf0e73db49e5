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
// The window as the table describes it, its size and the places it paints
// itself, at 96 dots per inch.
const layout::Window& kForm = layout::kForm2;
const layout::Control& Row(std::string_view name) {
    return layout::Find(kForm, name);
}
const int kWidth = kForm.place.width;
const int kHeight = kForm.place.height;
const RECT kTitleArea = PlaceOf(Row("Titulo").place);

// The edit control breaks lines at CR LF.
std::wstring Joined(const auto& lines) {
    return sigilano::Utf8ToWide(words::JoinLines(lines, "\r\n"));
}

// Whether the last line of `memo`'s text that holds anything ends above the
// memo's bottom: every line is in sight.
bool ShowsWhole(HWND memo) {
    RECT client{};
    ::GetClientRect(memo, &client);
    const HDC dc = ::GetDC(memo);
    const HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(memo, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(memo, dc);
    for (auto line = ::SendMessageW(memo, EM_GETLINECOUNT, 0, 0) - 1; line >= 0; --line) {
        const auto first = ::SendMessageW(memo, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
        if (::SendMessageW(memo, EM_LINELENGTH, static_cast<WPARAM>(first), 0) == 0) continue;
        // Out of sight, a character's place may be given as -1.
        const auto place = ::SendMessageW(memo, EM_POSFROMCHAR, static_cast<WPARAM>(first), 0);
        const int top = static_cast<short>(HIWORD(place));
        return top >= 0 && top + metrics.tmHeight <= client.bottom;
    }
    return true;
}

} // namespace

TForm2::TForm2(HWND owner) : owner_(owner) {
    Form2 = this; // set before the window is built, as the window variables are
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    RegisterWindowClass(kClassName, FormProcedure<TForm2>,
                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));

    strip_ = LoadBitmapPicture(L"TITULO"); // drawn stretched, at any scale

    // Owned by the main window: above it, no taskbar button of its own.
    // Sized, and its controls placed, at the scale both windows take on the
    // display they are built on (TakeScale, below).
    window_ = ::CreateWindowExW(
        0, kClassName, sigilano::Utf8ToWide(words::kAboutWindowTitle).c_str(),
        WS_POPUP | WS_CLIPCHILDREN, 0, 0, kWidth, kHeight, owner, nullptr, instance, this);
    if (!window_) throw sigilano::EInvalidOperation(std::string(words::kAboutWindowNotCreated));

    // Places at 96 dots per inch.
    const layout::Control& close = Row("Cerrar");
    Cerrar =
        layout_.Keep(CreateControl(window_, L"STATIC", sigilano::Utf8ToWide(close.reader).c_str(),
                                   SS_OWNERDRAW | SS_NOTIFY, 0, 0, 0, 0, nullptr, kCerrarId),
                     PlaceOf(close.place));
    const auto memo = [&](std::string_view name, const std::wstring& text) {
        return layout_.Keep(CreateControl(window_, L"EDIT", text.c_str(),
                                          WS_TABSTOP | ES_MULTILINE | ES_READONLY, 0, 0, 0, 0,
                                          nullptr),
                            PlaceOf(Row(name).place), &font_);
    };
    Memo1 = memo("Memo1", Joined(words::kAboutLines));
    Memo2 = memo("Memo2", Joined(words::kSampleLines));
    // Esc closes the window from either memo, as its close picture does.
    MemoKeys(Memo1, EscapeKey::ClosesWindow);
    MemoKeys(Memo2, EscapeKey::ClosesWindow);
    focus_.Keep(Memo1);

    TakeScale(Scale::OfWindows());
}

void TForm2::TakeScale(const Scale& S) {
    // The fonts and pictures at the new scale first; the old ones go once
    // no control holds them.
    const layout::Control& closeRow = Row("Cerrar");
    const layout::Control& bannerRow = Row("Image1");
    const HBITMAP close =
        LoadScaledPicture(PictureResource(closeRow.picture).c_str(), S(closeRow.place.width),
                          S(closeRow.place.height), S.TwiceSizePictures());
    const HBITMAP banner = LoadJpegPicture(PictureResource(bannerRow.picture).c_str(),
                                           S(bannerRow.place.width), S(bannerRow.place.height));
    if (!strip_ || !close || !banner) {
        for (const HBITMAP picture : {close, banner})
            if (picture) ::DeleteObject(picture);
        throw sigilano::EInvalidOperation(std::string(words::kAboutPicturesMissing));
    }
    const HGDIOBJ old[] = {std::exchange(close_, close), std::exchange(banner_, banner),
                           std::exchange(font_, MakeFont(Row("Memo1").font, S)),
                           std::exchange(labelFont_, MakeFont(Row("Label2").font, S))};
    scale_ = S;
    ::SetWindowPos(window_, nullptr, 0, 0, S(kWidth), S(kHeight),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    layout_.Place(S);
    for (const HGDIOBJ object : old)
        if (object) ::DeleteObject(object);
    // The About text was laid out in lines for Windows' MS Sans Serif at 96
    // dots per inch. Where that face draws wider (wine's) some lines wrap,
    // and where it comes only in larger sizes (the bitmap face of a system
    // set above 96 dots per inch) all do: the last lines would fall below
    // the memo, the dedication out of sight. The main window's scalable face
    // then stands in, a pixel smaller at a time down to three quarters of
    // the size, until every line shows.
    const layout::Font& face = Row("Memo1").font;
    const std::wstring standIn = sigilano::Utf8ToWide(layout::kTahoma.face);
    for (int pixels = S(face.pixels); !ShowsWhole(Memo1) && pixels * 4 > S(face.pixels) * 3;
         --pixels) {
        const HFONT other = MakeFont(standIn.c_str(), pixels, face.bold);
        for (const HWND memo : {Memo1, Memo2})
            ::SendMessageW(memo, WM_SETFONT, reinterpret_cast<WPARAM>(other), TRUE);
        ::DeleteObject(std::exchange(font_, other));
    }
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
        // default button, so Enter leaves the window open; Esc closes it.
        if (LOWORD(wParam) == kCerrarId || LOWORD(wParam) == IDCANCEL) CerrarClick();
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
    const layout::Control& title = Row("Label2");
    PaintFrame(dc, strip_, S(kTitleArea), S(PlaceOf(Row("Shape1").place)), labelFont_,
               sigilano::Utf8ToWide(title.caption).c_str(),
               {S(title.place.left), S(title.place.top)});
    DrawPicture(dc, banner_, S(PlaceOf(Row("Image1").place)));
    ::EndPaint(window_, &paint);
}
