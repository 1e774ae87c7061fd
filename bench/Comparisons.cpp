// The run's rows set side by side: the component against the floor client, the busy main thread
// against a free one, k concurrent transfers against one. Rows that share a label and a DLL are
// one group; a group's figure is the median of its rows (the runs of --rounds).
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include "Report.h"

namespace NBench {

namespace {

// The runs are borrowed, not copied: each pointer leads into the vector given to Groups, so a
// group is good only while that vector lives and keeps its elements in place.
struct TGroup {
    std::string Label;
    std::string Dll;
    std::vector<const TRunResult*> Runs;  // the rows that succeeded
    // The first row speaks for the whole group, which needs Runs to hold at least one row; Groups
    // ensures it by adding a row right after it makes a group. A field that RowLabel does not tell
    // apart may differ in the other rows.
    const TPlanItem& Item() const { return Runs.front()->Item; }
};

// Gathers the succeeded rows that wanted accepts, in one pass. Groups stand in the order their
// first rows appear in runs, and a label and DLL pair makes exactly one group, so a lookup by both
// finds at most one.
template <class TPredicate>
std::vector<TGroup> Groups(const std::vector<TRunResult>& runs, TPredicate wanted) {
    std::vector<TGroup> groups;
    for (const TRunResult& r : runs) {
        if (!r.Ok || !wanted(r)) continue;
        const std::string label = RowLabel(r.Item);
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&](const TGroup& g) { return g.Label == label && g.Dll == r.Dll; });
        if (found == groups.end()) {
            groups.push_back({label, r.Dll, {}});
            // The push may have moved the vector's storage and made found invalid, so it is taken
            // anew from the end.
            found = groups.end() - 1;
        }
        found->Runs.push_back(&r);
    }
    return groups;
}

