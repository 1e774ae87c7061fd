// bench.csv: one row per run, one column per figure, written and read back through one table
// (a child run of the two-DLL comparison hands its rows to the parent this way).
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include "Report.h"

namespace NBench {

namespace {

// Parses leniently: leading digits count and the rest is ignored, so "12ms" gives 12, while an
// empty or non-numeric cell gives 0 instead of an error. A number too large for the type is
// clamped to its limits by strtoll. Columns held in a plain int or an unsigned type cast the
// result themselves.
long long Int(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }
// Lenient in the same way as Int: text with no number at its start gives 0, so a damaged cell
// can't be told from a real zero afterwards.
double Real(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// A text cell: no commas or line ends inside.
std::string Plain(std::string text) {
    // RunsFromCsv knows no quoting: a comma left in a cell would shift every later cell of its
    // row, and a line end would cut the row in two. The replacement is one for one and can't be
    // undone: "timeout, port 3" is read back as "timeout; port 3". The text is a by-value copy, so
    // the run's own string keeps its commas.
    for (char& c : text)
        if (c == ',' || c == '\n' || c == '\r') c = ';';
    return text;
}

// These words are also what the operation column's Read compares against, so a word changed here
// must be changed there too, and a new operation needs both.
const char* OperationText(TOperation operation) {
    switch (operation) {
    case TOperation::Send: return "send";
    case TOperation::Receive: return "receive";
    case TOperation::Weight: return "weight";
    }
    // Reached only by a value outside the enumerators listed above.
    return "?";
}

// No network gives an empty cell, and the network column's Read turns an empty or unknown cell
// back into None, so the pair round-trips.
const char* NetworkCell(TNetwork network) {
    switch (network) {
    case TNetwork::None: return "";
    case TNetwork::Ser2net: return "ser2net";
    case TNetwork::Ser2netCharDelay: return "ser2net-chardelay";
    }
    return "";
}

// Picks one figure by index: 0 the median, 1 the 99th percentile, anything else the maximum.
// Without samples the cell stays empty, so a run that measured nothing is not mistaken for one
// that measured 0 us.
std::string Summary(const TSummary& s, int which) {
    if (s.Count == 0) return "";
    return std::to_string(which == 0 ? s.Median : which == 1 ? s.P99 : s.Max);
}

// The inverse of Summary, called once for each of the three cells, each call filling one figure.
// An empty cell leaves the summary untouched, with Count at 0, so it would be written out empty
// again.
void ReadSummary(TSummary& s, int which, const std::string& text) {
    if (text.empty()) return;
    // Any nonzero count makes Summary print the figures again: the cell "850" gives Count 1 and
    // Median 850, which is written back as "850". Count must therefore not be used as a sample
    // count on a run that was read back.
    s.Count = 1;  // known; the samples themselves are not kept
    (which == 0 ? s.Median : which == 1 ? s.P99 : s.Max) = Int(text);
}

// One column, both directions side by side. Name serves as the header cell and as the key by which
// RunsFromCsv finds the column, so it must be unique and free of commas. Read must accept exactly
// what Write produces.
struct TColumn {
    const char* Name;
    std::function<std::string(const TRunResult&)> Write;
    std::function<void(TRunResult&, const std::string&)> Read;  // null: derived, not read back
};

// Expands to three table entries separated by commas, with none after the last, so a use is
// followed by a comma like any other entry. The prefix must be a string literal, because the names
// are made by joining adjacent literals: "turn" gives turn_median_us, turn_p99_us and turn_max_us.
// The field must be a TSummary member of TRunResult.
#define SUMMARY_COLUMNS(prefix, field)                                                              \
    {prefix "_median_us", [](const TRunResult& r) { return Summary(r.field, 0); },                  \
     [](TRunResult& r, const std::string& t) { ReadSummary(r.field, 0, t); }},                      \
        {prefix "_p99_us", [](const TRunResult& r) { return Summary(r.field, 1); },                 \
         [](TRunResult& r, const std::string& t) { ReadSummary(r.field, 1, t); }},                  \
        {prefix "_max_us", [](const TRunResult& r) { return Summary(r.field, 2); },                 \
         [](TRunResult& r, const std::string& t) { ReadSummary(r.field, 2, t); }}

// Built once, on the first call, and shared by Csv and RunsFromCsv. The order of entries is both
// the order of cells and the order of reading: shell_calls has to stand before shell_mean_ms,
// whose Read multiplies the mean by the count already read (4 calls at 2.500 ms give a TotalMs of
// 10). Entries with a null Read are computed again from fields that are read, such as ratio from
// the shape and wall_s. A field of TRunResult survives the round trip only through an entry here.
const std::vector<TColumn>& Columns() {
    static const std::vector<TColumn> columns = {
        {"timing", [](const TRunResult& r) { return std::string(r.Item.Instant ? "instant" : "line"); },
         [](TRunResult& r, const std::string& t) { r.Item.Instant = t == "instant"; }},
        {"client",
         [](const TRunResult& r) {
             // The last branch takes whatever is neither Component nor Floor, so a new kind of
             // client would be written as "naive" until it gets its own word.
             return std::string(r.Item.Client == TClient::Component ? "component"
                                : r.Item.Client == TClient::Floor   ? "floor"
                                                                    : "naive");
         },
         [](TRunResult& r, const std::string& t) {
             // A word not known here falls back to Component, which is also the default of
             // TPlanItem.
             r.Item.Client = t == "naive" ? TClient::Naive : t == "floor" ? TClient::Floor : TClient::Component;
         }},
        {"operation", [](const TRunResult& r) { return std::string(OperationText(r.Item.Shape.Operation)); },
         [](TRunResult& r, const std::string& t) {
             // Anything but "send" and "receive" becomes Weight, so no cell is rejected.
             r.Item.Shape.Operation = t == "send" ? TOperation::Send : t == "receive" ? TOperation::Receive
                                                                                      : TOperation::Weight;
         }},
        {"parts", [](const TRunResult& r) { return std::to_string(r.Item.Shape.Parts); },
         [](TRunResult& r, const std::string& t) { r.Item.Shape.Parts = int(Int(t)); }},
        {"lines", [](const TRunResult& r) { return std::to_string(r.Item.Shape.Lines); },
         [](TRunResult& r, const std::string& t) { r.Item.Shape.Lines = int(Int(t)); }},
        {"n", [](const TRunResult& r) { return std::to_string(r.Item.Shape.Count); },
         [](TRunResult& r, const std::string& t) { r.Item.Shape.Count = int(Int(t)); }},
        {"scales", [](const TRunResult& r) { return std::to_string(r.Item.Scales); },
         [](TRunResult& r, const std::string& t) { r.Item.Scales = int(Int(t)); }},
        {"busy_ms", [](const TRunResult& r) { return std::to_string(r.Item.BusyMs); },
         [](TRunResult& r, const std::string& t) { r.Item.BusyMs = int(Int(t)); }},
        {"even_odd", [](const TRunResult& r) { return std::string(r.Item.EmulatedNinthBit ? "1" : "0"); },
         [](TRunResult& r, const std::string& t) { r.Item.EmulatedNinthBit = t == "1"; }},
        {"network", [](const TRunResult& r) { return std::string(NetworkCell(r.Item.Network)); },
         [](TRunResult& r, const std::string& t) {
             // The empty cell that NetworkCell writes for None ends in the last branch, as does an
             // unknown word.
             r.Item.Network = t == "ser2net" ? TNetwork::Ser2net : t == "ser2net-chardelay" ? TNetwork::Ser2netCharDelay
                                                                                            : TNetwork::None;
         }},
        {"dll", [](const TRunResult& r) { return Plain(r.Dll); },
         [](TRunResult& r, const std::string& t) { r.Dll = t; }},
        {"exchanges", [](const TRunResult& r) { return std::to_string(r.Item.Shape.Exchanges()); }, nullptr},
        {"wire_bytes", [](const TRunResult& r) { return std::to_string(r.Item.Shape.WireBytes()); }, nullptr},
        {"wall_s", [](const TRunResult& r) { return Format("%.6f", r.WallSeconds); },
         [](TRunResult& r, const std::string& t) { r.WallSeconds = Real(t); }},
        {"wire_s", [](const TRunResult& r) { return Format("%.6f", r.WireSeconds); },
         [](TRunResult& r, const std::string& t) { r.WireSeconds = Real(t); }},
        {"limit_s", [](const TRunResult& r) { return Format("%.6f", r.LimitSeconds()); }, nullptr},
        {"ratio", [](const TRunResult& r) { return Format("%.4f", r.Ratio()); }, nullptr},
        {"exchanges_per_s", [](const TRunResult& r) { return Format("%.2f", r.ExchangesPerSecond()); }, nullptr},
        SUMMARY_COLUMNS("turn", Turnaround),
        SUMMARY_COLUMNS("hop", Hops),
        SUMMARY_COLUMNS("event", EventLatency),
        {"cpu_us_per_exchange", [](const TRunResult& r) { return Format("%.1f", r.CpuUsPerExchange()); }, nullptr},
        {"server_us_per_exchange", [](const TRunResult& r) { return Format("%.1f", r.ServerUsPerExchange()); },
         nullptr},
        {"getprocesstimes_us", [](const TRunResult& r) { return std::to_string(r.CpuUs); },
         [](TRunResult& r, const std::string& t) { r.CpuUs = Int(t); }},
        {"linux_cpu_us", [](const TRunResult& r) { return std::to_string(r.LinuxCpuUs); },
         [](TRunResult& r, const std::string& t) { r.LinuxCpuUs = Int(t); }},
        {"server_cpu_us", [](const TRunResult& r) { return std::to_string(r.ServerCpuUs); },
         [](TRunResult& r, const std::string& t) { r.ServerCpuUs = Int(t); }},
        {"open_s", [](const TRunResult& r) { return Format("%.4f", r.OpenSeconds); },
         [](TRunResult& r, const std::string& t) { r.OpenSeconds = Real(t); }},
        {"clock_error_us", [](const TRunResult& r) { return Format("%.0f", r.ClockErrorUs); },
         [](TRunResult& r, const std::string& t) { r.ClockErrorUs = Real(t); }},
        {"clock_drift_ppm", [](const TRunResult& r) { return Format("%.2f", r.ClockDriftPpm); },
         [](TRunResult& r, const std::string& t) { r.ClockDriftPpm = Real(t); }},
        {"wire_complete", [](const TRunResult& r) { return std::string(r.WireComplete ? "1" : "0"); },
         [](TRunResult& r, const std::string& t) { r.WireComplete = t == "1"; }},
        {"ok", [](const TRunResult& r) { return std::string(r.Ok ? "1" : "0"); },
         [](TRunResult& r, const std::string& t) { r.Ok = t == "1"; }},
        {"icon", [](const TRunResult& r) { return std::to_string(r.Item.Client != TClient::Component ? -1 : r.Item.Icon); },
         [](TRunResult& r, const std::string& t) { r.Item.Icon = int(Int(t)); }},
        {"shell_delay_ms", [](const TRunResult& r) { return std::to_string(r.Item.ShellDelayMs); },
         [](TRunResult& r, const std::string& t) { r.Item.ShellDelayMs = int(Int(t)); }},
        {"own_turnaround_us", [](const TRunResult& r) { return Format("%.0f", r.Own.TurnaroundUs); },
         [](TRunResult& r, const std::string& t) { r.Own.TurnaroundUs = Real(t); }},
        {"own_hop_us", [](const TRunResult& r) { return Format("%.0f", r.Own.HopUs); },
         [](TRunResult& r, const std::string& t) { r.Own.HopUs = Real(t); }},
        {"own_line_us", [](const TRunResult& r) { return Format("%.0f", r.Own.LineUs); },
         [](TRunResult& r, const std::string& t) { r.Own.LineUs = Real(t); }},
        {"step_command_us", [](const TRunResult& r) { return Format("%.1f", r.Steps.Us[stepCommand]); },
         [](TRunResult& r, const std::string& t) { r.Steps.Us[stepCommand] = Real(t); }},
        {"step_header_us", [](const TRunResult& r) { return Format("%.1f", r.Steps.Us[stepHeader]); },
         [](TRunResult& r, const std::string& t) { r.Steps.Us[stepHeader] = Real(t); }},
        {"step_record_us", [](const TRunResult& r) { return Format("%.1f", r.Steps.Us[stepRecord]); },
         [](TRunResult& r, const std::string& t) { r.Steps.Us[stepRecord] = Real(t); }},
        {"step_hop_us", [](const TRunResult& r) { return Format("%.1f", r.Steps.Us[stepHop]); },
         [](TRunResult& r, const std::string& t) { r.Steps.Us[stepHop] = Real(t); }},
        {"step_exchanges", [](const TRunResult& r) { return std::to_string(r.Steps.Exchanges); },
         [](TRunResult& r, const std::string& t) { r.Steps.Exchanges = std::size_t(Int(t)); }},
        {"host_hops", [](const TRunResult& r) { return std::to_string(r.HostHop.Count); },
         [](TRunResult& r, const std::string& t) { r.HostHop.Count = int(Int(t)); }},
        {"host_hop_purged_us", [](const TRunResult& r) { return Format("%.1f", r.HostHop.PurgedUs); },
         [](TRunResult& r, const std::string& t) { r.HostHop.PurgedUs = Real(t); }},
        {"host_hop_address_us", [](const TRunResult& r) { return Format("%.1f", r.HostHop.AddressUs); },
         [](TRunResult& r, const std::string& t) { r.HostHop.AddressUs = Real(t); }},
        {"weight_split_reads", [](const TRunResult& r) { return std::to_string(r.WeightSplit.Count); },
         [](TRunResult& r, const std::string& t) { r.WeightSplit.Count = int(Int(t)); }},
        {"weight_call_to_begun_us", [](const TRunResult& r) { return Format("%.1f", r.WeightSplit.CallToBegunUs); },
         [](TRunResult& r, const std::string& t) { r.WeightSplit.CallToBegunUs = Real(t); }},
        {"weight_call_to_address_us",
         [](const TRunResult& r) { return Format("%.1f", r.WeightSplit.CallToAddressUs); },
         [](TRunResult& r, const std::string& t) { r.WeightSplit.CallToAddressUs = Real(t); }},
        {"weight_read_to_ended_us", [](const TRunResult& r) { return Format("%.1f", r.WeightSplit.ReadToEndedUs); },
         [](TRunResult& r, const std::string& t) { r.WeightSplit.ReadToEndedUs = Real(t); }},
        {"weight_read_to_event_us", [](const TRunResult& r) { return Format("%.1f", r.WeightSplit.ReadToEventUs); },
         [](TRunResult& r, const std::string& t) { r.WeightSplit.ReadToEventUs = Real(t); }},
        {"weight_event_to_call_us", [](const TRunResult& r) { return Format("%.1f", r.WeightSplit.EventToCallUs); },
         [](TRunResult& r, const std::string& t) { r.WeightSplit.EventToCallUs = Real(t); }},
        {"scale_exchanges", [](const TRunResult& r) { return std::to_string(r.ScaleExchanges); },
         [](TRunResult& r, const std::string& t) { r.ScaleExchanges = std::uint64_t(Int(t)); }},
        {"shell_calls", [](const TRunResult& r) { return std::to_string(r.Shell.Calls); },
         [](TRunResult& r, const std::string& t) { r.Shell.Calls = std::uint64_t(Int(t)); }},
        {"shell_mean_ms", [](const TRunResult& r) { return Format("%.3f", r.Shell.MeanMs()); },
         [](TRunResult& r, const std::string& t) { r.Shell.TotalMs = Real(t) * double(r.Shell.Calls); }},
        {"shell_max_ms", [](const TRunResult& r) { return Format("%.3f", r.Shell.MaxMs); },
         [](TRunResult& r, const std::string& t) { r.Shell.MaxMs = Real(t); }},
        {"start_us", [](const TRunResult& r) { return std::to_string(r.StartUs); },
         [](TRunResult& r, const std::string& t) { r.StartUs = Int(t); }},
        {"load", [](const TRunResult& r) { return Format("%.2f", r.Load); },
         [](TRunResult& r, const std::string& t) { r.Load = Real(t); }},
        {"problem", [](const TRunResult& r) { return Plain(r.Problem); },
         [](TRunResult& r, const std::string& t) { r.Problem = t; }},
    };
    return columns;
}

}  // namespace

// The header is written even when there are no runs. Each row walks the same table as the header,
// so cell number i always belongs to name number i.
std::string Csv(const std::vector<TRunResult>& runs) {
    std::string out;
    // The text being still empty marks the first column, which works because no column name is
    // empty.
    for (const TColumn& column : Columns())
        out += std::string(out.empty() ? "" : ",") + column.Name;
    out += "\n";
    for (const TRunResult& r : runs) {
        std::string row;
        // A flag rather than a test for an empty row, so the separator does not depend on what the
        // first cell holds: an empty first cell would still be followed by its comma.
        bool first = true;
        for (const TColumn& column : Columns()) {
            row += (first ? "" : ",") + column.Write(r);
            first = false;
        }
        out += row + "\n";
    }
    return out;
}

// Works in two passes: the text is first split into rows of cells, then each row is read through
// the table by the names in the header. An empty result covers an empty text, a header lacking a
// required column, and a file with no usable rows alike; the caller gets no reason.
std::vector<TRunResult> RunsFromCsv(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::size_t at = 0;
    while (at < csv.size()) {
        std::size_t end = csv.find('\n', at);
        // A last line without its line end still counts as a row.
        if (end == std::string::npos) end = csv.size();
        // Starting with one cell and adding one per comma keeps empty cells in place: "a,,b" gives
        // three cells, a trailing comma gives an empty last one, and a blank line gives a single
        // empty cell.
        std::vector<std::string> cells(1);
        for (std::size_t i = at; i < end; ++i) {
            // A carriage return is dropped, so text with CRLF line ends reads the same; otherwise
            // it would stick to the last header name and the last cell of each row.
            if (csv[i] == ',')
                cells.emplace_back();
            else if (csv[i] != '\r')
                cells.back().push_back(csv[i]);
        }
        rows.push_back(cells);
        // Steps over the line end. After a last line without one, this lands one past the size,
        // which is why the loop tests with < and not with !=.
        at = end + 1;
    }
    std::vector<TRunResult> runs;
    if (rows.empty()) return runs;
    // Maps each header name to its cell index, so the file's columns may stand in another order
    // than the table's, and names the table doesn't know are ignored. If a name occurs twice, the
    // later one wins.
    std::map<std::string, std::size_t> position;
    for (std::size_t i = 0; i < rows[0].size(); ++i)
        position[rows[0][i]] = i;
    // The columns without which a row can't be told apart as a run. If one is missing the text is
    // not taken as a bench.csv at all, and the result is empty. Any other column may be absent.
    for (const char* name : {"timing", "client", "operation", "parts", "lines", "n", "wall_s", "ok"})
        if (!position.count(name)) return runs;
    // Row 0 is the header.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        // Skips blank and cut-off lines. It also keeps the lookup below in range: every index in
        // position is smaller than the header's size, so a row at least that long has the cell.
        // Surplus cells at the end are ignored.
        if (row.size() < rows[0].size()) continue;
        // Starts from the defaults, so a figure whose column is absent keeps its "not known"
        // value, such as -1 for LinuxCpuUs, rather than a zero that looks measured.
        TRunResult run;
        // In the table's order, so a cell that needs another (the shell's mean, its count) finds it.
        for (const TColumn& column : Columns()) {
            // Derived columns have no Read, and calling an empty std::function would throw, so
            // both conditions are needed before the cell is used.
            auto found = position.find(column.Name);
            if (column.Read && found != position.end()) column.Read(run, row[found->second]);
        }
        runs.push_back(run);
    }
    return runs;
}

}  // namespace NBench
