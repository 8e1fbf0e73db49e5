#include "win/Unit1.h"

#include "win/Application.h"
#include "win/Controls.h"
#include "win/Pictures.h"
#include "win/Unit2.h"

#include "errors/Errors.h"
#include "files/Files.h"
#include "memo/Memo.h"
#include "memo/Step.h"
#include "secrets/Locked.h"
#include "system/windows/Wide.h"
#include "words/Words.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cwchar>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

TForm1* Form1 = nullptr;

namespace {

using sigilano::Utf8ToWide;

const wchar_t* const kClassName = L"TForm1";

enum Id {
    kBitBtn1 = 101,
    kBitBtn2,
    kBitBtn3,
    kBitBtn4,
    kBitBtn5,
    kMinimizar = 110,
    kCerrar,
    kTPassword = 120,
    kTexto,
};

// The window as the table describes it, its size and the places it paints
// itself, at 96 dots per inch.
const layout::Window& kForm = layout::kForm1;
const layout::Control& Row(std::string_view name) {
    return layout::Find(kForm, name);
}
const int kWidth = kForm.place.width;
const int kHeight = kForm.place.height;
const RECT kTitleArea = PlaceOf(Row("Titulo").place);

std::u16string_view Utf16(const std::wstring& text) {
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

// The memo's text read for a step; the copy of it the control gives goes at
// once. The edit control keeps CR LF between lines.
memo::MemoBytes ReadMemo(HWND control) {
    return memo::ReadMemo({Utf16(ControlText(control)), sigilano::LineEnds::Keep});
}

// The memo holds the text up to its first NUL, with the edit control's own
// CR LF line breaks as they are; false when the control refuses it. An
// `undoable` text is the control's one edit to undo (Ctrl+Z brings back
// the text it replaced, and again the new one); any other empties the undo
// buffer. Either way the caret and the view are at the start, as after a
// text set afresh.
bool SetMemoText8(HWND memo, const std::string& bytes, bool undoable) {
    const std::u16string text = sigilano::AnsiToUtf16(sigilano::CutAtNul(bytes));
    const auto* wide = reinterpret_cast<const wchar_t*>(text.c_str());
    if (!undoable) {
        if (!::SetWindowTextW(memo, wide)) return false;
        ::SendMessageW(memo, EM_EMPTYUNDOBUFFER, 0, 0);
        return true;
    }
    ::SendMessageW(memo, EM_SETSEL, 0, -1);
    ::SendMessageW(memo, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wide));
    // A replacement says nothing of a text the control could not take,
    // which it leaves as it was.
    if (static_cast<std::size_t>(::GetWindowTextLengthW(memo)) != text.size()) return false;
    ::SendMessageW(memo, EM_SETSEL, 0, 0);
    ::SendMessageW(memo, EM_SCROLLCARET, 0, 0);
    return true;
}

// The system's open or save dialog, offering the path confirmed in it last;
// gives the chosen full path, or nothing when the user cancels.
std::optional<std::wstring> ChooseFile(HWND owner, std::wstring& last, bool save) {
    std::wstring name = last;
    name.resize(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    // Name and pattern, each ended by a NUL, and a NUL after the last pair.
    // The name alone: Windows' dialogs do not repeat the pattern after it.
    const std::wstring filter =
        Utf8ToWide(words::kFileFilterName) + L'\0' + Utf8ToWide(words::kFileFilterPattern) + L'\0';
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    const std::wstring extension = Utf8ToWide(words::kDefaultExtension);
    dialog.lpstrDefExt = extension.c_str();
    // No overwrite question, and the open dialog takes a name that does not
    // exist too: opening it then fails with the error that says so.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    const BOOL chosen = save ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog);
    if (!chosen) return std::nullopt;
    name.resize(name.find(L'\0'));
    last = name;
    return name;
}

// The five buttons: each one's variable and command id; the rest is the
// table's.
struct ButtonRow {
    HWND TForm1::*button;
    int id;
    std::string_view name;
};
constexpr ButtonRow kButtonRows[] = {
    {&TForm1::BitBtn1, kBitBtn1, "BitBtn1"}, {&TForm1::BitBtn2, kBitBtn2, "BitBtn2"},
    {&TForm1::BitBtn3, kBitBtn3, "BitBtn3"}, {&TForm1::BitBtn4, kBitBtn4, "BitBtn4"},
    {&TForm1::BitBtn5, kBitBtn5, "BitBtn5"},
};

// What the control of command `id` does, as the table binds it; none for
// a command no control that acts sends.
std::optional<layout::Action> ActionOfCommand(int id) {
    for (const ButtonRow& row : kButtonRows)
        if (row.id == id) return layout::ActionOf(kForm, row.name);
    if (id == kMinimizar) return layout::ActionOf(kForm, "Minimizar");
    if (id == kCerrar) return layout::ActionOf(kForm, "Cerrar");
    return std::nullopt;
}

// Gives `button` the glyph `name` above its caption at `scale`, its lower
// left colour transparent, in place of the one it had.
void SetGlyph(HWND button, const wchar_t* name, const Scale& S) {
    const HBITMAP glyph = LoadScaledPicture(name, S(48), S(48), S.TwiceSizePictures());
    if (!glyph) throw sigilano::EInvalidOperation(std::string(words::kGlyphMissing));
    BUTTON_IMAGELIST images{};
    images.himl = ::ImageList_Create(S(48), S(48), ILC_COLOR24 | ILC_MASK, 1, 0);
    ::ImageList_AddMasked(images.himl, glyph, LowerLeftColour(glyph));
    ::DeleteObject(glyph);
    images.margin = {0, 0, 0, S(4)};
    images.uAlign = BUTTON_IMAGELIST_ALIGN_TOP;
    BUTTON_IMAGELIST old{};
    const bool had = ::SendMessageW(button, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&old));
    ::SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
    if (had && old.himl) ::ImageList_Destroy(old.himl);
}

} // namespace