// Sorts a copy of the figures, so the group's rows keep their order. An odd count takes the middle
// one (5, 1, 3 gives 3), an even count the mean of the middle two (1, 2, 4, 9 gives 3). A group
// without rows answers 0 instead of indexing an empty vector.
template <class TValue>
double Median(const TGroup& group, TValue value) {
    std::vector<double> values;
    for (const TRunResult* r : group.Runs)
        values.push_back(value(*r));
    std::sort(values.begin(), values.end());
    if (values.empty()) return 0;
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string DllText(const std::string& dll) { return dll.empty() ? "-" : dll; }

// Leaves out the instant rows and the weight reads; the latter have their own predicates further
// down and their own table.
bool IsTransfer(const TRunResult& r) { return !r.Item.Instant && r.Item.Shape.Operation != TOperation::Weight; }

// A single transfer with nothing disturbing it: no concurrent scales, no busy loop, no shell
// delay. The icon and the network are not tested here, so network rows pass too; a caller that
// wants the plain line alone must check Network or look the group up by its label.
bool IsPlainComponent(const TRunResult& r) {
    return IsTransfer(r) && r.Item.Client == TClient::Component && r.Item.Scales == 0 && r.Item.BusyMs == 0 &&
           r.Item.ShellDelayMs == 0;
}

// Share is a fraction, so 0.0125 becomes 1.25; differences of two such figures are percentage
// points.
double OwnPercent(const TRunResult& r) { return r.Own.Share() * 100; }
double CpuMs(const TRunResult& r) { return r.CpuUsPerExchange() / 1000; }
double ServerMs(const TRunResult& r) { return r.ServerUsPerExchange() / 1000; }
// A negative StartUs stays a plain -1 rather than being scaled to a small fraction of a
// millisecond.
double StartMs(const TRunResult& r) { return r.StartUs < 0 ? -1 : double(r.StartUs) / 1000; }

// The floor client's group of the same shape as a component group, or null when none ran.
// The network line's rows have the plain line's floor: the best the scale's own port allows.
const TGroup* FloorOf(const TGroup& component, const std::vector<TGroup>& floors) {
    // Works on a copy of the component's plan item: with only the client and the network changed,
    // RowLabel gives the very label the floor's row of that shape carries. A new plan field that
    // shows in the label but does not apply to the floor has to be reset here too, or the pair is
    // no longer found.
    TPlanItem floorItem = component.Item();
    floorItem.Client = TClient::Floor;
    floorItem.Network = TNetwork::None;
    const std::string floorLabel = RowLabel(floorItem);
    // The DLL is not compared, so component groups of different DLLs are measured against the same
    // floor group. The pointer answered leads into floors, which must outlive its use.
    for (const TGroup& f : floors)
        if (f.Label == floorLabel) return &f;
    return nullptr;
}

// The hop on the clients' own clocks, where --host-split took it: what of it is the client's work
// (the end byte's read returned -> the address byte's write begins) and what the line's (the
// rest of the wire's hop: the read's wake-up and the write's way to the scale).
std::string HostHopLines(const std::vector<TRunResult>& runs, const std::vector<TGroup>& components,
                         const std::vector<TGroup>& floors) {
    // One row with a host split is enough for the section to appear; without any, the caller's
    // table simply goes on without it.
    const bool any = std::any_of(runs.begin(), runs.end(), [](const TRunResult& r) { return r.HostHop.Count > 0; });
    if (!any) return "";
    std::string out =
        "The hop on the client's own clock (--host-split; us, medians, component/floor), from the end byte's read\n"
        "returned: purged = to both queues purged, address = to the address byte's write about to begin; line = the\n"
        "wire's hop minus address (the read's wake-up and the write's way to the scale).\n";
    for (const TGroup& c : components) {
        const TGroup* floor = FloorOf(c, floors);
        if (!floor) continue;
        auto purged = [](const TRunResult& r) { return r.HostHop.PurgedUs; };
        auto address = [](const TRunResult& r) { return r.HostHop.AddressUs; };
        // Mixes two sources: the hop from the row's wire steps and the address time from the
        // client's own clock. A hop of 180 us with 50 us to the address leaves 130 us for the
        // line. The subtraction is done row by row and the median taken afterwards, so the printed
        // line need not equal the median hop minus the median address.
        auto line = [](const TRunResult& r) { return r.Steps.Us[stepHop] - r.HostHop.AddressUs; };
        out += Format("  %-38s %-4s purged %4.0f/%-4.0f address %4.0f/%-4.0f line %4.0f/%-4.0f\n", c.Label.c_str(),
                      DllText(c.Dll).c_str(), Median(c, purged), Median(*floor, purged), Median(c, address),
                      Median(*floor, address), Median(c, line), Median(*floor, line));
    }
    return out;
}

}  // namespace

