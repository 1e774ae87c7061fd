// The refusals of the start methods and their order: busy first (never a port report), the
// transfers' count and list tests before the port, the parts mask after it. A refused start
// changes nothing and leaves the component able to start the next operation.
#include "OperationHarness.h"

namespace {

// The report is compared whole, so the leading space counts.
const std::wstring PortNotOpen = L" Не открыт порт.";

// What the component is doing when the refused start arrives. Busy means that a weight exchange
// was started on an open port and its end event has not come yet.
enum class TState { Closed, Open, Busy };

// One start that must answer 0, with the state it is made in. The answer is the same for every
// reason, so Reports is what tells a port refusal from the others.
struct TRefusalRow {
    const char* Label;
    TState State;
    bool List;              // the goods list holds an entry
    const wchar_t* Format;  // ФорматЭтикетки set first (null: none, so no information lines)
    std::wstring Method;
    std::vector<TVariant> Args;
    bool Reports;  // " Не открыт порт." is reported
};

// Rows that give two reasons for refusal at once fix the order of the tests. A receive of count 0
// on a closed port reports nothing, so the count is tested before the port; mask 2 under format D0
// on a closed port does report, so the mask is tested after it.
std::vector<TRefusalRow> RefusalRows() {
    const TState closed = TState::Closed, open = TState::Open, busy = TState::Busy;
    std::vector<TRefusalRow> rows;
    const wchar_t* const singles[] = {L"ПолучитьПараметрыКлавиатуры", L"УстановитьПараметрыКлавиатуры",
                                      L"ПолучитьФорматЭтикетки",      L"УстановитьФорматЭтикетки",
                                      L"ПолучитьПараметрыЭтикетки",   L"УстановитьПараметрыЭтикетки",
                                      L"ПолучитьТекущийВес"};
    // The single exchanges take no arguments, so only the port and the pending operation can
    // refuse them: two rows for each method.
    for (const wchar_t* m : singles) {
        rows.push_back({"closed port", closed, true, nullptr, m, {}, true});
        rows.push_back({"busy", busy, true, nullptr, m, {}, false});
    }
    // The count is cut to 16 bits: 65536 is 0x10000, which leaves 0 and is refused like a plain 0.
    // A parts mask of 8 is refused just as 0 is, even with the port open and a format that has
    // lines.
    const std::vector<TRefusalRow> transfers = {
        {"receive, closed port", closed, true, nullptr, L"ПринятьТовары", {VInt(1), VInt(1), VInt(1)}, true},
        {"receive, count 0, closed port", closed, true, nullptr, L"ПринятьТовары", {VInt(1), VInt(0), VInt(1)}, false},
        {"receive, count 65536 is 0", closed, true, nullptr, L"ПринятьТовары", {VInt(1), VInt(65536), VInt(7)}, false},
        {"receive, count 0, busy", busy, true, nullptr, L"ПринятьТовары", {VInt(1), VInt(0), VInt(1)}, false},
        {"receive, busy", busy, true, nullptr, L"ПринятьТовары", {VInt(1), VInt(1), VInt(1)}, false},
        {"receive, lines without lines, closed",
         closed,
         true,
         L"D0",
         L"ПринятьТовары",
         {VInt(1), VInt(1), VInt(2)},
         true},
        {"receive, lines without lines, open", open, true, L"D0", L"ПринятьТовары", {VInt(1), VInt(1), VInt(2)}, false},
        {"receive, parts 8", open, true, L"B9", L"ПринятьТовары", {VInt(1), VInt(1), VInt(8)}, false},
        {"receive, parts 0", open, true, L"B9", L"ПринятьТовары", {VInt(1), VInt(1), VInt(0)}, false},
        {"send, closed port", closed, true, nullptr, L"ОтправитьТовары", {VInt(1)}, true},
        {"send, empty list, closed port", closed, false, nullptr, L"ОтправитьТовары", {VInt(1)}, false},
        {"send, empty list, open", open, false, nullptr, L"ОтправитьТовары", {VInt(3)}, false},
        {"send, empty list, busy", busy, false, nullptr, L"ОтправитьТовары", {VInt(1)}, false},
        {"send, busy", busy, true, nullptr, L"ОтправитьТовары", {VInt(1)}, false},
        {"send, totals, closed", closed, true, L"B9", L"ОтправитьТовары", {VInt(4)}, true},
        {"send, totals, open", open, true, L"B9", L"ОтправитьТовары", {VInt(4)}, false},
        {"send, parts 8", open, true, L"B9", L"ОтправитьТовары", {VInt(8)}, false},
        {"send, lines without lines", open, true, L"D0", L"ОтправитьТовары", {VInt(2)}, false},
    };
    rows.insert(rows.end(), transfers.begin(), transfers.end());
    return rows;
}

}  // namespace

