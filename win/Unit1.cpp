#include "win/Unit1.h"

#include "win/Application.h"
#include "win/Controls.h"
#include "win/Pictures.h"
#include "win/Unit2.h"

#include "cipher/Wipe.h"
#include "message/Errors.h"
#include "message/Files.h"
#include "message/Message.h"
#include "message/Text.h"
#include "message/windows/Wide.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cwchar>
#include <optional>
#include <stdexcept>

TForm1* Form1 = nullptr;

const wchar_t* const TForm1::kWindowTitle =
    L"Sigilano                       Encriptaci\u00f3n de Texto Segura - [Estandard AES - 256] "
    L"Criptograf\u00eda Sim\u00e9trica";
const wchar_t* const TForm1::kTitleText =
    L"Sigilano v1.0  -  Encriptaci\u00f3n de Texto Seguro - [Estandard AES - 256] "
    L"Criptograf\u00eda Sim\u00e9trica";
const wchar_t* const TForm1::kCreditsText =
    L"Dise\u00f1o y programaci\u00f3n: equipo de desarrollo de Sigilano - Diciembre de 2026"
    L"                    "
    L"Programa gratuito, de libre distribuci\u00f3n";
const wchar_t* const TForm1::kPasswordRequired = L"Se requiere de un password para continuar";
const wchar_t* const TForm1::kLoadCancelled = L"Error al cargar el archivo";
const wchar_t* const TForm1::kSaveCancelled = L"Error al guardar el archivo";

