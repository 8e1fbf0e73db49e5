// Armour as mail programs hand it back, for the tests of every road that
// decrypts: each form, and whether the message is found in it.
#pragma once

#include <string>
#include <vector>

namespace mailforms {

struct Form {
    const char* what;
    std::string text;
    bool found; // the message is read from it; otherwise "Stream read error"
};

// Each line of `text` (CR LF lines) with `prefix` before it.
inline std::string Prefixed(const std::string& text, const std::string& prefix,
                            const std::string& suffix = "") {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        out += prefix + text.substr(at, end - at) + suffix + "\r\n";
        at = end + 2;
    }
    return out;
}

// The armour's characters in lines of `width`, each after `prefix`.
inline std::string Rewrapped(const std::string& armour, std::size_t width,
                             const std::string& prefix) {
    std::string flat;
    for (const char c : armour)
        if (c != '\r' && c != '\n') flat += c;
    std::string out;
    for (std::size_t at = 0; at < flat.size(); at += width)
        out += prefix + flat.substr(at, width) + "\r\n";
    return out;
}

// The armour with its `line`th line (from 0) changed by `change`.
template <typename Change>
std::string WithLine(const std::string& armour, std::size_t line, Change change) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t i = 0; at < armour.size(); ++i) {
        const std::size_t end = armour.find("\r\n", at);
        std::string text = armour.substr(at, end - at);
        if (i == line) change(text);
        out += text + "\r\n";
        at = end + 2;
    }
    return out;
}

// Invisible characters as UTF-8 holds them: zero width space, non-joiner,
// joiner, word joiner, U+FEFF and the soft hyphen.
inline const std::vector<std::string> kInvisibleUtf8 = {
    "\xE2\x80\x8B", "\xE2\x80\x8C", "\xE2\x80\x8D", "\xE2\x81\xA0", "\xEF\xBB\xBF", "\xC2\xAD"};

