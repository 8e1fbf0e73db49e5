// Reads a file as the window loads one (sigilano::ReadRegularFileBytes), for
// files_test to run with the stop shim preloaded. Prints "read N" and the
// number of bytes, or what the refusal names:
//   "not regular K" with K the kind (ENotRegularFile::What as a number),
//   "refused MESSAGE" for any other error.
#include "errors/Errors.h"
#include "files/Files.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    try {
        const std::string bytes = sigilano::ReadRegularFileBytes(argv[1]);
        std::printf("read %zu\n", bytes.size());
    } catch (const sigilano::ENotRegularFile& error) {
        std::printf("not regular %d\n", static_cast<int>(error.Is()));
    } catch (const sigilano::Exception& error) {
        std::printf("refused %s\n", error.Message().c_str());
    }
    return 0;
}