std::string FloorComparison(const std::vector<TRunResult>& runs) {
    // Kept in a named vector because FloorOf hands out pointers into it, which the loop and
    // HostHopLines use below.
    const std::vector<TGroup> floors =
        Groups(runs, [](const TRunResult& r) { return IsTransfer(r) && r.Item.Client == TClient::Floor; });
    const std::vector<TGroup> components = Groups(runs, IsPlainComponent);
    if (floors.empty() || components.empty()) return "";
    std::string out =
        "The component against the floor client (blocking reads of the known count on a non-overlapped handle, a\n"
        "transfer's exchanges chained on one serial thread, no hop to the main thread), each pair run back to back on\n"
        "the same virtual scale. above = the component's own % minus the floor's, in points (goal: <= 0.2 at N = 100\n"
        "and 1,000, parts 1, icon on). Steps: own time per exchange in us, component/floor: cmd = address ack ->\n"
        "command byte, hdr = command ack -> goods header, rec = header ack -> record (sends), hop = end byte -> next\n"
        "address; start = the script's call (the floor's start) to the first address byte, ms. CPU = ms per exchange,\n"
        "this process + the wineserver. ser2net rows: the network line, against the floor on the scale's own port.\n"
        "Medians over the rows (n).\n";
    // Every column is a string, so the same format serves the heading and the rows; the numbers
    // are made into text first and only then padded to the column's width.
    const char* header = "  %-52s %-4s %2s %6s %6s %6s %6s %6s  %-11s %-11s %-11s %-11s %-11s %-13s %-13s\n";
    out += Format(header, "row", "dll", "n", "ratio", "floor", "own %", "floor", "above", "cmd us", "hdr us", "rec us",
                  "hop us", "start ms", "CPU ms", "floor CPU");
    for (const TGroup& c : components) {
        const TPlanItem& item = c.Item();
        const TGroup* floor = FloorOf(c, floors);
        // A component row without a floor of its shape has nothing to be compared with and is left
        // out of the table.
        if (!floor) continue;
        // Gives one step's cell as component/floor, each side the median over its own rows. The
        // record step exists for sends only, so other operations show a dash instead of a figure.
        auto steps = [&](int step) {
            if (step == stepRecord && item.Shape.Operation != TOperation::Send) return std::string("-");
            return Format("%4.0f/%-4.0f", Median(c, [&](const TRunResult& r) { return r.Steps.Us[step]; }),
                          Median(*floor, [&](const TRunResult& r) { return r.Steps.Us[step]; }));
        };
        auto cpu = [](const TGroup& g) {
            return Format("%.2f+%.2f", Median(g, CpuMs), Median(g, ServerMs));
        };
        // The column "above" is the difference of these two medians, not the median of paired
        // differences: 1.35 % against 1.20 % prints +0.15, whichever rounds the two figures came
        // from.
        const double own = Median(c, OwnPercent), floorOwn = Median(*floor, OwnPercent);
        std::string label = c.Label;
        // The inner Format calls make temporary strings whose c_str pointers are passed on. They
        // live until the end of this whole statement, so the row must be built in one expression;
        // storing such a pointer for a later statement would leave it dangling.
        out += Format(header, label.c_str(), DllText(c.Dll).c_str(), std::to_string(c.Runs.size()).c_str(),
                      Format("%.4f", Median(c, [](const TRunResult& r) { return r.Ratio(); })).c_str(),
                      Format("%.4f", Median(*floor, [](const TRunResult& r) { return r.Ratio(); })).c_str(),
                      Format("%.2f", own).c_str(), Format("%.2f", floorOwn).c_str(),
                      Format("%+.2f", own - floorOwn).c_str(), steps(stepCommand).c_str(), steps(stepHeader).c_str(),
                      steps(stepRecord).c_str(), steps(stepHop).c_str(),
                      Format("%.1f/%.1f", Median(c, StartMs), Median(*floor, StartMs)).c_str(), cpu(c).c_str(),
                      cpu(*floor).c_str());
    }
    return out + HostHopLines(runs, components, floors) + "\n";
}

