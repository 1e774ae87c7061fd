// The fault soak: operations of every kind back to back through the host stand-in against the
// virtual scale, with faults injected at random from a printed seed so a failure can be replayed.
// After every operation: exactly one event of the right name, data equal to the scale's on
// success, an end within a bound. At the end: handles, GDI objects and private bytes flat.
#include <windows.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include "Component.h"
#include "Host.h"
#include "Resources.h"
#include "SoakScript.h"
#include "Variants.h"
#include "VirtualScaleClient.h"

using namespace NVirtualScaleClient;

namespace {

struct TOptions {
    int Operations = 10000;
    uint32_t Seed = 0;
    int Com = 41;
    bool Quiet = false;
    int OnlyKind = -1;
    bool Undisturbed = false;
    int Scales = 1;  // components side by side, each on its own port and scale
};

TOptions ParseOptions(int argc, wchar_t** argv) {
    TOptions o;
    o.Seed = uint32_t(GetTickCount() ^ GetCurrentProcessId());
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        auto next = [&]() -> long { return i + 1 < argc ? std::wcstol(argv[++i], nullptr, 10) : 0; };
        if (a == L"--ops")
            o.Operations = int(next());
        else if (a == L"--seed")
            o.Seed = uint32_t(next());
        else if (a == L"--com")
            o.Com = int(next());
        else if (a == L"--quiet")
            o.Quiet = true;
        else if (a == L"--only")
            o.OnlyKind = int(next());
        else if (a == L"--undisturbed")
            o.Undisturbed = true;
        else if (a == L"--scales")
            o.Scales = std::max(1, std::min(8, int(next())));
        else if (a == L"--help") {
            std::printf(
                "soak [--ops N] [--seed S] [--com N] [--quiet] [--only KIND] [--undisturbed] [--scales K]\n"
                "Runs N operations (default 10000) with random faults; exits 1 on any violation.\n"
                "--scales K: K components in one host on COM N .. N+K-1, each with its own scale and\n"
                "faults; every round starts one operation on each, then ends them (N rounds).\n"
                "--only 0 --undisturbed: weight reads alone, no faults, closes or Done (the long memory run).\n");
            std::exit(0);
        }
    }
    return o;
}

using TScales = std::vector<std::unique_ptr<TVirtualScale>>;
using TSoaks = std::vector<std::unique_ptr<TSoak>>;

// Every scale before the host's first window (see tests/win/operations/OperationsMain.cpp).
TScales LaunchScales(const TOptions& options) {
    TScales scales;
    for (int i = 0; i < options.Scales; ++i) {
        TLaunchOptions launch;
        launch.ComPort = options.Com + i;
        launch.Instant = true;  // line timing would make 10,000 operations take hours
        scales.push_back(std::make_unique<TVirtualScale>(launch));
    }
    return scales;
}

// The exchanges the scales have seen end, complete or aborted.
uint64_t ExchangesOf(const TScales& scales) {
    uint64_t exchanges = 0;
    for (auto& sc : scales) {
        TStats stats = sc->Stats();
        exchanges += stats.Completed + stats.Aborted;
    }
    return exchanges;
}

// One turn: alone, one operation; side by side, one on each component at once.
void RunTurn(TSoaks& soaks, THost& host, int turn) {
    if (soaks.size() == 1) return soaks.front()->RunOne(turn);
    for (auto& s : soaks)
        s->CheckQuiet(turn);
    host.ClearRecords();
    host.DropUnusedValueLists();
    std::vector<bool> started;
    for (auto& s : soaks) {
        s->ForgetEvents();
        started.push_back(s->Begin(turn));
    }
    for (size_t i = 0; i < soaks.size(); ++i)
        if (started[i]) soaks[i]->Complete(turn);
}

