// The quoting of the command lines scalectl prints to paste: a table of arguments and their
// sh and cmd.exe forms, and every sh form read back by /bin/sh as the one word it was.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "ShellQuote.h"

namespace {

// One row serves both tests below: the first compares Posix and Cmd as text, the second runs Posix
// through a real shell.
struct TCase {
    const char* Label;
    std::string Arg, Posix, Cmd;
};

const std::vector<TCase>& Cases() {
    // In sh an apostrophe closes the quotes, stands escaped and opens them again. In cmd.exe a
    // caret has no effect inside quotes, so '%' and '"' are put outside them: 100%.csv becomes
    // "100"^%".csv". A backslash before a closing quote is doubled, or it would escape that quote.
    static const std::vector<TCase> cases = {
        {"plain word", "goods", "goods", "goods"},
        {"number", "13", "13", "13"},
        {"relative path", "shop/goods.csv", "shop/goods.csv", "shop/goods.csv"},
        {"Cyrillic name", "Товары.csv", "Товары.csv", "Товары.csv"},
        {"empty", "", "''", "\"\""},
        {"blank", "Товары правка.csv", "'Товары правка.csv'", "\"Товары правка.csv\""},
        {"Windows path", "C:\\Магазин\\goods.csv", "'C:\\Магазин\\goods.csv'", "\"C:\\Магазин\\goods.csv\""},
        {"folder with trailing backslash", "C:\\my dir\\", "'C:\\my dir\\'", "\"C:\\my dir\\\\\""},
        {"apostrophe", "O'Brien.csv", "'O'\\''Brien.csv'", "\"O'Brien.csv\""},
        {"ampersand and brackets", "A&B (1).csv", "'A&B (1).csv'", "\"A&B (1).csv\""},
        {"percent", "100%.csv", "'100%.csv'", "\"100\"^%\".csv\""},
        {"a variable's name", "%PATH%.csv", "'%PATH%.csv'", "\"\"^%\"PATH\"^%\".csv\""},
        {"backslash before a percent", "a\\%b", "'a\\%b'", "\"a\\\\\"^%\"b\""},
        {"double quote", "say \"hi\"", "'say \"hi\"'", "\"say \"\\^\"\"hi\"\\^\"\"\""},
        {"dollar and backquote", "$HOME`x`", "'$HOME`x`'", "\"$HOME`x`\""},
        {"caret, pipe, angle brackets", "a^b|c<d>e", "'a^b|c<d>e'", "\"a^b|c<d>e\""},
        {"exclamation mark", "wow!.csv", "'wow!.csv'", "\"wow!.csv\""},
        {"tab", "a\tb", "'a\tb'", "\"a\tb\""},
    };
    return cases;
}

// What /bin/sh makes of `line`: its words, one per line.
std::string ShellWords(const std::string& line) {
    // The loop prints each word with a line end after it, so an empty word shows as an empty line
    // and a split one as two lines.
    const std::string script = "for a in " + line + "; do printf '%s\\n' \"$a\"; done";
    std::string command = "/bin/sh -c '";
    // popen runs the command through a shell of its own, so the whole script is quoted once more
    // here. The outer shell takes this layer off, and the inner one sees the argument's quoting as
    // it was written.
    for (char c : script)
        command += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += "'";
    FILE* pipe = popen(command.c_str(), "r");
    // This can't pass for a result, as each expected text starts with "x" on its own line.
    if (!pipe) return "popen failed";
    std::string out;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

}  // namespace

TEST(ShellQuote, EachArgumentHasItsShAndCmdForm) {
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(ShellQuoted(c.Arg, TShell::Posix), c.Posix);
        EXPECT_EQ(ShellQuoted(c.Arg, TShell::Cmd), c.Cmd);
    }
}

TEST(ShellQuote, ShReadsEveryQuotedArgumentBackAsOneWord) {
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.Label);
        // The neighbours x and y show where the argument begins and ends. For the empty argument
        // the output must be "x\n\ny\n"; without its quotes the word would vanish.
        EXPECT_EQ(ShellWords("x " + ShellQuoted(c.Arg, TShell::Posix) + " y"), "x\n" + c.Arg + "\ny\n");
    }
}

TEST(ShellQuote, ACommandLineIsItsQuotedWordsJoinedByBlanks) {
    // Just the word with a blank gets quotes; the others stay as typed, so the printed line is
    // easy to read.
    EXPECT_EQ(ShellCommandLine({"scalectl", "goods", "send", "Товары правка.csv", "--from", "8"}, TShell::Posix),
              "scalectl goods send 'Товары правка.csv' --from 8");
    EXPECT_EQ(ShellCommandLine({"scalectl", "goods", "send", "Товары правка.csv", "--from", "8"}, TShell::Cmd),
              "scalectl goods send \"Товары правка.csv\" --from 8");
}

// Names other than these two give an empty result instead of a default shell, so a caller can tell
// that the name was not understood.
TEST(ShellQuote, SCALECTL_SHELLNamesShOrCmdOnly) {
    EXPECT_EQ(ShellNamed("sh"), TShell::Posix);
    EXPECT_EQ(ShellNamed("cmd"), TShell::Cmd);
    EXPECT_FALSE(ShellNamed(""));
    EXPECT_FALSE(ShellNamed("bash"));
}
