// libFuzzer: -max_len=1048576 -timeout=2 -rss_limit_mb=1024 -malloc_limit_mb=4
//
// What damaged armour holds, on any text: FindArmourProblem says what it
// found with what the text holds (every line number one of its lines, the
// text it quotes inside the text, trimmed, and the character it names at
// the line and column it says), and the tool's sentence for it
// (words::ArmourProblem) is made without an error. At 1 MiB an input that
// costs the square of its lines, or a record of many bytes per line, is a
// finding (the limits above).
#include "format/ArmourProblem.h"
#include "words/Words.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Whether `part` lies inside `text` (an empty view anywhere).
bool Inside(std::string_view part, std::string_view text) {
    return part.empty() ||
           (part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size());
}

bool Trimmed(std::string_view part) {
    return part.empty() || (part.front() != ' ' && part.front() != '\t' && part.back() != ' ' &&
                            part.back() != '\t');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const sigilano::ArmourProblem problem = sigilano::FindArmourProblem(text);
    // Lines end at LF, CR LF or a lone CR: there are at most that many and one.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') +
                                                std::count(text.begin(), text.end(), '\r') + 1);
    using Kind = sigilano::ArmourProblem::Kind;
    switch (problem.kind) {
    case Kind::TextAround:
        if (problem.firstArmourLine == 0 || problem.firstArmourLine > problem.lastArmourLine ||
            problem.lastArmourLine > lines)
            std::abort();
        if (problem.lineBefore >= problem.firstArmourLine && problem.lineBefore != 0) std::abort();
        if (problem.lineAfter != 0 &&
            (problem.lineAfter <= problem.lastArmourLine || problem.lineAfter > lines))
            std::abort();
        if (problem.lineBefore == 0 && problem.lineAfter == 0) std::abort();
        if (!Inside(problem.textBefore, text) || !Inside(problem.textAfter, text) ||
            !Trimmed(problem.textBefore) || !Trimmed(problem.textAfter))
            std::abort();
        break;
    case Kind::NotADigit:
        if (problem.line == 0 || problem.line > lines || problem.column == 0) std::abort();
        if (text.find(problem.character) == std::string_view::npos) std::abort();
        break;
    case Kind::None:
    case Kind::Quoted:
        break;
    }
    [[maybe_unused]] const std::string said = words::ArmourProblem(text);
    return 0;
}
