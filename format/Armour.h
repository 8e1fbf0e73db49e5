// Armour as mail programs hand it back: quoted in a reply ("> " before each
// line, once or more), indented, with a greeting above and a signature
// below, beside other armour. Finding the message's block in such a text is
// the format's own rule, the same for every copy of the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sigilano {

// Whether `size` decoded bytes starting with the length field `stored` are
// one whole envelope as every copy writes it: a length n >= 0 followed by
// exactly ceil(n / 16) blocks. Damaged or cut armour, and text that only
// happens to be base64, almost never is.
bool IsWholeEnvelope(std::int32_t stored, std::int64_t size);

// The first armoured block in `text` whose envelope is whole, as the base64
// characters of its lines put end to end; empty when there is none.
//
// Lines end at LF (a CR before it goes with it). From each line, quote
// markers (">", repeated, with or without blanks between them) and blanks
// (space, tab, no-break space as 0xA0 or as its UTF-8 form) are taken off
// its start, and blanks off its end; a line that is then base64 characters
// alone, "=" padding at its end allowed, can be part of a block. A block is
// a run of such lines, one after the other, that starts where its length
// field stands and ends where that field says the envelope does. Lines of
// any length count, so re-wrapped armour is found too.
//
// The work is one pass over the text and a search per line, however much
// of it is base64: a text of many megabytes costs milliseconds.
std::string FindArmour(std::string_view text);

// A file's bytes to decrypt, as a window holds a loaded file (FileText),
// refused only for a character the 8-bit set lacks inside the armour: a
// mail's emoji around it does not matter. Then the text has kSubstitute in
// each refused character's place. Throws EEncodingError as FileText does
// when no armour can be found without that character.
std::string ArmourFileText(std::string bytes);

} // namespace sigilano
