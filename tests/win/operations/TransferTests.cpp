// Goods transfers: the exchanges of a receive and of a send in their order, what each part
// carries, the padding and cutting of information lines, 16-bit goods numbers, a failure in the
// middle, and a thousand full entries there and back byte for byte.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include "OperationHarness.h"

class TransferTest : public OperationTest {
protected:
    // The received list against the seeded scale: numbers in order, the parts asked for.
    void ExpectReceived(const std::vector<int>& numbers, int lines, bool totals);
};

void TransferTest::ExpectReceived(const std::vector<int>& numbers, int lines, bool totals) {
    ASSERT_EQ(Call(L"ВыбратьТовары"), 1);
    for (int n : numbers) {
        SCOPED_TRACE("goods " + std::to_string(n));
        ASSERT_EQ(Call(L"ПолучитьТовар", {VInt(0)}), 1);
        const TBytes main = SeedMain(n);
        EXPECT_EQ(Int(L"НомерТовара"), n);
        EXPECT_EQ(Int(L"ВидТовара"), main[0]);
        EXPECT_EQ(Int(L"КодТовара"), LONG(main[2] | (main[3] << 8) | (main[4] << 16)));
        EXPECT_EQ(Text(L"Наименование1"), FromOem(main, 13, 24));
        EXPECT_EQ(Text(L"Наименование2"), FromOem(main, 37, 24));
        std::vector<std::wstring> expectedLines;
        for (int l = 1; l <= lines; ++l)
            expectedLines.push_back(FromOem(SeedLine(n, l), 0, 48));
        EXPECT_EQ(Info(), expectedLines);
        const TBytes total = totals ? SeedTotal(n) : TBytes{0, 0, 0};
        EXPECT_EQ(Int(L"ИтоговыйВес"), LONG(total[0] | (total[1] << 8) | (total[2] << 16)));
    }
    EXPECT_EQ(Call(L"ПолучитьТовар", {VInt(0)}), 0) << "no entry beyond those asked for";
}

