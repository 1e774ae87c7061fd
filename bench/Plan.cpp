#include "Plan.h"
#include <algorithm>

namespace NBench {

namespace {

constexpr int Lines = 12;

TPlanItem Item(TClient client, bool instant, TOperation operation, int count, int parts = 1) {
    TPlanItem item;
    item.Client = client;
    item.Instant = instant;
    item.Shape.Operation = operation;
    item.Shape.Count = count;
    item.Shape.Parts = parts;
    item.Shape.Lines = Lines;
    return item;
}

// Sends before receives of the same size, so the scale holds what is then read back.
// The component's list holds goods numbers 1..999 only (НомерТовара refuses larger ones), so a
// send of "1,000" entries sends the 999 the list can hold.
constexpr int LargestList = 999;

// A shell that takes this long per icon call, for the rows that show the transfer does not wait
// for it.
constexpr int SlowShellMs = 200;

// The component's transfers run with the icon shown (the default) and then with it off, side by
// side; with slowShell a third time, icon shown, behind a shell that takes SlowShellMs a call.
void AddTransfers(std::vector<TPlanItem>& items, TClient client, bool instant, int count,
                  const std::vector<int>& sendParts, const std::vector<int>& receiveParts, bool slowShell = false) {
    auto add = [&](TOperation operation, int n, int parts) {
        TPlanItem item = Item(client, instant, operation, n, parts);
        if (client == TClient::Naive) {
            items.push_back(item);
            return;
        }
        // The floor of the same transfer just before the component's, so both meet the same load.
        if (!instant) items.push_back(Item(TClient::Floor, instant, operation, n, parts));
        items.push_back(item);
        item.Icon = 0;
        items.push_back(item);
        if (slowShell) {
            item.Icon = 2;
            item.ShellDelayMs = SlowShellMs;
            items.push_back(item);
        }
    };
    for (int parts : sendParts)
        add(TOperation::Send, std::min(count, LargestList), parts);
    for (int parts : receiveParts)
        add(TOperation::Receive, count, parts);
}

// The transfer while the host's main thread runs a script loop of BusyMs between two of its
// messages, send and receive, parts 1: the wire time is the figure to compare.
constexpr int BusyMs = 1000;
void AddBusyMainThread(std::vector<TPlanItem>& items, int count) {
    for (TOperation operation : {TOperation::Send, TOperation::Receive}) {
        TPlanItem item = Item(TClient::Component, false, operation, count);
        items.push_back(item);  // the same transfer with the main thread free, to compare with
        TPlanItem iconOff = item;  // and without the icon: its calls weigh much over 20 exchanges
        iconOff.Icon = 0;
        items.push_back(iconOff);
        item.BusyMs = BusyMs;
        items.push_back(item);
    }
}

// Weight reads at line rate, right after the floor client's of the same count.
void AddWeightReads(std::vector<TPlanItem>& items, int count) {
    items.push_back(Item(TClient::Floor, false, TOperation::Weight, count));
    items.push_back(Item(TClient::Component, false, TOperation::Weight, count));
}

// k concurrent transfers of `count` entries, parts 1, on k ports, for k = 1, 2, 4 and 8.
void AddConcurrent(std::vector<TPlanItem>& items, int count) {
    for (TOperation operation : {TOperation::Send, TOperation::Receive})
        for (int k : {1, 2, 4, 8}) {
            TPlanItem item = Item(TClient::Component, false, operation, count);
            item.Scales = k;
            items.push_back(item);
        }
}

// The ninth bit made with even/odd parity per byte (an adapter without mark/space), parts 1 at
// line rate, right after the plain line's rows of the same transfer.
void AddEmulatedNinthBit(std::vector<TPlanItem>& items, int count) {
    for (TOperation operation : {TOperation::Send, TOperation::Receive}) {
        TPlanItem item = Item(TClient::Component, false, operation, count);
        item.EmulatedNinthBit = true;
        items.push_back(item);
    }
}

// The network line (ОткрытьПорт("rfc2217://...") through ser2net on the loopback serving the
// scale's pty), a send and a receive, parts 1 at line rate, right after the plain line's rows of
// the same transfer: with `chardelay: false`, as a shop sets it, and then with ser2net's default.
void AddNetworkLine(std::vector<TPlanItem>& items, int count, bool withDefault) {
    for (TNetwork network : {TNetwork::Ser2net, TNetwork::Ser2netCharDelay}) {
        if (network == TNetwork::Ser2netCharDelay && !withDefault) continue;
        for (TOperation operation : {TOperation::Send, TOperation::Receive}) {
            TPlanItem item = Item(TClient::Component, false, operation, count);
            item.Network = network;
            items.push_back(item);
        }
    }
}

}  // namespace

TPlan MakePlan(TMatrix matrix) {
    TPlan plan;
    auto& items = plan.Items;
    const TClient component = TClient::Component, naive = TClient::Naive;
    const bool line = false, instant = true;
    switch (matrix) {
    case TMatrix::Quick:
        plan.Description =
            "quick: line rate: 100 weight reads (after the floor client's), parts 1 at N = 10 and 100, parts 3 send at N = 10 (and at N = 10 "
            "behind a "
            "shell of 200 ms a call), parts 1 at N = 100 through ser2net on the loopback (chardelay off), naive 50 weight reads and parts 1 at N = 10, parts 1 at N = 20 with the host's main "
            "thread busy 1 s between two messages, 1, 2, 4 and 8 concurrent parts-1 transfers at N = 30; instant: 200 "
            "weight reads, parts 1, 3 and 7 at N = 100, naive 50 weight reads; every transfer of the component with the "
            "icon on and off, each line-rate one after the floor client's of the same shape";
        plan.IdleSeconds = 2;
        plan.IdleRounds = 2;
        AddWeightReads(items, 100);
        AddTransfers(items, component, line, 10, {1, 3}, {1}, true);
        AddTransfers(items, component, line, 100, {1}, {1});
        AddNetworkLine(items, 100, false);
        AddEmulatedNinthBit(items, 100);
        items.push_back(Item(naive, line, TOperation::Weight, 50));
        AddTransfers(items, naive, line, 10, {1}, {1});
        AddBusyMainThread(items, 20);
        AddConcurrent(items, 30);
        items.push_back(Item(component, instant, TOperation::Weight, 200));
        AddTransfers(items, component, instant, 100, {1, 3}, {1, 3, 7});
        items.push_back(Item(naive, instant, TOperation::Weight, 50));
        return plan;
    case TMatrix::Default:
    case TMatrix::Full: {
        const bool full = matrix == TMatrix::Full;
        if (full) plan.ReceivedMemoryEntries = 65535;
        plan.Description =
            full
                ? "full: line rate: 1,000 weight reads (after the floor client's), parts 1 at N = 10, 100 and 1,000 (also behind a shell of 200 "
                  "ms a "
                  "call; at N = 100 also through ser2net on the loopback, chardelay off and on), parts 3 and 7 at N = 100 and 1,000 (a send moves parts 1 and 2 only, and at most the 999 "
                  "entries the list can hold), naive 1,000 weight reads and parts 1 at N = 10, 100 and "
                  "1,000, parts 1 at N = 20 with the host's main thread busy 1 s between two messages, 1, 2, 4 and 8 "
                  "concurrent parts-1 transfers at N = 100; instant: 1,000 weight reads, parts 1, 3 and 7 at N = 100 "
                  "and 1,000, naive 1,000 weight reads and parts 1 at N = 100 and 1,000; every transfer of the "
                  "component with the icon on and off, each line-rate one after the floor client's of the same shape"
                : "default (about 19 minutes): line rate: 1,000 weight reads (after the floor client's), parts 1 at N = 10, 100 and 1,000 (at N = "
                  "10 "
                  "and 100 also behind a shell of 200 ms a call; at N = 100 also through ser2net on the loopback, "
                  "chardelay off and on), parts "
                  "3 and 7 at N = 30 (a send moves parts 1 and 2 only, and at most the 999 entries the list can hold), "
                  "parts 1 at N = 20 with the host's main thread busy 1 s between two messages, 1, 2, 4 and 8 "
                  "concurrent parts-1 transfers at N = 100, naive 1,000 weight reads and parts 1 at N = 10 "
                  "and 100; instant: 1,000 weight reads, parts 1 at N = 100 and 1,000, parts 3 and 7 at N = 100, naive "
                  "1,000 weight reads and parts 1 at N = 100; every transfer of the component with the icon on and "
                  "off, each line-rate one after the floor client's of the same shape. --full adds parts 3 and 7 at N = 100 and 1,000 at line "
                  "rate and at N = 1,000 instant, naive N = 1,000, and the memory of a received list of 65,535 entries";
        AddWeightReads(items, 1000);
        AddTransfers(items, component, line, 10, {1}, {1}, true);
        if (!full) AddTransfers(items, component, line, 30, {3}, {3, 7});  // full has them at N = 100
        AddTransfers(items, component, line, 100, {1}, {1}, true);
        AddNetworkLine(items, 100, true);
        AddEmulatedNinthBit(items, 100);
        if (full) AddTransfers(items, component, line, 100, {3}, {3, 7});
        AddTransfers(items, component, line, 1000, {1}, {1}, full);
        if (full) AddTransfers(items, component, line, 1000, {3}, {3, 7});
        AddBusyMainThread(items, 20);
        AddConcurrent(items, 100);
        items.push_back(Item(naive, line, TOperation::Weight, 1000));
        AddTransfers(items, naive, line, 10, {1}, {1});
        AddTransfers(items, naive, line, 100, {1}, {1});
        if (full) AddTransfers(items, naive, line, 1000, {1}, {1});
        items.push_back(Item(component, instant, TOperation::Weight, 1000));
        AddTransfers(items, component, instant, 100, {1, 3}, {1, 3, 7});
        AddTransfers(items, component, instant, 1000, full ? std::vector<int>{1, 3} : std::vector<int>{1},
                     full ? std::vector<int>{1, 3, 7} : std::vector<int>{1});
        items.push_back(Item(naive, instant, TOperation::Weight, 1000));
        AddTransfers(items, naive, instant, 100, {1}, {1});
        if (full) AddTransfers(items, naive, instant, 1000, {1}, {1});
        return plan;
    }
    }
    return plan;  // unreachable
}

}  // namespace NBench
