#include "cli/Arguments.h"

#include "system/windows/Wide.h"

#include "system/windows/System.h"

#include <shellapi.h>

namespace cli {

// The char arguments Windows gives are in the ANSI code page, which lacks
// most characters; the wide command line has them all.
std::vector<std::string> Arguments(int, char**) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide && i < count; ++i)
        arguments.push_back(sigilano::WideToUtf8(wide[i]));
    if (wide) ::LocalFree(wide);
    return arguments;
}

} // namespace cli
