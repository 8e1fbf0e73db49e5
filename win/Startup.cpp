#include "win/Startup.h"

#include "win/Application.h"
#include "win/Controls.h"
#include "win/Unit1.h"
#include "win/Unit2.h"

#include "errors/Escaped.h"
#include "secrets/Process.h"
#include "system/windows/Wide.h"
#include "words/Words.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <memory>

namespace {

// What start-up was doing, named in the last-resort box.
std::string_view gStartupStep = words::kStartingStep;

void ShowApplicationError(const std::string& kind, const std::string& message) {
    std::wstring module(32768, L'\0');
    module.resize(::GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size())));
    const std::wstring text = sigilano::Utf8ToWide(
        words::ApplicationErrorText(kind, sigilano::WideToUtf8(module), gStartupStep, message));
    ::MessageBoxW(nullptr, text.c_str(),
                  sigilano::Utf8ToWide(words::kApplicationErrorCaption).c_str(),
                  MB_OK | MB_ICONERROR);
}

// The file named on the command line, if any.
std::wstring FileArgument() {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::wstring file = arguments && count > 1 ? arguments[1] : L"";
    if (arguments) ::LocalFree(arguments);
    return file;
}

} // namespace

int RunProgram(int showCommand) {
    sigilano::KeepOutOfDumps();                          // before any text or password is read
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); // for the imaging component
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    Title();

    std::unique_ptr<TForm1> main;
    std::unique_ptr<TForm2> about;
    try {
        gStartupStep = words::kCreatingMainStep;
        main = std::make_unique<TForm1>();
        gStartupStep = words::kCreatingAboutStep;
        about = std::make_unique<TForm2>(main->Handle());
        gStartupStep = words::kRunningStep;
    } catch (...) {
        const sigilano::EscapedError error = sigilano::CatchEscaped(std::current_exception());
        ShowApplicationError(error.kind, error.message);
        return 1;
    }

    // What a shortcut asks for: "Maximized" maximises; "Minimized" (which
    // Windows passes as minimised without activation) gives only the
    // taskbar button; anything else shows the window as it is.
    main->Show(showCommand == SW_SHOWMAXIMIZED     ? SW_SHOWMAXIMIZED
               : showCommand == SW_SHOWMINNOACTIVE ? SW_SHOWMINNOACTIVE
                                                   : SW_SHOW);
    if (const std::wstring file = FileArgument(); !file.empty()) main->OpenAtStart(file);

    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (PressFocusedButton(main->Handle(), msg) || ::IsDialogMessageW(main->Handle(), &msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    about.reset();
    main.reset();
    return 0;
}
