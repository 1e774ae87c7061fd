// The information lines of an entry: stored as OEM text by ЗаписатьТовар, read back as ANSI
// text by ПолучитьТовар, with the code-page table made outside the component as the step.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "CodePageTable.h"
#include "GoodsFields.h"

namespace {

const TCodePageTable& Table() {
    static const TCodePageTable table = TCodePageTable::Load(BILANCO_TEST_DATA "/cp866_to_cp1251.txt");
    return table;
}

void Convert(char* text, const std::array<uint8_t, 256>& map) {
    for (; *text; ++text) {
        const uint8_t b = uint8_t(*text);
        *text = map[b] ? char(map[b]) : '?';
    }
}

struct TLineCase {
    const char* Label;
    std::string Stored;    // a string of the entry's Lines, as written or as received
    std::string ReadBack;  // the information line ПолучитьТовар gives for it
};

const TLineCase LineCases[] = {
    {"ASCII", "Line 1", "Line 1"},
    {"Cyrillic in OEM", "\x8f\xe0\xa8\xa2\xa5\xe2", "\xcf\xf0\xe8\xe2\xe5\xf2"},  // Привет
    {"received with its zero padding", std::string("abc\0\0\0def", 9), "abc"},
    {"received, all 48 bytes used", std::string(48, 'x'), std::string(48, 'x')},
    {"longer than a line", std::string(60, 'y'), std::string(48, 'y')},
};

}  // namespace

void TableOemToAnsi(char* text) { Convert(text, Table().OemToAnsi); }
void TableAnsiToOem(char* text) { Convert(text, Table().AnsiToOem); }

TEST(GoodsListLines, AnEntrysLines_ReadBackAsTabled) {
    ASSERT_GT(Table().Count, 0) << "the code-page table did not load";
    for (const TLineCase& c : LineCases) {
        SCOPED_TRACE(c.Label);
        TGoodsFields f;
        ASSERT_EQ(f.Write(5, 1, 1, ""), 1);
        f.List->front()->Lines = {c.Stored, "second"};
        ASSERT_EQ(f.Get(5), 1);
        EXPECT_EQ(*f.InfoLines, (std::vector<std::string>{c.ReadBack, "second"}));
    }
}

TEST(GoodsListLines, WrittenLines_AreStoredAsOemTextAndComeBackUnchanged) {
    TGoodsFields f;
    const std::vector<std::string> lines = {"\xcf\xf0\xe8\xe2\xe5\xf2", "", std::string(50, 'z')};  // Привет
    *f.InfoLines = lines;
    ASSERT_EQ(f.Write(5, 1, 1, ""), 1);
    EXPECT_EQ(f.List->front()->Lines, (std::vector<std::string>{"\x8f\xe0\xa8\xa2\xa5\xe2", "", std::string(48, 'z')}));

    f.InfoLines->assign({"stale"});
    ASSERT_EQ(f.Select(), 1);
    EXPECT_TRUE(f.InfoLines->empty()) << "ВыбратьТовары clears the lines";
    ASSERT_EQ(f.Get(0), 1);
    EXPECT_EQ(*f.InfoLines, (std::vector<std::string>{lines[0], "", std::string(48, 'z')}));
}