// ПринятьТовары(first, count, parts): one entry per number, one exchange per part, in order.
TEST_F(TransferTest, AReceive_RunsItsExchangesInOrder_AndEndsWithTheCount) {
    struct TRow {
        const char* Label;
        const wchar_t* Format;
        LONG First;
        LONG Count;
        LONG Parts;  // -1: not passed, the default
        std::vector<int> Goods;
        std::vector<int> Subs;
    };
    const TRow rows[] = {
        {"first 5, count 2, parts 7, two lines", L"B4", 5, 2, 7, {5, 6}, {33, 1, 2, 32}},
        {"parts by default: main records only", L"B4", 5, 3, -1, {5, 6, 7}, {33}},
        {"goods numbers wrap at 16 bits", L"B4", 65535, 2, 1, {65535, 0}, {33}},
        {"first cut to 16 bits", L"B4", 65536 + 7, 1, 1, {7}, {33}},
        {"lines only, four lines", L"B5", 10, 2, 2, {10, 11}, {1, 2, 3, 4}},
        {"twelve lines", L"B9", 20, 1, 3, {20}, {33, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"format without lines drops the lines", L"D0", 30, 2, 7, {30, 31}, {33, 32}},
        {"other bits ignored", L"B4", 40, 1, 0xFE, {40}, {1, 2, 32}},
        {"totals only", L"B4", 50, 2, 4, {50, 51}, {32}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Label);
        Host.ClearRecords();
        Scale().ClearExchangeLog();
        SeedScale(row.Goods);
        Set(L"ФорматЭтикетки", VText(row.Format));
        ASSERT_EQ(WriteEntry(*C, Host, SampleEntry(999)), 1) << "an entry the receive replaces";
        std::vector<TVariant> args = {VInt(row.First), VInt(row.Count)};
        if (row.Parts >= 0) args.push_back(VInt(row.Parts));
        EXPECT_EQ(Run(L"ПринятьТовары", L"ReceiveGoodsEnd", args), std::to_wstring(row.Goods.size()));
        Host.Pump(50);
        EXPECT_EQ(Host.EventCalls().size(), 1u);
        const auto log = Scale().ExchangeLog();
        EXPECT_EQ(LogWords(log), GoodsWords(6, row.Goods, row.Subs));
        EXPECT_EQ(FailedExchanges(log), 0u);
        int lines = 0;
        bool main = false, totals = false;
        for (int s : row.Subs) {
            lines += s <= 12 ? 1 : 0;
            main |= s == 33;
            totals |= s == 32;
        }
        if (main) ExpectReceived(row.Goods, lines, totals);
    }
}

// ОтправитьТовары(parts): the entries in list order; lines 1..InfoLineCount, zero-filled where
// the entry has fewer, the rest not sent; never the total.
TEST_F(TransferTest, ASend_RunsItsExchangesInListOrder_PaddingAndCuttingTheLines) {
    struct TRow {
        const char* Label;
        const wchar_t* WriteFormat;  // when the entries are written (decides the lines they keep)
        const wchar_t* SendFormat;
        std::vector<int> Goods;  // in the order written
        int Lines;               // lines given to each entry
        LONG Parts;
        std::vector<int> Subs;
    };
    const TRow rows[] = {
        {"one line padded to four", L"B5", L"B5", {8}, 1, 3, {33, 1, 2, 3, 4}},
        {"twelve lines cut to two", L"B9", L"B4", {9}, 12, 3, {33, 1, 2}},
        {"list order, main records", L"B4", L"B4", {9, 3, 7}, 2, 1, {33}},
        {"total never sent", L"B4", L"B4", {4, 5}, 2, 7, {33, 1, 2}},
        {"lines only", L"B5", L"B5", {6}, 3, 2, {1, 2, 3, 4}},
    };
    const TBytes junkMain(61, 0xEE), junkLine(48, 0xEE);
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Label);
        Host.ClearRecords();
        Scale().ClearGoods();
        Scale().ClearExchangeLog();
        C->CallProc(L"Очистить");
        Set(L"ФорматЭтикетки", VText(row.WriteFormat));
        std::vector<TEntry> entries;
        for (int n : row.Goods) {
            entries.push_back(SampleEntry(n, row.Lines));
            ASSERT_EQ(WriteEntry(*C, Host, entries.back()), 1);
            Scale().SetGoodsMain(n, junkMain);
            for (int l = 1; l <= 12; ++l)
                Scale().SetGoodsLine(n, l, junkLine);
        }
        Set(L"ФорматЭтикетки", VText(row.SendFormat));
        EXPECT_EQ(Run(L"ОтправитьТовары", L"SendGoodsEnd", {VInt(row.Parts)}), std::to_wstring(row.Goods.size()));
        Host.Pump(50);
        EXPECT_EQ(Host.EventCalls().size(), 1u);
        const auto log = Scale().ExchangeLog();
        EXPECT_EQ(LogWords(log), GoodsWords(5, row.Goods, row.Subs));
        EXPECT_EQ(FailedExchanges(log), 0u);
        for (const TEntry& e : entries) {
            SCOPED_TRACE("goods " + std::to_string(e.Number));
            bool main = false;
            std::vector<int> sentLines;
            for (int s : row.Subs) {
                main |= s == 33;
                if (s <= 12) sentLines.push_back(s);
            }
            EXPECT_EQ(Scale().GoodsMain(e.Number), main ? MainBytes(e) : junkMain);
            for (int l = 1; l <= 12; ++l) {
                bool sent = std::find(sentLines.begin(), sentLines.end(), l) != sentLines.end();
                TBytes expected = !sent                      ? junkLine
                                  : l <= int(e.Lines.size()) ? OemField(e.Lines[size_t(l - 1)], 48)
                                                             : TBytes(48, 0);
                EXPECT_EQ(Scale().GoodsLine(e.Number, l), expected) << "line " << l;
            }
        }
        std::vector<LONG> listed(row.Goods.begin(), row.Goods.end());
        EXPECT_EQ(Pass(), listed) << "a send leaves the list as it was";
    }
}

