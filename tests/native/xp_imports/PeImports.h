// Reads what a 32-bit Windows executable or library asks of the system: the functions it imports
// (by library) and the system versions its PE headers require. Enough of the PE format for the
// check that the shipped files load on Windows XP SP3; nothing is executed or mapped.
//
// Pure code: reads the file's bytes only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TPeImport {
    std::string Library;   // as the file names it ("KERNEL32.dll")
    std::string Function;  // the name, or "#N" for an import by ordinal
};

struct TPeFacts {
    bool Ok = false;
    std::string Error;                                     // when not Ok: what is wrong with the file
    std::uint16_t OsMajor = 0, OsMinor = 0;                // MajorOperatingSystemVersion, Minor...
    std::uint16_t SubsystemMajor = 0, SubsystemMinor = 0;  // MajorSubsystemVersion, Minor...
    std::vector<TPeImport> Imports;
    bool HasDelayImports = false;  // delay-load imports are not read here: the check refuses them
};

TPeFacts ReadPeFacts(const std::vector<std::uint8_t>& file);
TPeFacts ReadPeFile(const std::string& path);
