// The goods list while a goods transfer is pending: the transfer works on the entries in place,
// so Очистить and ЗаписатьТовар leave the list alone until it has ended; browsing goes on.
// The port leads to a pseudo-terminal where no scale answers, so the transfer stays pending
// until this thread pumps messages and the exchange's time-out ends it.
#include "PropertySupport.h"

namespace {

std::vector<LONG> Pass(const TComponent& c) {
    std::vector<LONG> numbers;
    if (CallInt(c, L"ВыбратьТовары") != 1) return numbers;
    for (int guard = 0; guard < 100 && GetGoods(c, 0) == 1; ++guard)
        numbers.push_back(ReadInt(c, L"НомерТовара"));
    return numbers;
}

}  // namespace

class PendingTransferTest : public PropertyTest {};

TEST_F(PendingTransferTest, WhileASendIsPending_ClearAndWriteGoodsLeaveTheListAlone) {
    ASSERT_TRUE(SilentPortLinked);
    auto c = Create();
    ASSERT_TRUE(c);
    ASSERT_EQ(WriteGoods(Host, *c, {5, 1, 1.0, L"пять"}), 1);
    ASSERT_EQ(WriteGoods(Host, *c, {9, 2, 2.0, L"девять"}), 1);
    ASSERT_EQ(c->Call(L"ОткрытьПорт", {VInt(SilentPort)}).Int(), 1);
    ASSERT_EQ(c->Call(L"ОтправитьТовары").Int(), 1);

    EXPECT_EQ(c->CallProc(L"Очистить"), S_OK);
    EXPECT_EQ(Pass(*c), (std::vector<LONG>{5, 9})) << "Очистить waits for no one: it did nothing";

    EXPECT_EQ(WriteGoods(Host, *c, {9, 3, 3.0, L"изменено"}), 0) << "an entry under the transfer";
    EXPECT_EQ(WriteGoods(Host, *c, {33, 3, 3.0, L"новый"}), 0) << "the list under the transfer";
    ASSERT_EQ(GetGoods(*c, 9), 1);
    EXPECT_EQ(Read(*c, L"Наименование1"), L"девять");
    EXPECT_EQ(GetGoods(*c, 33), 0);

    const auto end = Host.WaitForEvent(L"SendGoodsEnd", 20000);
    ASSERT_TRUE(end) << "the silent line ends the transfer with a time-out";
    EXPECT_EQ(end->Data, L"-1");

    EXPECT_EQ(WriteGoods(Host, *c, {33, 3, 3.0, L"новый"}), 1) << "after the transfer, writes work again";
    EXPECT_EQ(c->CallProc(L"Очистить"), S_OK);
    EXPECT_EQ(CallInt(*c, L"ВыбратьТовары"), 0) << "and Очистить empties the list";
    c->CallProc(L"ЗакрытьПорт");
}
