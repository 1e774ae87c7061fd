/*
 * Brackets each test with registration and record clearing on the shared host, and turns a failed
 * creation into a test failure that carries the HRESULT. Creation can still hand back null, so
 * callers check the pointer before using it.
 */
#include "ComponentTest.h"
#include <cstdio>

void ComponentTest::SetUp() {
    ASSERT_EQ(Host.EnsureRegistered(), S_OK) << "component DLL: " << Narrow(THost::ComponentPath());
    Host.ClearRecords();
}

void ComponentTest::TearDown() {
    Host.Options().OnEvent = nullptr;
    Host.ClearRecords();
}

std::unique_ptr<TComponent> ComponentTest::Create() {
    std::unique_ptr<TComponent> c = Host.CreateComponent();
    EXPECT_TRUE(c) << "creation failed with " << HrText(Host.LastCreateResult());
    return c;
}

std::vector<std::wstring> ComponentTest::ErrorTexts() const {
    std::vector<std::wstring> texts;
    for (const THostError& e : Host.Errors())
        texts.push_back(e.Description);
    return texts;
}

std::unique_ptr<TComponent> NewComponentOnPort(int scale, int com) {
    THost& host = THost::Shared();
    EXPECT_EQ(host.EnsureRegistered(), S_OK) << "component DLL: " << Narrow(THost::ComponentPath());
    std::unique_ptr<TComponent> c = host.CreateComponent();
    EXPECT_TRUE(c) << "creation failed with " << HrText(host.LastCreateResult());
    // EXPECT_TRUE only records the failure and lets the function run on, so this return keeps the
    // null from being dereferenced below.
    if (!c) return c;
    EXPECT_EQ(c->Set(L"НомерВесов", VInt(scale)), S_OK);
    if (com != 0) {
        EXPECT_EQ(c->Call(L"ОткрытьПорт", {VInt(com)}).Int(), 1) << "COM" << com;
    }
    return c;
}

std::string HrText(HRESULT hr) {
    // "0x", eight digits and the terminator take 11 of the 16 bytes.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08lX", static_cast<unsigned long>(hr));
    return buffer;
}