namespace {

// The counterpart of IsTransfer among the rows that are not instant: a row is one or the other, so
// no row is counted both as a transfer and as a weight read.
bool IsLineWeight(const TRunResult& r) { return !r.Item.Instant && r.Item.Shape.Operation == TOperation::Weight; }
bool IsComponentWeight(const TRunResult& r) { return IsLineWeight(r) && r.Item.Client == TClient::Component; }
bool IsFloorWeight(const TRunResult& r) { return IsLineWeight(r) && r.Item.Client == TClient::Floor; }
// One read's time: the script's call to its event (the component), the exchange's start to its
// end byte read (the floor).
double MsPerRead(const TRunResult& r) { return r.WallSeconds * 1000 / r.Item.Shape.Count; }
// Shared by the table's heading and by the check in GoalsSummary, so the printed goal and the
// judged one cannot drift apart.
constexpr double WeightGoalMs = 0.3;

// Where a component's weight read goes on the host's clock, where --host-split took it, beside
// the floor's end byte read -> next address byte.
std::string WeightSplitLine(const TGroup& component, const TGroup& floor, double eventMs) {
    // Only this component's rows are asked, so in one table some rows may carry the split line and
    // others not.
    const bool any = std::any_of(component.Runs.begin(), component.Runs.end(),
                                 [](const TRunResult* r) { return r->WeightSplit.Count > 0; });
    if (!any) return "";
    // Takes a pointer to member, so one lambda serves every field of the split; each field gets a
    // median of its own, and the parts need not add up exactly to a median total.
    auto median = [&](double TWeightSplit::*field) {
        return Median(component, [&](const TRunResult& r) { return r.WeightSplit.*field; });
    };
    const double toEvent = median(&TWeightSplit::ReadToEventUs);
    // eventMs comes in milliseconds from the wire's clock and is turned into microseconds before
    // the host's share is taken off: 0.25 ms is 250 us, and with 180 us from the read's return to
    // the event about 70 us remain for the end byte's way to the read.
    return Format(
        "    on the host's clock (--host-split, us, medians): the call -> exchange begun (queues purged) %.0f, -> "
        "address write %.0f;\n    the end byte's read returned -> exchange ended (the look behind the end byte) "
        "%.0f, -> the event in the script %.0f; the event -> the script's next call %.0f;\n    so of the end byte "
        "-> event (%.0f us on the wire's clock) about %.0f us are the end byte's way to the read's return; floor: end "
        "byte read -> next address write %.0f\n",
        median(&TWeightSplit::CallToBegunUs), median(&TWeightSplit::CallToAddressUs),
        median(&TWeightSplit::ReadToEndedUs), toEvent, median(&TWeightSplit::EventToCallUs), eventMs * 1000,
        eventMs * 1000 - toEvent, Median(floor, [](const TRunResult& r) { return r.HostHop.AddressUs; }));
}

}  // namespace

std::string WeightAgainstFloor(const std::vector<TRunResult>& runs) {
    const std::vector<TGroup> floors = Groups(runs, IsFloorWeight);
    const std::vector<TGroup> components = Groups(runs, IsComponentWeight);
    if (floors.empty() || components.empty()) return "";
    std::string out =
        "The weight read against its floor, run back to back on the same virtual scale: read = ms per read, the\n"
        "component's from the script's call of ПолучитьТекущийВес to its GetCurrentWeightEnd event, the floor's from\n"
        "its exchange's start to its end byte read (the same exchange from one thread, blocking reads by the\n"
        "component's rules: a slice of 100 ms, a gap of 20 ms; no hop to the main thread; reads back to back);\n"
        "line = the 8 bytes' line time; above = component minus floor (goal: within " +
        Format("%.1f", WeightGoalMs) +
        " ms); event = the end byte\n"
        "to the event, ms; steps in us per read, component/floor: cmd = address ack -> command byte, hop = end byte\n"
        "-> next address (the event, the script's next call and the exchange's start); CPU = ms per read, this\n"
        "process + the wineserver. Medians over the rows (n).\n";
    const char* header = "  %-26s %-4s %2s %7s %7s %7s %7s %7s  %-11s %-11s %-11s %-11s\n";
    out += Format(header, "row", "dll", "n", "read", "floor", "line", "above", "event", "cmd us", "hop us", "CPU ms",
                  "floor CPU");
    for (const TGroup& c : components) {
        const TGroup* floor = FloorOf(c, floors);
        if (!floor) continue;
        auto steps = [&](int step) {
            return Format("%4.0f/%-4.0f", Median(c, [&](const TRunResult& r) { return r.Steps.Us[step]; }),
                          Median(*floor, [&](const TRunResult& r) { return r.Steps.Us[step]; }));
        };
        auto cpu = [](const TGroup& g) { return Format("%.2f+%.2f", Median(g, CpuMs), Median(g, ServerMs)); };
        const double read = Median(c, MsPerRead), floorRead = Median(*floor, MsPerRead);
        // The latency is kept in microseconds and shown in ms; a row in which no event was timed
        // counts as -1, which marks the figure as not measured rather than as zero.
        const double event =
            Median(c, [](const TRunResult& r) { return r.EventLatency.Count ? r.EventLatency.Median / 1000.0 : -1; });
        // The "line" column spreads the shape's limit over its reads: a limit of 0.8 s for 100
        // reads is 8.000 ms a read. Reading it beside the floor shows how much of the floor is the
        // line itself.
        out += Format(header, c.Label.c_str(), DllText(c.Dll).c_str(), std::to_string(c.Runs.size()).c_str(),
                      Format("%.3f", read).c_str(), Format("%.3f", floorRead).c_str(),
                      Format("%.3f", c.Item().Shape.LimitSeconds() * 1000 / c.Item().Shape.Count).c_str(),
                      Format("%+.3f", read - floorRead).c_str(), Format("%.2f", event).c_str(),
                      steps(stepCommand).c_str(), steps(stepHop).c_str(), cpu(c).c_str(), cpu(*floor).c_str());
        out += WeightSplitLine(c, *floor, event);
    }
    return out + "\n";
}

