#include "win/Startup.h"

#include "win/Application.h"
#include "win/Controls.h"
#include "win/Unit1.h"
#include "win/Unit2.h"

#include "message/Errors.h"
#include "message/Process.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <memory>

namespace {

// What start-up was doing, named in the last-resort box.
const wchar_t* gStartupStep = L"starting";

void ShowApplicationError(const std::wstring& kind, const std::wstring& message) {
    std::wstring module(32768, L'\0');
    module.resize(::GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size())));
    const std::wstring text = L"Exception " + kind + L" in module " + module + L" while " +
                              gStartupStep + L".\n\n" + ErrorBoxText(message);
    ::MessageBoxW(nullptr, text.c_str(), L"Application Error", MB_OK | MB_ICONERROR);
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
        gStartupStep = L"creating the main window Form1";
        main = std::make_unique<TForm1>();
        gStartupStep = L"creating the About window Form2";
        about = std::make_unique<TForm2>(main->Handle());
        gStartupStep = L"running";
    } catch (const sigilano::Exception& error) {
        ShowApplicationError(Wide(error.Kind()), Wide(error.Message()));
        return 1;
    } catch (const std::exception& error) {
        ShowApplicationError(L"Exception", Wide(error.what()));
        return 1;
    }

    // A shortcut set to start minimised gives only the taskbar button.
    main->Show(showCommand == SW_SHOWMINNOACTIVE || showCommand == SW_SHOWMINIMIZED
                   ? SW_SHOWMINNOACTIVE
                   : SW_SHOW);
    if (const std::wstring file = FileArgument(); !file.empty()) main->OpenAtStart(file);

    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (::IsDialogMessageW(main->Handle(), &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    about.reset();
    main.reset();
    return 0;
}
