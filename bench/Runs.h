// One measured run: a goods transfer or a series of weight reads, through the component (the
// host stand-in playing the script), the naive reference client or the floor client, against the
// same virtual scale, with the scale's clock paired to the host's before and after the run; or k
// concurrent transfers through k components on k ports of k virtual scales.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "Component.h"
#include "Host.h"
#include "HostHop.h"
#include "LineRate.h"
#include "LinuxCpu.h"
#include "Script.h"
#include "ShellStandIn.h"
#include "Summary.h"
#include "VirtualScaleClient.h"
#include "WireAnalysis.h"

namespace NBench {

enum class TClient { Component, Naive, Floor };

// The component's port: the virtual scale's COM port, or the network line (ОткрытьПорт with an
// "rfc2217://" address) through Debian's ser2net on the loopback serving the scale's pty, with
// `chardelay: false` as a shop should set it, or with ser2net's default (each answer held about
// two byte times).
enum class TNetwork { None, Ser2net, Ser2netCharDelay };

struct TPlanItem {
    TClient Client = TClient::Component;
    bool Instant = false;  // the virtual scale answers at once instead of at line rate
    TShape Shape;
    int Icon = 2;          // ОтображатьИконку for the run (2, the default: the bar; 0: off)
    int ShellDelayMs = 0;  // the shell stand-in makes every icon call take this much longer
    int BusyMs = 0;        // the host's main thread runs a script loop this long between two of its messages
    int Scales = 0;        // k >= 1: k concurrent transfers, one per component, port and virtual scale
    // The component makes the ninth bit with even/odd parity per byte (forced), through a
    // virtual adapter that ignores mark/space.
    bool EmulatedNinthBit = false;
    TNetwork Network = TNetwork::None;  // the component only
};

struct TRunResult {
    TPlanItem Item;
    bool Ok = false;
    std::string Problem;
    double WallSeconds = 0;
    double OpenSeconds = 0;            // ОткрытьПорт (or the naive open), not part of WallSeconds
    std::int64_t CpuUs = 0;            // this process, over WallSeconds (GetProcessTimes: 10 ms steps)
    std::int64_t LinuxCpuUs = -1;      // the same as Linux counts it (schedstat), -1: not known
    std::int64_t ServerCpuUs = -1;     // the wineserver over the same time, -1: not known
    TSummary Turnaround;               // the scale's last byte to the host's next byte, in an exchange
    TSummary Hops;                     // an exchange's end byte to the next address byte
    TSummary EventLatency;             // end byte to the event in the host (component only)
    bool WireComplete = false;         // the wire log held the whole run
    double ClockErrorUs = 0;           // uncertainty of the clock pairing (half the best round trip)
    double ClockDriftPpm = 0;          // how the scale's clock moved against the host's over the run
    std::uint64_t ScaleExchanges = 0;  // completed exchanges the scale counted
    TOwnTime Own;                      // turnarounds and hops against the line time (wire log)
    TShellCallStats Shell;             // the component's icon calls during the run
    double WireSeconds = 0;            // the first address byte to the scale's last byte (wire log)
    double SwitchesPerExchange = -1;   // EmulatedNinthBit: the parity switches the run made per exchange
    TStepSplit Steps;                  // the own time by the step of the exchange
    THostHop HostHop;                  // the hop on the client's clock (--host-split; Count 0 otherwise)
    TWeightSplit WeightSplit;          // a component's weight reads on the host's clock (--host-split)
    std::string Dll;                   // which component DLL ran it, when two are compared ("" otherwise)
    double Load = -1;                  // the machine's 1-minute load average as the run began
    std::int64_t StartHostUs = 0;      // the host's clock as the script's call (or the client) started
    std::int64_t StartUs = -1;         // that call to the first address byte on the wire, -1: not known

