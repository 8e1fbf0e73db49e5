// The text the benchmarks encrypt: 8-bit Spanish words in CR LF lines of
// about 70 characters, as people type them.
#pragma once

#include <cstdint>
#include <iterator>
#include <random>
#include <string>

inline std::string SampleText(std::int64_t count) {
    // The literal is split in two because 'a' is a hex digit: written as one literal, the escape
    // would take in the following "ana".
    static const char* const words[] = {"ma\xF1"
                                        "ana",
                                        "el",
                                        "caf\xE9",
                                        "de",
                                        "la",
                                        "esquina",
                                        "informaci\xF3n",
                                        "segura",
                                        "ni\xF1o",
                                        "a",
                                        "las",
                                        "ocho",
                                        "\xBFvienes?",
                                        "s\xED"};
    std::string text;
    // Each pass adds at most 14 bytes: the longest word's 12, then "\r\n". So the text can run
    // past count by that much before the resize below, and the extra 80 covers it without a
    // reallocation.
    text.reserve(static_cast<std::size_t>(count) + 80);
    // A fixed seed makes every call give the same words. A shorter text is therefore a prefix of a
    // longer one.
    std::mt19937 rng(3);
    std::size_t column = 0;
    while (static_cast<std::int64_t>(text.size()) < count) {
        const std::string word = words[rng() % std::size(words)];
        text += word;
        // The + 1 counts the space or line break that follows the word. Example: starting a line,
        // "esquina" brings column to 8.
        column += word.size() + 1;
        if (column > 70) {
            text += "\r\n";
            column = 0;
        } else {
            text += ' ';
        }
    }
    // The cut can end the text mid-word or between CR and LF.
    text.resize(static_cast<std::size_t>(count));
    return text;
}
