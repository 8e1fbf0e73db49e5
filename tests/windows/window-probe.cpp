// Asks the system what a user of the Windows program would see, for the
// tests under wine that drive it from outside:
//
//   window-probe focus CLASS        the control with the keyboard focus in the
//                                   program whose visible top-level window is
//                                   of CLASS: "<control id> <class>", "0 CLASS"
//                                   for the window itself, "none" for nothing
//   window-probe state CLASS        "normal|minimised|maximised x y width height"
//   window-probe controls CLASS     one line per child control: "<id> <class>
//                                   x y width height" (client coordinates)
//   window-probe defaults CLASS     the id of each button drawn as the default
//                                   one (BS_DEFPUSHBUTTON, its heavy border),
//                                   one a line
//   window-probe start SHOW EXE [ARGUMENT]
//                                   starts EXE as a shortcut would, asking it to
//                                   show with SW_ number SHOW; does not wait
//   window-probe run LINE           runs the command line LINE as it stands
//                                   and ends with its exit status
//   window-probe texts CLASS        the text of the visible window of CLASS and
//                                   of each of its controls, one a line, and
//                                   "choice <text>" for each item of a list box
//   window-probe settext CLASS ID TEXT
//   window-probe gettext CLASS ID   a control's text, as a paste or a screen
//                                   reader would give or take it
//   window-probe charpos CLASS ID INDEX
//                                   where a control of the edit kind draws
//                                   the character at INDEX: "x y", in pixels
//   window-probe unseen CLASS       for each control of the edit kind, in
//                                   order: "<lines> <unseen>", its lines of
//                                   text and how many of them reach past its
//                                   bottom, cut or out of sight
//   window-probe choose PATH        types PATH into the open file dialog's
//                                   name field and confirms it, as a user
//                                   does; status 1 when no dialog is open
//   window-probe press CLASS TEXT   presses the button captioned TEXT (its "&"
//                                   left out) in the visible window of CLASS
//   window-probe close CLASS        asks that window to close (WM_CLOSE)
//   window-probe clipboard FILE     puts the UTF-8 text of FILE on the
//                                   clipboard, as a program copies text
//   window-probe resources EXE      what the file carries: "icon" for an icon
//                                   group, "manifest <text on one line>",
//                                   "version <language> <FileDescription>"
//
// Status 1 when there is no such window or file, 2 on a usage error.

#include "system/windows/Wide.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

namespace {

void Say(const std::wstring& line) {
    std::printf("%s\n", sigilano::WideToUtf8(line).c_str());
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return name;
}

// A message to another program's window that gives up after two seconds
// rather than wait on a program that is busy or stuck.
LRESULT Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 2000, &result))
        return 0;
    return static_cast<LRESULT>(result);
}

// A window's text, asked of the program that owns it.
std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(Ask(window, WM_GETTEXTLENGTH)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        Ask(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

HWND TopLevel(const wchar_t* windowClass) {
    HWND window = nullptr;
    while ((window = ::FindWindowExW(nullptr, window, windowClass, nullptr)))
        if (::IsWindowVisible(window)) return window;
    return nullptr;
}

int Focus(const wchar_t* windowClass) {
    const HWND window = TopLevel(windowClass);
    if (!window) return 1;
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info) ||
        !info.hwndFocus) {
        Say(L"none");
        return 0;
    }
    const bool child = (::GetWindowLongW(info.hwndFocus, GWL_STYLE) & WS_CHILD) != 0;
    Say(std::to_wstring(child ? ::GetDlgCtrlID(info.hwndFocus) : 0) + L" " +
        ClassOf(info.hwndFocus));
    return 0;
}

int State(const wchar_t* windowClass) {
    HWND window = nullptr;
    // A minimised window may be hidden from the pager; take any of the class.
    window = ::FindWindowW(windowClass, nullptr);
    if (!window) return 1;
    RECT place{};
    ::GetWindowRect(window, &place);
    const wchar_t* state = ::IsIconic(window)   ? L"minimised"
                           : ::IsZoomed(window) ? L"maximised"
                                                : L"normal";
    Say(std::wstring(state) + L" " + std::to_wstring(place.left) + L" " +
        std::to_wstring(place.top) + L" " + std::to_wstring(place.right - place.left) + L" " +
        std::to_wstring(place.bottom - place.top));
    return 0;
}

BOOL CALLBACK ControlLine(HWND control, LPARAM parentAsLParam) {
    const auto parent = reinterpret_cast<HWND>(parentAsLParam);
    if (::GetParent(control) != parent) return TRUE; // the controls' own children
    RECT place{};
    ::GetWindowRect(control, &place);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    Say(std::to_wstring(::GetDlgCtrlID(control)) + L" " + ClassOf(control) + L" " +
        std::to_wstring(place.left) + L" " + std::to_wstring(place.top) + L" " +
        std::to_wstring(place.right - place.left) + L" " +
        std::to_wstring(place.bottom - place.top));
    return TRUE;
}

