// The goods list as a script browses and builds it, through the component: a pass, every field of
// an entry through the properties, the refusals. The routines' own cases (lookups, replacing,
// clearing, the cursor, the 24-bit fields) run natively in tests/native/goods_list.
#include "PropertySupport.h"

namespace {

// The goods number of the current goods fields.
LONG Current(const TComponent& c) { return ReadInt(c, L"НомерТовара"); }

// Checks a sample of the goods fields for their empty values; where names the moment in the
// failure message, since the same check can be made at several points of a pass.
void ExpectClearedFields(const TComponent& c, const char* where) {
    EXPECT_EQ(ReadInt(c, L"НомерТовара"), 0) << where;
    EXPECT_EQ(ReadInt(c, L"КодТовара"), 0) << where;
    EXPECT_EQ(ReadDouble(c, L"ЦенаТовара"), 0.0) << where;
    EXPECT_EQ(Read(c, L"Наименование1"), L"") << where;
    EXPECT_EQ(ReadInt(c, L"ИтоговыйВес"), 0) << where;
}

}  // namespace

class GoodsListTest : public PropertyTest {};

TEST_F(GoodsListTest, PassOverTwoEntries_GivesBothThenFalseWithFieldsCleared) {
    auto c = Create();
    ASSERT_TRUE(c);
    ASSERT_EQ(WriteGoods(Host, *c, {5, 105, 1.5, L"Хлеб"}), 1);
    ASSERT_EQ(WriteGoods(Host, *c, {7, 107, 2.25, L"Молоко"}), 1);

    // Starting a pass loads no entry yet: it answers 1 because the list has entries, but the goods
    // fields are cleared until the first ПолучитьТовар.
    ASSERT_EQ(CallInt(*c, L"ВыбратьТовары"), 1);
    ExpectClearedFields(*c, "after ВыбратьТовары");
    struct TStep {
        LONG Result;
        LONG Number;
        LONG Code;
        double Price;
        const wchar_t* Name;
    } steps[] = {
        {1, 5, 105, 1.5, L"Хлеб"},
        {1, 7, 107, 2.25, L"Молоко"},
        {0, 0, 0, 0.0, L""},
        {0, 0, 0, 0.0, L""},
    };
    // The first two steps give the entries in the order of their numbers, 5 then 7. The third runs
    // off the end, answers 0 and clears the fields; the fourth shows that asking again neither
    // restarts the pass nor brings an entry back.
    for (const TStep& s : steps) {
        EXPECT_EQ(GetGoods(*c, 0), s.Result) << s.Number;
        EXPECT_EQ(Current(*c), s.Number);
        EXPECT_EQ(ReadInt(*c, L"КодТовара"), s.Code);
        EXPECT_DOUBLE_EQ(ReadDouble(*c, L"ЦенаТовара"), s.Price);
        EXPECT_EQ(Read(*c, L"Наименование1"), s.Name);
    }
}

TEST_F(GoodsListTest, EntryFields_AllTravelThroughTheList) {
    auto c = Create();
    ASSERT_TRUE(c);
    // The format has to be set before the lines are written, because it decides how many of them
    // are kept.
    SetOk(*c, L"ФорматЭтикетки", VText(L"B9"));  // twelve lines
    std::vector<std::wstring> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.push_back(L"Строка " + std::to_wstring(i) + L" ёж №");
    // TGoods has no members for these fields, so they are set first; WriteGoods ends with
    // ЗаписатьТовар, which stores whatever the current fields hold at that moment.
    SetOk(*c, L"ВидТовара", VInt(3));
    SetOk(*c, L"ГрупповойКод", VInt(4));
    SetOk(*c, L"МассаТары", VInt(1500));
    SetOk(*c, L"СрокГодности", VText(L"15.03.2007"));
    SetOk(*c, L"Наименование2", VText(L"Вторая строка имени"));
    ASSERT_EQ(WriteGoods(Host, *c, {42, 4242, 99.99, L"Первая строка имени", twelve}), 1);

    SetOk(*c, L"ФорматЭтикетки", VText(L"B5"));  // four lines now: the entry keeps its twelve
    ASSERT_EQ(CallInt(*c, L"ВыбратьТовары"), 1);
    // The started pass leaves no lines at all, not the four empty ones that B5 would allow. The
    // twelve seen at the end can therefore come only from the stored entry.
    EXPECT_EQ(InfoOf(Host, *c), std::vector<std::wstring>{});
    ASSERT_EQ(GetGoods(*c, 0), 1);
    EXPECT_EQ(Current(*c), 42);
    EXPECT_EQ(ReadInt(*c, L"ВидТовара"), 3);
    EXPECT_EQ(ReadInt(*c, L"ГрупповойКод"), 4);
    EXPECT_EQ(ReadInt(*c, L"КодТовара"), 4242);
    EXPECT_DOUBLE_EQ(ReadDouble(*c, L"ЦенаТовара"), 99.99);
    EXPECT_EQ(ReadInt(*c, L"МассаТары"), 1500);
    // The date was written with a four-digit year and reads back with two digits.
    EXPECT_EQ(Read(*c, L"СрокГодности"), L"15.03.07");
    EXPECT_EQ(Read(*c, L"Наименование1"), L"Первая строка имени");
    EXPECT_EQ(Read(*c, L"Наименование2"), L"Вторая строка имени");
    EXPECT_EQ(ReadInt(*c, L"ИтоговыйВес"), 0) << "an entry the script wrote has no total";
    EXPECT_EQ(InfoOf(Host, *c), twelve);
}

TEST_F(GoodsListTest, Refusals_ChangeNothing) {
    auto c = Create();
    ASSERT_TRUE(c);
    EXPECT_EQ(CallInt(*c, L"ВыбратьТовары"), 0) << "empty list";
    // The goods number still has its start value 0, which ЗаписатьТовар refuses by answering 0.
    // The refusal keeps the name in the current fields, adds no entry, so a pass still can't
    // start, and reports no error to the host.
    SetOk(*c, L"Наименование1", VText(L"без номера"));
    EXPECT_EQ(CallInt(*c, L"ЗаписатьТовар"), 0) << "goods number 0";
    EXPECT_EQ(Read(*c, L"Наименование1"), L"без номера");
    EXPECT_EQ(CallInt(*c, L"ВыбратьТовары"), 0) << "still empty";
    EXPECT_TRUE(Host.Errors().empty());
}
