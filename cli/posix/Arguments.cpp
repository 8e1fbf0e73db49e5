#include "cli/Arguments.h"

namespace cli {

// POSIX hands the bytes over as they were typed; they are UTF-8 already.
std::vector<std::string> Arguments(int argc, char** argv) {
    return {argv + 1, argv + argc};
}

} // namespace cli
