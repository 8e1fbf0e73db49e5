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

// `armour` holds the message looked for, in two lines or more; `other` a
// second message's armour. `emoji` and `cjk` are a character and a name
// outside the 8-bit set as the text at hand holds them (UTF-8 in a file, a
// substitute in the 8-bit form of a memo that holds them).
inline std::vector<Form> Forms(const std::string& armour, const std::string& other,
                               const std::string& emoji, const std::string& cjk) {
    const std::string nbsp = "\xA0";
    const std::string outlook = "-----Mensaje original-----\r\nDe: Ana Ruiz\r\n"
                                "Enviado el: lunes, 14 de diciembre de 2026 9:12\r\n"
                                "Para: Juan\r\nAsunto: la reuni\xF3n\r\n\r\n";
    const std::string cut = armour.substr(0, armour.rfind("\r\n", armour.size() - 3) + 2);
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
    };
}

} // namespace mailforms