class RefusalTest : public OperationTest {};

TEST_F(RefusalTest, ARefusedStart_ReportsOnlyAClosedPort_InItsOrder_AndChangesNothing) {
    for (const TRefusalRow& row : RefusalRows()) {
        SCOPED_TRACE(std::string(row.Label) + ": " + Narrow(row.Method));
        // The old component goes first, because the port serves one at a time. Clearing the
        // records after that also drops whatever its end added, so the counts below belong to this
        // row alone.
        C.reset();
        Host.ClearRecords();
        Scale().ClearExchangeLog();
        C = NewComponent(row.State != TState::Closed);
        ASSERT_TRUE(C);
        if (row.Format) Set(L"ФорматЭтикетки", VText(row.Format));
        if (row.List) {
            ASSERT_EQ(WriteEntry(*C, Host, SampleEntry(12)), 1);
        }
        // Set after the entry is written and different from its number 12, so a start that
        // reloaded the entry or cleared the fields would show.
        Set(L"НомерТовара", VInt(34));
        // Started last: the setup above runs on an idle component, and the start under test
        // follows while this exchange is still pending.
        if (row.State == TState::Busy) {
            ASSERT_EQ(Call(L"ПолучитьТекущийВес"), 1);
        }

        EXPECT_EQ(Call(row.Method, row.Args), 0);

        if (row.Reports) {
            ASSERT_EQ(Host.Errors().size(), 1u);
            EXPECT_EQ(Host.Errors()[0].Description, PortNotOpen);
            EXPECT_EQ(Host.Errors()[0].Code, 1006);
            EXPECT_EQ(Host.Errors()[0].Source, L"Ponderant");
        } else {
            // The message is evaluated only when the check fails, so the first error text is read
            // only if there is one.
            EXPECT_TRUE(Host.Errors().empty()) << Narrow(ErrorTexts()[0]);
        }
        // An exchange that fails with "-1" zeroes this field and empties the list. Finding 34 and
        // entry 12 shows that a refusal doesn't take that path.
        EXPECT_EQ(Int(L"НомерТовара"), 34) << "the current goods fields stay";
        EXPECT_EQ(Pass(), row.List ? std::vector<LONG>{12} : std::vector<LONG>{}) << "the goods list stays";
        if (row.State == TState::Busy) {
            EXPECT_EQ(Await(L"GetCurrentWeightEnd"), L"0") << "the pending operation goes on";
        }
        // Gives a stray event time to arrive before the count. The one event and one exchange
        // allowed in a busy row are those of the weight request.
        Host.Pump(50);
        EXPECT_EQ(Host.EventCalls().size(), row.State == TState::Busy ? 1u : 0u);
        EXPECT_EQ(Scale().ExchangeLog().size(), row.State == TState::Busy ? 1u : 0u)
            << "the refused start sent nothing";

        // Idle afterwards: the next start goes through.
        if (row.State == TState::Closed) {
            ASSERT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom)}), 1);
        }
        EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
    }
}

// The steps build on each other: the port number left by one open, and whether the device is still
// held, decide what the next call meets.
TEST_F(RefusalTest, PortMethods_OpenCutsTheNumber_KeepsAnOpenDevice_AndReportNothing) {
    C.reset();
    C = NewComponent(false);
    EXPECT_EQ(Call(L"ОткрытьПорт", {VInt(0)}), 0) << "there is no COM0";
    // With ScaleCom at 5, for example, 261 is cut to 5, and the property reads back the cut
    // number.
    EXPECT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom + 256)}), 1) << "the low 8 bits";
    EXPECT_EQ(Int(L"НомерПорта"), ScaleCom);
    // On an open port the call only stores the new number and answers 1; the device isn't
    // switched, as the weight exchange below shows.
    EXPECT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom + 1)}), 1) << "already open";
    EXPECT_EQ(Int(L"НомерПорта"), ScaleCom + 1);
    EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0") << "still on the device that is open";
    EXPECT_EQ(C->CallProc(L"ЗакрытьПорт"), S_OK);
    EXPECT_EQ(C->CallProc(L"ЗакрытьПорт"), S_OK) << "closing a closed port does nothing";
    EXPECT_TRUE(Host.Errors().empty());
    // Only now, with the device closed, is the stored number used. This failure is silent, unlike
    // a device that opens but refuses a line setting.
    EXPECT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom + 1)}), 0) << "the new number counts at the next open";
    EXPECT_TRUE(Host.Errors().empty());
    // The failed open leaves nothing behind that blocks the right number.
    EXPECT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom)}), 1);
    EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
}
