// Every reference the component takes from the host is given back, counted on the host side.
#include "AddinSupport.h"

namespace {

// Compared as exact text with what the component asks the application object to evaluate.
const std::wstring ValueListExpression = L"СоздатьОбъект(\"СписокЗначений\")";

}  // namespace

using ReferenceTest = AddinTest;

// Done alone must give everything back. The counts are read once more after Release, because a
// second give-back there would leave more releases than references taken.
TEST_F(ReferenceTest, Done_ReleasesEveryConnectionReference) {
    auto c = Create();
    ASSERT_TRUE(c);
    const THostConnection& connection = c->Connection();
    EXPECT_GE(connection.Refs().Outside(), 1) << "Init keeps the connection";
    EXPECT_EQ(connection.AppDispatchReads(), 0) << "Init must not read AppDispatch";
    EXPECT_EQ(connection.BufferDepthChanges(), 0) << "the host's event buffer depth is the host's";

    EXPECT_EQ(c->Done(), S_OK);
    EXPECT_EQ(connection.Refs().Outside(), 0);
    c->Release();
    EXPECT_EQ(connection.Refs().Outside(), 0);
    EXPECT_EQ(connection.Refs().AddRefs, connection.Refs().Releases);
}

TEST_F(ReferenceTest, ReadingInformation_ReadsAppDispatchOnce_EachReadANewList_AllReleased) {
    // The host is shared by the tests of this process, so its counters are compared with their
    // values at the start. The connection is the component's own and can be compared with plain
    // numbers.
    const LONG appBefore = Host.App().Refs().Outside();
    const LONG evalBefore = Host.App().EvalExprRuns();
    auto c = Create();
    ASSERT_TRUE(c);
    const THostConnection& connection = c->Connection();

    TCallResult first = c->Get(L"Информация");
    TCallResult second = c->Get(L"Информация");
    ASSERT_EQ(first.Hr, S_OK);
    ASSERT_EQ(second.Hr, S_OK);
    ASSERT_EQ(first.Type(), VT_DISPATCH);
    ASSERT_EQ(second.Type(), VT_DISPATCH);
    THostValueList* a = Host.FindValueList(first.Value.Ptr()->pdispVal);
    THostValueList* b = Host.FindValueList(second.Value.Ptr()->pdispVal);
    ASSERT_TRUE(a && b) << "not the host's own value lists";
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->Values().empty());

    // Two reads of the property but one of AppDispatch: the application object is kept after the
    // first use, while a list is evaluated anew each time.
    EXPECT_EQ(connection.AppDispatchReads(), 1);
    ASSERT_EQ(Host.App().EvalExprRuns(), evalBefore + 2);
    // The last two expressions are this test's; earlier ones may come from other tests.
    for (size_t i = Host.App().Expressions().size() - 2; i < Host.App().Expressions().size(); ++i)
        EXPECT_EQ(Host.App().Expressions()[i], ValueListExpression);

    // The one remaining reference is held by the variant in the result, and clearing it must bring
    // the count to 0.
    EXPECT_EQ(a->Refs().Outside(), 1) << "the component keeps a reference to the list it gave";
    first.Value.Clear();
    second.Value.Clear();
    EXPECT_EQ(a->Refs().Outside(), 0);
    EXPECT_EQ(b->Refs().Outside(), 0);

    c->Release();
    EXPECT_EQ(connection.Refs().Outside(), 0);
    EXPECT_EQ(Host.App().Refs().Outside(), appBefore) << "the application object was not released";
    EXPECT_EQ(Host.OutsideReferences(), 0) << "some host object is still held";
}

TEST_F(ReferenceTest, WritingInformation_AsksPositionsFromOne_KeepsNoReferenceToTheList) {
    auto c = Create();
    ASSERT_TRUE(c);
    ASSERT_EQ(c->Set(L"ФорматЭтикетки", VText(L"B50")), S_OK);  // allows four lines
    THostValueList& list = Host.NewValueList();
    list.Add(*VText(L"один").Ptr());
    list.Add(*VText(L"два").Ptr());
    list.Add(*VText(L"три").Ptr());

    EXPECT_EQ(c->Set(L"Информация", VDispatch(&list)), S_OK);
    // The variant passed in was a temporary and is already gone, so 0 means the component copied
    // the texts and let the list go.
    EXPECT_EQ(list.Refs().Outside(), 0);
    EXPECT_TRUE(Host.Errors().empty());
    ASSERT_FALSE(list.RequestedPositions().empty());
    EXPECT_EQ(list.RequestedPositions().front(), 1);
    // Three items give three requests: positions start at 1, and neither 0 nor 4 is asked for
    // although the format has room for a fourth line.
    EXPECT_EQ(list.RequestedPositions(), (std::vector<LONG>{1, 2, 3}));

    TCallResult back = c->Get(L"Информация");
    ASSERT_EQ(back.Type(), VT_DISPATCH);
    THostValueList* read = Host.FindValueList(back.Value.Ptr()->pdispVal);
    ASSERT_TRUE(read);
    // The format's four lines come back, so the one that was not supplied reads as an empty text.
    EXPECT_EQ(read->Texts(), (std::vector<std::wstring>{L"один", L"два", L"три", L""}));
}

// An application object is kept once obtained, but an empty answer must not be: the second read
// asks again and succeeds, which makes two reads in all.
TEST_F(ReferenceTest, EmptyAppDispatch_IsReadAgainAtTheNextUse) {
    auto c = Create();
    ASSERT_TRUE(c);
    Host.Options().AppDispatchGivesEmpty = true;
    TCallResult failed = c->Get(L"Информация");  // what it answers is the component's choice
    EXPECT_EQ(c->Connection().AppDispatchReads(), 1);

    Host.Options().AppDispatchGivesEmpty = false;
    TCallResult r = c->Get(L"Информация");
    EXPECT_EQ(r.Hr, S_OK);
    EXPECT_EQ(r.Type(), VT_DISPATCH);
    EXPECT_EQ(c->Connection().AppDispatchReads(), 2);
}
