/*
 * Runs the virtual scales that the operation tests share and drives a component against them
 * through script-level calls. StartScale must come before the first use of Scale(), and StopScale
 * ends its life; between them every fixture works on the same scale, so SetUp resets it before a
 * component is made. Tests start an operation and wait for its event through Run, or through Call
 * followed by Await. The remaining helpers build entries, encode them as the scale holds them and
 * render exchange logs as text, so that expected and actual state compare directly.
 */
#include "OperationHarness.h"
#include <windows.h>
#include <shellapi.h>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include "ShellStandIn.h"

namespace {

std::unique_ptr<TVirtualScale> TheScale;
std::unique_ptr<TVirtualScale> Extras[ExtraScaleCount];

}  // namespace

// Dereferences without a check, so it is valid only between StartScale and StopScale.
TVirtualScale& Scale() { return *TheScale; }

// Null for an index out of range, and also for a valid one when StartScale attached to a running
// scale, as that path launches no extras.
TVirtualScale* ExtraScale(int i) { return i >= 0 && i < ExtraScaleCount ? Extras[i].get() : nullptr; }

const char* const ScaleControlVariable = "BILANCO_TEST_SCALE_CONTROL";

void StartScale() {
    // A process of this program that a test started uses that test's scale, on the same port.
    char control[16] = {};
    const DWORD n = GetEnvironmentVariableA(ScaleControlVariable, control, sizeof control);
    // The call returns 0 for an unset variable and the needed size, at least 16 here, for a value
    // that does not fit; both fall through to launching a scale.
    if (n > 0 && n < sizeof control) {
        TheScale = TVirtualScale::Attach(static_cast<std::uint16_t>(std::strtoul(control, nullptr, 10)));
        return;
    }
    NVirtualScaleClient::TLaunchOptions options;
    options.ComPort = ScaleCom;
    options.ScaleNumber = ScaleNumber;
    options.Instant = true;  // timing matters to a few tests only; they switch to line timing
    TheScale = std::make_unique<TVirtualScale>(options);
    // The extras reuse the same options, so they share the scale number and instant timing and
    // differ only in their port.
    for (int i = 0; i < ExtraScaleCount; ++i) {
        options.ComPort = ExtraCom(i);
        Extras[i] = std::make_unique<TVirtualScale>(options);
    }
}

void StopScale() {
    for (std::unique_ptr<TVirtualScale>& extra : Extras)
        extra.reset();
    TheScale.reset();
}

// ---- Fixture

void OperationTest::SetUp() {
    ComponentTest::SetUp();
    // A fatal failure in the base returns only from the base's SetUp; without this check the code
    // below would run on a half-made fixture.
    if (HasFatalFailure()) return;
    if (Scale().PtyPath().empty()) Scale().Replug();  // a test that pulled the line and failed
    Scale().Reset();
    C = NewComponent();
    ASSERT_TRUE(C);
}

void OperationTest::TearDown() {
    Host.Options().OnEvent = nullptr;  // the handler may hold the component
    C.reset();
    ComponentTest::TearDown();
}

std::unique_ptr<TComponent> OperationTest::NewComponent(bool open) {
    return NewComponentOnPort(ScaleNumber, open ? ScaleCom : 0);
}

LONG OperationTest::Call(const std::wstring& method, const std::vector<TVariant>& args) const {
    return C->Call(method, args).Int();
}

// Starts the operation and pumps to its end. A refused start reports one failure, not a missing
// event as well. The source is read before the start, so a change made while the operation runs
// does not alter what is expected. Without an event the result is "(none)", which also fails the
// caller's comparison.
std::wstring OperationTest::Run(const std::wstring& method, const std::wstring& event,
                                const std::vector<TVariant>& args, DWORD timeoutMs) {
    const std::wstring source = C->Get(L"ИсточникСобытий").Text();  // what the end should carry
    const TRun run = RunUntilEvent(Host, *C, method, event, args, {timeoutMs});
    EXPECT_TRUE(run.Started()) << Narrow(method) << " was refused";
    EXPECT_TRUE(!run.Started() || run.Ended()) << "no " << Narrow(event) << " within " << timeoutMs << " ms";
    if (!run.End) return L"(none)";
    EXPECT_EQ(run.End->Source, source);
    return run.End->Data;
}

