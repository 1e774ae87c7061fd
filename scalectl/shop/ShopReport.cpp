/*
 * Lays out text by the characters shown and not by bytes, which differ for Cyrillic in UTF-8. The
 * table takes two passes, since no cell can be padded before the widest one of its column is
 * known; the line cutter works alone and needs one.
 */
#include "ShopReport.h"
#include "Texts.h"

std::string TableText(const std::vector<std::vector<std::string>>& rows) {
    std::vector<size_t> widths;
    for (const std::vector<std::string>& row : rows)
        for (size_t c = 0; c < row.size(); ++c) {
            // Rows may differ in length: a column is added when the first row that reaches it
            // comes along.
            if (widths.size() <= c) widths.push_back(0);
            const size_t width = DisplayWidth(row[c]);
            if (width > widths[c]) widths[c] = width;
        }
    std::string text;
    for (const std::vector<std::string>& row : rows) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0) line += "  ";
            line += row[c];
            // The subtraction cannot go below zero, as the first pass measured this same cell. The
            // last cell gets no padding.
            if (c + 1 < row.size()) line += std::string(widths[c] - DisplayWidth(row[c]), ' ');
        }
        // Empty cells at the end of a row still leave separators and padding behind, which are
        // removed here.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + "\n";
    }
    return text;
}

std::string FitWidth(const std::string& utf8, size_t columns) {
    size_t seen = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only first bytes are counted. With
        // "Мясо" and 2 columns, the third letter begins at byte 4, where `seen` is already 2, and
        // the first 4 bytes, "Мя", are returned.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
        if (seen == columns) return utf8.substr(0, i);
        ++seen;
    }
    return utf8;
}