// `armour` holds the message looked for, in two lines or more; `other` a
// second message's armour. `emoji` and `cjk` are a character and a name
// outside the 8-bit set as the text at hand holds them (UTF-8 in a file, a
// substitute in the 8-bit form of a memo that holds them); `invisible` the
// invisible characters, in kInvisibleUtf8's order, as it holds them (the
// soft hyphen 0xAD for each in the 8-bit form).
inline std::vector<Form> Forms(const std::string& armour, const std::string& other,
                               const std::string& emoji, const std::string& cjk,
                               const std::vector<std::string>& invisible) {
    const std::string nbsp = "\xA0";
    const std::string outlook = "-----Mensaje original-----\r\nDe: Ana Ruiz\r\n"
                                "Enviado el: lunes, 14 de diciembre de 2026 9:12\r\n"
                                "Para: Juan\r\nAsunto: la reuni\xF3n\r\n\r\n";
    const std::string cut = armour.substr(0, armour.rfind("\r\n", armour.size() - 3) + 2);
    // Each line with invisible characters before it, inside it and after it.
    std::string sprinkled;
    for (std::size_t at = 0, i = 0; at < armour.size(); ++i) {
        const std::size_t end = armour.find("\r\n", at);
        const std::string line = armour.substr(at, end - at);
        const auto mark = [&](std::size_t k) { return invisible[(i + k) % invisible.size()]; };
        sprinkled += "> " + mark(0) + line.substr(0, line.size() / 2) + mark(1) +
                     line.substr(line.size() / 2) + mark(2) + "\r\n";
        at = end + 2;
    }
    return {
        {"bare", armour, true},
        {"quoted with \"> \"", Prefixed(armour, "> "), true},
        {"quoted with \">\"", Prefixed(armour, ">"), true},
        {"quoted twice", Prefixed(armour, "> > "), true},
        {"quoted twice without spaces", Prefixed(armour, ">>"), true},
        {"quoted and re-wrapped at 70 columns", Rewrapped(armour, 68, "> "), true},
        {"greeting above, signature below",
         "Hola Juan,\r\n\r\nte mando el mensaje:\r\n\r\n" + armour +
             "\r\n-- \r\nAna Ruiz\r\nEnviado desde mi iPhone\r\n",
         true},
        {"a greeting of base64 letters alone", "Hola\r\n" + armour, true},
        {"a greeting of base64 letters and a blank", "Hola Juan\r\n" + armour, true},
        {"signature right under it", armour + "Saludos\r\n", true},
        {"below an Outlook header", outlook + armour, true},
        {"no-break spaces from an HTML mail", Prefixed(armour, nbsp + nbsp, nbsp), true},
        {"indented with tabs and spaces", Prefixed(armour, "\t  "), true},
        {"LF alone",
         [&] {
             std::string lf;
             for (const char c : armour)
                 if (c != '\r') lf += c;
             return lf;
         }(),
         true},
        {"an emoji in the greeting and the signature",
         "Hola " + emoji + "\r\n\r\n" + armour + "\r\n-- \r\nAna " + emoji + "\r\n", true},
        {"a CJK name in the signature", armour + "\r\n" + cjk + "\r\n", true},
        {"two messages: a reply above the one it quotes",
         "Aqu\xED va mi respuesta:\r\n\r\n" + armour + "\r\nJuan escribi\xF3:\r\n" +
             Prefixed(other, "> "),
         true},
        {"two messages one after the other", armour + other, true},
        {"a blank line after each line, as an HTML mail copied to text gives them",
         Prefixed(armour, "", "\r\n"), true},
        {"blank-only lines between its lines", Prefixed(armour, "", "\r\n \t "), true},
        {"quoted, with quoted blank lines between its lines",
         Prefixed(Prefixed(armour, "", "\r\n"), "> "), true},
        {"two messages with blank lines between them and in them",
         Prefixed(armour, "", "\r\n") + "\r\n" + Prefixed(other, "", "\r\n"), true},
        {"invisible characters at the edges of its lines and inside them",
         "Hola" + invisible[0] + " Juan:\r\n" + sprinkled + "Ana\r\n", true},
        {"invisible characters in a re-wrapped reply with blank lines",
         Prefixed(Rewrapped(armour, 60, "> " + invisible[4]), "", invisible[5] + "\r\n>"), true},

        {"no armour", "Hola Juan, \xBFnos vemos el martes?\r\n", false},
        {"a base64-looking word in prose", "Hola\r\n\r\nClaveSecreta2026\r\n\r\nAna\r\n", false},
        {"damaged in the middle, with text around",
         "Hola:\r\n" + WithLine(armour, 1, [](std::string& line) { line[line.size() / 2] = '#'; }) +
             "Saludos\r\n",
         false},
        {"a line lost in the middle, quoted",
         Prefixed(WithLine(armour, 1, [](std::string& line) { line.clear(); }), "> "), false},
        {"cut short, with text around", "Hola:\r\n" + cut + "Saludos\r\n", false},
        {"cut short and quoted", Prefixed(cut, "> "), false},
        {"an emoji inside the armour",
         WithLine(armour, 1, [&](std::string& line) { line.insert(line.size() / 2, emoji); }),
         false},
        {"a CJK name inside the armour beside invisible characters",
         WithLine(sprinkled, 1, [&](std::string& line) { line.insert(line.size() / 2, cjk); }),
         false},
        {"a line of prose between the armour's lines, blank lines around it",
         WithLine(Prefixed(armour, "", "\r\n"), 1,
                  [](std::string& line) { line = "Saludos, Ana"; }),
         false},
        {"a line lost in the middle, blank lines left in its place, with text around",
         "Hola:\r\n" +
             WithLine(Prefixed(armour, "", "\r\n"), 2, [](std::string& line) { line.clear(); }) +
             "Saludos, Ana\r\n",
         false},
        {"a reply without armour, its line with a character the set lacks",
         "El lun, 14 dic 2026 a las 9:12" + emoji +
             "a.m., Ana <ana@example.com> escribi\xF3:\r\n"
             "> Hola Juan,\r\n> \r\n> \xBFnos vemos el martes?\r\n",
         false},
    };
}

} // namespace mailforms
