// A command line as the shell would hand it over when no word is quoted: split at spaces.
#pragma once
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}