namespace {

constexpr double NetworkGoalPoints = 3;
double Ratio(const TRunResult& r) { return r.Ratio(); }
// Narrows the plain component rows to those over a network, of whichever kind; only GoalsSummary
// goes further and judges the ser2net rows alone.
bool IsNetwork(const TRunResult& r) { return IsPlainComponent(r) && r.Item.Network != TNetwork::None; }

// The plain line's group of the same transfer as a network line's group, or null.
const TGroup* PlainOf(const TGroup& network, const std::vector<TGroup>& plain) {
    // Only the network is taken out of the copy, so the client, the shape and the icon setting
    // stay the same. Unlike FloorOf, the DLL must match as well: both sides are the component, and
    // two builds must not be mixed.
    TPlanItem plainItem = network.Item();
    plainItem.Network = TNetwork::None;
    const std::string label = RowLabel(plainItem);
    for (const TGroup& p : plain)
        if (p.Label == label && p.Dll == network.Dll) return &p;
    return nullptr;
}

}  // namespace

std::string NetworkLine(const std::vector<TRunResult>& runs) {
    const std::vector<TGroup> network = Groups(runs, IsNetwork);
    if (network.empty()) return "";
    // IsPlainComponent lets network rows through, so this holds their groups too; PlainOf picks
    // the right one by a label made without a network.
    const std::vector<TGroup> plain = Groups(runs, IsPlainComponent);
    std::string out = Format(
        "The network line: ОткрытьПорт(\"rfc2217://127.0.0.1:PORT\") through ser2net on the loopback serving the\n"
        "virtual scale's pty (ser2net = `chardelay: false` in its connection, as a shop sets it; ser2net chardelay =\n"
        "its default, each answer held about two byte times), against the plain line's same transfer in this run;\n"
        "points = (plain ratio - network ratio) x 100 (goal, ser2net rows: within %.0f); wall in s; medians over n:\n",
        NetworkGoalPoints);
    for (const TGroup& n : network) {
        const double ratio = Median(n, Ratio), wall = Median(n, [](const TRunResult& r) { return r.WallSeconds; });
        out += Format("  %-52s dll %-4s n %zu: ratio %.4f, wall %.3f s", n.Label.c_str(), DllText(n.Dll).c_str(),
                      n.Runs.size(), ratio, wall);
        // The plain half is added only when this run has such a group; the network's own figures
        // stand without it. Points are positive when the network is slower: a plain ratio of
        // 0.9920 against 0.9700 gives +2.20.
        if (const TGroup* p = PlainOf(n, plain))
            out += Format("; plain ratio %.4f, wall %.3f s: %+.2f points", Median(*p, Ratio),
                          Median(*p, [](const TRunResult& r) { return r.WallSeconds; }),
                          (Median(*p, Ratio) - ratio) * 100);
        out += "\n";
    }
    return out + "\n";
}

