// Информация: the information lines, written from a host value list and read as a new one.
#include "PropertySupport.h"

class InformationTest : public PropertyTest {};

// The label format fixes the number of lines whatever the list's length: A5 drops the third of
// three, B5 fills up three to four with an empty line, and B4 turns an empty list into two empty
// lines. D0 has no lines, so what is given vanishes without an error.
TEST_F(InformationTest, Write_KeepsAsManyLinesAsTheLabelFormatAllows) {
    struct TCase {
        const wchar_t* Format;
        std::vector<std::wstring> Given;
        std::vector<std::wstring> Kept;
    } cases[] = {
        {L"A5", {L"один", L"два", L"три"}, {L"один", L"два"}},               // 2 lines
        {L"B5", {L"один", L"два", L"три"}, {L"один", L"два", L"три", L""}},  // 4 lines
        {L"B4", {}, {L"", L""}},
        {L"D0", {L"один"}, {}},
    };
    for (const TCase& t : cases) {
        auto c = Create();
        ASSERT_TRUE(c);
        SetOk(*c, L"ФорматЭтикетки", VText(t.Format));
        EXPECT_EQ(SetInfo(Host, *c, t.Given), S_OK);
        EXPECT_EQ(InfoOf(Host, *c), t.Kept) << Narrow(t.Format);
    }
    EXPECT_TRUE(Host.Errors().empty());
}

TEST_F(InformationTest, Write_AsksTheListFromPositionOneAndCutsLinesTo48) {
    auto c = Create();
    ASSERT_TRUE(c);
    SetOk(*c, L"ФорматЭтикетки", VText(L"A5"));
    // The first item is longer than a line and the second is no text: 60 letters are cut to 48,
    // and the number 42 is stored as its text.
    THostValueList& list = Host.NewValueList();
    list.Add(*VText(std::wstring(60, L'щ')).Ptr());
    list.Add(*VInt(42).Ptr());
    EXPECT_EQ(c->Set(L"Информация", VDispatch(&list)), S_OK);
    // Positions count from one. With two lines in A5 and two items in the list, exactly 1 and 2
    // are asked for, in that order.
    EXPECT_EQ(list.RequestedPositions(), (std::vector<LONG>{1, 2}));
    EXPECT_EQ(list.SizeCalls(), 2) << "the size is asked again for every line";
    EXPECT_EQ(InfoOf(Host, *c), (std::vector<std::wstring>{std::wstring(48, L'щ'), L"42"}));
    // After the write no reference from outside the host's own is left on the list: the lines were
    // copied out of it.
    EXPECT_EQ(list.Refs().Outside(), 0);
}

// Set answers S_OK even for a refused value, so a caller learns of the refusal only from the error
// the host receives. The old lines must outlive each refusal.
TEST_F(InformationTest, Write_NotAList_IsReportedAndKeepsTheLines) {
    auto c = Create();
    ASSERT_TRUE(c);
    SetOk(*c, L"ФорматЭтикетки", VText(L"A5"));
    ASSERT_EQ(SetInfo(Host, *c, {L"первая", L"вторая"}), S_OK);
    const std::vector<std::wstring> kept{L"первая", L"вторая"};

    // The list is made outside the block so that its references can be counted after the variants
    // in cases have released theirs.
    THostValueList& failing = Host.NewValueList(true);
    {  // the cases hold references of their own until the block ends
        struct TCase {
            const char* Label;
            TVariant Value;
        } cases[] = {
            {"a number", VInt(5)},
            {"a text", VText(L"первая")},
            {"empty", VEmpty()},
            {"null", VNull()},
            {"a null object", VDispatch(nullptr)},
            {"an object that is no list", VDispatch(c->Connection().AsDispatch())},
            {"a list whose calls fail", VDispatch(&failing)},
        };
        for (const TCase& t : cases) {
            // Clearing the records first makes ErrorTexts hold this case's error alone; otherwise
            // the texts would pile up from case to case.
            Host.ClearRecords();
            EXPECT_EQ(c->Set(L"Информация", t.Value), S_OK) << t.Label;
            EXPECT_EQ(ErrorTexts(), std::vector<std::wstring>{L"В это свойство необходимо передавать список значений"})
                << t.Label;
            EXPECT_EQ(InfoOf(Host, *c), kept) << t.Label;
        }
    }
    EXPECT_EQ(failing.Refs().Outside(), 0) << "the component kept no reference";
}

TEST_F(InformationTest, Write_ThroughAReference_TakesTheList) {
    auto c = Create();
    ASSERT_TRUE(c);
    SetOk(*c, L"ФорматЭтикетки", VText(L"A5"));
    THostValueList& list = Host.NewValueList();
    list.Add(*VText(L"по ссылке").Ptr());
    // The by-reference variant points into target, which therefore has to live until Set has
    // returned.
    TVariant target = VDispatch(&list);
    EXPECT_EQ(c->Set(L"Информация", VByRef(&target.Ref())), S_OK);
    EXPECT_EQ(InfoOf(Host, *c), (std::vector<std::wstring>{L"по ссылке", L""}));
    EXPECT_TRUE(Host.Errors().empty());
}

TEST_F(InformationTest, EveryRead_GivesANewListThatTheComponentDoesNotKeep) {
    auto c = Create();
    ASSERT_TRUE(c);
    SetOk(*c, L"ФорматЭтикетки", VText(L"A5"));
    ASSERT_EQ(SetInfo(Host, *c, {L"а", L"б"}), S_OK);
    const LONG runsBefore = Host.App().EvalExprRuns();
    // Both results are held at the same time, so different pointers really mean different objects;
    // a list already released could have given its address to the next one.
    TCallResult first = c->Get(L"Информация");
    TCallResult second = c->Get(L"Информация");
    ASSERT_EQ(first.Type(), VT_DISPATCH);
    ASSERT_EQ(second.Type(), VT_DISPATCH);
    EXPECT_NE(first.Value.Ptr()->pdispVal, second.Value.Ptr()->pdispVal);
    // Each read costs one evaluation in the host, two for the two reads, which shows that no list
    // is cached.
    EXPECT_EQ(Host.App().EvalExprRuns(), runsBefore + 2);
    THostValueList* list = Host.FindValueList(first.Value.Ptr()->pdispVal);
    ASSERT_TRUE(list);
    // The one reference left is held by first, which is still alive here.
    EXPECT_EQ(list->Refs().Outside(), 1) << "only the script's reference remains";
}

// A failed read gives an error code and an empty variant but no error text in the host. Once the
// host can evaluate again, the same component reads normally, so the failure leaves nothing
// behind.
TEST_F(InformationTest, Read_WhenTheHostCannotMakeAList_FailsWithoutReport) {
    auto c = Create();
    ASSERT_TRUE(c);
    Host.Options().FailEvalExpr = true;
    TCallResult r = c->Get(L"Информация");
    EXPECT_NE(r.Hr, S_OK);
    EXPECT_EQ(r.Type(), VT_EMPTY);
    EXPECT_TRUE(Host.Errors().empty());
    Host.Options().FailEvalExpr = false;
    EXPECT_EQ(c->Get(L"Информация").Type(), VT_DISPATCH);
}
