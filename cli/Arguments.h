// The command line as the tool reads it: every argument after the program's
// name, in UTF-8, whatever the system's own encoding of it is.
#pragma once

#include <string>
#include <vector>

namespace cli {

std::vector<std::string> Arguments(int argc, char** argv);

} // namespace cli