TForm1::TForm1() {
    Form1 = this; // set before the window is built, as the window variables are
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    RegisterWindowClass(kClassName, FormProcedure<TForm1>,
                        static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)), MainIcon(32),
                        MainIcon(16));
    white_ = ::CreateSolidBrush(kWhite);
    strip_ = LoadBitmapPicture(L"TITULO"); // drawn stretched, at any scale

    // A popup: no frame, no title bar, no system buttons; a taskbar button
    // with the system menu's minimise, restore and close. It paints under
    // its children too (no WS_CLIPCHILDREN): the group box leaves the white
    // inside it to the window. Sized, and its controls placed, at the scale
    // both windows take on the display they are built on (TakeScale, below).
    window_ =
        ::CreateWindowExW(WS_EX_APPWINDOW, kClassName, Utf8ToWide(words::kMainWindowTitle).c_str(),
                          WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, kWidth, kHeight, nullptr,
                          nullptr, instance, this);
    if (!window_) throw sigilano::EInvalidOperation(std::string(words::kMainWindowNotCreated));

    // Every place below is at 96 dots per inch. The pictures that act are
    // controls of their own, named for a screen reader; they do not take
    // the focus.
    const auto control = [&](const wchar_t* kind, const std::wstring& text, DWORD style,
                             const RECT& place, HFONT* font, int id = 0, DWORD exStyle = 0) {
        return layout_.Keep(
            CreateControl(window_, kind, text.c_str(), style, 0, 0, 0, 0, nullptr, id, exStyle),
            place, font);
    };
    const auto picture = [&](std::string_view name, int id) {
        const layout::Control& row = Row(name);
        return control(L"STATIC", Utf8ToWide(row.reader), SS_OWNERDRAW | SS_NOTIFY,
                       PlaceOf(row.place), nullptr, id);
    };
    Minimizar = picture("Minimizar", kMinimizar);
    Cerrar = picture("Cerrar", kCerrar);

    // The right-hand column (Panel1) and the memo (in Panel2), placed in the
    // window itself; created in tab order.
    const layout::Control& group = Row("GroupBox1");
    control(L"BUTTON", Utf8ToWide(group.caption), BS_GROUPBOX, PlaceOf(group.place), &font_);
    TPassword = control(L"EDIT", L"", WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL,
                        PlaceOf(Row("TPassword").place), &font_, kTPassword, WS_EX_CLIENTEDGE);
    ::SendMessageW(TPassword, EM_SETPASSWORDCHAR, L'*', 0);
    focus_.Keep(TPassword); // the first to have the focus
    ::SendMessageW(TPassword, EM_SETLIMITTEXT, 0, 0);

    for (const ButtonRow& row : kButtonRows) {
        const layout::Control& button = Row(row.name);
        this->*row.button =
            control(L"BUTTON", Utf8ToWide(button.caption), WS_TABSTOP | BS_PUSHBUTTON,
                    PlaceOf(button.place), &boldFont_, row.id);
    }

    Texto = control(L"EDIT", L"",
                    WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                    PlaceOf(Row("Texto").place), &memoFont_, kTexto);
    ::SendMessageW(Texto, EM_SETLIMITTEXT, 0, 0); // no limit of the window's own
    MemoKeys(Texto);

    // Tooltips for the two fields.
    tips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOFADE | TTS_NOANIMATE, 0, 0, 0, 0,
                              window_, nullptr, instance, nullptr);
    // The tooltip control keeps a pointer to each text: they live with the window.
    passwordHint_ = Utf8ToWide(Row("TPassword").hint);
    memoHint_ = Utf8ToWide(Row("Texto").hint);
    for (const auto& [field, hint] : {std::pair{TPassword, &passwordHint_}, {Texto, &memoHint_}}) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(field);
        tool.lpszText = hint->data();
        ::SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }

    TakeScale(Scale::OfWindows());
}

