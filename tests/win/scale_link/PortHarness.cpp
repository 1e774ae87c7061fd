/*
 * Gives the port tests a main thread, a port and virtual scales to talk to. The harness prepares
 * an exchange from the command table and starts it on the port. The port then reports the end to
 * the harness as its sink, while the test waits by pumping messages. Both ends meet in the shared
 * handler counts, which the wait functions watch. One exchange runs at a time, since there is a
 * single read buffer.
 */
#include "PortHarness.h"
#include <cstdio>
#include <map>
#include <memory>
#include "CommandTable.h"
#include "MainThreadPump.h"

TVirtualScale& ScaleOn(int com) {
    static std::map<int, std::unique_ptr<TVirtualScale>> scales;
    std::unique_ptr<TVirtualScale>& scale = scales[com];
    if (!scale) {
        NVirtualScaleClient::TLaunchOptions options;
        options.ComPort = com;
        options.ScaleNumber = ScaleAddress;
        scale = std::make_unique<TVirtualScale>(options);
    }
    // An earlier test may have left this kept scale unplugged; an empty path shows it. The later
    // resets then start from a plugged scale.
    if (scale->PtyPath().empty()) scale->Replug();
    scale->ClearFaults();
    scale->SetInstant(false);
    scale->SetScaleNumber(ScaleAddress);
    scale->SetWireLog(true);
    scale->ClearWireLog();
    scale->ClearExchangeLog();
    return *scale;
}

std::vector<THostByte> HostBytes(TVirtualScale& scale) {
    std::vector<THostByte> bytes;
    for (const auto& event : scale.WireLog()) {
        if (event.FromHost) bytes.push_back({event.Byte, event.Parity});
    }
    return bytes;
}

std::string Describe(const std::vector<THostByte>& bytes) {
    std::string text;
    char item[8];
    for (const THostByte& b : bytes) {
        std::snprintf(item, sizeof(item), "%02X%c ", b.Value, b.Parity);
        text += item;
    }
    return text;
}

TPortHarness::TPortHarness() {
    MainThreadPump::Ensure();
    Port.SetSink(this);
}

void TPortHarness::ExchangeEnded(TExchangeResult result) {
    // The bytes go into the buffer before the count rises, so a caller woken by the count finds
    // its data ready.
    if (ReadInto && result.Received.Length > 0) result.Received.CopyTo(ReadInto, ReadSize);
    ++(result.Complete ? Completions : Failures);
    HandlerTick = GetTickCount();
    Last = std::move(result);
    if (OnEnd) OnEnd(Last);
}

void TPortHarness::Open(int com) {
    Port.Open(com);
}

TScaleExchange TPortHarness::Exchange(uint8_t command, uint8_t subCode, uint16_t goods, void* data) {
    TScaleExchange exchange;
    exchange.Request.ScaleNumber = ScaleAddress;
    exchange.Request.Command = command;
    exchange.Request.SubCode = subCode;
    exchange.Request.GoodsNumber = goods;
    const TCommandRow* row = FindCommand(command, subCode);
    const uint32_t length = row ? row->Length : 0;
    exchange.Request.HasData = data != nullptr;
    const bool read = row && row->Direction == TDirection::Read;
    if (data && !read) exchange.Record = TRecordBytes::Of(data, length);
    // Preparing an exchange already repoints the read buffer, and the caller's memory must live
    // until the handler has run. A write leaves it null, so nothing is copied back.
    ReadInto = read ? data : nullptr;
    ReadSize = length;
    return exchange;
}

TRunResult TPortHarness::Run(uint8_t command, uint8_t subCode, uint16_t goods, void* data, DWORD timeoutMs) {
    TRunResult result;
    const int before = Completions + Failures;
    const int completionsBefore = Completions;
    const int failuresBefore = Failures;
    const DWORD start = GetTickCount();
    result.Started = Port.StartExchange(Exchange(command, subCode, goods, data));
    if (!result.Started) return result;
    WaitHandlers(before + 1, timeoutMs);
    MainThreadPump::PumpFor(20);  // a second handler, if any, would show here
    result.Completions = Completions - completionsBefore;
    result.Failures = Failures - failuresBefore;
    // The handler's own tick is used, so the 20 ms of extra pumping above does not count.
    result.Ms = HandlerTick - start;
    return result;
}

bool TPortHarness::WaitHandlers(int count, DWORD timeoutMs) {
    return MainThreadPump::PumpUntil([&] { return Completions + Failures >= count; }, timeoutMs);
}

double ProcessCpuMs() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    // FILETIME counts units of 100 ns, so 10000 of them make one millisecond.
    auto ms = [](const FILETIME& t) { return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0; };
    return ms(kernel) + ms(user);
}