std::string BusyMainThread(const std::vector<TRunResult>& runs) {
    const std::vector<TGroup> busy = Groups(runs, [](const TRunResult& r) { return IsTransfer(r) && r.Item.BusyMs > 0; });
    if (busy.empty()) return "";
    const std::vector<TGroup> free = Groups(runs, IsPlainComponent);
    std::string out =
        "The host's main thread busy: a script loop of the given length between two of its messages, against the same\n"
        "transfer with the main thread free (wire = the first address byte to the scale's last byte, wall = the\n"
        "script's call to its event, which waits for the loop to end; medians over n rows):\n";
    for (const TGroup& b : busy) {
        TPlanItem freeItem = b.Item();
        // With the busy loop taken out, the copy's label is that of the undisturbed transfer,
        // which is how the pair is found.
        freeItem.BusyMs = 0;
        const std::string freeLabel = RowLabel(freeItem);
        const TGroup* other = nullptr;
        // No early exit is needed: Groups makes one group for a label and DLL, so at most one can
        // match.
        for (const TGroup& f : free)
            if (f.Label == freeLabel && f.Dll == b.Dll) other = &f;
        const double wire = Median(b, [](const TRunResult& r) { return r.WireSeconds; });
        const double wall = Median(b, [](const TRunResult& r) { return r.WallSeconds; });
        out += Format("  %-44s dll %-4s n %zu: loop %d ms, wire %.3f s, wall %.3f s, limit %.3f s", b.Label.c_str(),
                      DllText(b.Dll).c_str(), b.Runs.size(), b.Item().BusyMs, wire, wall,
                      b.Item().Shape.LimitSeconds());
        // Without a free counterpart the row still shows its own times. The change is given twice,
        // as time and as a share: 10.100 s against 10.000 s is +100.0 ms and +1.00 %.
        if (other) {
            const double freeWire = Median(*other, [](const TRunResult& r) { return r.WireSeconds; });
            out += Format("; free: wire %.3f s (busy %+.1f ms, %+.2f %%)", freeWire, (wire - freeWire) * 1000,
                          (wire / freeWire - 1) * 100);
        }
        out += "\n";
    }
    return out + "\n";
}

std::string ConcurrentTransfers(const std::vector<TRunResult>& runs) {
    // Rows with Scales at 0 belong to the single transfers and stay out. The k = 1 rows are kept,
    // since they are the base the others are divided by.
    const std::vector<TGroup> groups = Groups(runs, [](const TRunResult& r) { return r.Item.Scales > 0; });
    if (groups.empty()) return "";
    std::string out =
        "k concurrent transfers of the same size, k components in this one host, each on its own port with its own\n"
        "line-rate virtual scale: wall = the first start to the last event; x one = the wall against k = 1's of the\n"
        "same DLL (goal: <= 1.05 for k <= 8); CPU per transfer = this process / k and the wineserver / k, in ms;\n"
        "medians over n rows:\n";
    for (const TGroup& g : groups) {
        const TPlanItem& item = g.Item();
        TPlanItem oneItem = item;
        oneItem.Scales = 1;
        const std::string oneLabel = RowLabel(oneItem);
        const TGroup* one = nullptr;
        // The base is sought among the same groups that are printed, so the k = 1 row finds itself
        // and shows x one 1.000.
        for (const TGroup& o : groups)
            if (o.Label == oneLabel && o.Dll == g.Dll) one = &o;
        const double wall = Median(g, [](const TRunResult& r) { return r.WallSeconds; });
        // The limit is that of one transfer, set against the wall time of all k together: the
        // transfers run side by side on lines of their own, so ideally k of them take no longer
        // than one.
        out += Format("  %-44s dll %-4s n %zu: wall %8.3f s, ratio %.4f", g.Label.c_str(), DllText(g.Dll).c_str(),
                      g.Runs.size(), wall, item.Shape.LimitSeconds() / wall);
        if (one) {
            const double oneWall = Median(*one, [](const TRunResult& r) { return r.WallSeconds; });
            // With 10.4 s for k transfers and 10.0 s for one this is 1.040, inside the goal of
            // 1.05.
            out += Format(", x one %.3f", wall / oneWall);
        }
        out += Format(", CPU per transfer %.1f ms + wineserver %.1f ms\n",
                      Median(g, [](const TRunResult& r) { return r.CpuUsPerTransfer() / 1000; }),
                      Median(g, [](const TRunResult& r) { return r.ServerUsPerTransfer() / 1000; }));
    }
    return out + "\n";
}

