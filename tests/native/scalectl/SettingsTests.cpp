// Speed keys, label settings and the progress estimate.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Progress.h"
#include "Settings.h"

// Feeds settings text, file bytes and transfer plans to the parsers and the progress estimate, and
// checks both what they accept and what they say on refusal. Settings pass through two stages that
// share an item list and a reason text: the first splits arguments or a file into name, value and
// origin, the second checks what the key or label items mean. The second stage runs only after the
// first succeeds, so the reason belongs to the stage that refused. Cases sit in tables, and a
// refusal is mostly matched by a fragment of its message.
TEST(Settings, KeyItemsAreCheckedBeforeAnythingIsSent) {
    struct TCase {
        std::vector<std::string> Args;
        bool Ok;
        const char* Fragment;
    };
    // Both ends of each range are tried: keys 1 and 63 pass while 0 and 64 fail, goods numbers 0
    // and 65535 pass while 65536 fails. " 2 = 0 " shows that blanks around a key and its number
    // are ignored.
    const std::vector<TCase> cases = {
        {{"1=5", "63=65535", " 2 = 0 "}, true, ""},
        {{"0=5"}, false, "key must be 1..63"},
        {{"64=5"}, false, "key must be 1..63"},
        {{"x=5"}, false, "key must be 1..63"},
        {{"1=65536"}, false, "goods number must be 0..65535"},
        {{"1="}, false, "goods number must be"},
        {{"1=5", "1=6"}, false, "given twice"},
        {{"15"}, false, "not of the form name=value"},
    };
    for (const TCase& c : cases) {
        std::vector<TAssignment> items;
        std::map<int, unsigned> keys;
        std::string why;
        const bool ok = AssignmentsOfArguments(c.Args, items, why) && ParseKeyAssignments(items, keys, why);
        EXPECT_EQ(ok, c.Ok) << c.Args[0];
        if (!c.Ok) {
            EXPECT_NE(why.find(c.Fragment), std::string::npos) << c.Args[0] << ": " << why;
        }
    }
}

TEST(Settings, FileItemsNameTheirLine) {
    std::vector<TAssignment> items;
    std::string why;
    ASSERT_TRUE(AssignmentsOfFile("# keys\r\n1=5\r\n\r\n2=6\n", "k.txt", items, why));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].Name, "2");
    EXPECT_EQ(items[1].Value, "6");
    EXPECT_EQ(items[1].Origin, "line 4 of k.txt");

    // The list is emptied between calls so that the checks hold whether the reader appends or
    // replaces; items[0] further down has to be the advert1 line.
    items.clear();
    EXPECT_FALSE(AssignmentsOfFile("1=5\nnonsense\n", "k.txt", items, why));
    EXPECT_EQ(why, "line 2 of k.txt is not of the form name=value");

    items.clear();
    ASSERT_TRUE(AssignmentsOfFile("advert1= a=b \n", "l.txt", items, why));
    EXPECT_EQ(items[0].Value, " a=b ");  // a text keeps its blanks and its '='
}

TEST(Settings, LabelFormatsAreTheOnesTheComponentWrites) {
    // A single digit gets its trailing zero, A4 becoming A40, but D0 is already complete and an
    // empty format stays empty.
    const std::vector<std::pair<std::string, std::string>> good = {
        {"A4", "A40"}, {"A90", "A90"}, {"B3", "B30"}, {"B5", "B50"}, {"C9", "C90"}, {"D0", "D0"}, {"", ""}};
    for (const auto& [text, canonical] : good) {
        std::string out;
        EXPECT_TRUE(CanonicalLabelFormat(text, out)) << text;
        EXPECT_EQ(out, canonical) << text;
    }
    // The accepted digits depend on the letter: B3 is a format while A3 and A30 are not. Lower
    // case, a second digit other than 0 (B55) and a third digit (B500) are refused too.
    for (const char* text : {"A3", "a4", "E5", "D1", "D00", "B", "B55", "B500", "C2", "A30", "40"}) {
        std::string out;
        EXPECT_FALSE(CanonicalLabelFormat(text, out)) << text;
    }
}

