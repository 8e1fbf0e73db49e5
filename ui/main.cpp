// The program's entry: the application, then the main window, then the About
// window, then the event loop until the main window closes.

#include "ui/Startup.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
