// The virtual scale is started first, then the host, on the thread that runs the tests.
#include <cstdio>
#include "DiagnosticsHarness.h"

namespace {
std::unique_ptr<NVirtualScaleClient::TVirtualScale> TheScale;
}

NVirtualScaleClient::TVirtualScale& Scale() { return *TheScale; }

std::unique_ptr<TComponent> NewComponent(int scale, bool open) {
    THost& host = THost::Shared();
    EXPECT_EQ(host.EnsureRegistered(), S_OK);
    std::unique_ptr<TComponent> c = host.CreateComponent();
    EXPECT_TRUE(c) << "creation failed with " << std::hex << host.LastCreateResult();
    if (!c) return c;
    EXPECT_EQ(c->Set(L"НомерВесов", VInt(scale)), S_OK);
    if (open) {
        EXPECT_EQ(c->Call(L"ОткрытьПорт", {VInt(DiagnosticsCom)}).Int(), 1);
    }
    return c;
}

TComPtr<IBilancoDiagnostics> DiagnosticsOf(const TComponent& c) {
    TComPtr<IBilancoDiagnostics> d;
    EXPECT_EQ(c.Ext()->QueryInterface(IID_IBilancoDiagnostics, reinterpret_cast<void**>(d.Put())), S_OK);
    return d;
}

std::wstring RunOperation(const TComponent& c, const std::wstring& method, const std::wstring& event,
                          const std::vector<TVariant>& args, DWORD timeoutMs) {
    EXPECT_EQ(c.Call(method, args).Int(), 1) << Narrow(method) << " was refused";
    auto e = THost::Shared().WaitForEvent(event, timeoutMs);
    EXPECT_TRUE(e) << "no " << Narrow(event);
    return e ? e->Data : L"(none)";
}

TBilancoFailure LastFailure(IBilancoDiagnostics& d) {
    TBilancoFailure f{};
    f.Size = sizeof(f);
    EXPECT_EQ(d.GetLastFailure(&f), S_OK);
    return f;
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? char(c) : '?';
    return out;
}

TBilancoExchangeEnd LastExchange(IBilancoDiagnostics& d) {
    TBilancoExchangeEnd e{};
    e.Size = sizeof(e);
    EXPECT_EQ(d.GetLastExchange(&e), S_OK);
    return e;
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Before any window or message exists: under Wine 8, starting a Linux program while the
    // thread had messages waiting left every later posted message unretrievable.
    try {
        NVirtualScaleClient::TLaunchOptions options;
        options.ComPort = DiagnosticsCom;
        options.ScaleNumber = 1;
        options.Instant = true;
        TheScale = std::make_unique<NVirtualScaleClient::TVirtualScale>(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "diagnostics_tests: the virtual scale did not start: %s\n", e.what());
        return 2;
    }
    THost::Shared();
    const int result = RUN_ALL_TESTS();
    TheScale.reset();
    return result;
}