// For an operation already started with Call; it starts nothing itself.
std::wstring OperationTest::Await(const std::wstring& event, DWORD timeoutMs, const std::wstring& source) {
    auto e = Host.WaitForEvent(event, timeoutMs);
    EXPECT_TRUE(e) << "no " << Narrow(event) << " within " << timeoutMs << " ms";
    if (!e) return L"(none)";
    EXPECT_EQ(e->Source, source);
    return e->Data;
}

LONG OperationTest::Int(const std::wstring& property) const {
    TCallResult r = C->Get(property);
    EXPECT_EQ(r.Type(), VT_I4) << Narrow(property);
    return r.Int();
}

std::wstring OperationTest::Text(const std::wstring& property) const { return C->Get(property).Text(); }

void OperationTest::Set(const std::wstring& property, const TVariant& value) const {
    EXPECT_EQ(C->Set(property, value), S_OK) << Narrow(property);
}

void OperationTest::SetInfo(const std::vector<std::wstring>& lines) const {
    // The :: is needed: inside the class the member of the same name hides the free function.
    EXPECT_EQ(::SetInfo(Host, *C, lines), S_OK) << "Информация";
}

std::vector<std::wstring> OperationTest::Info() const {
    return InfoOf(Host, *C).value_or(std::vector<std::wstring>{L"(no list)"});
}

// When there is no count the result is the largest size_t, which no real count equals.
size_t OperationTest::KeptLineCount() const { return ::KeptLineCount(Host, *C).value_or(size_t(-1)); }

// Moves the component's browsing position. An empty result means either no entries or a refused
// selection; the guard keeps a pass that never ends from hanging the test.
std::vector<LONG> OperationTest::Pass() const {
    std::vector<LONG> numbers;
    if (Call(L"ВыбратьТовары") != 1) return numbers;
    for (int guard = 0; guard < 100000 && Call(L"ПолучитьТовар", {VInt(0)}) == 1; ++guard)
        numbers.push_back(Int(L"НомерТовара"));
    return numbers;
}

// ---- Goods entries

TEntry SampleEntry(int number, int lines) {
    // Values derive from the number so that entries differ: number 3 gives kind 0, group 21, code
    // 100039, price 1111 and tare 33. The remainders keep kind and group within one byte and tare
    // within two, the widths MainBytes writes.
    TEntry e;
    e.Number = number;
    e.Kind = number % 3;
    e.Group = (number * 7) % 256;
    e.Code = 100000 + number * 13;
    e.PriceCents = 1000 + number * 37;
    e.Tare = (number * 11) % 65536;
    e.ShelfLife = 200 + number;
    e.Name1 = L"Сыр " + std::to_wstring(number);
    e.Name2 = L"goods " + std::to_wstring(number);
    for (int l = 1; l <= lines; ++l)
        e.Lines.push_back(L"Строка " + std::to_wstring(l) + L" of " + std::to_wstring(number));
    return e;
}

// Results of the single property writes are ignored; only the final call's answer is returned. The
// price goes in as a fraction, 1037 cents as 10.37.
LONG WriteEntry(const TComponent& c, THost& host, const TEntry& e) {
    c.Set(L"НомерТовара", VInt(e.Number));
    c.Set(L"ВидТовара", VInt(e.Kind));
    c.Set(L"ГрупповойКод", VInt(e.Group));
    c.Set(L"КодТовара", VInt(e.Code));
    c.Set(L"ЦенаТовара", VDouble(e.PriceCents / 100.0));
    c.Set(L"МассаТары", VInt(e.Tare));
    c.Set(L"СрокГодности", VInt(e.ShelfLife));
    c.Set(L"Наименование1", VText(e.Name1));
    c.Set(L"Наименование2", VText(e.Name2));
    THostValueList& list = host.NewValueList();
    for (const std::wstring& line : e.Lines)
        list.Add(*VText(line).Ptr());
    c.Set(L"Информация", VDispatch(&list));
    return c.Call(L"ЗаписатьТовар").Int();
}

// Code page 866 has one byte per character. Longer text is cut at the width with no closing zero;
// shorter text is padded with zeros.
TBytes OemField(const std::wstring& text, size_t width) {
    TBytes field(width, 0);
    if (text.empty()) return field;
    std::string oem(text.size() * 2, '\0');
    int n = WideCharToMultiByte(866, 0, text.data(), int(text.size()), &oem[0], int(oem.size()), nullptr, nullptr);
    for (size_t i = 0; i < size_t(n) && i < width; ++i)
        field[i] = uint8_t(oem[i]);
    return field;
}

