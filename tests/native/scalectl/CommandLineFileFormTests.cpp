// The options about the form of files (--encoding, --excel) and --version.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "CommandLine.h"
#include "Words.h"

namespace {

// The lines in these tests begin after the program's name; Words cuts them into the arguments that
// the parser takes.
TParsedCommandLine Parsed(const std::string& line) { return ParseCommandLine(Words(line)); }

}  // namespace

TEST(CommandLineFileForm, EncodingAndExcelGoWhereAFileIsReadOrWritten) {
    struct TCase {
        const char* Line;
        TTextEncoding Encoding;
        bool Excel;
    };
    // The encoding may come before the command or after it, as a separate word or after "=", and
    // goes by several names: cp866 or 866, utf-8 or utf8, cp1251 or windows-1251. Without the
    // option it stays Auto, which --excel doesn't change.
    const std::vector<TCase> cases = {
        {"goods send a.csv", TTextEncoding::Auto, false},
        {"goods send a.csv --encoding cp1251", TTextEncoding::Cp1251, false},
        {"goods send a.csv --encoding cp866", TTextEncoding::Cp866, false},
        {"goods send a.csv --encoding utf-16be", TTextEncoding::Utf16Be, false},
        {"goods receive 1 5 --excel --encoding 866 -o a.csv", TTextEncoding::Cp866, true},
        {"--encoding=UTF-8 goods send a.csv", TTextEncoding::Utf8, false},
        {"label set --file l.txt --encoding windows-1251", TTextEncoding::Cp1251, false},
        {"keys set --encoding utf8 --file k.txt", TTextEncoding::Utf8, false},
        {"goods receive 1 5 --excel -o a.csv", TTextEncoding::Auto, true},
        {"--excel goods receive 1 5", TTextEncoding::Auto, true},
        {"goods receive 1 5 --excel --encoding cp1251 -o a.csv", TTextEncoding::Cp1251, true},
        {"goods receive 1 5 -o a.csv --force", TTextEncoding::Auto, false},
    };
    for (const TCase& c : cases) {
        const TParsedCommandLine p = Parsed(c.Line);
        // Stops at the first line refused, because the fields of a command that failed to parse
        // say nothing.
        ASSERT_TRUE(p.Ok) << c.Line << ": " << p.Error;
        EXPECT_EQ(p.Command.Encoding, c.Encoding) << c.Line;
        EXPECT_EQ(p.Command.Excel, c.Excel) << c.Line;
    }
}

TEST(CommandLineFileForm, MisplacedOrBadFormsAreRefused) {
    // Each line is paired with a part of its message, so the rest of the wording may change. The
    // same option can be right or wrong for one command: label set takes --encoding with --file
    // but not with format=B5, and goods receive takes it only along with -o.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"goods send a.csv --encoding koi8-r", "--encoding must be utf-8, cp1251, cp866, utf-16le or utf-16be, not 'koi8-r'"},
        {"goods send a.csv --encoding", "needs a value"},
        {"weight --encoding cp1251", "--encoding is for"},
        {"label set format=B5 --encoding cp1251", "--encoding is for"},
        {"goods receive 1 5 --encoding cp1251", "--encoding with goods receive is the encoding of -o FILE"},
        {"goods receive 1 5 --force", "--force is for goods receive with -o FILE"},
        {"goods send a.csv --force", "--force is for goods receive with -o FILE"},
        {"goods send a.csv --excel", "--excel is for goods receive"},
        {"keys get --excel", "--excel is for goods receive"},
    };
    for (const auto& [line, fragment] : cases) {
        const TParsedCommandLine p = Parsed(line);
        EXPECT_FALSE(p.Ok) << line;
        EXPECT_NE(p.Error.find(fragment), std::string::npos) << line << ": " << p.Error;
    }
}

TEST(CommandLineFileForm, VersionIsAnAnswerOfItsOwn) {
    // --version wins wherever it stands, and the command beside it is not carried out.
    for (const char* line : {"--version", "weight --version", "--version goods send a.csv"}) {
        const TParsedCommandLine p = Parsed(line);
        ASSERT_TRUE(p.Ok) << line;
        EXPECT_EQ(p.Command.Action, TAction::Version) << line;
    }
    // "scalectl 1.2.3:" is 15 characters long, so the colon right after the version is checked
    // too, while the text behind it is left open.
    EXPECT_EQ(VersionText("1.2.3").substr(0, 15), "scalectl 1.2.3:");
    EXPECT_NE(HelpText("goods receive").find("--excel"), std::string::npos);
    EXPECT_NE(HelpText("").find("--encoding"), std::string::npos);
}
