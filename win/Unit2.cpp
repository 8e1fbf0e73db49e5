#include "win/Unit2.h"

#include "win/Application.h"
#include "win/Controls.h"
#include "win/Pictures.h"

#include "message/Errors.h"

TForm2* Form2 = nullptr;

namespace {

const wchar_t* const kClassName = L"TForm2";
constexpr int kCerrarId = 110;
constexpr RECT kTitleArea{0, 0, 468, 21};

std::wstring Joined(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines)
        text += line + L"\r\n";
    return text;
}

} // namespace

const std::vector<std::wstring>& TForm2::AboutLines() {
    // Nine lines end in one space, and line 8 has two spaces after "cifrado":
    // the text is shown exactly as it was written.
    static const std::vector<std::wstring> lines = {
        L"Programaci\u00f3n y dise\u00f1o:",
        L"Ing. en Sistemas, equipo de desarrollo de Sigilano",
        L"Desarrollo de software y seguridad de la informaci\u00f3n",
        L"www.sigilano.example ",
        L"",
        L"Este programa utiliza el est\u00e1ndar de Advanced Encryption Standard (AES) "
        L"encriptando la ",
        L"informaci\u00f3n en bloques, esto tambi\u00e9n se conoce como encriptaci\u00f3n "
        L"sim\u00e9trica, con una llave de ",
        L"cifrado  de 256 bits (el mas alto), adoptado por el gobierno de los "
        L"Estados Unidos de Norte ",
        L"Am\u00e9rica como est\u00e1ndar de cifrado; utiliza una llave \u00fanica para "
        L"cifrar/descifrar cualquier mensaje.",
        L"",
        L"En estos d\u00edas, es importante contar con un sistema de encriptaci\u00f3n de "
        L"informaci\u00f3n cuando ",
        L"compartimos informaci\u00f3n, los servicios de transmisi\u00f3n de datos v\u00eda "
        L"internet que utilizamos d\u00eda ",
        L"con d\u00eda pueden ser le\u00eddos por terceros, generalmente no tiene mucha "
        L"importancia si la ",
        L"informaci\u00f3n es superficial o cotidiana, pero en el caso de informaci\u00f3n "
        L"confidencial es ",
        L"recomendable utilizar este tipo de software.",
        L"",
        L"Una ves que la informacion sea encriptada, no podra ser recuperada si no "
        L"se conoce el ",
        L"password, lo que hace de este sistema extremadamente fiable para trasmitir datos ",
        L"confidenciales.",
        L"",
        L"M\u00e1s informaci\u00f3n sobre el est\u00e1ndar AES",
        L"https://www.sigilano.example/referencias/aes-fips-197",
        L"",
        L"Agradecimientos:",
        L"",
        L"Al autor de las bibliotecas de cifrado (gracias por sus bibliotecas tan "
        L"bien explicadas)",
        L"https://www.sigilano.example/agradecimientos",
        L"",
        L"Dedicatoria:",
        L"A mi familia, por su paciencia de siempre.",
    };
    return lines;
}

const std::vector<std::wstring>& TForm2::SampleLines() {
    // A real message of 147 bytes as the program encrypts it (it is also a
    // test vector); it is shown as an example and never decrypted here.
    static const std::vector<std::wstring> lines = {
        L"kwAAAB0GS2d6oyt9SYNQOkMG51lgRg8e1r+gfkHv5kQv/PiEtqH3N23poyNgXhD2",
        L"wcwsDOo+xZF8REw+7fJfktB7qZ+cnKwE8d9GPliJbAKgMsE+6rvV5Dp7BfNf3f2G",
        L"h24E6P5awzgdkJguq2kuoq2UnboqH2bkAwOxJ7CSDRTYR2e0hps9DRj6mAijl9bd",
        L"NwIjVxiLMBZx2cICvfdewcRY7tE=",
    };
    return lines;
}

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
        throw sigilano::EInvalidOperation("The About window's pictures are missing");

    // Owned by the main window: above it, no taskbar button of its own.
    window_ = ::CreateWindowExW(0, kClassName, L"Acerca del programa", WS_POPUP | WS_CLIPCHILDREN,
                                0, 0, 468, 544, owner, nullptr, instance, this);
    if (!window_) throw sigilano::EInvalidOperation("The About window cannot be created");

    Cerrar = CreateControl(window_, L"STATIC", L"Cerrar", SS_OWNERDRAW | SS_NOTIFY, 449, 2, 16, 15,
                           nullptr, kCerrarId);
    const DWORD memo = WS_TABSTOP | ES_MULTILINE | ES_READONLY;
    Memo1 =
        CreateControl(window_, L"EDIT", Joined(AboutLines()).c_str(), memo, 5, 25, 455, 392, font_);
    Memo2 = CreateControl(window_, L"EDIT", Joined(SampleLines()).c_str(), memo, 5, 424, 455, 53,
                          font_);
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
               L"Acerca de Sigilano v1.0", {5, 3});
    DrawPicture(dc, banner_, RECT{3, 484, 3 + 462, 484 + 55});
    ::EndPaint(window_, &paint);
}