TEST(Settings, InfoLinesFollowTheLabelFormat) {
    // Each step of the first digit adds two lines, counted from 4 for A and from 3 for B and C:
    // A90 gives (9 - 4) * 2 = 10, B90 gives (9 - 3) * 2 = 12, C70 gives 8. Text that is no known
    // format, such as "A35" or "40", gives 0 and not an error.
    const std::vector<std::pair<std::string, int>> cases = {
        {"A40", 0}, {"A50", 2}, {"A90", 10}, {"B30", 0}, {"B40", 2}, {"B50", 4}, {"B90", 12},
        {"C70", 8}, {"D0", 0},  {"", 0},     {"40", 0},  {"A35", 0}, {"E50", 0},
    };
    for (const auto& [format, lines] : cases)
        EXPECT_EQ(InfoLinesOfFormat(format), lines) << format;
}

TEST(Settings, LabelItemsAreChecked) {
    struct TCase {
        std::vector<std::string> Args;
        bool Ok;
        const char* Fragment;
    };
    // The mark text is measured in characters, not bytes: "РСТ" fits the field of 4 although it
    // takes 6 bytes in UTF-8. Straight quotes are accepted in an advert, the angled « is not.
    const std::vector<TCase> cases = {
        {{"format=B5", "department=255", "mark_text=РСТ", "advert1=Магазин \"Ромашка\""}, true, ""},
        {{"format=A3"}, false, "not a label format"},
        {{"department=256"}, false, "0..255"},
        {{"print_date=yes"}, false, "0..255"},
        {{"mark_text=ГОСТ1"}, false, "has 5 characters, the field holds 4"},
        {{"advert2=«Ромашка»"}, false, "U+00AB"},
        {{"colour=red"}, false, "unknown setting 'colour'"},
        {{"format=B5", "format=B6"}, false, "given twice"},
        // A Cyrillic В looks like the Latin B: the message says so and gives the setting to type.
        {{"format=В60"}, false, "'В' is a Cyrillic letter; type the Latin one: format=B60"},
        {{"format=с5"}, false, "'с' is a Cyrillic letter; type the Latin one: format=C50"},
    };
    for (const TCase& c : cases) {
        std::vector<TAssignment> items;
        std::vector<TLabelChange> changes;
        std::string why;
        const bool ok = AssignmentsOfArguments(c.Args, items, why) && ParseLabelAssignments(items, changes, why);
        EXPECT_EQ(ok, c.Ok) << c.Args[0] << ": " << why;
        if (!c.Ok) {
            EXPECT_NE(why.find(c.Fragment), std::string::npos) << c.Args[0] << ": " << why;
        }
    }
    // Every bad setting is named, each on a line of its own, as the goods file's check does.
    std::vector<TAssignment> items;
    std::vector<TLabelChange> changes;
    std::string why;
    // department=7 is the one good item among three bad ones; it shows that a valid setting is not
    // reported along with the others.
    ASSERT_TRUE(AssignmentsOfArguments({"format=A3", "department=7", "print_date=yes", "colour=red"}, items, why));
    EXPECT_FALSE(ParseLabelAssignments(items, changes, why));
    // Three problems give two line breaks, since the breaks stand between the problems and none
    // follows the last.
    EXPECT_EQ(std::count(why.begin(), why.end(), '\n'), 2) << why;
    for (const char* fragment : {"'format=A3'", "'print_date=yes'", "'colour=red'"})
        EXPECT_NE(why.find(fragment), std::string::npos) << fragment << " in " << why;
    // Both searches return a first position, so they agree only if the first "department" is the
    // one followed by ", ". A complaint quoting 'department=7' ahead of the list would make them
    // differ.
    EXPECT_EQ(why.find("department"), why.find("department, "));  // only in the list of names
    EXPECT_EQ(LabelSettings().size(), 12u);
    EXPECT_EQ(LabelSettings().front().Kind, TLabelValueKind::Format);
}

