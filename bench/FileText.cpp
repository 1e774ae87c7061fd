/*
 * Moves whole files between disk and a string through C stdio in binary mode, so no byte is
 * translated on the way.
 */
#include "FileText.h"
#include <cstdio>

namespace NBench {

std::string ReadFileText(const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

bool WriteFileText(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose runs first so the file is closed even after a short write; its final flush can fail
    // too.
    return std::fclose(file) == 0 && ok;
}

}  // namespace NBench
