#include "format/ArmourProblem.h"

#include "format/ArmourLine.h"
#include "format/base64.h"

#include <algorithm>

namespace sigilano {
namespace {

std::string_view Trimmed(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// A line as the armour has them, invisible characters taken out and blanks
// trimmed: base64 digits, "=" only at its end.
bool IsArmourLine(std::string_view line) {
    const std::size_t digits = line.find_last_not_of('=') + 1;
    if (digits == 0 || line.size() - digits > 2) return false;
    return std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(digits),
                       IsBase64Digit);
}

// The first character of `line` that is no digit, outside the padding and
// the blanks and invisible characters around it: its 0-based column, or npos.
std::size_t FirstNotADigit(std::string_view line) {
    std::size_t end = 0; // past the last character that is not "=", a blank or invisible
    for (std::size_t at = 0; at < line.size();) {
        if (const std::size_t invisible = InvisibleAt(line, at)) {
            at += invisible;
            continue;
        }
        if (line[at] != '=' && line[at] != ' ' && line[at] != '\t') end = at + 1;
        ++at;
    }
    for (std::size_t at = 0; at < end;) {
        if (const std::size_t invisible = InvisibleAt(line, at)) {
            at += invisible;
            continue;
        }
        const char c = line[at];
        if (!IsBase64Digit(c) && c != ' ' && c != '\t') return at;
        ++at;
    }
    return std::string_view::npos;
}

} // namespace

ArmourProblem FindArmourProblem(std::string_view text) {
    ArmourProblem problem;
    // One pass, line by line, keeping what each kind of problem needs: a
    // text of many lines costs no record of each.
    std::size_t lines = 0; // not blank
    bool quoted = true;
    std::size_t firstLine = 0;
    std::string_view firstText;
    struct ArmourRun {
        std::size_t first = 0, last = 0, count = 0;
        std::size_t lineAfter = 0;
        std::string_view textAfter;
    } run, best;
    std::size_t badLine = 0, badColumn = 0;
    char bad = 0;

    std::string scratch;
    std::size_t number = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        const std::string_view raw = text.substr(at, end - at);
        ++number;
        at = end;
        if (at < text.size() && text[at] == '\r') ++at;
        if (at < text.size() && text[at] == '\n') ++at;

        const std::string_view line = Trimmed(WithoutInvisible(raw, scratch));
        if (line.empty()) continue; // blank lines do not count, nor end a run
        ++lines;
        quoted = quoted && line.front() == '>';
        if (firstLine == 0) firstLine = number, firstText = Trimmed(raw);
        if (IsArmourLine(line)) {
            if (run.count++ == 0) run.first = number;
            run.last = number;
        } else {
            if (run.count > best.count)
                best = run, best.lineAfter = number, best.textAfter = Trimmed(raw);
            run = {};
        }
        if (badLine == 0) {
            if (const std::size_t column = FirstNotADigit(raw); column != std::string_view::npos)
                badLine = number, badColumn = column + 1, bad = raw[column];
        }
    }
    if (run.count > best.count) best = run;
    if (lines == 0) return problem;

    if (quoted) {
        problem.kind = ArmourProblem::Kind::Quoted;
        return problem;
    }
    if (best.count > 0 && best.count < lines) {
        problem.kind = ArmourProblem::Kind::TextAround;
        problem.firstArmourLine = best.first;
        problem.lastArmourLine = best.last;
        if (best.first != firstLine) {
            problem.lineBefore = firstLine;
            problem.textBefore = firstText;
        }
        problem.lineAfter = best.lineAfter;
        problem.textAfter = best.textAfter;
        return problem;
    }
    if (badLine > 0) {
        problem.kind = ArmourProblem::Kind::NotADigit;
        problem.line = badLine;
        problem.column = badColumn;
        problem.character = bad;
    }
    return problem;
}

} // namespace sigilano
