#include "secrets/Process.h"

#include <sys/resource.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace sigilano {

void KeepOutOfDumps() {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
#ifdef __linux__
    // Also what a core_pattern pipe (systemd-coredump, apport) would be
    // given, which the core limit alone does not stop.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

} // namespace sigilano
