// Reads cp866_to_cp1251.txt (made from Python's codecs, outside the component) into two byte
// tables for the text-field tests. A byte the file does not list maps to 0 in both tables.
#pragma once
#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

struct TCodePageTable {
    std::array<uint8_t, 256> OemToAnsi{};
    std::array<uint8_t, 256> AnsiToOem{};
    int Count = 0;

    bool Listed(uint8_t oem) const { return OemToAnsi[oem] != 0; }
    bool ListedAnsi(uint8_t ansi) const { return AnsiToOem[ansi] != 0; }

    static TCodePageTable Load(const std::string& path) {
        TCodePageTable table;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            unsigned oem = 0, ansi = 0;
            if (fields >> std::hex >> oem >> ansi && oem < 256 && ansi < 256) {
                table.OemToAnsi[oem] = uint8_t(ansi);
                table.AnsiToOem[ansi] = uint8_t(oem);
                ++table.Count;
            }
        }
        return table;
    }
};