// Judges the goals on the same groups and medians as the tables. A goal whose rows or whose base
// for comparison did not run gets no line at all, so a missing line means not measured, neither
// met nor missed.
std::string GoalsSummary(const std::vector<TRunResult>& runs) {
    std::string out;
    // The verdict is passed in, computed from the unrounded figures, while the text is rounded:
    // 0.204 points above the floor prints as +0.20 and is still NOT met against 0.2.
    auto say = [&](const std::string& dll, const std::string& goal, bool met, const std::string& figures) {
        out += Format("  %-4s %-70s %-7s %s\n", DllText(dll).c_str(), goal.c_str(), met ? "met" : "NOT met",
                      figures.c_str());
    };
    const std::vector<TGroup> floors =
        Groups(runs, [](const TRunResult& r) { return IsTransfer(r) && r.Item.Client == TClient::Floor; });
    for (const TGroup& c : Groups(runs, IsPlainComponent)) {
        const TPlanItem& item = c.Item();
        // The goals are set for one part, the icon on and the plain line. The network has to be
        // excluded here because IsPlainComponent does not do it; those rows are judged further
        // down against the plain line.
        if (item.Shape.Parts != 1 || item.Icon == 0 || item.Network != TNetwork::None) continue;
        const bool send = item.Shape.Operation == TOperation::Send;
        const TGroup* floor = FloorOf(c, floors);
        // A short transfer is not held to this goal, and without a floor group there is no
        // difference to take.
        if (item.Shape.Count >= 100 && floor) {
            const double above = Median(c, OwnPercent) - Median(*floor, OwnPercent);
            say(c.Dll, "own time <= 0.2 points above the floor: " + c.Label, above <= 0.2,
                Format("%+.2f points (%.2f %% against %.2f %%)", above, Median(c, OwnPercent),
                       Median(*floor, OwnPercent)));
        }
        if (item.Shape.Count >= 999) {
            const double ratio = Median(c, [](const TRunResult& r) { return r.Ratio(); });
            // A send is allowed a slightly lower ratio than the other transfers.
            const double goal = send ? 0.985 : 0.99;
            say(c.Dll, Format("ratio >= %.3f: ", goal) + c.Label, ratio >= goal, Format("%.4f", ratio));
        }
        if (!send) {
            // Adds two medians, each over its own sorted figures; with several rows this can
            // differ a little from the median of the per-row sums.
            const double cpu = Median(c, CpuMs) + Median(c, ServerMs);
            std::string figures = Format("%.2f ms (%.2f + %.2f)", cpu, Median(c, CpuMs), Median(c, ServerMs));
            // The icon's calls are a transfer's, not an exchange's: over few exchanges they weigh
            // more, and the same transfer without the icon shows by how much.
            TPlanItem offItem = item;
            offItem.Icon = 0;
            // The figure without the icon is added as information only; the verdict below rests on
            // cpu, which includes the icon's calls.
            for (const TGroup& off : Groups(runs, IsPlainComponent))
                if (off.Label == RowLabel(offItem) && off.Dll == c.Dll)
                    figures += Format("; icon off %.2f ms", Median(off, CpuMs) + Median(off, ServerMs));
            say(c.Dll, "CPU per receive exchange <= 3 ms (process + wineserver): " + c.Label, cpu <= 3, figures);
        }
    }
    // Named rather than made in the loop, because PlainOf answers with a pointer into it.
    const std::vector<TGroup> plain = Groups(runs, IsPlainComponent);
    for (const TGroup& n : Groups(runs, IsNetwork))
        if (const TGroup* p = PlainOf(n, plain); p && n.Item().Network == TNetwork::Ser2net) {
            const double ratio = Median(n, Ratio), plainRatio = Median(*p, Ratio);
            const double points = (plainRatio - ratio) * 100;
            // Only the upper side is bounded: a network row faster than the plain one gives
            // negative points and meets the goal.
            say(n.Dll, Format("the network line within %.0f points of the plain line's ratio: ", NetworkGoalPoints) + n.Label,
                points <= NetworkGoalPoints,
                Format("%+.2f points (ratio %.4f against %.4f)", points, ratio, plainRatio));
        }
    const std::vector<TGroup> weightFloors = Groups(runs, IsFloorWeight);
    for (const TGroup& c : Groups(runs, IsComponentWeight))
        if (const TGroup* floor = FloorOf(c, weightFloors)) {
            const double read = Median(c, MsPerRead), floorRead = Median(*floor, MsPerRead);
            // Judged on the difference, so the line time, which both sides contain, cancels out:
            // 8.450 ms against 8.200 ms is +0.250 and within 0.3.
            say(c.Dll, Format("weight read within %.1f ms of its floor: ", WeightGoalMs) + c.Label,
                read - floorRead <= WeightGoalMs,
                Format("%+.3f ms (%.3f ms a read against %.3f ms)", read - floorRead, read, floorRead));
        }
    const std::vector<TGroup> free = Groups(runs, IsPlainComponent);
    for (const TGroup& b : Groups(runs, [](const TRunResult& r) { return IsTransfer(r) && r.Item.BusyMs > 0; })) {
        TPlanItem freeItem = b.Item();
        freeItem.BusyMs = 0;
        for (const TGroup& f : free)
            if (f.Label == RowLabel(freeItem) && f.Dll == b.Dll) {
                const double wire = Median(b, [](const TRunResult& r) { return r.WireSeconds; });
                const double freeWire = Median(f, [](const TRunResult& r) { return r.WireSeconds; });
                // The wire time is judged, not the wall time, as the latter includes waiting for
                // the script's loop to end. A free wire of 10.000 s allows up to 10.100 s.
                say(b.Dll, "a busy main thread does not slow the wire (within 1 %): " + b.Label,
                    wire <= freeWire * 1.01, Format("wire %.3f s against %.3f s free", wire, freeWire));
            }
    }
    // Here k = 1 is kept apart from the larger k, unlike in ConcurrentTransfers: compared with
    // itself it would meet the goal every time and say nothing.
    const std::vector<TGroup> concurrent = Groups(runs, [](const TRunResult& r) { return r.Item.Scales > 1; });
    const std::vector<TGroup> ones = Groups(runs, [](const TRunResult& r) { return r.Item.Scales == 1; });
    for (const TGroup& g : concurrent) {
        TPlanItem oneItem = g.Item();
        oneItem.Scales = 1;
        for (const TGroup& o : ones)
            if (o.Label == RowLabel(oneItem) && o.Dll == g.Dll) {
                // Both walls run from the first start to the last event, so one slow transfer
                // among the k raises the quotient for the whole group.
                const double x = Median(g, [](const TRunResult& r) { return r.WallSeconds; }) /
                                 Median(o, [](const TRunResult& r) { return r.WallSeconds; });
                say(g.Dll, "k concurrent transfers <= 1.05 x one: " + g.Label, x <= 1.05, Format("x %.3f", x));
            }
    }
    // No goal found rows to judge, so the heading is left out as well.
    if (out.empty()) return out;
    return "The speed goals over this run's rows (medians; the machine's load is in each row):\n" + out + "\n";
}

}  // namespace NBench
