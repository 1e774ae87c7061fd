#include "PropertySupport.h"
#include <cstdio>

void PropertyTest::SetUp() {
    ASSERT_EQ(Host.EnsureRegistered(), S_OK) << "component DLL: " << Narrow(THost::ComponentPath());
    Host.ClearRecords();
}

void PropertyTest::TearDown() { Host.ClearRecords(); }

std::unique_ptr<TComponent> PropertyTest::Create() {
    std::unique_ptr<TComponent> c = Host.CreateComponent();
    EXPECT_TRUE(c) << "creation failed with " << std::hex << Host.LastCreateResult();
    return c;
}

std::vector<std::wstring> PropertyTest::ErrorTexts() const {
    std::vector<std::wstring> texts;
    for (const THostError& e : Host.Errors())
        texts.push_back(e.Description);
    return texts;
}

HRESULT SetInfo(THost& host, const TComponent& c, const std::vector<std::wstring>& lines) {
    THostValueList& list = host.NewValueList();
    for (const std::wstring& line : lines)
        list.Add(*VText(line).Ptr());
    return c.Set(L"Информация", VDispatch(&list));
}

std::vector<std::wstring> InfoOf(THost& host, const TComponent& c) {
    TCallResult r = c.Get(L"Информация");
    if (!r.Ok() || r.Type() != VT_DISPATCH) return {L"(no list)"};
    THostValueList* list = host.FindValueList(r.Value.Ptr()->pdispVal);
    if (!list) return {L"(not a host list)"};
    return list->Texts();
}

size_t KeptLineCount(THost& host, const TComponent& c) {
    std::vector<std::wstring> many;
    for (int i = 1; i <= 14; ++i)
        many.push_back(L"line " + std::to_wstring(i));
    if (SetInfo(host, c, many) != S_OK) return size_t(-1);
    return InfoOf(host, c).size();
}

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

std::string Narrow(const std::wstring& text) {
    if (text.empty()) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}
