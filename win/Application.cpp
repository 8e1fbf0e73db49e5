#include "win/Application.h"

#include "message/Errors.h"
#include "message/windows/Wide.h"

#include <cwctype>

std::wstring ApplicationTitle(const std::wstring& programPath) {
    std::wstring name = programPath.substr(programPath.find_last_of(L"\\/") + 1);
    name = name.substr(0, name.find(L'.'));
    for (std::size_t i = 1; i < name.size(); ++i)
        name[i] = static_cast<wchar_t>(std::towlower(name[i]));
    return name;
}

const std::wstring& Title() {
    static const std::wstring title = [] {
        std::wstring path(32768, L'\0');
        path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
        return ApplicationTitle(path);
    }();
    return title;
}

HICON MainIcon(int size) {
    const auto icon = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), L"MAINICON",
                                                      IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    return icon ? icon : ::LoadIconW(nullptr, IDI_APPLICATION);
}

std::wstring ErrorBoxText(const std::wstring& message) {
    if (!message.empty() && message.back() > L'.') return message + L'.';
    return message;
}

std::wstring Wide(const std::string& utf8) {
    return sigilano::Utf8ToWide(utf8);
}

namespace {

void ShowBox(const std::wstring& text, UINT icon) {
    // The program's windows take no input while the box is open; afterwards
    // the focus is where it was.
    const HWND focus = ::GetFocus();
    HWND owner = ::GetActiveWindow();
    ::MessageBoxW(owner, text.c_str(), Title().c_str(), MB_OK | icon | MB_SETFOREGROUND);
    if (owner && ::IsWindow(owner)) ::SetActiveWindow(owner);
    if (focus && ::IsWindow(focus)) ::SetFocus(focus);
}

} // namespace

void ShowErrorBox(const std::wstring& message) {
    ShowBox(ErrorBoxText(message), MB_ICONERROR);
}

void ShowInformationBox(const std::wstring& text) {
    ShowBox(text, 0);
}

void ReportEscapedError() {
    try {
        throw;
    } catch (const sigilano::Exception& error) {
        ShowErrorBox(Wide(error.Message()));
    } catch (const std::bad_alloc&) {
        ShowErrorBox(Wide(sigilano::kOutOfMemory));
    } catch (const std::exception& error) {
        ShowErrorBox(Wide(error.what()));
    }
}
