#include "ui/HugePages.h"

#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace {
constexpr const char* kTunable = "glibc.malloc.hugetlb";
}

std::optional<std::string> TunablesWithHugePages(const char* present) {
    const std::string setting = std::string(kTunable) + "=1";
    if (present == nullptr || *present == '\0') return setting;
    // Tunables are name=value pairs separated by colons.
    const std::string_view tunables(present);
    for (std::size_t at = 0; at <= tunables.size();) {
        std::size_t end = tunables.find(':', at);
        if (end == std::string_view::npos) end = tunables.size();
        const std::string_view pair = tunables.substr(at, end - at);
        if (pair.substr(0, pair.find('=')) == kTunable) return std::nullopt;
        at = end + 1;
    }
    return std::string(tunables) + (tunables.back() == ':' ? "" : ":") + setting;
}

void RestartWithHugePages(char** argv) {
    const std::optional<std::string> tunables =
        TunablesWithHugePages(std::getenv("GLIBC_TUNABLES"));
    if (!tunables) return;
    // Once set, the next start finds the tunable and goes on: no loop.
    if (::setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0) return;
    ::execv("/proc/self/exe", argv);
    // The program file is gone (replaced while running, say): run on as is.
}
