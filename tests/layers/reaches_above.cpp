// Compiled against the 8-bit text library alone, which the format is built
// on: the format's headers must not be found.
#include "format/Message.h"
#include "text/Text.h"

int main() {
    return sigilano::EncryptMessage("", "").empty() ? 1 : 0;
}
