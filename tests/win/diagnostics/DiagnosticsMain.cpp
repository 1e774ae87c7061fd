// The virtual scale is started first, then the host, on the thread that runs the tests.
#include <cstdio>
#include "DiagnosticsHarness.h"

namespace {
std::unique_ptr<NVirtualScaleClient::TVirtualScale> TheScale;
}

NVirtualScaleClient::TVirtualScale& Scale() { return *TheScale; }

std::unique_ptr<TComponent> NewComponent(int scale, bool open) {
    return NewComponentOnPort(scale, open ? DiagnosticsCom : 0);
}

TComPtr<IBilancoDiagnostics> DiagnosticsOf(const TComponent& c) {
    TComPtr<IBilancoDiagnostics> d;
    EXPECT_EQ(c.Ext()->QueryInterface(IID_IBilancoDiagnostics, reinterpret_cast<void**>(d.Put())), S_OK);
    return d;
}

std::wstring RunOperation(const TComponent& c, const std::wstring& method, const std::wstring& event,
                          const std::vector<TVariant>& args, DWORD timeoutMs) {
    const TRun run = RunUntilEvent(THost::Shared(), c, method, event, args, {timeoutMs});
    EXPECT_TRUE(run.Started()) << Narrow(method) << " was refused";
    EXPECT_TRUE(!run.Started() || run.Ended()) << "no " << Narrow(event);
    return run.End ? run.End->Data : L"(none)";
}

TBilancoFailure LastFailure(IBilancoDiagnostics& d) {
    TBilancoFailure f{};
    f.Size = sizeof(f);
    EXPECT_EQ(d.GetLastFailure(&f), S_OK);
    return f;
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