void TForm1::TakeScale(const Scale& S) {
    // The fonts and pictures at the new scale first; the old ones go once
    // no control holds them.
    const bool twice = S.TwiceSizePictures();
    const auto scaled = [&](std::string_view name) {
        const layout::Control& row = Row(name);
        return LoadScaledPicture(PictureResource(row.picture).c_str(), S(row.place.width),
                                 S(row.place.height), twice);
    };
    const HBITMAP minimise = scaled("Minimizar");
    const HBITMAP close = scaled("Cerrar");
    const layout::Control& emblemRow = Row("Image1");
    const HBITMAP emblem = LoadJpegPicture(PictureResource(emblemRow.picture).c_str(),
                                           S(emblemRow.place.width), S(emblemRow.place.height));
    if (!strip_ || !minimise || !close || !emblem) {
        for (const HBITMAP picture : {minimise, close, emblem})
            if (picture) ::DeleteObject(picture);
        throw sigilano::EInvalidOperation(std::string(words::kMainPicturesMissing));
    }
    const HGDIOBJ old[] = {std::exchange(minimise_, minimise),
                           std::exchange(close_, close),
                           std::exchange(emblem_, emblem),
                           std::exchange(font_, MakeFont(kForm.font, S)),
                           std::exchange(boldFont_, MakeFont(Row("BitBtn1").font, S)),
                           std::exchange(memoFont_, MakeFont(Row("Texto").font, S))};
    scale_ = S;

    ::SetWindowPos(window_, nullptr, 0, 0, S(kWidth), S(kHeight),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    layout_.Place(S);
    for (const ButtonRow& row : kButtonRows)
        SetGlyph(this->*row.button, PictureResource(Row(row.name).picture).c_str(), S);
    ::SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, S(400));

    // The credits text presses like the title strip: where it is drawn.
    const layout::Control& label = Row("Label1");
    const std::wstring credits = Utf8ToWide(label.caption);
    const HDC dc = ::GetDC(window_);
    const HGDIOBJ font = ::SelectObject(dc, boldFont_);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, credits.c_str(), static_cast<int>(credits.size()), &extent);
    ::SelectObject(dc, font);
    ::ReleaseDC(window_, dc);
    credits_ = {S(label.place.left), S(label.place.top), S(label.place.left) + extent.cx,
                S(label.place.top) + extent.cy};

    for (const HGDIOBJ object : old)
        if (object) ::DeleteObject(object);
    ::InvalidateRect(window_, nullptr, TRUE);
}

