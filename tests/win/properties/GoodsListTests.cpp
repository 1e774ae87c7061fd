// The goods list as a script browses and builds it: passes, lookups, replacing, clearing.
#include "PropertySupport.h"

namespace {

// The goods number of the current goods fields.
LONG Current(const TComponent& c) { return ReadInt(c, L"НомерТовара"); }

// The goods numbers a whole pass gives, from ВыбратьТовары to the false ПолучитьТовар.
std::vector<LONG> Pass(const TComponent& c)
{
    std::vector<LONG> numbers;
    if (CallInt(c, L"ВыбратьТовары") != 1)
        return numbers;
    for (int guard = 0; guard < 100 && GetGoods(c, 0) == 1; ++guard)
        numbers.push_back(Current(c));
    return numbers;
}

void ExpectClearedFields(const TComponent& c, const char* where)
{
    EXPECT_EQ(ReadInt(c, L"НомерТовара"), 0) << where;
    EXPECT_EQ(ReadInt(c, L"КодТовара"), 0) << where;
    EXPECT_EQ(ReadDouble(c, L"ЦенаТовара"), 0.0) << where;
    EXPECT_EQ(Read(c, L"Наименование1"), L"") << where;
    EXPECT_EQ(ReadInt(c, L"ИтоговыйВес"), 0) << where;
}

}  // namespace

class GoodsListTest : public PropertyTest {};

TEST_F(GoodsListTest, PassOverTwoEntries_GivesBothThenFalseWithFieldsCleared)
{
    auto c = Create();
    ASSERT_TRUE(c);
    ASSERT_EQ(WriteGoods(Host, *c, {5, 105, 1.5, L"Хлеб"}), 1);
    ASSERT_EQ(WriteGoods(Host, *c, {7, 107, 2.25, L"Молоко"}), 1);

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
    for (const TStep& s : steps) {
        EXPECT_EQ(GetGoods(*c, 0), s.Result) << s.Number;
        EXPECT_EQ(Current(*c), s.Number);
        EXPECT_EQ(ReadInt(*c, L"КодТовара"), s.Code);
        EXPECT_DOUBLE_EQ(ReadDouble(*c, L"ЦенаТовара"), s.Price);
        EXPECT_EQ(Read(*c, L"Наименование1"), s.Name);
    }
}

TEST_F(GoodsListTest, LookupInTheMiddleOfAPass_DoesNotMoveIt)
{
    auto c = Create();
    ASSERT_TRUE(c);
    for (LONG n : {5L, 9L, 17L})
        ASSERT_EQ(WriteGoods(Host, *c, {n, n * 10, 0, L"№" + std::to_wstring(n)}), 1);
    ASSERT_EQ(CallInt(*c, L"ВыбратьТовары"), 1);
    ASSERT_EQ(GetGoods(*c, 0), 1);
    EXPECT_EQ(Current(*c), 5);
    ASSERT_EQ(GetGoods(*c, 17), 1);
    EXPECT_EQ(Current(*c), 17);
    EXPECT_EQ(Read(*c, L"Наименование1"), L"№17");
    ASSERT_EQ(GetGoods(*c, 0), 1);
    EXPECT_EQ(Current(*c), 9) << "the pass goes on at position 1";

    EXPECT_EQ(GetGoods(*c, 333), 0) << "a number no entry has";
    ExpectClearedFields(*c, "after a failed lookup");
    ASSERT_EQ(GetGoods(*c, 0), 1);
    EXPECT_EQ(Current(*c), 17);
}

TEST_F(GoodsListTest, WritingTheSameNumberAgain_ReplacesTheEntryInPlace)
{
    auto c = Create();
    ASSERT_TRUE(c);
    ASSERT_EQ(WriteGoods(Host, *c, {5, 1, 1.0, L"первый"}), 1);
    ASSERT_EQ(WriteGoods(Host, *c, {9, 2, 2.0, L"второй"}), 1);
    ASSERT_EQ(WriteGoods(Host, *c, {5, 3, 3.0, L"заменён"}), 1);
    EXPECT_EQ(Pass(*c), (std::vector<LONG>{5, 9}));
    ASSERT_EQ(GetGoods(*c, 5), 1);
    EXPECT_EQ(ReadInt(*c, L"КодТовара"), 3);
    EXPECT_DOUBLE_EQ(ReadDouble(*c, L"ЦенаТовара"), 3.0);
    EXPECT_EQ(Read(*c, L"Наименование1"), L"заменён");
}

TEST_F(GoodsListTest, ClearInTheMiddleOfAPass_EmptiesTheListAndKeepsTheFields)
{
    auto c = Create();
    ASSERT_TRUE(c);
    ASSERT_EQ(WriteGoods(Host, *c, {5, 1, 1.0, L"а"}), 1);
    ASSERT_EQ(WriteGoods(Host, *c, {9, 2, 2.0, L"б"}), 1);
    ASSERT_EQ(CallInt(*c, L"ВыбратьТовары"), 1);
    ASSERT_EQ(GetGoods(*c, 0), 1);
    EXPECT_EQ(c->CallProc(L"Очистить"), S_OK);
    EXPECT_EQ(Current(*c), 5) << "the current goods fields stay";
    EXPECT_EQ(GetGoods(*c, 0), 0);
    EXPECT_EQ(GetGoods(*c, 9), 0);
    EXPECT_EQ(CallInt(*c, L"ВыбратьТовары"), 0);
    // The cursor kept its value (0): a new entry is position 0, and the next step looks at 1.
    ASSERT_EQ(WriteGoods(Host, *c, {11, 1, 1.0, L"в"}), 1);
    EXPECT_EQ(GetGoods(*c, 0), 0);
    EXPECT_EQ(Pass(*c), (std::vector<LONG>{11}));
}

