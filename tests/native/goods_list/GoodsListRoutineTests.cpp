// Passes, lookups, replacing and clearing as scripts of routine calls: each case a table of
// steps, each step one call and what it answers, then the current goods number it leaves.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "GoodsFields.h"

namespace {

enum class TOp { Write, WriteDuringTransfer, Select, Get, Clear, ClearDuringTransfer };

struct TStep {
    TOp Op;
    int32_t Number;    // the goods number written or asked for
    int32_t Result;    // what the routine answers
    uint16_t Current;  // the current goods number afterwards
    const char* Name;  // the current name afterwards (null: not checked)
};

struct TScript {
    const char* Label;
    std::vector<TStep> Steps;
    std::vector<uint16_t> Pass;  // the numbers a whole pass gives at the end
};

int32_t RunStep(TGoodsFields& f, const TStep& s) {
    const std::string name = "#" + std::to_string(s.Number);
    switch (s.Op) {
    case TOp::Write: return f.Write(uint16_t(s.Number), s.Number * 10, 0, name.c_str());
    case TOp::WriteDuringTransfer: return f.Write(uint16_t(s.Number), s.Number * 10, 0, name.c_str(), true);
    case TOp::Select: return f.Select();
    case TOp::Get: return f.Get(s.Number);
    case TOp::Clear: return f.Clear();
    case TOp::ClearDuringTransfer: return f.Clear(true);
    }
    return -1;  // unreachable: every operation is listed
}

std::vector<uint16_t> WholePass(TGoodsFields& f) {
    std::vector<uint16_t> numbers;
    if (f.Select() != 1) return numbers;
    for (int guard = 0; guard < 100 && f.Get(0) == 1; ++guard)
        numbers.push_back(f.Number);
    return numbers;
}

const TScript Scripts[] = {
    {"a lookup in the middle of a pass does not move it",
     {{TOp::Write, 5, 1, 5, "#5"},
      {TOp::Write, 9, 1, 9, "#9"},
      {TOp::Write, 17, 1, 17, "#17"},
      {TOp::Select, 0, 1, 0, ""},
      {TOp::Get, 0, 1, 5, "#5"},
      {TOp::Get, 17, 1, 17, "#17"},
      {TOp::Get, 0, 1, 9, "#9"},  // the pass goes on at position 1
      {TOp::Get, 333, 0, 0, ""},  // a number no entry has clears the fields
      {TOp::Get, 0, 1, 17, "#17"},
      {TOp::Get, 0, 0, 0, ""},
      {TOp::Get, 0, 0, 0, ""}},
     {5, 9, 17}},
    {"writing the same number again replaces the entry in place",
     {{TOp::Write, 5, 1, 5, nullptr}, {TOp::Write, 9, 1, 9, nullptr}, {TOp::Write, 5, 1, 5, nullptr}},
     {5, 9}},
    {"a clear in the middle of a pass empties the list and keeps the fields",
     {{TOp::Write, 5, 1, 5, nullptr},
      {TOp::Write, 9, 1, 9, nullptr},
      {TOp::Select, 0, 1, 0, nullptr},
      {TOp::Get, 0, 1, 5, "#5"},
      {TOp::Clear, 0, 0, 5, "#5"},  // the current goods fields stay
      {TOp::Get, 0, 0, 0, nullptr},
      {TOp::Get, 9, 0, 0, nullptr},
      {TOp::Select, 0, 0, 0, nullptr},
      // The cursor kept its value (0): a new entry is position 0, and the next step looks at 1.
      {TOp::Write, 11, 1, 11, nullptr},
      {TOp::Get, 0, 0, 0, nullptr}},
     {11}},
    {"without ВыбратьТовары the cursor starts at zero",
     {{TOp::Write, 5, 1, 5, nullptr},
      {TOp::Write, 9, 1, 9, nullptr},
      {TOp::Write, 17, 1, 17, nullptr},
      {TOp::Get, 0, 1, 9, "#9"}},  // the first step of a pass that never began loads position 1
     {5, 9, 17}},
    {"a number with zero low 16 bits is the next entry of the pass",
     {{TOp::Write, 5, 1, 5, nullptr},
      {TOp::Write, 1, 1, 1, nullptr},
      {TOp::Select, 0, 1, 0, nullptr},
      {TOp::Get, 65536, 1, 5, "#5"},
      {TOp::Get, 65536 + 1, 1, 1, "#1"}},  // 65537 looks up number 1
     {5, 1}},
    {"number 0 and an empty list are refused",
     {{TOp::Select, 0, 0, 0, nullptr},
      {TOp::Write, 0, 0, 0, "#0"},  // the fields stay as written
      {TOp::Select, 0, 0, 0, "#0"},
      {TOp::Get, 0, 0, 0, ""}},
     {}},
    {"while a transfer works on the list, a write is refused and a clear does nothing",
     {{TOp::Write, 5, 1, 5, nullptr},
      {TOp::WriteDuringTransfer, 9, 0, 9, nullptr},
      {TOp::ClearDuringTransfer, 0, 0, 9, nullptr},
      {TOp::Get, 9, 0, 0, nullptr},
      {TOp::Get, 5, 1, 5, "#5"}},
     {5}},
};

}  // namespace

