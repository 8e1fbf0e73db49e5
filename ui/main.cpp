// The program's entry: the application, the main window, the About window,
// and the event loop until the main window closes.

#include "ui/Startup.h"

int main(int argc, char** argv) {
    return RunProgram(argc, argv);
}
