// One soak run: picks an operation and a disruption per turn from a seeded generator, runs it
// through the component and checks what the script and the scale see afterwards.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include "Component.h"
#include "Host.h"
#include "VirtualScaleClient.h"

class TSoak {
public:
    TSoak(THost& host, NVirtualScaleClient::TVirtualScale& scale, int com, uint32_t seed, bool quiet);
    // One operation, start to end, with the host's records cleared first (one component alone).
    void RunOne(int turn);
    // The same in two halves, for several components side by side in one host (each on its own
    // port): Begin prepares and starts this component's operation, Complete disrupts it as
    // planned, waits for its one event and checks it. Between rounds the driver clears the
    // host's records; CheckQuiet first, ForgetEvents after. Events are told apart by the
    // component's connection.
    void CheckQuiet(int turn);
    void ForgetEvents() { EventsSeen = 0; }
    bool Begin(int turn);
    void Complete(int turn);
    // Pumps a little and checks that no late or second event arrived.
    void Settle();
    void Violation(int turn, const std::string& what);

    int OnlyKind = -1;         // for narrowing a run down to one kind of operation
    bool Undisturbed = false;  // no faults, closes, Done or unplugging
    int Violations() const { return ViolationCount; }
    int Succeeded() const { return SucceededCount; }
    int FailedAsExpected() const { return FailedCount; }
    int FaultsInjected() const { return FaultCount; }

private:
    enum class TKind { Weight, GetKeys, SetKeys, GetFormat, SetFormat, GetParams, SetParams, Send, Receive, Count };
    enum class TDisruption { None, Fault, CloseInMiddle, DoneInMiddle, Unplug };
    struct TPlan {
        TKind Kind;
        TDisruption Disruption = TDisruption::None;
        int Exchanges = 1;  // exchanges the operation runs
        int Goods = 0, First = 0;
        uint8_t Parts = 1;
    };

    void NewComponent();
    void OpenPort();
    TPlan Choose();
    void Prepare(TPlan& plan);
    void PrepareGoods(const TPlan& plan);
    void InjectFault(const TPlan& plan);
    std::string Describe(const TPlan& plan) const;
    bool Verify(const TPlan& plan, int turn);
    std::wstring MethodOf(TKind kind) const;
    std::wstring EventOf(TKind kind) const;
    LONG Int(const std::wstring& name);
    std::wstring Text(const std::wstring& name);
    void Set(const std::wstring& name, const TVariant& value);
    int Random(int lo, int hi);  // inclusive
    std::string Ascii(int length);

    // The events that came through this component's connection so far, and one of them.
    size_t OwnEvents() const;
    const THostEvent& OwnEvent(size_t index) const;

    THost& Host;
    NVirtualScaleClient::TVirtualScale& Scale;
    int Com;
    bool Quiet;
    std::mt19937 Rng;
    std::unique_ptr<TComponent> Component;
    const THostConnection* Connection = nullptr;  // the current component's, kept after its Done
    size_t EventsSeen = 0;
    // The operation under way between Begin and Complete.
    TPlan Current{};
    std::chrono::steady_clock::time_point Started;
    std::string LastFault;  // the fault of the current operation, for the report
    int ViolationCount = 0, SucceededCount = 0, FailedCount = 0, FaultCount = 0;

    // What the scale or the component should hold after a successful operation.
    uint32_t ExpectedWeight = 0;
    std::vector<uint8_t> ExpectedKeys, ExpectedFormat, ExpectedParams;
    std::wstring ExpectedFormatText;
    struct TEntry {
        int Number = 0;
        std::vector<uint8_t> Main;
        std::vector<std::string> Lines;
        uint32_t Total = 0;
    };
    std::vector<TEntry> ExpectedGoods;
};