int Controls(const wchar_t* windowClass) {
    const HWND window = TopLevel(windowClass);
    if (!window) return 1;
    ::EnumChildWindows(window, ControlLine, reinterpret_cast<LPARAM>(window));
    return 0;
}

BOOL CALLBACK DefaultLine(HWND control, LPARAM) {
    if (::_wcsicmp(ClassOf(control).c_str(), L"Button") == 0 &&
        (::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        Say(std::to_wstring(::GetDlgCtrlID(control)));
    return TRUE;
}

int Defaults(const wchar_t* windowClass) {
    const HWND window = TopLevel(windowClass);
    if (!window) return 1;
    ::EnumChildWindows(window, DefaultLine, 0);
    return 0;
}

BOOL CALLBACK TextLine(HWND control, LPARAM) {
    if (const std::wstring text = TextOf(control); !text.empty()) Say(text);
    if (ClassOf(control) == L"ComboBox") { // and the choices a list offers
        const auto count = Ask(control, CB_GETCOUNT);
        for (LRESULT i = 0; i < count; ++i) {
            std::wstring item(static_cast<std::size_t>(Ask(control, CB_GETLBTEXTLEN, i)) + 1,
                              L'\0');
            item.resize(static_cast<std::size_t>(
                Ask(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
            Say(L"choice " + item);
        }
    }
    return TRUE;
}

int Texts(const wchar_t* windowClass) {
    const HWND window = TopLevel(windowClass);
    if (!window) return 1;
    TextLine(window, 0);
    ::EnumChildWindows(window, TextLine, 0);
    return 0;
}

int SetText(const wchar_t* windowClass, int id, const wchar_t* text) {
    const HWND window = TopLevel(windowClass);
    const HWND control = window ? ::GetDlgItem(window, id) : nullptr;
    if (!control) return 1;
    return Ask(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? 0 : 1;
}

int GetText(const wchar_t* windowClass, int id) {
    const HWND window = TopLevel(windowClass);
    const HWND control = window ? ::GetDlgItem(window, id) : nullptr;
    if (!control) return 1;
    const std::wstring text = TextOf(control);
    std::printf("%s", sigilano::WideToUtf8(text).c_str());
    return 0;
}

int CharacterPlace(const wchar_t* windowClass, int id, int index) {
    const HWND window = TopLevel(windowClass);
    const HWND control = window ? ::GetDlgItem(window, id) : nullptr;
    if (!control) return 1;
    const LRESULT place = Ask(control, EM_POSFROMCHAR, static_cast<WPARAM>(index));
    std::printf("%d %d\n", static_cast<short>(LOWORD(place)), static_cast<short>(HIWORD(place)));
    return 0;
}

// A line's top in an edit control, in its client area.
int LineTop(HWND control, LRESULT line) {
    const LRESULT first = Ask(control, EM_LINEINDEX, static_cast<WPARAM>(line));
    return static_cast<short>(HIWORD(Ask(control, EM_POSFROMCHAR, static_cast<WPARAM>(first))));
}

BOOL CALLBACK UnseenLine(HWND control, LPARAM) {
    if (::_wcsicmp(ClassOf(control).c_str(), L"Edit") != 0) return TRUE;
    const LRESULT lines = Ask(control, EM_GETLINECOUNT);
    RECT client{};
    ::GetClientRect(control, &client);
    // A line's height: from one line's top to the next's.
    const int height = lines > 1 ? LineTop(control, 1) - LineTop(control, 0) : 0;
    int unseen = 0;
    for (LRESULT line = 0; line < lines; ++line) {
        const LRESULT first = Ask(control, EM_LINEINDEX, static_cast<WPARAM>(line));
        if (Ask(control, EM_LINELENGTH, static_cast<WPARAM>(first)) == 0)
            continue; // nothing to see
        const int top = LineTop(control, line);
        if (top < 0 || top + height > client.bottom) ++unseen;
    }
    Say(std::to_wstring(lines) + L" " + std::to_wstring(unseen));
    return TRUE;
}

int Unseen(const wchar_t* windowClass) {
    const HWND window = TopLevel(windowClass);
    if (!window) return 1;
    ::EnumChildWindows(window, UnseenLine, 0);
    return 0;
}

// The file dialogs' name field: edt1 (1152), or the combo box cmb13 (1148)
// of the newer layout, which passes its text on to its edit.
HWND NameField(HWND dialog) {
    if (const HWND edit = ::GetDlgItem(dialog, 1152)) return edit;
    return ::GetDlgItem(dialog, 1148);
}

int Choose(const wchar_t* path) {
    HWND dialog = nullptr;
    while ((dialog = ::FindWindowExW(nullptr, dialog, L"#32770", nullptr)))
        if (::IsWindowVisible(dialog) && NameField(dialog)) break;
    if (!dialog) return 1;
    if (!Ask(NameField(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path))) return 1;
    return ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                          reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)))
               ? 0
               : 1;
}

struct Pressed {
    std::wstring caption;
    bool found = false;
};

BOOL CALLBACK PressIfCaptioned(HWND control, LPARAM pressedAsLParam) {
    auto& pressed = *reinterpret_cast<Pressed*>(pressedAsLParam);
    if (ClassOf(control) != L"Button" || !::IsWindowVisible(control)) return TRUE;
    std::wstring caption = TextOf(control);
    std::erase(caption, L'&');
    if (caption != pressed.caption) return TRUE;
    pressed.found = ::IsWindowEnabled(control) && ::PostMessageW(control, BM_CLICK, 0, 0);
    return FALSE;
}

int Press(const wchar_t* windowClass, const wchar_t* caption) {
    const HWND window = TopLevel(windowClass);
    if (!window) return 1;
    Pressed pressed{caption};
    ::EnumChildWindows(window, PressIfCaptioned, reinterpret_cast<LPARAM>(&pressed));
    return pressed.found ? 0 : 1;
}

int Clipboard(const wchar_t* file) {
    FILE* in = ::_wfopen(file, L"rb");
    if (!in) return 1;
    std::string utf8;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        utf8.append(buffer, got);
    std::fclose(in);
    const std::wstring text = sigilano::Utf8ToWide(utf8);
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return 1;
    std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
    ::GlobalUnlock(memory);
    if (!::OpenClipboard(nullptr)) {
        ::GlobalFree(memory);
        return 1;
    }
    ::EmptyClipboard();
    const bool put = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!put) ::GlobalFree(memory);
    ::CloseClipboard();
    return put ? 0 : 1;
}

int Start(int show, const wchar_t* program, const wchar_t* argument) {
    std::wstring line = L"\"" + std::wstring(program) + L"\"";
    if (argument) line += L" \"" + std::wstring(argument) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return 1;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return 0;
}

// Runs LINE as it stands, unquoted (an NSIS uninstaller reads "_?=FOLDER"
// only so, spaces and all), and gives its exit status once it has ended.
int Run(const wchar_t* command) {
    std::wstring line = command;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return 255;
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 255;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

int Resources(const wchar_t* file) {
    const HMODULE module = ::LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return 1;
    if (::FindResourceW(module, L"MAINICON", MAKEINTRESOURCEW(14))) Say(L"icon"); // RT_GROUP_ICON
    if (const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const auto* text = static_cast<const char*>(::LockResource(::LoadResource(module, found)));
        std::string manifest(text, ::SizeofResource(module, found));
        for (char& c : manifest)
            if (c == '\r' || c == '\n') c = ' ';
        std::printf("manifest %s\n", manifest.c_str());
    }
    ::FreeLibrary(module);

    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(file, &ignored);
    if (size == 0) return 0;
    std::vector<char> version(size);
    if (!::GetFileVersionInfoW(file, 0, size, version.data())) return 0;
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(version.data(), L"\\VarFileInfo\\Translation",
                          reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof *translation)
        return 0;
    wchar_t block[64];
    std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\FileDescription", translation->language,
                  translation->codePage);
    wchar_t* description = nullptr;
    if (!::VerQueryValueW(version.data(), block, reinterpret_cast<void**>(&description), &length))
        description = const_cast<wchar_t*>(L"-");
    wchar_t language[16];
    std::swprintf(language, 16, L"%04x", translation->language);
    Say(L"version " + std::wstring(language) + L" " + description);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    ::_setmode(::_fileno(stdout), _O_BINARY); // lines end in LF, as the scripts read them
    if (argc < 3) return 2;
    const std::wstring mode = argv[1];
    if (mode == L"focus") return Focus(argv[2]);
    if (mode == L"state") return State(argv[2]);
    if (mode == L"texts") return Texts(argv[2]);
    if (mode == L"controls") return Controls(argv[2]);
    if (mode == L"defaults") return Defaults(argv[2]);
    if (mode == L"settext" && argc == 5) return SetText(argv[2], _wtoi(argv[3]), argv[4]);
    if (mode == L"gettext" && argc == 4) return GetText(argv[2], _wtoi(argv[3]));
    if (mode == L"choose") return Choose(argv[2]);
    if (mode == L"charpos" && argc == 5)
        return CharacterPlace(argv[2], _wtoi(argv[3]), _wtoi(argv[4]));
    if (mode == L"unseen") return Unseen(argv[2]);
    if (mode == L"press" && argc == 4) return Press(argv[2], argv[3]);
    if (mode == L"close") {
        const HWND window = ::FindWindowW(argv[2], nullptr);
        return window && ::PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    if (mode == L"resources") return Resources(argv[2]);
    if (mode == L"clipboard") return Clipboard(argv[2]);
    if (mode == L"run" && argc == 3) return Run(argv[2]);
    if (mode == L"start" && argc >= 4)
        return Start(_wtoi(argv[2]), argv[3], argc > 4 ? argv[4] : nullptr);
    return 2;
}
