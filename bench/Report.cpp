/*
 * Turns the results of the runs and the extra measurements into the text report and into the
 * series of the plot. TextTable builds the report by joining sections in a fixed order; the
 * section functions here each go through the data on their own and hand back finished text, so
 * they share no state and can be moved singly. A figure that was not measured arrives as a
 * negative number or a zero count and is printed as "-" or leaves its line out. PlotSeries makes
 * its own, narrower choice from the same runs.
 */
#include "Report.h"
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace NBench {

// The result holds at most 1023 bytes and anything longer is cut, so long fixed paragraphs are
// appended to the report directly. The arguments are not converted: a std::string needs c_str(),
// and an integer must have the exact type its format names.
std::string Format(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

namespace {

std::string Ms(std::int64_t us) { return Format("%.2f", us / 1000.0); }

// Median, 99th percentile and maximum: 1500, 2000 and 2500 us give "1.50/2.00/2.50". Without
// samples it is "-", so that missing figures do not read as zero times.
std::string Triple(const TSummary& s) {
    if (s.Count == 0) return "-";
    return Ms(s.Median) + "/" + Ms(s.P99) + "/" + Ms(s.Max);
}

std::string ClientName(TClient client) {
    switch (client) {
    case TClient::Component: return "component";
    case TClient::Naive: return "naive";
    case TClient::Floor: return "floor";
    }
    return "?";  // unreachable
}

// " ser2net" (chardelay off, as a shop sets it), " ser2net chardelay" (its default), "".
std::string NetworkText(TNetwork network) {
    switch (network) {
    case TNetwork::None: return "";
    case TNetwork::Ser2net: return " ser2net";
    case TNetwork::Ser2netCharDelay: return " ser2net chardelay";
    }
    return "";  // unreachable
}

// The client with what set the row apart: "component x4", "component busy", "component ser2net".
std::string ClientText(const TPlanItem& item) {
    std::string text = ClientName(item.Client);
    // Scales is 0 for an ordinary row and K for a concurrent one, so the concurrent row with a
    // single port still shows as " x1" and stays apart from the ordinary row.
    if (item.Scales > 0) text += " x" + std::to_string(item.Scales);
    if (item.BusyMs > 0) text += " busy";
    if (item.EmulatedNinthBit) text += " even/odd";
    text += NetworkText(item.Network);
    return text;
}

// "on" (shown, at the default style unless --icon chose another), "off", or "slow": shown, behind
// the shell stand-in's delay; "-" for the naive client.
std::string IconName(const TPlanItem& item) {
    if (item.Client != TClient::Component) return "-";
    // The plan makes weight reads with the default icon setting only, so Icon is not looked at for
    // them.
    if (item.Shape.Operation == TOperation::Weight) return "on";
    if (item.Icon == 0) return "off";
    return item.ShellDelayMs > 0 ? "slow" : "on";
}

// The component's icon calls over the run: how many, and the mean time of one.
std::string ShellText(const TRunResult& r) {
    if (r.Item.Client != TClient::Component) return "-";
    // Answers before MeanMs is asked for the mean of no calls.
    if (r.Shell.Calls == 0) return "0";
    return Format("%llu x %.1f ms", (unsigned long long)r.Shell.Calls, r.Shell.MeanMs());
}

std::string Mb(std::uint64_t bytes) { return Format("%.1f MB", bytes / 1048576.0); }

// Compares what defines a transfer and leaves out Icon and ShellDelayMs, because those are what
// IconComparison sets against each other. Dll is included, so in a run with two DLLs each is
// compared with itself. A new field in the plan that changes the timing belongs here too, or
// unlike rows would be paired.
bool SameTransfer(const TRunResult& a, const TRunResult& b) {
    return a.Item.Client == b.Item.Client && a.Item.Instant == b.Item.Instant &&
           a.Item.Shape.Operation == b.Item.Shape.Operation && a.Item.Shape.Count == b.Item.Shape.Count &&
           a.Item.Shape.Parts == b.Item.Shape.Parts && a.Item.Scales == b.Item.Scales &&
           a.Item.BusyMs == b.Item.BusyMs && a.Item.EmulatedNinthBit == b.Item.EmulatedNinthBit &&
           a.Item.Network == b.Item.Network && a.Dll == b.Dll;
}

// What the icon costs a transfer: each row with the icon on against the same transfer with it
// off, and behind the slow shell.
std::string IconComparison(const std::vector<TRunResult>& runs) {
    std::string out;
    for (const TRunResult& on : runs) {
        const TShape& s = on.Item.Shape;
        // Only plain rows with the icon on and no shell delay start a comparison; the slow and the
        // off rows are found from them below.
        if (!on.Ok || on.Item.Client != TClient::Component || s.Operation == TOperation::Weight || on.Item.Icon == 0 ||
            on.Item.ShellDelayMs > 0 || on.Item.Scales > 0 || on.Item.BusyMs > 0)
            continue;
        const TRunResult* off = nullptr;
        const TRunResult* slow = nullptr;
        // The search meets the starting row as well, but it has its icon on and no delay and so
        // falls into neither branch. If a transfer was run more than once, the last matching row
        // is used.
        for (const TRunResult& r : runs) {
            if (!r.Ok || !SameTransfer(r, on)) continue;
            if (r.Item.Icon == 0)
                off = &r;
            else if (r.Item.ShellDelayMs > 0)
                slow = &r;
        }
        // Rows that ran only with the icon on, such as those through ser2net or with the emulated
        // ninth bit, have no partner and drop out here.
        if (!off) continue;
        // The heading waits for the first pair, so without pairs the whole section is empty.
        if (out.empty())
            out =
                "The icon's cost, each transfer with the icon on against the same transfer with it off (wall time; the "
                "machine is shared, so a few ms either way are noise):\n";
        // With 2.100 s on and 2.000 s off the line ends in +100.0 ms (+5.00 %): positive means
        // that the icon made the transfer slower.
        out += Format("  %-7s %-10s N = %-5d on %8.3f s, off %8.3f s: %+7.1f ms (%+.2f %%)",
                      on.Item.Instant ? "instant" : "line", OperationName(s).c_str(), s.Count, on.WallSeconds,
                      off->WallSeconds, (on.WallSeconds - off->WallSeconds) * 1000,
                      (on.WallSeconds / off->WallSeconds - 1) * 100);
        // The slow row is also measured against the icon off, not against the icon on, so both
        // differences on the line have the same base.
        if (slow)
            out += Format("; behind a shell of %d ms a call %8.3f s: %+7.1f ms against off, %llu icon calls",
                          slow->Item.ShellDelayMs, slow->WallSeconds, (slow->WallSeconds - off->WallSeconds) * 1000,
                          (unsigned long long)slow->Shell.Calls);
        out += "\n";
    }
    return out.empty() ? out : out + "\n";
}

// The hop's steps against the hops the transfers saw.
std::string HopStepTable(const std::vector<TRunResult>& runs, const TExtras& extras) {
    if (extras.HopSteps.empty()) return "";
    std::vector<std::int64_t> medians;
    // Takes only runs whose hop is comparable with the steps timed alone: a slow shell, a busy
    // main thread or a network line would add waiting that no step in the table accounts for.
    for (const TRunResult& r : runs)
        if (r.Ok && !r.Item.Instant && r.Item.Client == TClient::Component &&
            r.Item.Shape.Operation != TOperation::Weight && r.Item.Shape.Parts == 1 && r.Item.ShellDelayMs == 0 && r.Item.BusyMs == 0 &&
            r.Item.Network == TNetwork::None && r.Hops.Count > 0)
            medians.push_back(r.Hops.Median);
    // A median of the runs' medians, so a run of 1,000 exchanges weighs no more than one of 10. It
    // stays 0 when no run qualifies, which turns off the shares and the closing line below.
    const double hop = medians.empty() ? 0 : double(Summarise(medians).Median);
    std::string out = Format(
        "The hop between two exchanges, step by step: each step timed %d times on its own on the same "
        "port with the component's settings (median/p99 us), the calls as the component made them "
        "before and as it makes them now; share = now against the median hop of the line-rate parts-1 "
        "transfers (%.0f us):\n",
        extras.HopStepRounds, hop);
    double sum = 0;
    for (const THopStep& step : extras.HopSteps) {
        // Steps outside the path between two exchanges are listed for their before and now times,
        // but they enter neither the sum nor the shares.
        if (step.OnPath) sum += double(step.Now.Median);
        out += Format("  %-86s before %5lld/%-5lld now %5lld/%-5lld", step.Name.c_str(), (long long)step.Then.Median,
                      (long long)step.Then.P99, (long long)step.Now.Median, (long long)step.Now.P99);
        out += hop > 0 && step.OnPath ? Format(" %5.1f %%\n", double(step.Now.Median) / hop * 100) : std::string("\n");
    }
    // The rest is not measured but left over: a hop of 400 us with 300 us of steps leaves 100 us,
    // 25.0 %. Since the steps were timed on their own, their sum can exceed the hop and the rest
    // then comes out negative.
    if (hop > 0)
        out += Format(
            "  %-86s %37.0f %5.1f %%\n",
            "the rest: the end byte's read waking the exchange thread, the chain's next step, scheduling",
            hop - sum, (hop - sum) / hop * 100);
    return out + "\n";
}

}  // namespace

std::string OperationName(const TShape& shape) {
    switch (shape.Operation) {
    case TOperation::Send: return "send p" + std::to_string(shape.Parts);
    case TOperation::Receive: return "receive p" + std::to_string(shape.Parts);
    case TOperation::Weight: return "weight";
    }
    return "?";  // unreachable
}

// Names a run on one line, for example "line component x4 send p1 30 icon on". The icon is added
// only for the component's transfers, the rows in which the plan varies it; a weight read ends
// with its count.
std::string RowLabel(const TPlanItem& item) {
    std::string label = std::string(item.Instant ? "instant" : "line") + " " + ClientName(item.Client);
    if (item.Scales > 0) label += " x" + std::to_string(item.Scales);
    if (item.EmulatedNinthBit) label += " even/odd";
    label += NetworkText(item.Network);
    if (item.BusyMs > 0) label += " busy";
    label += " " + OperationName(item.Shape) + " " + std::to_string(item.Shape.Count);
    if (item.Client == TClient::Component && item.Shape.Operation != TOperation::Weight)
        label += item.Icon == 0 ? " icon off" : item.ShellDelayMs > 0 ? " icon slow" : " icon on";
    return label;
}

namespace {

// One row per run, every figure in its column.
std::string RunsTable(const std::vector<TRunResult>& runs) {
    std::string out;
    // One format prints both the titles and the rows, which is why each column is a string and
    // numbers are formatted beforehand. A new column needs a place in the format, a title and a
    // row argument, all at the same position: a mismatch is undefined behaviour in vsnprintf.
    const char* header =
        "%-8s %-27s %-5s %-11s %5s %6s %8s %8s %8s %8s %6s %8s %-20s %-20s %-23s %6s %7s %7s %-14s %-4s %5s %s\n";
    out += Format(header, "timing", "client", "icon", "operation", "N", "exch", "bytes", "wall s", "wire s", "limit s",
                  "ratio", "exch/s", "turnaround ms", "hop ms", "event ms", "own %", "CPU ms", "server", "shell calls",
                  "dll", "load", "");
    for (const TRunResult& r : runs) {
        const TShape& s = r.Item.Shape;
        // A failed run keeps its row, with the problem in the untitled last column; the two notes
        // below are for successful runs only.
        std::string note = r.Ok ? "" : "FAILED: " + r.Problem;
        if (r.Ok && !r.WireComplete && s.Exchanges() > 0 && r.Item.Scales == 0)
            note = "(hops from the last 200,000 wire events)";
        // A negative value means that parity switches were not counted. This note goes in front of
        // the one about the wire log, so a row can carry both.
        if (r.Ok && r.SwitchesPerExchange >= 0)
            note = Format("ninth bit by even/odd: %.1f parity switches per record", r.SwitchesPerExchange) +
                   (note.empty() ? "" : " " + note);
        // The strings made for the arguments live until the end of this statement, so their
        // c_str() pointers hold during the call. Instant rows have no line time to be measured
        // against and show "-" for limit, ratio and own %.
        out += Format(
            header, r.Item.Instant ? "instant" : "line", ClientText(r.Item).c_str(), IconName(r.Item).c_str(),
            OperationName(s).c_str(), std::to_string(s.Count).c_str(), std::to_string(s.Exchanges()).c_str(),
            std::to_string(s.WireBytes()).c_str(), Format("%.3f", r.WallSeconds).c_str(),
            r.WireSeconds > 0 ? Format("%.3f", r.WireSeconds).c_str() : "-",
            r.Item.Instant ? "-" : Format("%.3f", r.LimitSeconds()).c_str(),
            r.Item.Instant ? "-" : Format("%.3f", r.Ratio()).c_str(), Format("%.1f", r.ExchangesPerSecond()).c_str(),
            Triple(r.Turnaround).c_str(), Triple(r.Hops).c_str(), Triple(r.EventLatency).c_str(),
            r.Item.Instant || r.Own.LineUs <= 0 ? "-" : Format("%.2f", r.Own.Share() * 100).c_str(),
            Format("%.3f", r.CpuUsPerExchange() / 1000).c_str(),
            r.ServerUsPerExchange() < 0 ? "-" : Format("%.3f", r.ServerUsPerExchange() / 1000).c_str(),
            ShellText(r).c_str(), r.Dll.empty() ? "-" : r.Dll.c_str(),
            r.Load < 0 ? "-" : Format("%.1f", r.Load).c_str(), note.c_str());
    }
    return out;
}

// How well the clocks were paired, and what ОткрытьПорт takes.
std::string ClockNotes(const std::vector<TRunResult>& runs) {
    std::string out;
    double clockError = 0, drift = 0, open = 0;
    int opens = 0;
    for (const TRunResult& r : runs) {
        // The worst run counts here, not the average. Drift has a sign, so its size is compared:
        // -8 ppm outweighs +5 ppm.
        clockError = std::max(clockError, r.ClockErrorUs);
        drift = std::max(drift, std::abs(r.ClockDriftPpm));
        // Runs without a recorded opening time are left out of sum and count alike, so they do not
        // pull the average down: 0.03 s and 0.05 s give 40.0 ms.
        if (r.Item.Client == TClient::Component && r.OpenSeconds > 0) {
            open += r.OpenSeconds;
            ++opens;
        }
    }
    out += Format("Clock pairing: worst uncertainty %.0f us, largest drift between the clocks %.1f ppm.\n", clockError,
                  drift);
    if (opens > 0)
        out += Format("ОткрытьПорт takes %.1f ms on average (not part of the runs' wall time).\n", open / opens * 1000);
    return out;
}

// Idle CPU with the port closed and open, for each DLL: this process and the prefix's wineserver,
// each over the same pauses, and what the open port adds to both against the goal.
std::string IdleNotes(const TExtras& extras) {
    constexpr double GoalPercent = 0.1;
    std::string out;
    auto figures = [](const TBenchRig::TIdle& i) {
        return Format("process %6.3f %%, wineserver %s", i.ProcessPercent,
                      i.ServerPercent < 0 ? "-" : Format("%6.3f %%", i.ServerPercent).c_str());
    };
    // What the open port adds on top of the closed port's pause, the process and the server apart
    // and together, against the goal (together; not met while the server's share is unknown).
    auto added = [&](const char* what, const TBenchRig::TIdle& closed, const TBenchRig::TIdle& open) {
        // Taking off the closed port's figure removes what the host and Wine use anyway and leaves
        // the open port's share.
        const double process = open.ProcessPercent - closed.ProcessPercent;
        // Half of the sum is unknown without the server, so the goal is reported as not known even
        // if the process alone is far below it.
        if (closed.ServerPercent < 0 || open.ServerPercent < 0) {
            out += Format("    the open port adds %s: process %+.3f %%, wineserver not known: goal (below %.1f %% of a "
                          "core, process + wineserver) NOT known\n",
                          what, process, GoalPercent);
            return;
        }
        const double server = open.ServerPercent - closed.ServerPercent;
        // The goal applies to the sum: +0.040 % for the process and +0.050 % for the server make
        // +0.090 %, which is met. A sum equal to the goal is not.
        out += Format(
            "    the open port adds %s: process %+.3f %% + wineserver %+.3f %% = %+.3f %% of a core (goal: below %.1f "
            "%%, process + wineserver): %s\n",
            what, process, server, process + server, GoalPercent, process + server < GoalPercent ? "met" : "NOT met");
    };
    auto block = [&](const std::string& dll, const TBenchRig::TIdle& closed, const TBenchRig::TIdle& open,
                     const TBenchRig::TIdle& after) {
        // A negative process figure marks a pause that was not measured, and the block is then
        // left out. This also drops the unnamed block when only figures by DLL exist.
        if (closed.ProcessPercent < 0 || open.ProcessPercent < 0) return;
        out += Format("  %sport closed:                  %s\n", dll.c_str(), figures(closed).c_str());
        out += Format("  %sport open, nothing running:   %s\n", dll.c_str(), figures(open).c_str());
        out += Format("  %sthe same after a weight read: %s\n", dll.c_str(), figures(after).c_str());
        added("while nothing ran", closed, open);
        added("after a weight read", closed, after);
    };
    // Either kind of figure, the unnamed one or those by DLL, is enough to print the heading.
    const bool any = extras.IdleClosed.ProcessPercent >= 0 || !extras.IdleByDll.empty();
    if (!any) return out;
    out += Format(
        "Idle CPU, %% of one core over %.0f s a figure in %d interleaved pauses (closed, open; closed, open after a\n"
        "weight read; ...): this process (host, component, Wine's threads in it) and the prefix's wineserver, both as\n"
        "Linux counts them over the same pause; the port closed, open with nothing running, open after one weight\n"
        "read.%s\n",
        extras.IdleSeconds, extras.IdleRounds,
        extras.ServerMissing.empty() ? "" : (" The wineserver is not counted: " + extras.ServerMissing + ".").c_str());
    block("", extras.IdleClosed, extras.IdleOpen, extras.IdleAfterExchange);
    for (const TExtras::TDllIdle& d : extras.IdleByDll)
        block(d.Dll + " DLL, ", d.Closed, d.Open, d.AfterExchange);
    return out;
}

// The shell's icon calls and the memory of a goods list.
std::string TrayAndMemoryNotes(const TExtras& extras) {
    std::string out;
    // A negative HideMs stands for the whole icon measurement not having been made.
    if (extras.Tray.HideMs >= 0)
        out += Format(
            "This machine's shell, with an icon of the benchmark's own: showing it takes %.1f ms, changing it "
            "%.1f ms, hiding it after 0.5 s %.1f ms.\n",
            extras.Tray.ShowMs, extras.Tray.ModifyMs, extras.Tray.HideMs);
    if (extras.MemoryEntries > 0) {
        // The sizes are unsigned, so they become doubles before the subtraction; a list that ended
        // below the empty figure would otherwise wrap to a huge number. With 999 entries, growth
        // from 10,000,000 to 11,998,000 bytes is 2000 bytes per entry.
        const double perEntry = (double(extras.Full.Private) - double(extras.Empty.Private)) / extras.MemoryEntries;
        out += Format(
            "Memory (private bytes / working set): 0 entries %s / %s; %d entries with 12 lines %s / %s (%.0f bytes "
            "per entry, filled in %.1f s); after Очистить %s / %s; filled again %s / %s; at the end %s / %s; "
            "peak %s / %s.\n",
            Mb(extras.Empty.Private).c_str(), Mb(extras.Empty.WorkingSet).c_str(), extras.MemoryEntries,
            Mb(extras.Full.Private).c_str(), Mb(extras.Full.WorkingSet).c_str(), perEntry, extras.FillSeconds,
            Mb(extras.Cleared.Private).c_str(), Mb(extras.Cleared.WorkingSet).c_str(),
            Mb(extras.Refilled.Private).c_str(), Mb(extras.Refilled.WorkingSet).c_str(), Mb(extras.End.Private).c_str(),
            Mb(extras.End.WorkingSet).c_str(), Mb(extras.End.PeakPrivate).c_str(),
            Mb(extras.End.PeakWorkingSet).c_str());
    }
    if (extras.MemoryEntries > 0) {
        const double perEntry = (double(extras.Full.Private) - double(extras.Empty.Private)) / extras.MemoryEntries;
        // Scales the measured figure up in a straight line: 2000 bytes per entry give about 125.0
        // MB. The remark in brackets appears only when no received list was measured to set beside
        // it.
        out += Format(
            "So a list of 65,535 entries with 12 lines each would hold about %.1f MB on top of the empty "
            "component%s.\n",
            perEntry * 65535 / 1048576.0,
            extras.ReceivedEntries > 0 ? "" : " (drawn from the figure above; --full receives such a list)");
    }
    // This list was really received, so its bytes per entry can be checked against the estimate
    // above. The test also keeps the division below from having a zero divisor.
    if (extras.ReceivedEntries > 0)
        out += Format(
            "Received list (ПринятьТовары, parts 1, instant answers): %d entries in %.1f s; private bytes %s before, "
            "%s "
            "with the list (%.0f bytes per entry), %s after Очистить; peak working set %s.\n",
            extras.ReceivedEntries, extras.ReceiveSeconds, Mb(extras.BeforeReceive.Private).c_str(),
            Mb(extras.Received.Private).c_str(),
            (double(extras.Received.Private) - double(extras.BeforeReceive.Private)) / extras.ReceivedEntries,
            Mb(extras.ReceivedCleared.Private).c_str(), Mb(extras.Received.PeakWorkingSet).c_str());
    return out;
}

}  // namespace

std::string TextTable(const std::vector<TRunResult>& runs, const TExtras& extras) {
    std::string out;
    out += "Bilanco benchmark: the component's cost on top of the 9600-baud line\n";
    out += "Taken " + extras.Taken + " on " + extras.Machine + "\n";
    out += "Matrix: " + extras.Matrix + "\n";
    out += "Machine load (1, 5, 15 minutes; the machine is shared): " + extras.LoadAtStart + " at the start, " +
           extras.LoadAtEnd + " at the end; each row's 1-minute load as it began is its column \"load\".\n";
    // Appended as it stands and not through Format: the text is longer than Format's buffer, and
    // its percent signs would be read as conversions.
    out +=
        "Lines: 12 information lines per entry (label format B9). Times: wall clock of the script's call to its\n"
        "event; limit = wire bytes x 11/9600 s; ratio = limit / wall; turnaround = the scale's last byte to the\n"
        "host's next byte inside an exchange (virtual scale's clock); hop = an exchange's end byte to the next\n"
        "address byte; event = end byte to the event in the host (clocks paired by round trips); ms as\n"
        "median/p99/max; own % = the sum of all turnarounds and hops against the line time of the same bytes (wire\n"
        "log); CPU = on-CPU time of this process (host, component, Wine's threads in it) per exchange, and \"server\"\n"
        "that of the prefix's wineserver, both as Linux counts them; icon = ОтображатьИконку 2 (on), 0 (off), or on\n"
        "behind a shell stand-in that makes every icon call take 200 ms longer (slow); shell calls = the component's\n"
        "Shell_NotifyIconA calls over the run and the mean time of one (the stand-in's delay included). wire = the\n"
        "first address byte to the scale's last byte (wire log). Clients: floor = the zero-logic client of the best\n"
        "I/O scheme; component busy = the host's main thread in a script loop between two of its messages (its CPU\n"
        "holds the loop); component xK = K concurrent transfers on K ports (CPU and server per exchange of all K).\n\n";
    out += RunsTable(runs);
    out += "\n";
    out += FloorComparison(runs);
    out += WeightAgainstFloor(runs);
    out += NetworkLine(runs);
    out += BusyMainThread(runs);
    out += ConcurrentTransfers(runs);
    out += GoalsSummary(runs);
    // This section and the hop table end with their own blank line or are empty, so a matrix
    // without such rows leaves no gap in the report.
    out += IconComparison(runs);
    out += HopStepTable(runs, extras);
    out += ClockNotes(runs);
    out += IdleNotes(extras);
    out += TrayAndMemoryNotes(extras);
    out += Format("Total run time %.0f s.\n", extras.TotalSeconds);
    return out;
}

// The order of the series is the drawing order and also the index by which points are filed below,
// so moving one means changing those indices too. A series that gets no points is still returned;
// the plot leaves it out.
std::vector<TSeries> PlotSeries(const std::vector<TRunResult>& runs) {
    // A send and its receive take about the same time, so each receive is drawn thin over its
    // send's wide line, and the legend says so when they meet.
    std::vector<TSeries> series = {
        {"COMPONENT SEND", {120, 170, 240}, false, {}, 11, ""},
        {"COMPONENT RECEIVE", {0, 110, 60}, false, {}, 3, " (THIN, ON THE SEND)"},
        {"NAIVE SEND (SLEEP 10 MS POLLS)", {245, 170, 120}, false, {}, 11, ""},
        {"NAIVE RECEIVE (SLEEP 10 MS POLLS)", {170, 40, 20}, false, {}, 3, " (THIN, ON THE SEND)"},
        {"LINE-RATE LIMIT (PARTS 1)", {90, 90, 90}, true, {}, 3, ""},  // last: on top of the rest
    };
    // Keyed by N, since runs of the same size share one limit: the limit line gets a single point
    // for each N, already in ascending order.
    std::map<int, double> limits;
    for (const TRunResult& r : runs) {
        const TShape& s = r.Item.Shape;
        // A weight read has no N entries to plot against, instant runs have no line-rate limit,
        // and other parts move a different number of bytes per entry.
        if (!r.Ok || r.Item.Instant || s.Operation == TOperation::Weight || s.Parts != 1) continue;
        if (r.Item.Client == TClient::Component && (r.Item.Icon == 0 || r.Item.ShellDelayMs > 0))
            continue;  // icon on only
        if (r.Item.EmulatedNinthBit || r.Item.Network != TNetwork::None) continue;  // the plain COM port only
        limits[s.Count] = s.LimitSeconds();
        const bool send = s.Operation == TOperation::Send;
        const int index = (r.Item.Client == TClient::Component ? 0 : 2) + (send ? 0 : 1);
        series[std::size_t(index)].Points.push_back({double(s.Count), r.WallSeconds});
    }
    for (const auto& [n, limit] : limits)
        series[4].Points.push_back({double(n), limit});
    // Points arrive in the order of the runs, while a series must have N ascending or its line
    // would double back. Pairs sort by N first, then by time.
    for (TSeries& s : series)
        std::sort(s.Points.begin(), s.Points.end());
    return series;
}

}  // namespace NBench
