// Prints the text of the visible top-level window whose title is the first
// argument and the texts of its controls, one a line, in UTF-8: what a box
// says, as the window tests read it. Status 1 when there is no such window.

#include "system/windows/Wide.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>

namespace {

void Print(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    if (!text.empty()) std::printf("%s\n", sigilano::WideToUtf8(text).c_str());
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
    Print(child);
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    ::_setmode(::_fileno(stdout), _O_BINARY); // lines end in LF, as the scripts read them
    const HWND window = ::FindWindowW(nullptr, argv[1]);
    if (!window || !::IsWindowVisible(window)) return 1;
    Print(window);
    ::EnumChildWindows(window, PrintChild, 0);
    return 0;
}