std::wstring FromOem(const TBytes& bytes, size_t offset, size_t width) {
    std::string text;
    for (size_t i = offset; i < offset + width && i < bytes.size() && bytes[i] != 0; ++i)
        text.push_back(char(bytes[i]));
    // MultiByteToWideChar rejects a zero length, so empty text returns early.
    if (text.empty()) return L"";
    std::wstring wide(text.size(), L'\0');
    int n = MultiByteToWideChar(866, 0, text.data(), int(text.size()), &wide[0], int(wide.size()));
    wide.resize(size_t(n));
    return wide;
}

TBytes MainBytes(const TEntry& e) {
    TBytes b;
    // Lowest byte first: a price of 1111 (0x457) in three bytes becomes 57 04 00.
    auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    // The order and widths are the record's layout: 13 bytes of numbers, then two names of 24, 61
    // in all.
    put(uint32_t(e.Kind), 1);
    put(uint32_t(e.Group), 1);
    put(uint32_t(e.Code), 3);
    put(uint32_t(e.PriceCents), 3);
    put(uint32_t(e.Tare), 2);
    put(uint32_t(e.ShelfLife), 2);
    put(0, 1);
    TBytes n1 = OemField(e.Name1, 24), n2 = OemField(e.Name2, 24);
    b.insert(b.end(), n1.begin(), n1.end());
    b.insert(b.end(), n2.begin(), n2.end());
    return b;
}

// ---- Scale-side records

TBytes SeedMain(int n) {
    TEntry e = SampleEntry(n);
    e.Name1 = L"SEED" + std::to_wstring(n);  // ASCII: reads back the same in any code page
    e.Name2 = L"second name " + std::to_wstring(n);
    // The mask keeps the code within its three bytes; goods 100 gets 791900.
    e.Code = (n * 7919) & 0xFFFFFF;
    return MainBytes(e);
}

TBytes SeedLine(int n, int line) {
    return OemField(L"line " + std::to_wstring(line) + L" of goods " + std::to_wstring(n), 48);
}

TBytes SeedTotal(int n) {
    // Goods 3 gives 3007 (0xBBF), stored as BF 0B 00.
    uint32_t total = uint32_t(n) * 1000u + 7u;
    return {uint8_t(total), uint8_t(total >> 8), uint8_t(total >> 16)};
}

void SeedScale(const std::vector<int>& numbers) {
    for (int n : numbers) {
        Scale().SetGoodsMain(n, SeedMain(n));
        for (int l = 1; l <= 12; ++l)
            Scale().SetGoodsLine(n, l, SeedLine(n, l));
        Scale().SetGoodsTotal(n, SeedTotal(n));
    }
}

// ---- Exchange log

std::string LogWords(const std::vector<TExchangeRecord>& log) {
    std::string words;
    for (const TExchangeRecord& r : log) {
        if (!words.empty()) words += ' ';
        words += std::to_string(r.Command) + "." + std::to_string(r.Sub) + "." + std::to_string(r.Goods);
    }
    return words;
}

size_t FailedExchanges(const std::vector<TExchangeRecord>& log) {
    size_t n = 0;
    for (const TExchangeRecord& r : log)
        n += r.Ok() ? 0 : 1;
    return n;
}

std::string GoodsWords(int command, const std::vector<int>& goods, const std::vector<int>& subs) {
    std::vector<TExchangeRecord> log;
    for (int g : goods)
        for (int s : subs)
            log.push_back({command, s, g, "ok"});
    return LogWords(log);
}

// The order matters, since LogWords compares sequences: main, two lines and total give 33, 1, 2,
// 32.
std::vector<int> Subs(bool main, int lines, bool total) {
    std::vector<int> subs;
    if (main) subs.push_back(33);
    for (int l = 1; l <= lines; ++l)
        subs.push_back(l);
    if (total) subs.push_back(32);
    return subs;
}

long OperationTest::PicturesDuringALineRateReceive() {
    Scale().SetInstant(false);
    TakeShellCalls(5000);
    // Cleared just before the receive, so that the count below starts with it.
    ResetShellCalls();
    EXPECT_EQ(Run(L"ПринятьТовары", L"ReceiveGoodsEnd", {VInt(1), VInt(6), VInt(1)}), L"6");
    Scale().SetInstant(true);
    const TShellCallStats calls = TakeShellCalls(20000);
    // NIM_MODIFY is the Shell_NotifyIcon message that changes an icon already shown; adding or
    // removing one is not counted.
    return long(std::count(calls.Messages.begin(), calls.Messages.end(), DWORD(NIM_MODIFY)));
}
