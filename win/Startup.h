// Start-up: the application's parts, the main window, the About window, and
// the event loop until the main window closes.
#pragma once

// The whole program; returns its exit status: 0 once the main window has
// closed, 1 when a window could not be built (after the "Application Error"
// box, without the event loop ever running).
int RunProgram(int showCommand);