TEST(GoodsListRoutines, Scripts_AnswerAndLeaveTheCurrentGoodsAsTabled) {
    for (const TScript& script : Scripts) {
        SCOPED_TRACE(script.Label);
        TGoodsFields f;
        for (size_t i = 0; i < script.Steps.size(); ++i) {
            const TStep& s = script.Steps[i];
            EXPECT_EQ(RunStep(f, s), s.Result) << "step " << i;
            EXPECT_EQ(f.Number, s.Current) << "step " << i;
            if (s.Name) {
                EXPECT_EQ(f.Name(), s.Name) << "step " << i;
            }
        }
        EXPECT_EQ(WholePass(f), script.Pass);
    }
}

TEST(GoodsListRoutines, ReplacedEntry_HoldsTheNewFields) {
    TGoodsFields f;
    ASSERT_EQ(f.Write(5, 1, 100, "первый"), 1);
    ASSERT_EQ(f.Write(9, 2, 200, "второй"), 1);
    ASSERT_EQ(f.Write(5, 3, 300, "заменён"), 1);
    ASSERT_EQ(f.Get(5), 1);
    EXPECT_EQ(f.Code, 3);
    EXPECT_EQ(f.Price, 300u);
    EXPECT_EQ(f.Name(), "заменён");
    EXPECT_EQ(f.List->size(), 2u);
}

TEST(GoodsListRoutines, CodesAndPricesWiderThanThreeBytes_KeepOnlyTheirLowBytesInTheEntry) {
    TGoodsFields f;
    ASSERT_EQ(f.Write(5, 16777216 + 1, 20000000, ""), 1);  // price 0x01312D00
    EXPECT_EQ(f.Code, 16777217) << "the current fields keep all 32 bits";

    // Without a clear, a lookup keeps the top byte the script holds.
    f.Code = 0x7F000000;
    ASSERT_EQ(f.Get(5), 1);
    EXPECT_EQ(f.Code, 0x7F000001);
    EXPECT_EQ(f.Price, 20000000u) << "its top byte 1 was kept too";

    // After ВыбратьТовары the fields are zero, so only the entry's three bytes come back.
    ASSERT_EQ(f.Select(), 1);
    ASSERT_EQ(f.Get(0), 1);
    EXPECT_EQ(f.Code, 1);
    EXPECT_EQ(f.Price, uint32_t(20000000 - 16777216));
}

TEST(GoodsListRoutines, BeforeInit_EveryRoutineRefusesAndNothingBreaks) {
    TGoodsFields f;
    f.List.reset();
    f.InfoLines.reset();
    f.Number = 5;
    EXPECT_EQ(f.Select(), 0);
    EXPECT_EQ(f.Get(0), 0);
    EXPECT_EQ(f.Get(5), 0);
    TGoodsListData data = f.Data();
    EXPECT_EQ(WriteGoods(data, false), 0);
    EXPECT_EQ(f.Clear(), 0);
    EXPECT_EQ(FindGoods(nullptr, 5), nullptr);
    ClearGoodsList(nullptr);
}

TEST(GoodsListRoutines, ClearCurrentGoods_ZeroesTheFieldsAndLeavesTheCursorAndList) {
    TGoodsFields f;
    ASSERT_EQ(f.Write(5, -1, 0xFFFFFFFFu, "имя"), 1);
    f.Kind = 3;
    f.GroupCode = 4;
    f.Tare = 1500;
    f.ShelfLife = TShelfLife{{15, 3, 7}};
    f.Name2[0] = 'x';
    f.Total.Total.Set(77);
    f.InfoLines->push_back("line");
    f.Cursor = 1;
    TGoodsListData data = f.Data();
    ClearCurrentGoods(data);
    EXPECT_EQ(f.Number, 0);
    EXPECT_EQ(f.Kind, 0);
    EXPECT_EQ(f.GroupCode, 0);
    EXPECT_EQ(f.Code, 0);
    EXPECT_EQ(f.Price, 0u);
    EXPECT_EQ(f.Tare, 0);
    EXPECT_EQ(std::memcmp(&f.ShelfLife, "\0\0\0", 3), 0);
    EXPECT_EQ(f.Name(), "");
    EXPECT_EQ(f.Name2[0], 0);
    EXPECT_EQ(f.Total.Total.Get(), 0u);
    EXPECT_TRUE(f.InfoLines->empty());
    EXPECT_EQ(f.Cursor, 1);
    EXPECT_EQ(f.List->size(), 1u);
}

