// One line of a mail as the armour search and the description of damaged
// armour judge it: first the invisible characters that webmail and editors
// put into text are taken out, wherever they stand.
#pragma once

#include <string>
#include <string_view>

namespace sigilano {

// The length of the invisible character at `at` in `line`, 0 where there is
// none: the soft hyphen as the 8-bit text holds it (0xAD, which is also what
// the conversion to it writes for the invisible characters the set lacks)
// or as UTF-8 (C2 AD), and in UTF-8, as --raw reads them, the zero width
// space, non-joiner and joiner (E2 80 8B to 8D), the word joiner (E2 81 A0)
// and U+FEFF (EF BB BF). With `refused`, also the substitute that stands for
// a character the 8-bit set lacks.
std::size_t InvisibleAt(std::string_view line, std::size_t at, bool refused = false);

// `line` without its invisible characters: `line` itself when it has none,
// else a view of `scratch`, which holds the rest.
std::string_view WithoutInvisible(std::string_view line, std::string& scratch,
                                  bool refused = false);

} // namespace sigilano
