#include "win/Unit1.h"

#include "win/Application.h"
#include "win/Controls.h"
#include "win/Pictures.h"
#include "win/Unit2.h"

#include "cipher/Wipe.h"
#include "memo/Memo.h"
#include "message/Errors.h"
#include "message/Files.h"
#include "message/windows/Wide.h"
#include "words/Words.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cwchar>
#include <optional>
#include <stdexcept>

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

// The title strip and the title text on it.
// The window's size, which its strips and frame span.
constexpr int kWidth = 798;
constexpr int kHeight = 656;
constexpr RECT kTitleArea{0, 0, kWidth, 21};

std::u16string_view Utf16(const std::wstring& text) {
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

// The memo's text read for a step; the copy of it the control gives goes at
// once. The edit control keeps CR LF between lines.
memo::Memo8 ReadMemo(HWND control) {
    return memo::ReadMemo({Utf16(ControlText(control)), sigilano::LineEnds::Keep});
}

// The memo holds the text up to its first NUL, with the edit control's own
// CR LF line breaks as they are; false when the control refuses it.
bool SetMemoText8(HWND memo, const std::string& bytes) {
    const std::u16string text = sigilano::AnsiToUtf16(sigilano::CutAtNul(bytes));
    return ::SetWindowTextW(memo, reinterpret_cast<const wchar_t*>(text.c_str())) != 0;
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
    const std::wstring filter =
        Utf8ToWide(words::FileFilter()) + L'\0' + Utf8ToWide(words::kFileFilterPattern) + L'\0';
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

} // namespace

TForm1::TForm1() {
    Form1 = this; // set before the window is built, as the window variables are
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    RegisterWindowClass(kClassName, FormProcedure<TForm1>,
                        static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)), MainIcon(32),
                        MainIcon(16));

    white_ = ::CreateSolidBrush(kWhite);
    font_ = MakeFont(L"Tahoma", 11, false);
    boldFont_ = MakeFont(L"Tahoma", 11, true);
    memoFont_ = MakeFont(L"Tahoma", 13, false);
    strip_ = LoadBitmapPicture(L"TITULO");
    minimise_ = LoadBitmapPicture(L"MINIMIZAR");
    close_ = LoadBitmapPicture(L"CERRAR");
    emblem_ = LoadJpegPicture(L"EMBLEMA", 161, 145);
    if (!strip_ || !minimise_ || !close_ || !emblem_)
        throw sigilano::EInvalidOperation(std::string(words::kMainPicturesMissing));

    // A popup: no frame, no title bar, no system buttons; a taskbar button
    // with the system menu's minimise, restore and close. It paints under
    // its children too (no WS_CLIPCHILDREN): the group box leaves the white
    // inside it to the window.
    window_ =
        ::CreateWindowExW(WS_EX_APPWINDOW, kClassName, Utf8ToWide(words::kMainWindowTitle).c_str(),
                          WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, kWidth, kHeight, nullptr,
                          nullptr, instance, this);
    if (!window_) throw sigilano::EInvalidOperation(std::string(words::kMainWindowNotCreated));

    // The pictures that act are controls of their own, named for a screen
    // reader; they do not take the focus.
    Minimizar = CreateControl(window_, L"STATIC", Utf8ToWide(words::kMinimiseName).c_str(),
                              SS_OWNERDRAW | SS_NOTIFY, 759, 2, 16, 15, nullptr, kMinimizar);
    Cerrar = CreateControl(window_, L"STATIC", Utf8ToWide(words::kCloseName).c_str(),
                           SS_OWNERDRAW | SS_NOTIFY, 777, 2, 16, 15, nullptr, kCerrar);

    // The right-hand column (Panel1 at 602, 21) and the memo (in Panel2 at
    // 0, 21), placed in the window itself; created in tab order.
    CreateControl(window_, L"BUTTON", Utf8ToWide(words::kPasswordGroup).c_str(), BS_GROUPBOX, 610,
                  24, 183, 45, font_);
    TPassword = CreateControl(window_, L"EDIT", L"", WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, 617,
                              40, 168, 21, font_, kTPassword, WS_EX_CLIENTEDGE);
    ::SendMessageW(TPassword, EM_SETPASSWORDCHAR, L'*', 0);
    ::SendMessageW(TPassword, EM_SETLIMITTEXT, 0, 0);

    struct ButtonRow {
        HWND* button;
        int id;
        std::string_view caption;
        const wchar_t* glyph;
        int top;
    } rows[] = {
        {&BitBtn1, kBitBtn1, words::kEncryptCaption, L"ENCRIPTAR", 53},
        {&BitBtn2, kBitBtn2, words::kDecryptCaption, L"DESENCRIPTAR", 134},
        {&BitBtn3, kBitBtn3, words::kOpenCaption, L"ABRIR", 215},
        {&BitBtn4, kBitBtn4, words::kSaveCaption, L"GUARDAR", 297},
        {&BitBtn5, kBitBtn5, words::kAboutCaption, L"INFORMACION", 378},
    };
    for (const ButtonRow& row : rows) {
        *row.button = CreateControl(window_, L"BUTTON", Utf8ToWide(row.caption).c_str(),
                                    WS_TABSTOP | BS_PUSHBUTTON, 609, 21 + row.top, 181, 77,
                                    boldFont_, row.id);
        // The glyph above the caption, its lower left colour transparent.
        const HBITMAP glyph = LoadBitmapPicture(row.glyph);
        if (!glyph) throw sigilano::EInvalidOperation(std::string(words::kGlyphMissing));
        BUTTON_IMAGELIST images{};
        images.himl = ::ImageList_Create(48, 48, ILC_COLOR24 | ILC_MASK, 1, 0);
        ::ImageList_AddMasked(images.himl, glyph, LowerLeftColour(glyph));
        ::DeleteObject(glyph);
        images.margin = {0, 0, 0, 4};
        images.uAlign = BUTTON_IMAGELIST_ALIGN_TOP;
        ::SendMessageW(*row.button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
    }

    Texto = CreateControl(window_, L"EDIT", L"",
                          WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                          3, 23, 599, 612, memoFont_, kTexto);
    ::SendMessageW(Texto, EM_SETLIMITTEXT, 0, 0); // no limit of the window's own
    MemoKeys(Texto);

    // Tooltips for the two fields.
    const HWND tips = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                        WS_POPUP | TTS_ALWAYSTIP | TTS_NOFADE | TTS_NOANIMATE, 0, 0,
                                        0, 0, window_, nullptr, instance, nullptr);
    ::SendMessageW(tips, TTM_SETMAXTIPWIDTH, 0, 400);
    // The tooltip control keeps a pointer to each text: they live with the window.
    passwordHint_ = Utf8ToWide(words::kPasswordHint);
    memoHint_ = Utf8ToWide(words::kMemoHint);
    for (const auto& [field, hint] : {std::pair{TPassword, &passwordHint_}, {Texto, &memoHint_}}) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(field);
        tool.lpszText = hint->data();
        ::SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }

    // The credits text presses like the title strip: where it is drawn.
    const std::wstring credits = Utf8ToWide(words::kCreditsText);
    const HDC dc = ::GetDC(window_);
    const HGDIOBJ old = ::SelectObject(dc, boldFont_);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, credits.c_str(), static_cast<int>(credits.size()), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(window_, dc);
    credits_ = {3, 639, 3 + extent.cx, 639 + extent.cy};
}

