#include "win/Application.h"

#include "errors/Escaped.h"
#include "system/windows/Wide.h"
#include "words/Words.h"

#include <string_view>
#include <utility>

const std::wstring& Title() {
    static const std::wstring title = [] {
        std::wstring path(32768, L'\0');
        path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
        return sigilano::Utf8ToWide(words::ApplicationTitle(sigilano::WideToUtf8(path)));
    }();
    return title;
}

HICON MainIcon(int size) {
    const auto icon = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), L"MAINICON",
                                                      IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    return icon ? icon : ::LoadIconW(nullptr, IDI_APPLICATION);
}

namespace {

// The box's button says "Aceptar" whatever the system's language: the box
// is made by the system in its own, and is given the word as it first
// activates (the one hook of the box's thread while it lasts).
HHOOK gBoxHook = nullptr;

LRESULT CALLBACK NameBoxButton(int code, WPARAM wParam, LPARAM lParam) {
    wchar_t kind[16] = {};
    if (code == HCBT_ACTIVATE && ::GetClassNameW(reinterpret_cast<HWND>(wParam), kind, 16) &&
        std::wstring_view(kind) == L"#32770") {
        ::SetDlgItemTextW(reinterpret_cast<HWND>(wParam), IDOK,
                          sigilano::Utf8ToWide(words::kBoxOk).c_str());
        ::UnhookWindowsHookEx(std::exchange(gBoxHook, nullptr));
        return 0;
    }
    return ::CallNextHookEx(gBoxHook, code, wParam, lParam);
}

void ShowBox(const std::wstring& text, UINT icon) {
    // The program's windows take no input while the box is open; afterwards
    // the focus is where it was.
    const HWND focus = ::GetFocus();
    HWND owner = ::GetActiveWindow();
    gBoxHook = ::SetWindowsHookExW(WH_CBT, NameBoxButton, nullptr, ::GetCurrentThreadId());
    ::MessageBoxW(owner, text.c_str(), Title().c_str(), MB_OK | icon | MB_SETFOREGROUND);
    if (gBoxHook) ::UnhookWindowsHookEx(std::exchange(gBoxHook, nullptr));
    if (owner && ::IsWindow(owner)) ::SetActiveWindow(owner);
    if (focus && ::IsWindow(focus)) ::SetFocus(focus);
}

} // namespace

void ShowErrorBox(const std::string& message) {
    ShowBox(sigilano::Utf8ToWide(words::ErrorBoxText(message)), MB_ICONERROR);
}

void ShowInformationBox(const std::wstring& text) {
    ShowBox(text, 0);
}

void ReportEscapedError() {
    ShowErrorBox(sigilano::CatchEscaped(std::current_exception()).message);
}
