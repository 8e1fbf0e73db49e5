// page-words: the sentences the page shows before its WebAssembly runs, and
// the name and description its copy for a web host gives a home screen, for
// assemble-page.js to write into the page and its manifest.
//
//   page-words FILE
//
// One sentence a line, "name<TAB>sentence", in UTF-8.
#include "words/Words.h"

#include <fstream>
#include <iostream>
#include <string_view>
#include <utility>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: page-words FILE\n";
        return 2;
    }
    const std::pair<std::string_view, std::string_view> sentences[] = {
        {"noScript", words::kPageNoScript},
        {"cannotStart", words::kPageCannotStart},
        {"needs", words::kPageNeeds},
        {"appName", words::kPageAppName},
        {"description", words::kPageDescription},
    };
    std::ofstream file(argv[1], std::ios::binary);
    for (const auto& [name, sentence] : sentences) {
        if (sentence.find_first_of("\t\n") != std::string_view::npos) {
            std::cerr << "page-words: the sentence " << name << " holds a tab or a line end\n";
            return 1;
        }
        file << name << '\t' << sentence << '\n';
    }
    file.close();
    if (!file) {
        std::cerr << "page-words: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