// Any failed exchange ends the whole transfer with "-1" and empties the list; nothing more is
// sent to the scale.
TEST_F(TransferTest, AFailureInTheMiddle_EndsWithMinusOne_AndEmptiesTheList) {
    struct TRow {
        const char* Label;
        bool Receive;
        TFaultAction Fault;
        unsigned Nth;
    };
    const TRow rows[] = {
        {"receive, bad end byte", true, TFaultAction::Wrong(TFaultStep::End, 0x20), 6},
        {"receive, silent line", true, TFaultAction::Silence(TFaultStep::Data), 3},
        {"receive, record cut short", true, TFaultAction::Cut(10), 5},
        {"send, bad header answer", false, TFaultAction::Wrong(TFaultStep::HeaderAck, 0x02), 4},
        {"send, no end byte", false, TFaultAction::Silence(TFaultStep::End), 7},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Label);
        Host.ClearRecords();
        Scale().ClearExchangeLog();
        C->CallProc(L"Очистить");
        Set(L"ФорматЭтикетки", VText(L"B4"));
        for (int n : {5, 6, 7})
            ASSERT_EQ(WriteEntry(*C, Host, SampleEntry(n, 2)), 1);
        SeedScale({5, 6, 7});
        Scale().AddFault(row.Fault, row.Nth);
        if (row.Receive)
            EXPECT_EQ(Run(L"ПринятьТовары", L"ReceiveGoodsEnd", {VInt(5), VInt(3), VInt(7)}), L"-1");
        else
            EXPECT_EQ(Run(L"ОтправитьТовары", L"SendGoodsEnd", {VInt(3)}), L"-1");
        Host.Pump(300);
        EXPECT_EQ(Host.EventCalls().size(), 1u);
        const auto log = Scale().ExchangeLog();
        EXPECT_EQ(log.size(), row.Nth) << "nothing after the failed exchange: " << LogWords(log);
        EXPECT_EQ(FailedExchanges(log), 1u);
        EXPECT_EQ(Call(L"ВыбратьТовары"), 0) << "the list is lost";
        EXPECT_EQ(Int(L"НомерТовара"), 0);
        EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0") << "idle again";
    }
}

// Inside the transfer's own event no exchange runs any more: the list is the script's again.
TEST_F(TransferTest, InsideATransfersEvent_TheGoodsListMethodsWork) {
    SeedScale({5, 6});
    LONG written = -1, selectedAfterClear = -1;
    Host.Options().OnEvent = [&](const THostEvent& e) {
        if (e.Name != L"ReceiveGoodsEnd") return;
        written = WriteEntry(*C, Host, SampleEntry(300));
        C->CallProc(L"Очистить");
        selectedAfterClear = Call(L"ВыбратьТовары");
    };
    EXPECT_EQ(Run(L"ПринятьТовары", L"ReceiveGoodsEnd", {VInt(5), VInt(2)}), L"2");
    EXPECT_EQ(written, 1) << "ЗаписатьТовар from the handler";
    EXPECT_EQ(selectedAfterClear, 0) << "Очистить from the handler";
}