// Handles and GDI objects must not grow (a small allowance covers Wine's own caches); memory is
// judged per exchange, with an allowance for the heap's fragmentation far below what keeping a
// record, an entry or a list per operation would cost.
bool ResourcesFlat(const TOptions& options, const TResources& warm, const TResources& end, uint64_t exchanges) {
    const double growthPerExchange =
        exchanges > 0 ? (double(end.PrivateBytes) - double(warm.PrivateBytes)) / double(exchanges) : 0.0;
    std::printf("soak: %llu exchanges after the warm-up; private bytes grew %.0f bytes per exchange\n",
                static_cast<unsigned long long>(exchanges), growthPerExchange);
    // A short run is still inside the heap's own start-up growth: its memory says nothing.
    const bool judgeMemory = options.Operations >= 2000;
    if (!judgeMemory) std::printf("soak: memory is judged only in runs of 2000 operations or more\n");
    return end.Handles <= warm.Handles + 8 * options.Scales && end.GdiObjects <= warm.GdiObjects + 4 * options.Scales &&
           (!judgeMemory || growthPerExchange <= 64.0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    TOptions options = ParseOptions(argc, argv);
    std::printf("soak: %d operations%s, seed %u (replay with --seed %u)\n", options.Operations,
                options.Scales > 1 ? (" on each of " + std::to_string(options.Scales) + " scales").c_str() : "",
                options.Seed, options.Seed);
    std::fflush(stdout);
    try {
        TScales scales = LaunchScales(options);
        THost& host = THost::Shared();
        host.Options().Delivery = TEventDelivery::DuringCall;
        if (host.EnsureRegistered() != S_OK) {
            std::printf("soak: the component could not be registered\n");
            return 3;
        }
        TSoaks soaks;
        for (int i = 0; i < options.Scales; ++i) {
            soaks.push_back(
                std::make_unique<TSoak>(host, *scales[size_t(i)], options.Com + i, options.Seed + uint32_t(i), options.Quiet));
            soaks.back()->OnlyKind = options.OnlyKind;
            soaks.back()->Undisturbed = options.Undisturbed;
        }
        TSoak& soak = *soaks.front();
        auto total = [&](int (TSoak::*count)() const) {
            int n = 0;
            for (auto& s : soaks)
                n += ((*s).*count)();
            return n;
        };
        const TResources atStart = MeasureResources();
        TResources warm{};
        uint64_t warmExchanges = 0;
        const int warmUp = std::max(50, options.Operations / 10);
        auto started = std::chrono::steady_clock::now();
        for (int i = 1; i <= options.Operations; ++i) {
            RunTurn(soaks, host, i);
            if (i == warmUp) {
                for (auto& s : soaks)
                    s->Settle();
                warm = MeasureResources();
                warmExchanges = ExchangesOf(scales);
            }
            if (!options.Quiet && i % 500 == 0) {
                std::printf("  %d operations, %d violations, %s\n", i, total(&TSoak::Violations),
                            DescribeResources(MeasureResources()).c_str());
                std::fflush(stdout);
            }
        }
        for (auto& s : soaks)
            s->Settle();
        TResources end = MeasureResources();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("soak: %d operations in %.0f s: %d succeeded, %d failed as injected, %d faults injected\n",
                    options.Operations * options.Scales, seconds, total(&TSoak::Succeeded),
                    total(&TSoak::FailedAsExpected), total(&TSoak::FaultsInjected));
        std::printf("soak: at the start:          %s\n", DescribeResources(atStart).c_str());
        std::printf("soak: after warm-up (%d ops): %s\n", warmUp, DescribeResources(warm).c_str());
        std::printf("soak: at the end:            %s\n", DescribeResources(end).c_str());
        const bool flat = ResourcesFlat(options, warm, end, ExchangesOf(scales) - warmExchanges);
        if (!flat) soak.Violation(0, "resources grew after the warm-up");
        std::printf("soak: %d violations, resources %s\n", total(&TSoak::Violations), flat ? "flat" : "GREW");
        return total(&TSoak::Violations) == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::printf("soak: stopped: %s\n", e.what());
        return 1;
    }
}
