// Start-up: the application object, the main window, the About window, and
// the event loop until the main window closes.
#pragma once

#include <QString>

#include <functional>

class TApplication;

// The whole program; returns its exit status. `sigilano FILE` starts with
// FILE loaded, as the open button would load it; --help, --version and
// usage errors as ui/CommandLine.h says. Where no window system can be
// reached (no display, or one that will not open), one line on standard
// error names the display, and the status is 1.
int RunProgram(int argc, char** argv);

// Creates the main window and then the About window, hidden. A window
// variable is cleared again when its window cannot be built.
void CreateWindows();

// Runs `createWindows`, then the event loop with the main window shown and,
// when `file` is not empty, that file being loaded into it; returns 0 once
// the main window has closed. An error loading the file shows in the error
// box over the window. An error while the windows are created never reaches
// the event loop: it is shown in the last-resort "Application Error" box and
// the result is 1.
int StartUp(TApplication& application, const std::function<void()>& createWindows,
            const QString& file = {});
