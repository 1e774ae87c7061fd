// One component on a line of several scales, as a shop hangs them on one port: the port opens
// once, and НомерВесов chooses the scale each operation talks to. Each operation reaches only
// the scale of that number; a number no scale on the line has gets no answer.
#include "OperationHarness.h"

namespace {

constexpr int LineCom = ScaleCom + 2;  // COM53: free in this program

}  // namespace

class ScaleNumberTest : public OperationTest {};

TEST_F(ScaleNumberTest, SwitchingНомерВесовOnOneOpenPortReachesEachScaleOnlyItsOwn) {
    NVirtualScaleClient::TLaunchOptions options;
    options.ComPort = LineCom;
    options.ScaleNumbers = {1, 2};
    options.Instant = true;
    TVirtualScale line(options);
    std::unique_ptr<TVirtualScale> first = line.ScaleOnLine(1), second = line.ScaleOnLine(2);
    first->SetWeight(1111);
    second->SetWeight(2222);

    C = NewComponent(false);  // the fixture's helpers act on C
    ASSERT_TRUE(C);
    ASSERT_EQ(Call(L"ОткрытьПорт", {VInt(LineCom)}), 1);
    const struct {
        int Number;
        const wchar_t* Format;
        LONG Weight;
        TBytes FormatBytes;
    } rows[] = {
        {1, L"B60", 1111, {1, 60}},
        {2, L"C70", 2222, {2, 70}},
        {1, L"A9", 1111, {0, 90}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("НомерВесов " + std::to_string(row.Number));
        Set(L"НомерВесов", VInt(row.Number));
        EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
        EXPECT_EQ(Int(L"ТекущийВес"), row.Weight);
        Set(L"ФорматЭтикетки", VText(row.Format));
        EXPECT_EQ(Run(L"УстановитьФорматЭтикетки", L"SetLabelFormatEnd"), L"0");
        TVirtualScale& chosen = row.Number == 1 ? *first : *second;
        EXPECT_EQ(chosen.LabelFormat(), row.FormatBytes);
    }
    EXPECT_EQ(second->LabelFormat(), TBytes({2, 70})) << "scale 2 kept its own format";

    // A goods entry sent to scale 2 reaches scale 2 alone.
    Set(L"НомерВесов", VInt(2));
    const TEntry entry = SampleEntry(17);
    ASSERT_EQ(WriteEntry(*C, Host, entry), 1);
    EXPECT_EQ(Run(L"ОтправитьТовары", L"SendGoodsEnd", {VInt(1)}), L"1");
    EXPECT_EQ(second->GoodsMain(17), MainBytes(entry));
    EXPECT_EQ(first->GoodsMain(17), TBytes(61, 0));
    EXPECT_EQ(LogWords(first->ExchangeLog()), "9.-1.-1 1.-1.-1 9.-1.-1 1.-1.-1");
    EXPECT_EQ(LogWords(second->ExchangeLog()), "9.-1.-1 1.-1.-1 5.33.17");

    // No scale on the line has number 3: the address goes unanswered, and the port stays usable.
    Set(L"НомерВесов", VInt(3));
    EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"-1");
    Set(L"НомерВесов", VInt(2));
    EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
    EXPECT_EQ(Int(L"ТекущийВес"), 2222);
    EXPECT_EQ(line.Stats().ForeignAddresses, 1u);
}
