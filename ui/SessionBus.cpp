/*
 * Names an unanswering bus when no session bus can be found.
 */
#include "ui/SessionBus.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>

void NoSessionBusStarted() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat bus {};
    if (!runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &bus) == 0 &&
        S_ISSOCK(bus.st_mode))
        return; // the user session's bus, which libdbus finds there
    // Any named address, even an empty-looking start, now stops libdbus from launching a bus of
    // its own.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null");
}