    double LimitSeconds() const { return Item.Shape.LimitSeconds(); }
    double Ratio() const { return WallSeconds > 0 ? LimitSeconds() / WallSeconds : 0; }
    double ExchangesPerSecond() const { return WallSeconds > 0 ? Item.Shape.Exchanges() / WallSeconds : 0; }
    // This process per exchange: Linux's count where known, else GetProcessTimes'.
    // Every exchange of the run: k transfers' worth for k concurrent ones.
    int AllExchanges() const { return Item.Shape.Exchanges() * (Item.Scales > 1 ? Item.Scales : 1); }
    double CpuUsPerExchange() const {
        const std::int64_t cpu = LinuxCpuUs >= 0 ? LinuxCpuUs : CpuUs;
        return AllExchanges() > 0 ? double(cpu) / AllExchanges() : 0;
    }
    double ServerUsPerExchange() const {
        return ServerCpuUs >= 0 && AllExchanges() > 0 ? double(ServerCpuUs) / AllExchanges() : -1;
    }
    // k concurrent transfers: this process and the wineserver per transfer, microseconds.
    double CpuUsPerTransfer() const {
        return double(LinuxCpuUs >= 0 ? LinuxCpuUs : CpuUs) / double(Item.Scales > 0 ? Item.Scales : 1);
    }
    double ServerUsPerTransfer() const {
        return ServerCpuUs >= 0 ? double(ServerCpuUs) / double(Item.Scales > 0 ? Item.Scales : 1) : -1;
    }
};

class TBenchRig {
public:
    // The scale holds `weight` grams for the weight reads (the default's first byte, 0x39, is not
    // the command acknowledgement's: a weight whose low byte is 0x01 makes a record that may be a
    // shifted one, and shows what its check costs).
    static constexpr long DefaultWeight = 12345;
    TBenchRig(NVirtualScaleClient::TVirtualScale& scale, THost& host, TComponent& component, int comPort,
              long weight = DefaultWeight);

    TRunResult Run(const TPlanItem& item);

    // CPU share of one core while the port is open and nothing runs, over `seconds`; with
    // afterExchange, one weight read comes first (so any wait left outstanding shows).
    struct TIdle {
        double ProcessPercent = -1;  // Linux's count where known, else GetProcessTimes'
        double ServerPercent = -1;   // the wineserver, -1: not known
    };
    TIdle IdleCpu(double seconds, bool afterExchange);
    // A pause with the port closed, as the baseline of the idle figures.
    TIdle ClosedCpu(double seconds);
    // The three idle figures over `seconds` each, the pauses interleaved in `rounds` short ones
    // (closed, open; closed, open after a weight read; ...), so that a change in the machine's
    // load during the measurement falls on all three alike. Closed is the mean of its pauses.
    struct TIdleSet {
        TIdle Closed, Open, AfterExchange;
    };
    TIdleSet IdleInterleaved(double seconds, int rounds);
    // Why the wineserver's CPU is not known ("" when it is).
    const std::string& ServerMissing() const { return LinuxCpu.ServerMissing(); }

    // Fills the component's goods list with `count` entries (12 information lines each).
    // Answers the seconds it took.
    double FillGoods(int count);
    double FillGoods(TComponent& component, int count);
    void ClearGoods();
    // A receive of `count` entries (parts 1, instant answers), which builds the list as large as
    // goods numbers go; answers the seconds it took, -1 on failure.
    double ReceiveList(int count);
    int Refused = 0;  // ЗаписатьТовар calls that answered 0, over every fill
    // Component and floor rows time the host's side of each hop (the component's wire trace is on).
    bool HostSplit = false;

private:
    TClockOffset PairClocks();
    bool RunComponent(const TPlanItem& item, TRunResult& result, std::vector<std::int64_t>& eventUs);
    bool RunNaive(const TPlanItem& item, TRunResult& result);
    bool RunFloor(const TPlanItem& item, TRunResult& result);
    // How a run waits for the operation's end event; with a busy main thread, it pumps only
    // between the script's loops.
    static TRunOptions EndWait(const TPlanItem& item, DWORD timeoutMs);
    TRunResult RunConcurrent(const TPlanItem& item);
    // k scales and components: the rig's own first, the others made on the next ports.
    void EnsureScales(int k);
    // Each of the k scales and components holds what the run's shape needs.
    void PrepareConcurrent(const TPlanItem& item, const std::vector<NVirtualScaleClient::TVirtualScale*>& scales,
                           const std::vector<TComponent*>& components);
    void SetScaleGoods(int count);
    void SetScaleGoods(NVirtualScaleClient::TVirtualScale& scale, int count);

    NVirtualScaleClient::TVirtualScale& Scale;
    THost& Host;
    TComponent& Component;
    int ComPort;
    long Weight;
    TLinuxCpu LinuxCpu;
    int GoodsInComponent = -1;  // entries of the current list, -1: unknown
    int GoodsOnScale = 0;
    std::vector<std::unique_ptr<NVirtualScaleClient::TVirtualScale>> OtherScales;  // on ComPort + 1, + 2, ...
    std::vector<std::unique_ptr<TComponent>> OtherComponents;
    std::vector<int> GoodsInOthers, GoodsOnOthers;
};

}  // namespace NBench