// A thousand entries with every part: received from the scale, then sent back to an emptied
// scale, which then holds exactly what it held before.
TEST_F(TransferTest, AThousandFullEntries_ThereAndBack_AreByteIdentical) {
    constexpr int Count = 1000, First = 2001;
    std::mt19937 random(77);
    std::vector<TBytes> mains, totals;
    std::vector<std::vector<TBytes>> lines;
    for (int i = 0; i < Count; ++i) {
        TBytes main(61);
        for (uint8_t& b : main)
            b = uint8_t(random());
        std::vector<TBytes> entryLines;
        for (int l = 1; l <= 12; ++l) {
            TBytes line(48, 0);
            const size_t length = random() % 49;  // text up to its first zero byte, as a line is
            for (size_t k = 0; k < length; ++k)
                line[k] = uint8_t(1 + random() % 255);
            entryLines.push_back(line);
        }
        TBytes total = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
        Scale().SetGoodsMain(First + i, main);
        for (int l = 1; l <= 12; ++l)
            Scale().SetGoodsLine(First + i, l, entryLines[size_t(l - 1)]);
        Scale().SetGoodsTotal(First + i, total);
        mains.push_back(main);
        lines.push_back(entryLines);
        totals.push_back(total);
    }
    Set(L"ФорматЭтикетки", VText(L"B9"));
    Set(L"ОтображатьИконку", VInt(3));

    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(L"ПринятьТовары", L"ReceiveGoodsEnd", {VInt(First), VInt(Count), VInt(7)}, 300000),
              std::to_wstring(Count));
    const double receiveSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    auto log = Scale().ExchangeLog();
    EXPECT_EQ(log.size(), size_t(Count) * 14);
    EXPECT_EQ(FailedExchanges(log), 0u);

    ASSERT_EQ(Call(L"ВыбратьТовары"), 1);
    for (int i = 0; i < Count; ++i) {
        ASSERT_EQ(Call(L"ПолучитьТовар", {VInt(0)}), 1);
        ASSERT_EQ(Int(L"НомерТовара"), First + i);
        const TBytes& t = totals[size_t(i)];
        ASSERT_EQ(Int(L"ИтоговыйВес"), LONG(t[0] | (t[1] << 8) | (t[2] << 16))) << "goods " << First + i;
    }

    Scale().ClearGoods();
    Scale().ClearExchangeLog();
    started = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(L"ОтправитьТовары", L"SendGoodsEnd", {VInt(3)}, 300000), std::to_wstring(Count));
    const double sendSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    log = Scale().ExchangeLog();
    EXPECT_EQ(log.size(), size_t(Count) * 13);
    EXPECT_EQ(FailedExchanges(log), 0u);
    EXPECT_EQ(Scale().GoodsWrittenCount(), uint64_t(Count));

    int differing = 0;
    for (int i = 0; i < Count; ++i) {
        bool same = Scale().GoodsMain(First + i) == mains[size_t(i)];
        for (int l = 1; l <= 12; ++l)
            same = same && Scale().GoodsLine(First + i, l) == lines[size_t(i)][size_t(l - 1)];
        if (!same && ++differing <= 3) ADD_FAILURE() << "goods " << First + i << " differs on the scale";
    }
    EXPECT_EQ(differing, 0);
    std::printf("[ figures  ] %d entries x 14 exchanges received in %.1f s, x 13 sent in %.1f s\n", Count,
                receiveSeconds, sendSeconds);
}

// A host whose main thread is busy (a script loop, a modal dialog) does not hold the wire up:
// the transfer's exchanges follow each other on the exchange thread, and only the end event
// waits for the main thread. Here the main thread does not serve its messages at all while the
// whole transfer runs.
TEST_F(TransferTest, ATransfersWireRunsWhileTheMainThreadIsBusy_OnlyItsEndWaits) {
    const std::vector<int> goods = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    SeedScale(goods);
    Set(L"ФорматЭтикетки", VText(L"B4"));  // two lines: three exchanges an entry with parts 3
    const struct {
        const char* Label;
        const wchar_t* Method;
        std::vector<TVariant> Args;
        const wchar_t* Event;
        int Command;
    } steps[] = {
        {"receive", L"ПринятьТовары", {VInt(1), VInt(10), VInt(3)}, L"ReceiveGoodsEnd", 6},
        {"send the list received", L"ОтправитьТовары", {VInt(3)}, L"SendGoodsEnd", 5},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Label);
        Host.ClearRecords();
        Scale().ClearExchangeLog();
        ASSERT_EQ(Call(step.Method, step.Args), 1);
        Sleep(3000);  // the script is busy: nothing of the component runs on this thread
        const auto log = Scale().ExchangeLog();
        EXPECT_EQ(LogWords(log), GoodsWords(step.Command, goods, {33, 1, 2})) << "the whole wire ran meanwhile";
        EXPECT_EQ(FailedExchanges(log), 0u);
        EXPECT_TRUE(Host.EventCalls().empty()) << "the end event waits for the main thread";
        EXPECT_EQ(Await(step.Event), L"10");
    }
}
