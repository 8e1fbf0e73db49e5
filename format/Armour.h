// Armour as mail programs hand it back: quoted in a reply ("> " before each
// line, once or more), indented, with a greeting above and a signature
// below, beside other armour. Finding the message's block in such a text is
// the format's own rule, the same for every copy of the program.
#pragma once

#include "errors/Errors.h"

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
// Lines end at LF (a CR before it goes with it). From each line the
// invisible characters webmail and editors put into text are taken out
// wherever they stand (the soft hyphen, the zero width space, non-joiner and
// joiner, the word joiner and U+FEFF: see ArmourLine.h), then quote markers
// (">", repeated, with or without blanks between them) and blanks (space,
// tab, no-break space as 0xA0 or as its UTF-8 form) off its start, and
// blanks off its end. A line that is then base64 characters alone, "="
// padding at its end allowed, can be part of a block; a line that is then
// empty (an empty or blank line, or "> " alone, as an HTML mail copied to
// text or a reply quoting it leaves them) is passed over; any other line ends
// the blocks it is in, and so does padding. A block is a run of armour
// lines that starts where its length field stands and ends where that field
// says the envelope does. Lines of any length count, so re-wrapped armour is
// found too.
//
// The work is two passes over each run of armour lines and a look-up per
// line, whatever the text holds, with two bits of bookkeeping per base64
// digit: a text of many megabytes costs milliseconds.
std::string FindArmour(std::string_view text);

// Text to decrypt that holds no armour: a mail's prose alone, perhaps with
// characters the 8-bit set lacks. Its message is the format's "Stream read
// error", and its kind a read error's, as for any text that does not decode.
class ENoArmour : public EReadError {
public:
    using EReadError::EReadError;
};

// A file's bytes to decrypt, as a window holds a loaded file (FileText),
// refused only for a character the 8-bit set lacks inside the armour: a
// mail's emoji around it does not matter, and invisible characters on the
// armour's lines are passed over. Then the text has kSubstitute in each
// refused character's place and kSoftHyphen in each invisible one's. Throws
// EEncodingError as FileText does for a character inside the armour (one
// that stands where the armour is found once such characters are taken
// out), and ENoArmour when no armour can be found at all.
std::string ArmourFileText(std::string bytes);

} // namespace sigilano
