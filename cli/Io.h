// Where the command-line tool reads and writes: files, or standard input and
// output for "-".
#pragma once

#include "cli/FileMessage.h"

#include <cstddef>
#include <string>

namespace cli {

// The longest password line taken, from a file or the terminal. Only the
// first 32 bytes of the 8-bit password count; this leaves room for UTF-8.
inline constexpr std::size_t kPasswordLineLimit = 1024;

// The whole input of `operation` from `path`, or from standard input for
// "-", in the form's bytes, before they are read as text. A regular file is
// read whole (EInvalidOperation first, for bytes to encrypt longer than the
// longest message); what says no size (a pipe, a FIFO, a device, a terminal)
// as sigilano::ReadArmourStream or sigilano::ReadMessageStream read it, no
// further than `limits`. Throws as sigilano::FileReader does.
std::string ReadInput(const std::string& path, sigilano::FileMessage::Operation operation,
                      sigilano::FileForm form,
                      const sigilano::StreamLimits& limits = sigilano::LongestStreams());

// The first line of `path` (standard input for "-") without its end: LF,
// CR LF, or a CR alone, in bytes or, after the mark FF FE, UTF-16 units. Reads no further than that
// line, and throws EInvalidOperation when it is longer than kPasswordLineLimit. Every buffer the
// line passed through is wiped.
std::string ReadPasswordLine(const std::string& path);

// Writes `bytes` to `path` (see sigilano::ReplaceFile), or to standard
// output for "-"; nothing to the null device (NUL, /dev/null), which
// discards them. `text` (UTF-8) goes to a console as characters
// (WriteToConsole), anything else as the bytes it is.
void WriteAll(const std::string& path, const std::string& bytes, bool text);

} // namespace cli
