// The desktop's session bus (D-Bus), which Qt asks about accessibility,
// the platform theme and the like.
#pragma once

// Where there is no session bus, makes sure none is started for the
// program. With none named in DBUS_SESSION_BUS_ADDRESS and none at
// $XDG_RUNTIME_DIR/bus, libdbus would start one through
// `dbus-launch --autolaunch`, which writes ~/.dbus/session-bus/... and
// leaves a dbus-daemon running after the program ends: a bus is named
// then where none answers, so Qt finds none (accessibility then has no
// bus). Call before the application is built.
void NoSessionBusStarted();
