#include "format/ArmourProblem.h"

#include "format/base64.h"

#include <algorithm>
#include <vector>

namespace sigilano {
namespace {

struct Line {
    std::size_t number; // 1-based
    std::string_view text;
};

std::vector<Line> Lines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        lines.push_back({lines.size() + 1, text.substr(at, end - at)});
        at = end;
        if (at < text.size() && text[at] == '\r') ++at;
        if (at < text.size() && text[at] == '\n') ++at;
    }
    return lines;
}

std::string_view Trimmed(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// A line as the armour has them: base64 digits, "=" only at its end.
bool IsArmourLine(std::string_view line) {
    line = Trimmed(line);
    const std::size_t digits = line.find_last_not_of('=') + 1;
    if (digits == 0 || line.size() - digits > 2) return false;
    return std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(digits),
                       IsBase64Digit);
}

} // namespace

ArmourProblem FindArmourProblem(std::string_view text) {
    ArmourProblem problem;
    std::vector<Line> lines;
    for (const Line& line : Lines(text))
        if (!Trimmed(line.text).empty()) lines.push_back(line);
    if (lines.empty()) return problem;

    if (std::all_of(lines.begin(), lines.end(),
                    [](const Line& line) { return Trimmed(line.text).front() == '>'; })) {
        problem.kind = ArmourProblem::Kind::Quoted;
        return problem;
    }

    // The longest run of armoured lines, one after the other.
    std::size_t best = 0, bestLength = 0;
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t j = i;
        while (j < lines.size() && IsArmourLine(lines[j].text) &&
               (j == i || lines[j].number == lines[j - 1].number + 1))
            ++j;
        if (j - i > bestLength) best = i, bestLength = j - i;
        i = std::max(j, i + 1);
    }
    if (bestLength > 0 && bestLength < lines.size()) {
        problem.kind = ArmourProblem::Kind::TextAround;
        problem.firstArmourLine = lines[best].number;
        problem.lastArmourLine = lines[best + bestLength - 1].number;
        if (best > 0) {
            problem.lineBefore = lines[0].number;
            problem.textBefore = Trimmed(lines[0].text);
        }
        if (best + bestLength < lines.size()) {
            problem.lineAfter = lines[best + bestLength].number;
            problem.textAfter = Trimmed(lines[best + bestLength].text);
        }
        return problem;
    }

    // The first character that is no digit, outside the padding.
    for (const Line& line : lines) {
        const std::string_view digits = line.text.substr(0, line.text.find_last_not_of("= \t") + 1);
        for (std::size_t column = 0; column < digits.size(); ++column) {
            const char c = digits[column];
            if (IsBase64Digit(c) || c == ' ' || c == '\t') continue;
            problem.kind = ArmourProblem::Kind::NotADigit;
            problem.line = line.number;
            problem.column = column + 1;
            problem.character = c;
            return problem;
        }
    }
    return problem;
}

} // namespace sigilano
