// The Windows program's entry: the application, the main window, the About
// window, and the event loop until the main window closes.

#include "win/Startup.h"

#include "system/windows/System.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    return RunProgram(showCommand);
}