TForm1::~TForm1() {
    for (HWND button : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5}) {
        BUTTON_IMAGELIST glyph{};
        if (button && ::SendMessageW(button, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&glyph)))
            ::ImageList_Destroy(glyph.himl);
    }
    if (window_) ::DestroyWindow(window_);
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(font_), static_cast<HGDIOBJ>(boldFont_),
                           static_cast<HGDIOBJ>(memoFont_), static_cast<HGDIOBJ>(strip_),
                           static_cast<HGDIOBJ>(minimise_), static_cast<HGDIOBJ>(close_),
                           static_cast<HGDIOBJ>(emblem_), static_cast<HGDIOBJ>(white_)})
        if (object) ::DeleteObject(object);
    Form1 = nullptr;
}

void TForm1::Show(int showCommand) {
    if (!shownBefore_) {
        shownBefore_ = true;
        const POINT place = CentredOnDesktop(scale_(kWidth), scale_(kHeight));
        ::SetWindowPos(window_, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    ::ShowWindow(window_, showCommand); // activated, it gives the password field the focus
    ::UpdateWindow(window_);
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (HandleTitleStrip(window_, message, wParam)) return 0;
    if (focus_.Handle(window_, message, wParam)) return 0;
    switch (message) {
    case WM_NCHITTEST: {
        // The title strip, the title text and the credits text move the
        // window, as a title bar does.
        if (InArea(window_, lParam, scale_(kTitleArea)) || InArea(window_, lParam, credits_))
            return HTCAPTION;
        return HTCLIENT;
    }
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT: {
        // Also what a themed control asks for to show behind itself.
        RECT client;
        ::GetClientRect(window_, &client);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, white_);
        return 1;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        DrawPicture(item->hDC, item->CtlID == kCerrar ? close_ : minimise_, item->rcItem);
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // The column is white: the group box and the buttons show the
        // window's background around them.
        ::SetBkColor(reinterpret_cast<HDC>(wParam), kWhite);
        return reinterpret_cast<LRESULT>(white_);
    case WM_COMMAND:
        // The control's action, as the table binds it. Enter and Esc press
        // no button: there is no default one.
        if (const std::optional<layout::Action> action = ActionOfCommand(LOWORD(wParam)))
            Press(*action);
        return 0;
    case WM_DPICHANGED:
        // Moved to a monitor of another scale: the window takes it.
        TakeScale(Scale(LOWORD(wParam)));
        MoveToOfferedPlace(window_, lParam);
        return 0;
    case WM_GETMINMAXINFO: {
        // Maximised (as a shortcut may ask), the frameless window fills the
        // work area of its monitor, as a framed one does, and leaves the
        // taskbar in sight; the system's own would cover the whole monitor.
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (::GetMonitorInfoW(::MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            limits->ptMaxPosition = {monitor.rcWork.left - monitor.rcMonitor.left,
                                     monitor.rcWork.top - monitor.rcMonitor.top};
            limits->ptMaxSize = {monitor.rcWork.right - monitor.rcWork.left,
                                 monitor.rcWork.bottom - monitor.rcWork.top};
        }
        return 0;
    }
    case WM_CLOSE:
        // The main window's close ends the program, unasked; nothing is saved.
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(window_, message, wParam, lParam);
    }
}

void TForm1::Paint() {
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(window_, &paint);
    const Scale& S = scale_;
    DrawPicture(dc, strip_, S(PlaceOf(Row("Status").place)));
    const layout::Control& title = Row("Label2");
    PaintFrame(dc, strip_, S(kTitleArea), S(PlaceOf(Row("Shape1").place)), boldFont_,
               Utf8ToWide(title.caption).c_str(), {S(title.place.left), S(title.place.top)});
    DrawPicture(dc, emblem_, S(PlaceOf(Row("Image1").place)));
    const HGDIOBJ old = ::SelectObject(dc, boldFont_);
    const layout::Control& label = Row("Label1");
    const std::wstring credits = Utf8ToWide(label.caption);
    ::TextOutW(dc, S(label.place.left), S(label.place.top), credits.c_str(),
               static_cast<int>(credits.size()));
    ::SelectObject(dc, old);
    ::EndPaint(window_, &paint);
}

// Runs what the table binds the pressed control to.
void TForm1::Press(layout::Action action) {
    layout::RunAction(*this, action);
}

// Minimises the program to its taskbar entry.
void TForm1::MinimizarClick() {
    if (!::IsIconic(window_)) ::ShowWindow(window_, SW_MINIMIZE);
}

// Closes the main window, which ends the program.
void TForm1::CerrarClick() {
    ::SendMessageW(window_, WM_CLOSE, 0, 0);
}

// The main window as the memo's steps see it (memo/Step.h).
class TForm1::StepHost : public memo::StepHost {
public:
    explicit StepHost(TForm1& form) : form_(form) {}
    // The wait cursor, and back to the one before it. The window is painted
    // before the step starts, since it cannot paint while the step runs: a
    // file dialog just closed over it would otherwise stay in its picture
    // until a long load ends.
    void SetBusy(bool busy) override {
        previous_ = ::SetCursor(busy ? ::LoadCursorW(nullptr, IDC_WAIT) : previous_);
        if (busy) PaintNow(form_.window_);
    }
    bool SetMemoText(const std::string& text, bool undoable) override {
        return SetMemoText8(form_.Texto, text, undoable);
    }
    void ShowInformation(const std::string& text) override { ShowInformationBox(Utf8ToWide(text)); }
    void FocusPassword() override { ::SetFocus(form_.TPassword); }

private:
    TForm1& form_;
    HCURSOR previous_ = nullptr;
};

void TForm1::RunStep(const std::function<memo::Outcome()>& step) {
    StepHost host(*this);
    memo::RunStep(host, step);
}

// Encrypts the memo's text in place.
void TForm1::EncryptClick() {
    std::wstring password = ControlText(TPassword);
    const sigilano::SecretGuard wipe(password);
    RunStep([&] { return memo::Encrypt(ReadMemo(Texto), Utf16(password)); });
}

// Decrypts the armoured text in the memo in place.
void TForm1::DecryptClick() {
    std::wstring password = ControlText(TPassword);
    const sigilano::SecretGuard wipe(password);
    RunStep([&] { return memo::Decrypt(ReadMemo(Texto), Utf16(password)); });
}

// Asks for a file and loads it into the memo.
void TForm1::OpenClick() {
    const std::optional<std::wstring> path = ChooseFile(window_, lastOpened_, false);
    if (!path) {
        ShowInformationBox(Utf8ToWide(words::kLoadCancelled));
        return;
    }
    LoadFile(*path);
}

void TForm1::LoadFile(const std::wstring& path) {
    RunStep([&] { return memo::Load(sigilano::WideToUtf8(path), ReadMemo(Texto)); });
}

void TForm1::OpenAtStart(const std::wstring& path) {
    const std::wstring full = Utf8ToWide(sigilano::FullPath(sigilano::WideToUtf8(path)));
    lastOpened_ = lastSaved_ = full;
    Dispatch([&] { LoadFile(full); });
}

// Asks for a file name and saves the memo's text there.
void TForm1::SaveClick() {
    const std::optional<std::wstring> path = ChooseFile(window_, lastSaved_, true);
    if (!path) {
        ShowInformationBox(Utf8ToWide(words::kSaveCancelled));
        return;
    }
    RunStep([&] { return memo::Save(sigilano::WideToUtf8(*path), ReadMemo(Texto)); });
}

// Shows the About window.
void TForm1::AboutClick() {
    Form2->ShowModal();
}