TEST_F(GoodsListTest, WithoutSelectGoods_TheCursorStartsAtZero)
{
    auto c = Create();
    ASSERT_TRUE(c);
    for (LONG n : {5L, 9L, 17L})
        ASSERT_EQ(WriteGoods(Host, *c, {n, n, 0, L""}), 1);
    ASSERT_EQ(GetGoods(*c, 0), 1);
    EXPECT_EQ(Current(*c), 9) << "the first step of a pass that never began loads position 1";
}

TEST_F(GoodsListTest, NumberWithZeroLow16Bits_IsTheNextEntryOfThePass)
{
    auto c = Create();
    ASSERT_TRUE(c);
    ASSERT_EQ(WriteGoods(Host, *c, {5, 1, 0, L""}), 1);
    ASSERT_EQ(WriteGoods(Host, *c, {1, 1, 0, L""}), 1);
    ASSERT_EQ(CallInt(*c, L"ВыбратьТовары"), 1);
    ASSERT_EQ(GetGoods(*c, 65536), 1);
    EXPECT_EQ(Current(*c), 5);
    ASSERT_EQ(GetGoods(*c, 65536 + 1), 1) << "65537 looks up number 1";
    EXPECT_EQ(Current(*c), 1);
}

TEST_F(GoodsListTest, CodesAndPricesWiderThanThreeBytes_KeepOnlyTheirLowBytesInTheEntry)
{
    auto c = Create();
    ASSERT_TRUE(c);
    ASSERT_EQ(WriteGoods(Host, *c, {5, 16777216 + 1, 200000.00, L""}), 1);  // price field 0x01312D00
    EXPECT_EQ(ReadInt(*c, L"КодТовара"), 16777217) << "the current fields keep all 32 bits";

    // Without a clear, a lookup keeps the top byte the script holds.
    SetOk(*c, L"КодТовара", VInt(0x7F000000));
    ASSERT_EQ(GetGoods(*c, 5), 1);
    EXPECT_EQ(ReadInt(*c, L"КодТовара"), 0x7F000001);
    EXPECT_DOUBLE_EQ(ReadDouble(*c, L"ЦенаТовара"), 200000.00);  // top byte 1 was kept too

    // After ВыбратьТовары the fields are zero, so only the entry's three bytes come back.
    ASSERT_EQ(CallInt(*c, L"ВыбратьТовары"), 1);
    ASSERT_EQ(GetGoods(*c, 0), 1);
    EXPECT_EQ(ReadInt(*c, L"КодТовара"), 1);
    EXPECT_DOUBLE_EQ(ReadDouble(*c, L"ЦенаТовара"), (20000000 - 16777216) / 100.0);
}

TEST_F(GoodsListTest, EntryFields_AllTravelThroughTheList)
{
    auto c = Create();
    ASSERT_TRUE(c);
    SetOk(*c, L"ФорматЭтикетки", VText(L"B9"));  // twelve lines
    std::vector<std::wstring> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.push_back(L"Строка " + std::to_wstring(i) + L" ёж №");
    SetOk(*c, L"ВидТовара", VInt(3));
    SetOk(*c, L"ГрупповойКод", VInt(4));
    SetOk(*c, L"МассаТары", VInt(1500));
    SetOk(*c, L"СрокГодности", VText(L"15.03.2007"));
    SetOk(*c, L"Наименование2", VText(L"Вторая строка имени"));
    ASSERT_EQ(WriteGoods(Host, *c, {42, 4242, 99.99, L"Первая строка имени", twelve}), 1);

    SetOk(*c, L"ФорматЭтикетки", VText(L"B5"));  // four lines now: the entry keeps its twelve
    ASSERT_EQ(CallInt(*c, L"ВыбратьТовары"), 1);
    EXPECT_EQ(InfoOf(Host, *c), std::vector<std::wstring>{});
    ASSERT_EQ(GetGoods(*c, 0), 1);
    EXPECT_EQ(Current(*c), 42);
    EXPECT_EQ(ReadInt(*c, L"ВидТовара"), 3);
    EXPECT_EQ(ReadInt(*c, L"ГрупповойКод"), 4);
    EXPECT_EQ(ReadInt(*c, L"КодТовара"), 4242);
    EXPECT_DOUBLE_EQ(ReadDouble(*c, L"ЦенаТовара"), 99.99);
    EXPECT_EQ(ReadInt(*c, L"МассаТары"), 1500);
    EXPECT_EQ(Read(*c, L"СрокГодности"), L"15.03.07");
    EXPECT_EQ(Read(*c, L"Наименование1"), L"Первая строка имени");
    EXPECT_EQ(Read(*c, L"Наименование2"), L"Вторая строка имени");
    EXPECT_EQ(ReadInt(*c, L"ИтоговыйВес"), 0) << "an entry the script wrote has no total";
    EXPECT_EQ(InfoOf(Host, *c), twelve);
}

TEST_F(GoodsListTest, Refusals_ChangeNothing)
{
    auto c = Create();
    ASSERT_TRUE(c);
    EXPECT_EQ(CallInt(*c, L"ВыбратьТовары"), 0) << "empty list";
    SetOk(*c, L"Наименование1", VText(L"без номера"));
    EXPECT_EQ(CallInt(*c, L"ЗаписатьТовар"), 0) << "goods number 0";
    EXPECT_EQ(Read(*c, L"Наименование1"), L"без номера");
    EXPECT_EQ(CallInt(*c, L"ВыбратьТовары"), 0) << "still empty";
    EXPECT_TRUE(Host.Errors().empty());
}
