// The host stand-in's own behaviour, which the other tests rely on: event delivery, the error
// log's record, and the host objects' late-bound names.
#include "ComponentTest.h"

namespace {

// A failed lookup shows only in hr, so the id returned is worth using only after S_OK. The
// const_cast is there because GetIDsOfNames takes an array of non-const strings.
DISPID IdOf(IDispatch* object, const wchar_t* name, HRESULT* hr = nullptr) {
    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT r = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (hr) *hr = r;
    return id;
}

// Takes the arguments in the order a script writes them. The copies made here are shallow, so args
// must own the values until the call returns, and nothing clears the copies.
HRESULT Invoke(IDispatch* object, DISPID id, WORD flags, std::vector<TVariant> args, VARIANT* result,
               EXCEPINFO* excep) {
    // DISPPARAMS wants the last argument first: a call (a, b) goes out as {b, a}.
    std::vector<VARIANT> reversed;
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        reversed.push_back(*it->Ptr());
    // No named arguments are passed, so this serves methods and property reads; a property put
    // would need DISPID_PROPERTYPUT named here.
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return object->Invoke(id, IID_NULL, 0, flags, &params, result, excep, nullptr);
}

}  // namespace

class HostStandInTest : public ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use C without
        // checking it.
        C = Create();
        ASSERT_TRUE(C);
    }
    // Raises an event straight through the component's connection, with no operation behind it, so
    // the result is the host's own answer.
    HRESULT SendEvent(const wchar_t* name, const wchar_t* data) {
        TBstr s(L"Ponderant"), n(name), d(data);
        return static_cast<IAsyncEvent&>(C->Connection()).ExternalEvent(s.Get(), n.Get(), d.Get());
    }
    std::unique_ptr<TComponent> C;
};

TEST_F(HostStandInTest, EventDuringCall_HandlerRunsInsideExternalEvent) {
    bool inside = false, ranInside = false;
    // inside is true only while ExternalEvent is on the stack, so a handler run later by the
    // message loop would leave ranInside false, whatever DuringCall claims.
    Host.Options().OnEvent = [&](const THostEvent& e) { ranInside = inside && e.DuringCall; };
    inside = true;
    EXPECT_EQ(SendEvent(L"GetKeysEnd", L"0"), S_OK);
    inside = false;
    EXPECT_TRUE(ranInside);
    // A zero time-out is enough, since the event was recorded before SendEvent returned.
    std::optional<THostEvent> e = Host.WaitForEvent(L"GetKeysEnd", 0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Source, L"Ponderant");
    EXPECT_EQ(e->Data, L"0");
    EXPECT_FALSE(Host.WaitForEvent(L"GetKeysEnd", 0)) << "a wait takes each event once";
}

TEST_F(HostStandInTest, EventAfterCall_DeliveredByTheMessageLoop) {
    Host.Options().Delivery = TEventDelivery::AfterCall;
    int handled = 0;
    Host.Options().OnEvent = [&](const THostEvent&) { ++handled; };
    // S_OK here means only that the event was accepted: until something pumps messages, the
    // handler has not run and Events() stays empty.
    EXPECT_EQ(SendEvent(L"SendGoodsEnd", L"-1"), S_OK);
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(Host.Events().empty());
    std::optional<THostEvent> e = Host.WaitForEvent(L"SendGoodsEnd", 5000);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->DuringCall);
    EXPECT_EQ(e->Data, L"-1");
    EXPECT_EQ(handled, 1);
}

TEST_F(HostStandInTest, FailingHost_AnswersItsFailure_DeliversNothing) {
    Host.Options().ExternalEventAnswer = E_FAIL;
    EXPECT_EQ(SendEvent(L"SetKeysEnd", L"0"), E_FAIL);
    // EventCalls() notes the attempt even though it was refused; the wait below leaves 200 ms for
    // a wrongly queued delivery to show.
    ASSERT_EQ(Host.EventCalls().size(), 1u);
    EXPECT_EQ(Host.EventCalls()[0].Answer, E_FAIL);
    EXPECT_FALSE(Host.WaitForEvent(L"SetKeysEnd", 200));
}

