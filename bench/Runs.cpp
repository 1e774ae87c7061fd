/*
 * Runs a planned transfer against the virtual scale and records its wall time, CPU use, wire
 * timings and verdict. Run loads the goods, pairs the host's clock with the scale's, hands over to
 * the component, floor or naive runner, takes the wire log and pairs the clocks again, so that
 * host times can be placed on the scale's clock. The runners and the pairing share one COM port,
 * so each must be done with it before the next opens it. GoodsInComponent and GoodsOnScale
 * remember what is loaded and spare needless refills. The idle measurements compare CPU use with
 * the port closed, open, and open after an exchange.
 */
#include "Runs.h"
#include <cstdio>
#include <exception>
#include <stdexcept>
#include "FloorClient.h"
#include "BilancoDiagnostics.h"
#include "Owners.h"
#include "Meters.h"
#include "NaivePort.h"
#include "Script.h"
#include "UnixSer2net.h"
#include "Utf8.h"
#include "Variants.h"

namespace NBench {

using namespace NVirtualScaleClient;

namespace {

constexpr int ScaleNumber = 1;
constexpr int PairingRoundTrips = 8;
// Run takes a log that has reached this size as cut at its start, and then leaves WireComplete
// false.
constexpr std::size_t WireLogLimit = 200000;  // the virtual scale keeps the newest this many events

// A run starts this long after its port was opened: the virtual scale looks through every
// process's open files each time its port is opened (to report a second program on it), and
// on a busy machine that holds its line for some 30-50 ms, which no real scale does.
constexpr DWORD SettleMs = 200;
// The component's wire trace under --host-split: about 70 events an exchange; a longer run loses
// the newest, and its hops are timed over what was kept.
constexpr DWORD TraceCapacity = 1u << 20;

// The script method that starts the operation. It must stay in step with EventOf, since
// RunUntilEvent is given both and waits for the one after calling the other.
const wchar_t* MethodOf(TOperation operation) {
    switch (operation) {
    case TOperation::Send: return L"ОтправитьТовары";
    case TOperation::Receive: return L"ПринятьТовары";
    case TOperation::Weight: return L"ПолучитьТекущийВес";
    }
    return L"";  // unreachable
}

const wchar_t* EventOf(TOperation operation) {
    switch (operation) {
    case TOperation::Send: return L"SendGoodsEnd";
    case TOperation::Receive: return L"ReceiveGoodsEnd";
    case TOperation::Weight: return L"GetCurrentWeightEnd";
    }
    return L"";  // unreachable
}

// A 48-character line, the widest a label holds.
std::wstring InfoLine(int line) {
    std::wstring text = L"Строка " + std::to_wstring(line) + L": состав, условия хранения, изготовитель";
    text.resize(48, L'.');
    return text;
}

// The event of each operation against the end byte of the exchange that ended it: the last
// ones of the run line up whatever the wire log has dropped at its start.
TSummary EventLatencies(const std::vector<std::int64_t>& eventUs, const std::vector<TExchangeTimes>& exchanges,
                        const TShape& shape, const TClockOffset& before, const TClockOffset& after) {
    // Works backwards from the newest event and the newest exchange. With three weight events and
    // only the last two exchanges kept, events 3 and 2 get a latency and event 1 gets none. A send
    // or receive has one event for the whole transfer, so it is matched with the last exchange
    // alone.
    std::vector<std::int64_t> latencies;
    const std::size_t perEvent = shape.Operation == TOperation::Weight ? 1 : std::size_t(shape.Exchanges());
    std::size_t exchange = exchanges.size();
    for (std::size_t e = eventUs.size(); e-- > 0 && exchange >= 1;) {
        const TExchangeTimes& last = exchanges[exchange - 1];
        // An exchange without an end time gives no latency but still uses up its place, so the
        // earlier events stay matched with their own exchanges.
        if (last.EndUs >= 0) {
            // The two times come from different clocks: the offset for this moment, taken from
            // both pairings, moves the event onto the scale's clock before the subtraction.
            const double hostInScale = double(eventUs[e]) + OffsetAt(before, after, double(eventUs[e]));
            latencies.push_back(std::int64_t(hostInScale - double(last.EndUs)));
        }
        // The index is unsigned: without this check, a log that holds fewer exchanges than one
        // event spans would make it wrap round to a huge value.
        if (exchange < perEvent) break;
        exchange -= perEvent;
    }
    return Summarise(latencies);
}

// The network line's server for a row that asks for one: ser2net on the loopback serving the
// scale's pty, started before the port is opened and killed after it is closed (the scale's COM
// port is not open meanwhile, so ser2net is the only program on the pty).
std::unique_ptr<NRfc2217Test::TUnixSer2net> NetworkServer(TNetwork network, TVirtualScale& scale) {
    // Null means the plain COM port, and PortOf relies on that. The caller has to keep the
    // returned server alive for as long as the component's port is open. The exception below ends
    // in Run, which turns it into the row's problem text.
    if (network == TNetwork::None) return nullptr;
    if (!NRfc2217Test::TUnixSer2net::Installed())
        throw std::runtime_error("ser2net is not installed (Debian package ser2net; scripts/install-deps.sh installs it)");
    return std::make_unique<NRfc2217Test::TUnixSer2net>(scale.PtyPath(), network == TNetwork::Ser2netCharDelay);
}

// What ОткрытьПорт is given: the port's number, or the server's address as text when there is a
// server. The address is widened byte by byte, which is right for plain ASCII only.
TVariant PortOf(const NRfc2217Test::TUnixSer2net* server, int comPort) {
    if (!server) return VInt(comPort);
    const std::string address = server->Address();
    return VText(std::wstring(address.begin(), address.end()));
}

}  // namespace

TBenchRig::TBenchRig(TVirtualScale& scale, THost& host, TComponent& component, int comPort, long weight)
    : Scale(scale), Host(host), Component(component), ComPort(comPort), Weight(weight) {
    // RunComponent compares ТекущийВес with this same figure after a weight run, so the scale and
    // the Weight field must agree.
    Scale.SetWeight(std::uint32_t(Weight));
    Component.Set(L"НомерВесов", VInt(ScaleNumber));
    Component.Set(L"ФорматЭтикетки", VText(L"B9"));  // twelve information lines
}

// Fills the rig's own component and notes the count, by which Run tells whether the next send
// needs a refill. The overload below can fill another component and leaves the note alone.
double TBenchRig::FillGoods(int count) {
    const double seconds = FillGoods(Component, count);
    GoodsInComponent = count;
    return seconds;
}

// Empties the list and writes entries 1 to count through the script interface, returning the
// seconds it took. Refusals don't stop the fill: they add up in Refused, which is not reset here.
double TBenchRig::FillGoods(TComponent& component, int count) {
    const std::int64_t start = NowUs();
    component.CallProc(L"Очистить");
    // One host list serves every entry: the component copies the lines when Информация is set.
    THostValueList& lines = Host.NewValueList();
    for (int line = 1; line <= 12; ++line)
        lines.Add(*VText(InfoLine(line)).Ptr());
    TVariant list = VDispatch(&lines);
    TScript script(Host, component);
    for (int n = 1; n <= count; ++n) {
        // The values follow from n, so every fill of the same size is alike: n = 250 gives 250, 0,
        // 50, 100250, 197.5 and 0 ahead of the date and the two texts.
        script.SetGoodsFields({n, n % 2, n % 100, 100000 + n, n * 0.75 + 10, n % 50, L"31.12.2027",
                               L"Товар весовой номер " + std::to_wstring(n), L"Производитель ООО «Нива»"});
        component.Set(L"Информация", list);
        if (component.Call(L"ЗаписатьТовар").Int(0) != 1) ++Refused;
    }
    Refused += int(Host.Errors().size());  // a refused field would have been reported
    Host.ClearRecords();
    return double(NowUs() - start) / 1e6;
}

// Times one receive of goods 1 to count with the scale in instant mode, and returns -1 if the port
// does not open or the receive does not end with the right count. The time covers neither opening
// nor closing the port. It puts no goods on the scale itself.
double TBenchRig::ReceiveList(int count) {
    Scale.SetInstant(true);
    Host.ClearRecords();
    if (Component.Call(L"ОткрытьПорт", {VInt(ComPort)}).Int(0) != 1) return -1;
    const std::int64_t start = NowUs();
    // The time allowed grows with the list, 50 ms an entry on top of a minute: 1000 entries may
    // take 110 seconds.
    const TRun run = RunUntilEvent(Host, Component, L"ПринятьТовары", L"ReceiveGoodsEnd",
                                   {VInt(1), VInt(count), VInt(1)}, {DWORD(count) * 50 + 60000});
    const bool ok = run.Ended() && run.Data() == std::to_wstring(count);
    const double seconds = double(NowUs() - start) / 1e6;
    Component.CallProc(L"ЗакрытьПорт");
    // No send has a count of -1, so the next send through the component refills the list, whether
    // this receive succeeded or not.
    GoodsInComponent = -1;
    return ok ? seconds : -1;
}

void TBenchRig::ClearGoods() {
    Component.CallProc(L"Очистить");
    GoodsInComponent = 0;
}

// Eight weight reads through the naive client with spinning reads; each address round trip
// bounds the offset between the scale's clock and QueryPerformanceCounter.
TClockOffset TBenchRig::PairClocks() {
    // Opens the COM port itself, so the port must be closed when this is called. It also clears
    // the wire log before and after its reads: a caller that wants the log of its own run has to
    // take it first.
    std::vector<std::int64_t> sent, acked;
    Scale.SetWireLog(true);
    Scale.ClearWireLog();
    {
        TNaivePort port(ComPort);
        for (int i = 0; i < PairingRoundTrips; ++i) {
            std::int64_t s = 0, a = 0;
            if (port.TimedWeight(ScaleNumber, s, a)) {
                sent.push_back(s);
                acked.push_back(a);
            } else {
                // A failed read still takes a place in both lists, so entry i goes on belonging to
                // the i-th attempt.
                sent.push_back(0);
                acked.push_back(0);
            }
        }
    }
    const std::vector<TExchangeTimes> exchanges = SplitExchanges(Scale.WireLog());
    Scale.ClearWireLog();
    return OffsetFromRoundTrips(exchanges, sent, acked);
}

// Carries out one row of the plan. A failure does not leave as a standard exception: it ends up in
// Problem, so the rows after it can still run. Items with Scales above zero take the separate
// concurrent path.
TRunResult TBenchRig::Run(const TPlanItem& item) {
    if (item.Scales > 0) return RunConcurrent(item);
    TRunResult result;
    result.Item = item;
    result.Load = MachineLoad().One;
    try {
        Scale.SetInstant(item.Instant);
        Scale.Command(item.EmulatedNinthBit ? "set adapter ignores-mark-space" : "set adapter plain");
        const TShape& shape = item.Shape;
        // Only a send through the component reads the component's list; the other clients make up
        // their own records. The fill comes before the clocks are paired, so it is in none of the
        // timings.
        if (shape.Operation == TOperation::Send && item.Client == TClient::Component && GoodsInComponent != shape.Count)
            FillGoods(shape.Count);
        if (shape.Operation == TOperation::Receive && GoodsOnScale < shape.Count) SetScaleGoods(shape.Count);

        const TClockOffset before = PairClocks();
        // The reset has to follow the pairing, or its eight weight reads would be counted among
        // this run's exchanges and fail the check against the expected number.
        Scale.ResetStats();
        Scale.ResetTurnaround();
        Scale.ClearWireLog();
        Scale.SetWireLog(true);

        std::vector<std::int64_t> eventUs;
        bool done = item.Client == TClient::Component ? RunComponent(item, result, eventUs)
                    : item.Client == TClient::Floor   ? RunFloor(item, result)
                                                      : RunNaive(item, result);

        // The log, the turnaround and the statistics are all taken before the second pairing,
        // which clears the log and adds exchanges of its own.
        const TWire wire = Scale.WireLog();
        Scale.SetWireLog(false);
        result.Turnaround = [&] {
            const TTurnaround t = Scale.Turnaround();
            TSummary s;
            s.Count = t.Count;
            s.Median = t.MedianUs;
            s.P99 = t.P99Us;
            s.Max = t.MaxUs;
            return s;
        }();
        const TStats stats = Scale.Stats();
        result.ScaleExchanges = stats.Completed;
        const TClockOffset after = PairClocks();

        result.Own = OwnTimeOnTheLine(wire);
        result.Steps = OwnTimeBySteps(wire);
        result.WireSeconds = double(WireSpanUs(wire)) / 1e6;
        const std::vector<TExchangeTimes> exchanges = SplitExchanges(wire);
        // Complete means both that the log stayed under its limit and that it splits into exactly
        // as many exchanges as the shape calls for. StartUs depends on it, as the first exchange
        // in a cut log need not be the run's first.
        result.WireComplete = wire.size() < WireLogLimit && exchanges.size() == std::size_t(shape.Exchanges());
        result.Hops = Summarise(HopsBetweenExchanges(exchanges));
        result.ClockErrorUs = std::max(before.ErrorUs, after.ErrorUs);
        // How fast the two clocks drift apart, in parts per million: an offset that grows by 50 us
        // over 10 seconds gives 50 / 10000000 * 1e6 = 5.
        if (before.Valid && after.Valid && after.HostAtUs > before.HostAtUs)
            result.ClockDriftPpm = (after.OffsetUs - before.OffsetUs) / (after.HostAtUs - before.HostAtUs) * 1e6;

        // The script's call (or the client's start) to the first address byte on the wire.
        if (result.WireComplete && !exchanges.empty() && before.Valid && result.StartHostUs > 0) {
            const double startInScale =
                double(result.StartHostUs) + OffsetAt(before, after, double(result.StartHostUs));
            result.StartUs = std::int64_t(double(exchanges.front().AddressUs) - startInScale);
        }

        // A complete log is not required here, because the events are matched from the end of the
        // run.
        if (!eventUs.empty() && !exchanges.empty() && before.Valid)
            result.EventLatency = EventLatencies(eventUs, exchanges, shape, before, after);

        if (!done) result.Problem += " (the scale completed " + std::to_string(stats.Completed) + " exchanges)";
        // The client's word is not enough: the scale must have completed exactly the expected
        // number of exchanges, and below it must have seen no aborted ones, parity violations or
        // stray bytes.
        if (done && stats.Completed != std::uint64_t(shape.Exchanges())) {
            done = false;
            result.Problem = "the scale completed " + std::to_string(stats.Completed) + " exchanges, not " +
                             std::to_string(shape.Exchanges());
        }
        if (done && (stats.Aborted != 0 || stats.ParityViolations != 0 || stats.StrayBytes != 0)) {
            done = false;
            result.Problem = "the scale saw aborted exchanges, parity violations or stray bytes";
        }
        result.Ok = done;
    } catch (const std::exception& error) {
        result.Problem = error.what();
    }
    return result;
}

// Times one operation through the component, from the script's call to its end event. Opening,
// settling, tracing and the shell's delay are set up before the clock starts, and are read out and
// undone after it stops. False comes with a reason in Problem.
bool TBenchRig::RunComponent(const TPlanItem& item, TRunResult& result, std::vector<std::int64_t>& eventUs) {
    const TShape& shape = item.Shape;
    Host.ClearRecords();
    Host.Options().OnEvent = [&eventUs](const THostEvent&) { eventUs.push_back(NowUs()); };
    eventUs.reserve(std::size_t(shape.Count) + 1);

    TComPtr<IBilancoDiagnostics> line;
    if (Component.Ext())
        Component.Ext()->QueryInterface(IID_IBilancoDiagnostics, reinterpret_cast<void**>(line.Put()));
    if (line) line->SetNinthBit(item.EmulatedNinthBit ? bnForceEmulated : bnAuto);
    const std::unique_ptr<NRfc2217Test::TUnixSer2net> server = NetworkServer(item.Network, Scale);
    const std::int64_t openStart = NowUs();
    if (Component.Call(L"ОткрытьПорт", {PortOf(server.get(), ComPort)}).Int(0) != 1) {
        result.Problem = "ОткрытьПорт answered 0";
        return false;
    }
    result.OpenSeconds = double(NowUs() - openStart) / 1e6;
    // The host's message loop is run during this wait, where the other two clients, which have no
    // host, just sleep.
    Host.Pump(SettleMs);

    if (shape.Operation != TOperation::Weight) Component.Set(L"ОтображатьИконку", VInt(item.Icon));
    TComPtr<IBilancoDiagnostics> diagnostics;
    std::int64_t traceOriginUs = 0;  // the host's clock as the trace began (its events count from there)
    if (HostSplit && Component.Ext()) {
        Component.Ext()->QueryInterface(IID_IBilancoDiagnostics, reinterpret_cast<void**>(diagnostics.Put()));
        const std::int64_t before = NowUs();
        if (diagnostics) diagnostics->SetTrace(TRUE, TraceCapacity);
        // The trace began somewhere between the two readings, so the midpoint is off by at most
        // half the call: readings of 1000 and 1040 give 1020, within 20 us.
        traceOriginUs = (before + NowUs()) / 2;
    }
    std::vector<std::int64_t> callUs;  // each weight read's call, on the host's clock
    TakeShellCalls(3000);  // the shell is done with what came before
    ResetShellCalls();
    SetShellDelay(DWORD(item.ShellDelayMs));
    // Three times the shape's own limit plus a minute, in milliseconds: a limit of 10 seconds
    // allows 90000. It ends a hung run and is no measure of speed.
    const DWORD timeoutMs = DWORD(shape.LimitSeconds() * 3000) + 60000;
    // A negative reading means the figure is not available; the matching result is then left unset
    // rather than worked out from it.
    const std::int64_t cpuStart = ProcessCpuUs(), linuxStart = LinuxCpu.ProcessUs(), serverStart = LinuxCpu.ServerUs();
    const std::int64_t start = NowUs();
    result.StartHostUs = start;
    bool ok = true;
    // Each read is a call of its own with its own event and five seconds to end, and the first
    // failure stops the loop. Unlike a transfer, a read succeeds when the event's data is "0", not
    // a count.
    if (shape.Operation == TOperation::Weight) {
        callUs.reserve(std::size_t(shape.Count));
        for (int i = 0; i < shape.Count && ok; ++i) {
            callUs.push_back(NowUs());
            const TRun run = RunUntilEvent(Host, Component, MethodOf(shape.Operation), EventOf(shape.Operation), {},
                                           {5000});
            ok = run.Ended() && run.Data() == L"0";
        }
    } else {
        std::vector<TVariant> args;
        if (shape.Operation == TOperation::Receive)
            args = {VInt(1), VInt(shape.Count), VInt(shape.Parts)};
        else
            args = {VInt(shape.Parts)};
        const TRun run = RunUntilEvent(Host, Component, MethodOf(shape.Operation), EventOf(shape.Operation), args,
                                       EndWait(item, timeoutMs));
        ok = run.Ended() && run.Data() == std::to_wstring(shape.Count);
        if (!ok) {
            result.Problem = !run.Started() ? "the start answered " + std::to_string(run.Start.Int(0))
                             : !run.Ended() ? std::string("no event in time")
                                            : "the event's data was " + Utf8(run.Data());
        }
    }
    result.WallSeconds = double(NowUs() - start) / 1e6;
    result.CpuUs = ProcessCpuUs() - cpuStart;
    if (linuxStart >= 0) result.LinuxCpuUs = LinuxCpu.ProcessUs() - linuxStart;
    if (serverStart >= 0) result.ServerCpuUs = LinuxCpu.ServerUs() - serverStart;
    // The trace is fetched after the wall and CPU figures were taken, so the large buffer and its
    // analysis don't weigh on them.
    if (diagnostics) {
        std::vector<TBilancoTraceEvent> events(TraceCapacity);
        DWORD taken = 0;
        if (diagnostics->TakeTrace(events.data(), DWORD(events.size()), &taken) == S_OK) {
            events.resize(taken);
            result.HostHop = HostHopFromTrace(events);
            if (shape.Operation == TOperation::Weight)
                result.WeightSplit = WeightSplitFromTrace(events, traceOriginUs, callUs, eventUs);
        }
        diagnostics->SetTrace(FALSE, 0);
    }
    if (line && item.EmulatedNinthBit && shape.Exchanges() > 0) {
        TBilancoLine state{};
        state.Size = sizeof(state);
        // Asked for while the port is still open, and averaged over the shape's exchanges: 6
        // switches in 3 exchanges give 2.
        if (line->GetLine(&state) == S_OK) result.SwitchesPerExchange = double(state.Switches) / shape.Exchanges();
    }
    Component.CallProc(L"ЗакрытьПорт");
    if (line) line->SetNinthBit(bnAuto);
    // The hide may still be with a slow shell: it belongs to this run all the same.
    result.Shell = TakeShellCalls(DWORD(item.ShellDelayMs) * 4 + 3000);
    SetShellDelay(0);
    Component.Set(L"ОтображатьИконку", VInt(2));
    if (!ok) {
        if (result.Problem.empty()) result.Problem = "an operation did not end with its event";
        return false;
    }
    if (shape.Operation == TOperation::Weight && Component.Get(L"ТекущийВес").Int() != Weight) {
        result.Problem = "ТекущийВес does not hold the scale's weight";
        return false;
    }
    if (shape.Operation == TOperation::Receive) GoodsInComponent = -1;  // the receive replaced the list
    return true;
}

// The options for waiting on a transfer's end event. With BusyMs at zero only the time limit is
// set, and the main thread stays free.
TRunOptions TBenchRig::EndWait(const TPlanItem& item, DWORD timeoutMs) {
    TRunOptions wait;
    wait.TimeoutMs = timeoutMs;
    if (item.BusyMs > 0) {
        // A script loop holds the main thread for BusyMs; between two loops the host's message
        // loop runs whatever has been queued for it meanwhile.
        wait.TickMs = 0;
        // The loop spins instead of sleeping, since a sleeping thread would use no CPU as a busy
        // script does. BusyMs is copied into the lambda because the lambda leaves this method
        // inside the returned options.
        wait.Tick = [busyMs = item.BusyMs](double) {
            const std::int64_t loopEnd = NowUs() + std::int64_t(busyMs) * 1000;
            while (NowUs() < loopEnd) {
            }
        };
    }
    return wait;
}

// The same transfer through the floor client, with the port opened and settled before the clock
// starts. RunFloorTransfer gets a callback that stops the clocks, so whatever it does after
// calling that is not in the figures.
bool TBenchRig::RunFloor(const TPlanItem& item, TRunResult& result) {
    const TShape& shape = item.Shape;
    const std::int64_t openStart = NowUs();
    TFloorPort port(ComPort, shape.Operation == TOperation::Weight ? TFloorReads::ComponentSlices
                                                                    : TFloorReads::WholeLimit);
    result.OpenSeconds = double(NowUs() - openStart) / 1e6;
    Sleep(SettleMs);
    const std::int64_t cpuStart = ProcessCpuUs(), linuxStart = LinuxCpu.ProcessUs(), serverStart = LinuxCpu.ServerUs();
    const std::int64_t start = NowUs();
    result.StartHostUs = start;
    port.MarksOn = HostSplit;
    // Room for three marks an exchange is set aside, so that storing them need not reallocate
    // during the transfer.
    if (HostSplit) port.Marks.reserve(std::size_t(shape.Exchanges()) * 3);
    const bool ok = RunFloorTransfer(port, ScaleNumber, shape, result.Problem, [&] {
        result.WallSeconds = double(NowUs() - start) / 1e6;
        result.CpuUs = ProcessCpuUs() - cpuStart;
        if (linuxStart >= 0) result.LinuxCpuUs = LinuxCpu.ProcessUs() - linuxStart;
        if (serverStart >= 0) result.ServerCpuUs = LinuxCpu.ServerUs() - serverStart;
    });
    if (HostSplit) result.HostHop = HostHopFromMarks(port.Marks);
    return ok;
}

// The same work as a plain loop of blocking exchanges, one per entry, stopping at the first
// failure.
bool TBenchRig::RunNaive(const TPlanItem& item, TRunResult& result) {
    const TShape& shape = item.Shape;
    const std::int64_t openStart = NowUs();
    TNaivePort port(ComPort);
    result.OpenSeconds = double(NowUs() - openStart) / 1e6;
    Sleep(SettleMs);
    std::uint8_t record[61] = {};
    std::uint8_t weight[3] = {};
    const std::int64_t cpuStart = ProcessCpuUs(), linuxStart = LinuxCpu.ProcessUs(), serverStart = LinuxCpu.ServerUs();
    const std::int64_t start = NowUs();
    result.StartHostUs = start;
    bool ok = true;
    // The loop goes by Count and takes no notice of Parts, so a shape whose Exchanges() differs
    // from its Count would fail Run's check of the completed number.
    for (int i = 0; i < shape.Count && ok; ++i) {
        switch (shape.Operation) {
        case TOperation::Weight: ok = port.Exchange(ScaleNumber, 9, 0, 0, weight, 3, false); break;
        case TOperation::Send:
            // Keeps the low byte only, so the value starts again from 0 at the 257th record; the
            // entry number itself is passed as i + 1.
            record[0] = std::uint8_t(i);
            ok = port.Exchange(ScaleNumber, 5, i + 1, 33, record, 61, true);
            break;
        case TOperation::Receive: ok = port.Exchange(ScaleNumber, 6, i + 1, 33, record, 61, false); break;
        }
    }
    result.WallSeconds = double(NowUs() - start) / 1e6;
    result.CpuUs = ProcessCpuUs() - cpuStart;
    if (linuxStart >= 0) result.LinuxCpuUs = LinuxCpu.ProcessUs() - linuxStart;
    if (serverStart >= 0) result.ServerCpuUs = LinuxCpu.ServerUs() - serverStart;
    if (!ok) result.Problem = "the naive client's exchange failed";
    return ok;
}

// Main records for goods 1..count on the scale, so a receive brings back real entries.
void TBenchRig::SetScaleGoods(int count) {
    // The count only grows: a shorter receive finds its entries among those already there.
    if (GoodsOnScale >= count) return;
    SetScaleGoods(Scale, count);
    GoodsOnScale = count;
}

void TBenchRig::SetScaleGoods(TVirtualScale& scale, int count) {
    for (int n = 1; n <= count; ++n) {
        TBytes main(61, 0);
        main[0] = std::uint8_t(n % 2);
        // Bytes 18 to 45 get a run of capital letters whose start moves with n: entry 1 begins
        // with B, entry 2 with C, and after Z comes A. Entries 26 apart share the same letters.
        for (int i = 0; i < 28; ++i)
            main[size_t(18 + i)] = std::uint8_t('A' + (n + i) % 26);
        scale.SetGoodsMain(n, main);
    }
}

namespace {

// Turns microseconds of CPU into percent of the wall time: 50000 us in one second is 5. The Linux
// figure is preferred, and the Windows one stands in when it is negative. With no wall time the
// result keeps its defaults.
TBenchRig::TIdle Shares(std::int64_t cpu, std::int64_t linux, std::int64_t server, std::int64_t wall) {
    TBenchRig::TIdle idle;
    if (wall <= 0) return idle;
    idle.ProcessPercent = double(linux >= 0 ? linux : cpu) / double(wall) * 100;
    if (server >= 0) idle.ServerPercent = double(server) / double(wall) * 100;
    return idle;
}

}  // namespace

// Measures the process's CPU share over a pause, whatever state the port is in: it neither opens
// nor closes it, and IdleCpu uses it with the port open. The first 200 ms are left out, so that
// work still queued can finish uncounted.
TBenchRig::TIdle TBenchRig::ClosedCpu(double seconds) {
    Host.Pump(200);
    const std::int64_t cpu = ProcessCpuUs(), linux = LinuxCpu.ProcessUs(), server = LinuxCpu.ServerUs(),
                       start = NowUs();
    Host.Pump(DWORD(seconds * 1000));
    // An unknown start reading is passed on as -1, as subtracting it would give a figure that
    // looks real.
    return Shares(ProcessCpuUs() - cpu, linux >= 0 ? LinuxCpu.ProcessUs() - linux : -1,
                  server >= 0 ? LinuxCpu.ServerUs() - server : -1, NowUs() - start);
}

namespace {

// The mean of equal pauses' shares; a wineserver share not known in one is not known.
TBenchRig::TIdle MeanOf(const std::vector<TBenchRig::TIdle>& pauses) {
    // One pause whose process share is negative voids the whole mean. A missing server share voids
    // only the server's half: process shares of 2 and 4 still give 3.
    TBenchRig::TIdle mean;
    if (pauses.empty()) return mean;
    double process = 0, server = 0;
    bool serverKnown = true;
    for (const TBenchRig::TIdle& p : pauses) {
        if (p.ProcessPercent < 0) return {};
        process += p.ProcessPercent;
        serverKnown = serverKnown && p.ServerPercent >= 0;
        server += p.ServerPercent;
    }
    mean.ProcessPercent = process / double(pauses.size());
    if (serverKnown) mean.ServerPercent = server / double(pauses.size());
    return mean;
}

}  // namespace

TBenchRig::TIdleSet TBenchRig::IdleInterleaved(double seconds, int rounds) {
    // Each of the three states gets the full time in total, cut into rounds: 60 seconds in 3
    // rounds makes a part of 20, run as closed 10, open 20, closed 10, after an exchange 20.
    // Taking turns spreads a change in the machine's load over all three. At least one round is
    // needed for any figure.
    const double part = seconds / rounds;
    std::vector<TIdle> closed, open, after;
    for (int r = 0; r < rounds; ++r) {
        closed.push_back(ClosedCpu(part / 2));
        open.push_back(IdleCpu(part, false));
        closed.push_back(ClosedCpu(part / 2));
        after.push_back(IdleCpu(part, true));
    }
    return {MeanOf(closed), MeanOf(open), MeanOf(after)};
}

// Opens the port, makes one weight read first if asked, and measures the pause that follows. The
// read ends before the measuring starts, so its own cost stays out of the share.
TBenchRig::TIdle TBenchRig::IdleCpu(double seconds, bool afterExchange) {
    Scale.SetInstant(false);
    if (Component.Call(L"ОткрытьПорт", {VInt(ComPort)}).Int(0) != 1) return {};
    if (afterExchange) {
        Host.ClearRecords();
        RunUntilEvent(Host, Component, L"ПолучитьТекущийВес", L"GetCurrentWeightEnd", {}, {5000});
    }
    const TIdle idle = ClosedCpu(seconds);  // the same pause, now with the port open
    Component.CallProc(L"ЗакрытьПорт");
    return idle;
}

}  // namespace NBench
