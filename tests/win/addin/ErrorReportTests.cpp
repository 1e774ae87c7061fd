// Error reports as the host's error log receives them: every field of the record.
#include "AddinSupport.h"
#include <functional>

class ErrorReportTest : public AddinTest {};

// Each case provokes one refusal on a new component. The call itself still answers S_OK, so the
// host learns of the refusal from its error log, and the cases differ in the description alone.
TEST_F(ErrorReportTest, EveryReport_Code1006_Scode1_SourcePonderant_EmptyPropertyName) {
    struct TCase {
        const char* Label;
        std::function<void(TComponent&)> Act;
        std::wstring Description;
    };
    // Descriptions are compared exactly: the first five begin with a space, the last two do not.
    const TCase cases[] = {
        {"НомерТовара 1000", [](TComponent& c) { EXPECT_EQ(c.Set(L"НомерТовара", VInt(1000)), S_OK); },
         L" Недопустимый номер товара."},
        {"a start method on a closed port",
         [](TComponent& c) {
             // A refused start method answers 0 as its result, not a failing HRESULT.
             TCallResult r = c.Call(L"ПолучитьТекущийВес");
             EXPECT_EQ(r.Hr, S_OK);
             EXPECT_EQ(r.Int(), 0);
         },
         L" Не открыт порт."},
        {"a goods transfer on a closed port",
         [](TComponent& c) {
             TCallResult r = c.Call(L"ПринятьТовары", {VInt(1), VInt(2)});  // parts take their default
             EXPECT_EQ(r.Hr, S_OK);
             EXPECT_EQ(r.Int(), 0);
         },
         L" Не открыт порт."},
        {"key number 0", [](TComponent& c) { EXPECT_EQ(c.Call(L"ПолучитьНомерНаКлавише", {VInt(0)}).Hr, S_OK); },
         L" Недопустимый номер клавиши весов."},
        {"key number 64",
         [](TComponent& c) {
             EXPECT_EQ(c.CallProc(L"УстановитьНомерНаКлавише", {VInt(64), VInt(1)}), S_OK);
         },
         L" Недопустимый номер клавиши весов."},
        {"label format A3", [](TComponent& c) { EXPECT_EQ(c.Set(L"ФорматЭтикетки", VText(L"A3")), S_OK); },
         L"Неверный формат этикетки"},
        {"a number for Информация", [](TComponent& c) { EXPECT_EQ(c.Set(L"Информация", VInt(5)), S_OK); },
         L"В это свойство необходимо передавать список значений"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // Cleared before Create, so an error reported while the component starts would also break
        // the count of one below.
        Host.ClearRecords();
        auto component = Create();
        ASSERT_TRUE(component);
        c.Act(*component);
        // Stops the test here if nothing was reported, because the next line takes element 0.
        ASSERT_EQ(Host.Errors().size(), 1u);
        const THostError& e = Host.Errors()[0];
        EXPECT_FALSE(e.ExcepInfoNull);
        EXPECT_EQ(e.Code, 1006);
        EXPECT_EQ(e.Reserved, 0);
        EXPECT_EQ(e.Scode, 1);
        EXPECT_EQ(e.Source, L"Ponderant");
        EXPECT_EQ(e.Description, c.Description);
        EXPECT_TRUE(e.HelpFileNull);
        EXPECT_EQ(e.HelpContext, 0u);
        EXPECT_TRUE(e.ReservedPointersNull);
        EXPECT_FALSE(e.PropNameNull) << "the property name must be an empty text, not a null pointer";
        EXPECT_EQ(e.PropName, L"");
    }
}

// A list that fails in use gets the same description as a plain number in the table above, and the
// assignment still answers S_OK.
TEST_F(ErrorReportTest, FailingValueList_ForInformation_IsReported) {
    auto c = Create();
    ASSERT_TRUE(c);
    ASSERT_EQ(c->Set(L"ФорматЭтикетки", VText(L"B50")), S_OK);  // allows four lines
    // Shows that the single error counted below comes from the list and not from setting the
    // format.
    ASSERT_TRUE(Host.Errors().empty());
    THostValueList& list = Host.NewValueList(true);
    EXPECT_EQ(c->Set(L"Информация", VDispatch(&list)), S_OK);
    ASSERT_EQ(Host.Errors().size(), 1u);
    EXPECT_EQ(Host.Errors()[0].Description, L"В это свойство необходимо передавать список значений");
    // The variant made for the call is gone by now, so a count above 0 would be a reference the
    // component kept on its failure path.
    EXPECT_EQ(list.Refs().Outside(), 0);
}
