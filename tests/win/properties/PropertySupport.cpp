/*
 * Drives the component by property and method names and turns its answers into plain values for
 * the tests. Writes go through SetOk and calls through CallInt or GetGoods, which record a failed
 * expectation and carry on rather than stop the test. WriteGoods builds on them: it fills the
 * current fields first and calls ЗаписатьТовар last.
 */
#include "PropertySupport.h"
#include <cstdio>

std::wstring Read(const TComponent& c, const std::wstring& name) {
    TCallResult r = c.Get(name);
    if (!r.Ok()) {
        wchar_t text[32];
        std::swprintf(text, 32, L"(failed 0x%08lX)", static_cast<unsigned long>(r.Hr));
        return text;
    }
    return r.Text();
}

double ReadDouble(const TComponent& c, const std::wstring& name) {
    TCallResult r = c.Get(name);
    EXPECT_EQ(r.Type(), VT_R8) << Narrow(name);
    // Out of range for a price, so a wrong type also fails the caller's comparison.
    return r.Type() == VT_R8 ? r.Value.Ptr()->dblVal : -1e300;
}

LONG ReadInt(const TComponent& c, const std::wstring& name) {
    TCallResult r = c.Get(name);
    EXPECT_EQ(r.Type(), VT_I4) << Narrow(name);
    return r.Int();
}

void SetOk(const TComponent& c, const std::wstring& name, const TVariant& value) {
    EXPECT_EQ(c.Set(name, value), S_OK) << Narrow(name);
}

LONG WriteGoods(THost& host, const TComponent& c, const TGoods& goods) {
    SetOk(c, L"НомерТовара", VInt(goods.Number));
    SetOk(c, L"КодТовара", VInt(goods.Code));
    SetOk(c, L"ЦенаТовара", VDouble(goods.Price));
    SetOk(c, L"Наименование1", VText(goods.Name1));
    // Without lines, those already set stay current.
    if (!goods.Lines.empty()) {
        EXPECT_EQ(SetInfo(host, c, goods.Lines), S_OK);
    }
    return CallInt(c, L"ЗаписатьТовар");
}

LONG GetGoods(const TComponent& c, LONG number) {
    TCallResult r = c.Call(L"ПолучитьТовар", {VInt(number)});
    EXPECT_EQ(r.Hr, S_OK);
    return r.Int();
}

LONG CallInt(const TComponent& c, const std::wstring& method) {
    TCallResult r = c.Call(method);
    EXPECT_EQ(r.Hr, S_OK) << Narrow(method);
    return r.Int();
}

