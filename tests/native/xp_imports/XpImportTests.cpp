// The files that ship load on Windows XP SP3: every function they import is on the reviewed list
// of what XP SP3 exports (tests/xp/xp-sp3-imports.txt), and their PE headers ask for no system
// newer than 5.1. A probe library that imports GetTickCount64 shows that the check does refuse a
// Vista-only import. The files come from `make ship` (build/ship).
#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <string>
#include "PeImports.h"

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// "kernel32.dll GetTickCount": the library in lower case, the function as it is spelled.
std::string Key(const std::string& library, const std::string& function) { return Lower(library) + " " + function; }

struct TAllowList {
    std::set<std::string> Entries;
    std::vector<std::string> Problems;  // malformed or repeated lines
};

TAllowList ReadAllowList() {
    TAllowList list;
    std::ifstream in(BILANCO_XP_LIST);
    if (!in) list.Problems.push_back("cannot open " BILANCO_XP_LIST);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const size_t blank = line.find(' ');
        if (blank == std::string::npos || blank == 0 || line.find(' ', blank + 1) != std::string::npos ||
            blank + 1 == line.size())
            list.Problems.push_back("line " + std::to_string(number) + " is not 'LIBRARY FUNCTION': " + line);
        else if (!list.Entries.insert(Key(line.substr(0, blank), line.substr(blank + 1))).second)
            list.Problems.push_back("line " + std::to_string(number) + " repeats " + line);
    }
    return list;
}

// What makes the file unfit for XP SP3, one text per finding; empty when it is fit.
std::vector<std::string> XpFindings(const std::string& path, const TAllowList& list) {
    const TPeFacts facts = ReadPeFile(path);
    if (!facts.Ok) return {path + ": " + facts.Error + " (run make ship)"};
    std::vector<std::string> findings;
    auto newerThanXp = [](unsigned major, unsigned minor) { return major > 5 || (major == 5 && minor > 1); };
    if (newerThanXp(facts.OsMajor, facts.OsMinor))
        findings.push_back("operating system version " + std::to_string(facts.OsMajor) + "." +
                           std::to_string(facts.OsMinor));
    if (newerThanXp(facts.SubsystemMajor, facts.SubsystemMinor))
        findings.push_back("subsystem version " + std::to_string(facts.SubsystemMajor) + "." +
                           std::to_string(facts.SubsystemMinor));
    if (facts.HasDelayImports) findings.push_back("delay-load imports (not checked, so not allowed)");
    for (const TPeImport& import : facts.Imports)
        if (!list.Entries.count(Key(import.Library, import.Function)))
            findings.push_back(import.Library + " " + import.Function);
    return findings;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += "\n  " + item;
    return text;
}

}  // namespace

TEST(XpImports, TheListIsWellFormedAndHoldsNothingNewerThanXp) {
    const TAllowList list = ReadAllowList();
    EXPECT_TRUE(list.Problems.empty()) << Joined(list.Problems);
    EXPECT_GT(list.Entries.size(), 100u);
    // Functions that came with Vista or later: none of them may ever be listed.
    for (const char* vista :
         {"kernel32.dll GetTickCount64", "kernel32.dll InitializeCriticalSectionEx", "kernel32.dll InitOnceExecuteOnce",
          "kernel32.dll InitializeSRWLock", "kernel32.dll AcquireSRWLockExclusive",
          "kernel32.dll InitializeConditionVariable", "kernel32.dll GetSystemTimePreciseAsFileTime",
          "kernel32.dll CreateEventExW", "kernel32.dll GetLocaleInfoEx", "kernel32.dll FlsAlloc"})
        EXPECT_FALSE(list.Entries.count(vista)) << vista;
}

TEST(XpImports, ShippedFiles_ImportOnlyWhatXpSp3Exports) {
    const TAllowList list = ReadAllowList();
    for (const char* file : {BILANCO_SHIP_DIR "/Bilanco.dll", BILANCO_SHIP_DIR "/scalectl/scalectl.exe"}) {
        const TPeFacts facts = ReadPeFile(file);
        ASSERT_TRUE(facts.Ok) << file << ": " << facts.Error << " (run make ship)";
        EXPECT_GT(facts.Imports.size(), 50u) << file;  // the reader really found the import tables
        const std::vector<std::string> findings = XpFindings(file, list);
        EXPECT_TRUE(findings.empty()) << file << " would not load on Windows XP SP3:" << Joined(findings);
    }
}

TEST(XpImports, ALibraryThatImportsGetTickCount64_IsRefused) {
    const TAllowList list = ReadAllowList();
    const std::vector<std::string> findings = XpFindings(BILANCO_SHIP_DIR "/xp_probe_vista.dll", list);
    EXPECT_EQ(findings, std::vector<std::string>({"KERNEL32.dll GetTickCount64"})) << Joined(findings);
}

TEST(XpImports, DamagedFiles_AreReportedNotRead) {
    const TPeFacts shipped = ReadPeFile(BILANCO_SHIP_DIR "/Bilanco.dll");
    ASSERT_TRUE(shipped.Ok) << shipped.Error;
    std::ifstream in(BILANCO_SHIP_DIR "/Bilanco.dll", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct TCase {
        const char* Label;
        std::vector<std::uint8_t> Bytes;
    };
    std::vector<std::uint8_t> noSignature = bytes;
    noSignature[bytes[0x3C] | bytes[0x3D] << 8] = 'X';
    const std::vector<TCase> cases = {
        {"empty", {}},
        {"only the MZ header", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 64)},
        {"no PE signature", noSignature},
        {"cut after the headers", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 1024)},
    };
    for (const TCase& c : cases) {
        const TPeFacts facts = ReadPeFacts(c.Bytes);
        EXPECT_FALSE(facts.Ok) << c.Label;
        EXPECT_FALSE(facts.Error.empty()) << c.Label;
    }
}