TEST_F(HostStandInTest, ErrorLog_CopiesTheRecord_NotesANullPropertyName) {
    EXCEPINFO e{};
    e.wCode = 7;
    e.scode = 3;
    e.bstrSource = SysAllocString(L"Источник");
    e.bstrDescription = SysAllocString(L"Текст");
    static_cast<IErrorLog&>(C->Connection()).AddError(nullptr, &e);
    // The strings are freed before the record is read, so a log that kept the pointers instead of
    // copying the text could not pass reliably.
    SysFreeString(e.bstrSource);
    SysFreeString(e.bstrDescription);
    ASSERT_EQ(Host.Errors().size(), 1u);
    const THostError& r = Host.Errors()[0];
    EXPECT_TRUE(r.PropNameNull);
    EXPECT_EQ(r.Code, 7);
    EXPECT_EQ(r.Scode, 3);
    EXPECT_EQ(r.Source, L"Источник");
    EXPECT_EQ(r.Description, L"Текст");
    // The zeroed EXCEPINFO left bstrHelpFile null, and the record has to keep that fact.
    EXPECT_TRUE(r.HelpFileNull);
}

TEST_F(HostStandInTest, HostObjects_FindNamesWithoutRegardToCase_RefuseUnknownNamesAndTexts) {
    IDispatch* connection = C->Connection().AsDispatch();
    // Starts as a failure so that the S_OK expected next can only come from the lookup.
    HRESULT hr = E_FAIL;
    DISPID app = IdOf(connection, L"appdispatch", &hr);
    EXPECT_EQ(hr, S_OK);
    IdOf(connection, L"AppDispatchX", &hr);
    EXPECT_EQ(hr, DISP_E_UNKNOWNNAME);

    TVariant appObject;
    // Both flags go together, as from a late-bound caller that cannot tell a property from a
    // method without arguments.
    ASSERT_EQ(Invoke(connection, app, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, &appObject, nullptr), S_OK);
    ASSERT_EQ(appObject.Type(), VT_DISPATCH);
    // A borrowed pointer: appObject holds the reference and must outlive its use.
    IDispatch* application = appObject.Ref().pdispVal;
    DISPID eval = IdOf(application, L"EVALEXPR", &hr);
    EXPECT_EQ(hr, S_OK);

    // Zeroed first, because the strings are freed below whether or not the call filled them;
    // SysFreeString accepts null.
    EXCEPINFO excep{};
    TVariant nothing;
    // Without quotes the type name is not a text, and the host must raise an exception; the quoted
    // form further down creates the list.
    EXPECT_EQ(Invoke(application, eval, DISPATCH_METHOD, {VText(L"СоздатьОбъект(СписокЗначений)")}, &nothing, &excep),
              DISP_E_EXCEPTION);
    EXPECT_NE(excep.bstrDescription, nullptr);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);

    TVariant list;
    ASSERT_EQ(Invoke(application, eval, DISPATCH_METHOD, {VText(L"СоздатьОбъект(\"СписокЗначений\")")}, &list, nullptr),
              S_OK);
    ASSERT_EQ(list.Type(), VT_DISPATCH);
    IDispatch* l = list.Ref().pdispVal;
    DISPID add = IdOf(l, L"добавитьзначение", &hr);
    EXPECT_EQ(hr, S_OK);
    DISPID size = IdOf(l, L"РАЗМЕРСПИСКА", &hr);
    EXPECT_EQ(hr, S_OK);
    DISPID get = IdOf(l, L"ПолучитьЗначение", &hr);
    EXPECT_EQ(hr, S_OK);
    // A null result pointer must be accepted from a caller that ignores the answer.
    EXPECT_EQ(Invoke(l, add, DISPATCH_METHOD, {VText(L"первое")}, nullptr, nullptr), S_OK);
    TVariant count, value, outside;
    EXPECT_EQ(Invoke(l, size, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &count, nullptr), S_OK);
    EXPECT_EQ(VariantInt(*count.Ptr()), 1);
    EXPECT_EQ(Invoke(l, get, DISPATCH_METHOD, {VInt(1)}, &value, nullptr), S_OK);
    EXPECT_EQ(VariantText(*value.Ptr()), L"первое");
    EXCEPINFO bad{};
    // Positions count from 1: after one addition, 1 gives the value and 0 is already outside,
    // which raises an exception rather than returning an empty value.
    EXPECT_EQ(Invoke(l, get, DISPATCH_METHOD, {VInt(0)}, &outside, &bad), DISP_E_EXCEPTION);
    SysFreeString(bad.bstrSource);
    SysFreeString(bad.bstrDescription);
}