namespace {

const wchar_t* const kClassName = L"TForm1";
const wchar_t* const kPasswordHint =
    L"El password de Cifrado/Descifrado debera ser siempre el mismo";
const wchar_t* const kMemoHint =
    L"Escribe cualquier mensaje en esta \u00e1rea y oprime el bot\u00f3n de cifrado/descifrado "
    L"para realizar la acci\u00f3n seleccionada";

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
constexpr RECT kTitleArea{0, 0, 798, 21};

std::u16string_view AsUtf16(const std::wstring& text) {
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

// The words for a character the 8-bit set lacks, naming where it stands.
std::wstring RefusalText(const sigilano::EEncodingError& error) {
    const std::wstring where = L"l\u00ednea " + std::to_wstring(error.Line()) + L", columna " +
                               std::to_wstring(error.Column());
    if (error.CodePoint() == 0) return L"El texto no es UTF-8 v\u00e1lido (" + where + L")";
    wchar_t code[16];
    std::swprintf(code, 16, L"U+%04X", static_cast<unsigned>(error.CodePoint()));
    return L"El car\u00e1cter \u00ab" + Wide(sigilano::Utf8Character(error.CodePoint())) +
           L"\u00bb (" + code + L") de la " + where +
           L" no existe en el juego de caracteres de 8 bits (Windows-1252)";
}

// The memo's text as 8-bit bytes (the edit control keeps CR LF between
// lines), or nothing after telling the user which character stands in the
// way.
std::optional<std::string> MemoText8(HWND memo) {
    try {
        return sigilano::Utf16ToAnsi(AsUtf16(ControlText(memo)));
    } catch (const sigilano::EEncodingError& error) {
        ShowInformationBox(RefusalText(error) +
                           L".\n\nCambie o quite ese car\u00e1cter y vuelva a intentarlo.");
        return std::nullopt;
    }
}

// The password as 8-bit bytes. The refusal names no character of it: a
// password is never shown.
std::optional<std::string> Password8(HWND field) {
    std::wstring password = ControlText(field);
    std::optional<std::string> result;
    try {
        result = sigilano::Utf16ToAnsi(AsUtf16(password));
    } catch (const sigilano::EEncodingError&) {
        ShowInformationBox(L"El password tiene un car\u00e1cter que no existe en el juego de "
                           L"caracteres de 8 bits (Windows-1252). C\u00e1mbielo para continuar.");
    }
    AES::Wipe(password.data(), password.size() * sizeof(wchar_t));
    return result;
}

// The memo holds the text up to its first NUL, with the edit control's own
// CR LF line breaks as they are.
void SetMemoText8(HWND memo, std::string_view bytes) {
    const std::u16string text = sigilano::AnsiToUtf16(sigilano::CutAtNul(bytes));
    if (!::SetWindowTextW(memo, reinterpret_cast<const wchar_t*>(text.c_str())))
        throw sigilano::EInvalidOperation("Text exceeds memo capacity");
}

// The system's open or save dialog, offering the path confirmed in it last;
// gives the chosen full path, or nothing when the user cancels.
std::optional<std::wstring> ChooseFile(HWND owner, std::wstring& last, bool save) {
    std::wstring name = last;
    name.resize(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = L"Archivo de Texto (*.txt)\0*.txt\0";
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrDefExt = L"txt";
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
        throw sigilano::EInvalidOperation("The main window's pictures are missing");

    // A popup: no frame, no title bar, no system buttons; a taskbar button
    // with the system menu's minimise, restore and close. It paints under
    // its children too (no WS_CLIPCHILDREN): the group box leaves the white
    // inside it to the window.
    window_ = ::CreateWindowExW(WS_EX_APPWINDOW, kClassName, kWindowTitle,
                                WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 798, 656, nullptr,
                                nullptr, instance, this);
    if (!window_) throw sigilano::EInvalidOperation("The main window cannot be created");

    // The pictures that act are controls of their own, named for a screen
    // reader; they do not take the focus.
    Minimizar = CreateControl(window_, L"STATIC", L"Minimizar", SS_OWNERDRAW | SS_NOTIFY, 759, 2,
                              16, 15, nullptr, kMinimizar);
    Cerrar = CreateControl(window_, L"STATIC", L"Cerrar", SS_OWNERDRAW | SS_NOTIFY, 777, 2, 16, 15,
                           nullptr, kCerrar);

    // The right-hand column (Panel1 at 602, 21) and the memo (in Panel2 at
    // 0, 21), placed in the window itself; created in tab order.
    CreateControl(window_, L"BUTTON", L" Password - Cifrado/Descifrado ", BS_GROUPBOX, 610, 24, 183,
                  45, font_);
    TPassword = CreateControl(window_, L"EDIT", L"", WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, 617,
                              40, 168, 21, font_, kTPassword, WS_EX_CLIENTEDGE);
    ::SendMessageW(TPassword, EM_SETPASSWORDCHAR, L'*', 0);
    ::SendMessageW(TPassword, EM_SETLIMITTEXT, 0, 0);

    struct ButtonRow {
        HWND* button;
        int id;
        const wchar_t* caption;
        const wchar_t* glyph;
        int top;
    } rows[] = {
        {&BitBtn1, kBitBtn1, L"&Encriptar Mensaje", L"ENCRIPTAR", 53},
        {&BitBtn2, kBitBtn2, L"&DesEncriptar Mensaje", L"DESENCRIPTAR", 134},
        {&BitBtn3, kBitBtn3, L"&Abrir Archivo Encriptado", L"ABRIR", 215},
        {&BitBtn4, kBitBtn4, L"&Guardar Archivo Encriptado", L"GUARDAR", 297},
        {&BitBtn5, kBitBtn5, L"&Informaci\u00f3n del Programa", L"INFORMACION", 378},
    };
    for (const ButtonRow& row : rows) {
        *row.button = CreateControl(window_, L"BUTTON", row.caption, WS_TABSTOP | BS_PUSHBUTTON,
                                    609, 21 + row.top, 181, 77, boldFont_, row.id);
        // The glyph above the caption, its lower left colour transparent.
        const HBITMAP glyph = LoadBitmapPicture(row.glyph);
        if (!glyph) throw sigilano::EInvalidOperation("A button's glyph is missing");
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
    for (const auto& [field, hint] : {std::pair{TPassword, kPasswordHint}, {Texto, kMemoHint}}) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(field);
        tool.lpszText = const_cast<wchar_t*>(hint);
        ::SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }

    // The credits text presses like the title strip: where it is drawn.
    const HDC dc = ::GetDC(window_);
    const HGDIOBJ old = ::SelectObject(dc, boldFont_);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, kCreditsText, static_cast<int>(wcslen(kCreditsText)), &extent);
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
        const POINT place = CentredOnDesktop(798, 656);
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
    DrawPicture(dc, strip_, RECT{0, 638, 798, 656});
    PaintFrame(dc, strip_, kTitleArea, RECT{0, 21, 798, 638}, boldFont_, kTitleText, {4, 3});
    DrawPicture(dc, emblem_, RECT{618, 485, 618 + 161, 485 + 145});
    const HGDIOBJ old = ::SelectObject(dc, boldFont_);
    ::TextOutW(dc, 3, 639, kCreditsText, static_cast<int>(wcslen(kCreditsText)));
    ::SelectObject(dc, old);
    ::EndPaint(window_, &paint);
}

void TForm1::MinimizarClick() {
    if (!::IsIconic(window_)) ::ShowWindow(window_, SW_MINIMIZE);
}

void TForm1::CerrarClick() {
    ::SendMessageW(window_, WM_CLOSE, 0, 0);
}

void TForm1::TransformMemo(std::string (*operation)(std::string_view, std::string_view)) {
    if (::GetWindowTextLengthW(TPassword) == 0) {
        ShowInformationBox(kPasswordRequired);
        ::SetFocus(TPassword);
        return;
    }
    const std::optional<std::string> text = MemoText8(Texto);
    if (!text) return;
    std::optional<std::string> password = Password8(TPassword);
    if (!password) return;
    AES::WipeGuard<std::string> wipePassword(*password);

    const BusyCursor busy;
    const std::string result = operation(*text, *password);
    if (result != *text) SetMemoText8(Texto, result);
}

void TForm1::BitBtn1Click() {
    TransformMemo(&sigilano::EncryptMessage);
}

// The memo holds the text up to its first NUL; that is all it is asked for.
void TForm1::BitBtn2Click() {
    TransformMemo(&sigilano::DecryptMessageText);
}

void TForm1::BitBtn3Click() {
    const std::optional<std::wstring> path = ChooseFile(window_, lastOpened_, false);
    if (!path) {
        ShowInformationBox(kLoadCancelled);
        return;
    }
    LoadFile(*path);
}

void TForm1::LoadFile(const std::wstring& path) {
    const BusyCursor busy;
    // A UTF-8 letter is converted to the 8-bit set; a character the set
    // lacks is named and the file is not loaded.
    std::string text;
    try {
        text = sigilano::NormalizeLineBreaks(
            sigilano::FileTextToAnsi(sigilano::ReadFileBytes(sigilano::WideToUtf8(path))));
    } catch (const sigilano::EEncodingError& error) {
        ShowInformationBox(RefusalText(error) + L".\n\nEl archivo no se ha cargado.");
        return;
    }
    // An unchanged text is left alone (with its cursor and undo); a memo
    // holding a character the 8-bit set lacks differs from any file.
    std::optional<std::string> current;
    try {
        current = sigilano::Utf16ToAnsi(AsUtf16(ControlText(Texto)));
    } catch (const sigilano::EEncodingError&) {
    }
    if (current && sigilano::CutAtNul(text) == *current) return;
    try {
        SetMemoText8(Texto, text);
    } catch (const std::bad_alloc&) {
        throw sigilano::EInvalidOperation("Text exceeds memo capacity");
    }
}

void TForm1::OpenAtStart(const std::wstring& path) {
    const std::wstring full = Wide(sigilano::FullPath(sigilano::WideToUtf8(path)));
    lastOpened_ = lastSaved_ = full;
    Dispatch([&] { LoadFile(full); });
}

void TForm1::BitBtn4Click() {
    const std::optional<std::wstring> path = ChooseFile(window_, lastSaved_, true);
    if (!path) {
        ShowInformationBox(kSaveCancelled);
        return;
    }
    const std::optional<std::string> text = MemoText8(Texto);
    if (!text) return;
    const BusyCursor busy;
    sigilano::ReplaceFile(sigilano::WideToUtf8(*path), *text);
}

void TForm1::BitBtn5Click() {
    Form2->ShowModal();
}