TEST(Progress, EstimateFollowsTheLineRateAndNeverClaimsTheEnd) {
    const TTransferPlan main{100, true, 0, false};
    // The expected time is 100 * (0.0802 + 0.004), about 8.42 seconds; the progress lines below
    // are measured against it.
    EXPECT_NEAR(LineSeconds(main), 100 * (70 * 11.0 / 9600 + 0.004), 1e-9);
    const TTransferPlan withLines{10, true, 4, true};
    // The 4 lines add 4 * 57 to the 70 and the last flag adds 12, making 310; the 0.004 is counted
    // 1 + 4 + 1 = 6 times. The total is about 3.79 seconds.
    EXPECT_NEAR(LineSeconds(withLines), 10 * ((70 + 4 * 57 + 12) * 11.0 / 9600 + 6 * 0.004), 1e-9);

    EXPECT_NE(ProgressLine("receiving", main, 0.0, 0).find("about 0 of 100 entries (estimate)"), std::string::npos);
    // The extra 0.01 seconds puts the elapsed time just past the half, so rounding down cannot
    // turn 50 into 49.
    EXPECT_NE(ProgressLine("receiving", main, LineSeconds(main) / 2 + 0.01, 1).find("about 50 of 100"),
              std::string::npos);
    // 1000 seconds is far beyond the estimated 8.42, yet the count stops at 99: an estimate must
    // not report the transfer as complete.
    EXPECT_NE(ProgressLine("sending", main, 1000.0, 2).find("about 99 of 100"), std::string::npos);
}

// A settings file is read in one encoding, as the goods file: Notepad's "ANSI" and "Unicode"
// saves are taken, a file of mixed encodings is refused by the line that differs.
TEST(Settings, FileBytesAreReadInOneEncoding) {
    struct TCase {
        const char* Label;
        std::string Bytes;
        const char* Used;
        const char* Refused;  // a fragment of why; "" when taken
    };
    // The lengths are passed explicitly because the text contains zero bytes, at which a plain C
    // string would end. The eight bytes after the mark are "a=С" and a line feed, the pair 21 04
    // being U+0421 with its low byte first.
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("a\0=\0\x21\x04\n\0", 8);
    // Positions count from 1 in characters of the line: "advert2=" takes eight, so the first
    // character that differs is number 9.
    const std::vector<TCase> cases = {
        {"UTF-8", "advert1=Сыр\n", "UTF-8", ""},
        {"code page 1251", "advert1=\xD1\xFB\xF0\n", "cp1251", ""},
        {"UTF-16 LE", utf16, "UTF-16LE", ""},
        {"a code page 1251 line among UTF-8 ones", "advert1=Тапки\nadvert2=\xD1\xFB\xF0\nempty_name1=Тапки\n", "UTF-8",
         "line 2 of l.txt: bytes D1 FB F0 (character 9 of the line) are not valid UTF-8"},
        {"a UTF-8 line among code page 1251 ones", "advert1=\xD1\xFB\xF0\xD1\xFB\xF0\nadvert2=Сыр\n", "cp1251",
         "line 2 of l.txt: the line is UTF-8 from character 9 on ('Сыр')"},
    };
    for (const TCase& c : cases) {
        std::vector<TAssignment> items;
        std::string why;
        TTextEncoding used = TTextEncoding::Auto;
        const bool ok = AssignmentsOfFileBytes(c.Bytes, TTextEncoding::Auto, "l.txt", items, why, used);
        // Checked before the result because the encoding has to be reported for a refused file as
        // well.
        EXPECT_STREQ(EncodingName(used), c.Used) << c.Label;
        EXPECT_EQ(ok, std::string(c.Refused).empty()) << c.Label << ": " << why;
        // An empty fragment is found in any string, so accepted cases pass here without a branch
        // of their own.
        EXPECT_NE(why.find(c.Refused), std::string::npos) << c.Label << ": " << why;
        if (ok) EXPECT_FALSE(items.empty()) << c.Label;
    }
}
