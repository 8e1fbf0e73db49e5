// The program's entry: a restart with huge pages for large buffers, then the
// application, the main window, the About window, and the event loop until
// the main window closes.

#include "ui/HugePages.h"
#include "ui/Startup.h"

int main(int argc, char** argv) {
    RestartWithHugePages(argv);
    return RunProgram(argc, argv);
}
