// What keeps a text from being read as armour (format/ArmourProblem.h):
// mail quoting, text around the armoured lines (the longest run of them,
// and the first other line before and after it), and the first character
// that is no base64 digit; nothing for armour as it stands.

#include "format/ArmourProblem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sigilano::ArmourProblem;
using Kind = ArmourProblem::Kind;

// Two lines of armour as the program writes them.
const std::string kArmour = "ZAAAAAEjRWeJq83vASNFZ4mrze8BI0VniavN7wEjRWeJq83vASNFZ4mrze8BI0Vn\r\n"
                            "iavN7wEjRWeJq83vASNFZ4mrzQ==\r\n";

TEST(FindArmourProblem, NamesWhatKeepsATextFromBeingArmour) {
    struct Row {
        const char* what;
        std::string text;
        Kind kind;
        std::size_t firstArmourLine = 0, lastArmourLine = 0, lineBefore = 0, lineAfter = 0;
        std::string textBefore = {}, textAfter = {};
    } rows[] = {
        {"armour as it stands", kArmour, Kind::None},
        {"blank lines only", " \r\n\t\r\n", Kind::None},
        {"every line quoted, blank lines aside",
         "> ZAAAAAEjRWeJq83v\r\n\r\n >> iavN7wEjRWeJq83v\r\n", Kind::Quoted},
        {"a greeting and a signature", "Hola, Juan:\r\n\r\n" + kArmour + "\r\n  Saludos, Ana. \r\n",
         Kind::TextAround, 3, 4, 1, 6, "Hola, Juan:", "Saludos, Ana."},
        {"text after only, LF line ends", "ZAAAAAEj\nRWeJq83v\n--\nAna\n", Kind::TextAround, 1, 2,
         0, 3, "", "--"},
        {"a run goes on across a blank line",
         "Hola\r\nZAAA\r\n\r\nRWeJ\r\nq83v\r\niavN\r\nAdi\xF3s\r\n", Kind::TextAround, 1, 6, 0, 7,
         "", "Adi\xF3s"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ArmourProblem problem = sigilano::FindArmourProblem(row.text);
        EXPECT_EQ(problem.kind, row.kind);
        EXPECT_EQ(problem.firstArmourLine, row.firstArmourLine);
        EXPECT_EQ(problem.lastArmourLine, row.lastArmourLine);
        EXPECT_EQ(problem.lineBefore, row.lineBefore);
        EXPECT_EQ(problem.lineAfter, row.lineAfter);
        EXPECT_EQ(problem.textBefore, row.textBefore);
        EXPECT_EQ(problem.textAfter, row.textAfter);
    }
}

// Where no run of armoured lines stands out, the first character that is no
// digit is named: white space and the padding at a line's end are no fault.
TEST(FindArmourProblem, TheFirstCharacterThatIsNoDigit) {
    struct Row {
        const char* what;
        std::string text;
        std::size_t line, column;
        char character;
    } rows[] = {
        {"in the first line", "ZAAA*AEj\r\n", 1, 5, '*'},
        {"after a blank line, past indentation", "\r\n  ZAAAAAEj \tR\xF1WeJ==\r\n", 2, 14, '\xF1'},
        {"a padding sign inside the line", "ZA=AAAEj\r\n", 1, 3, '='},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ArmourProblem problem = sigilano::FindArmourProblem(row.text);
        EXPECT_EQ(problem.kind, Kind::NotADigit);
        EXPECT_EQ(problem.line, row.line);
        EXPECT_EQ(problem.column, row.column);
        EXPECT_EQ(problem.character, row.character);
    }
}

} // namespace
