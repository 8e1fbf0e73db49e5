// What keeps a text from being read as armour, found so that the user can
// be told (the tool phrases it in its words).
#pragma once

#include <cstddef>
#include <string_view>

namespace sigilano {

struct ArmourProblem {
    enum class Kind {
        None,       // nothing more to say
        Quoted,     // every line starts with a mail's quote marker ">"
        TextAround, // armoured lines with other text before or after them
        NotADigit,  // a character that is no base64 digit
    };
    Kind kind = Kind::None;

    // TextAround: the longest run of armoured lines, one after the other
    // (1-based line numbers), and the first line of other text before it
    // and after it (0 where there is none). Blank lines are not counted,
    // and a run goes on across them, as a block of armour does. Lines are
    // judged with their invisible characters taken out (ArmourLine.h).
    std::size_t firstArmourLine = 0, lastArmourLine = 0;
    std::size_t lineBefore = 0, lineAfter = 0;
    std::string_view textBefore, textAfter; // those lines, blanks trimmed

    // NotADigit: where (1-based) and what.
    std::size_t line = 0, column = 0;
    char character = 0;
};

// `text` as the decoder met it (8-bit).
ArmourProblem FindArmourProblem(std::string_view text);

} // namespace sigilano