TForm1::~TForm1() {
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
        const POINT place = CentredOnDesktop(kWidth, kHeight);
        ::SetWindowPos(window_, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    ::ShowWindow(window_, showCommand);
    ::UpdateWindow(window_);
    ::SetFocus(TPassword);
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (HandleTitleStrip(window_, message, wParam)) return 0;
    switch (message) {
    case WM_NCHITTEST: {
        // The title strip, the title text and the credits text move the
        // window, as a title bar does.
        if (InArea(window_, lParam, kTitleArea) || InArea(window_, lParam, credits_))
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
        switch (LOWORD(wParam)) {
        case kBitBtn1:
            BitBtn1Click();
            break;
        case kBitBtn2:
            BitBtn2Click();
            break;
        case kBitBtn3:
            BitBtn3Click();
            break;
        case kBitBtn4:
            BitBtn4Click();
            break;
        case kBitBtn5:
            BitBtn5Click();
            break;
        case kMinimizar:
            MinimizarClick();
            break;
        case kCerrar:
            CerrarClick();
            break;
        default:
            break; // Enter and Esc press no button: there is no default one
        }
        return 0;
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
    DrawPicture(dc, strip_, RECT{0, 638, kWidth, kHeight});
    PaintFrame(dc, strip_, kTitleArea, RECT{0, 21, kWidth, 638}, boldFont_,
               Utf8ToWide(words::kTitleText).c_str(), {4, 3});
    DrawPicture(dc, emblem_, RECT{618, 485, 618 + 161, 485 + 145});
    const HGDIOBJ old = ::SelectObject(dc, boldFont_);
    const std::wstring credits = Utf8ToWide(words::kCreditsText);
    ::TextOutW(dc, 3, 639, credits.c_str(), static_cast<int>(credits.size()));
    ::SelectObject(dc, old);
    ::EndPaint(window_, &paint);
}

// Minimises the program to its taskbar entry.
void TForm1::MinimizarClick() {
    if (!::IsIconic(window_)) ::ShowWindow(window_, SW_MINIMIZE);
}

// Closes the main window, which ends the program.
void TForm1::CerrarClick() {
    ::SendMessageW(window_, WM_CLOSE, 0, 0);
}

template <typename Step> void TForm1::RunStep(Step&& step) {
    memo::Outcome outcome;
    {
        const BusyCursor busy;
        outcome = step();
        if (outcome.kind == memo::Outcome::Kind::NewText)
            memo::SetMemoText(outcome.text, [this](const std::string& text) {
                return SetMemoText8(Texto, text);
            });
    }
    if (outcome.kind == memo::Outcome::Kind::Refused) {
        ShowInformationBox(Utf8ToWide(outcome.text));
        if (outcome.focusPassword) ::SetFocus(TPassword);
    }
}

// Encrypts the memo's text in place.
void TForm1::BitBtn1Click() {
    std::wstring password = ControlText(TPassword);
    AES::WipeGuard<std::wstring> wipe(password);
    RunStep([&] { return memo::Encrypt(ReadMemo(Texto), Utf16(password)); });
}

// Decrypts the armoured text in the memo in place.
void TForm1::BitBtn2Click() {
    std::wstring password = ControlText(TPassword);
    AES::WipeGuard<std::wstring> wipe(password);
    RunStep([&] { return memo::Decrypt(ReadMemo(Texto), Utf16(password)); });
}

// Asks for a file and loads it into the memo.
void TForm1::BitBtn3Click() {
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
void TForm1::BitBtn4Click() {
    const std::optional<std::wstring> path = ChooseFile(window_, lastSaved_, true);
    if (!path) {
        ShowInformationBox(Utf8ToWide(words::kSaveCancelled));
        return;
    }
    RunStep([&] { return memo::Save(sigilano::WideToUtf8(*path), ReadMemo(Texto)); });
}

// Shows the About window.
void TForm1::BitBtn5Click() {
    Form2->ShowModal();
}
