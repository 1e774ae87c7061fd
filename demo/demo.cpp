// The main job: what a shop's script does with the scale, run through the host stand-in against
// the virtual scale at line rate. Prints a short report and exits non-zero on any mismatch.
#include <windows.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>
#include "Component.h"
#include "Host.h"
#include "Progress.h"
#include "Script.h"
#include "Utf8.h"
#include "Variants.h"
#include "VirtualScaleClient.h"

using namespace NVirtualScaleClient;

namespace {

constexpr int DemoCom = 1;
constexpr int DemoScale = 1;
constexpr int GoodsCount = 200;
// About 1.146 ms for each byte; TimingLine multiplies it by the bytes on the wire to get the
// shortest possible time.
constexpr double ByteSeconds = 11.0 / 9600.0;  // 8 data bits, parity, start and stop bits

// Into a file or pipe the UTF-8 bytes go as they are; a console takes UTF-16, which Wine shows
// in the terminal's own character set.
void Write(const std::string& text) {
    // GetConsoleMode succeeds only on a console handle, which is how redirected output is told
    // apart.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode)) {
        // The first call only measures. Passing the explicit length keeps a terminator out of the
        // count, so n is exactly the number of UTF-16 units to write.
        const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
        std::wstring wide(size_t(n), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), &wide[0], n);
        DWORD written = 0;
        WriteConsoleW(out, wide.data(), DWORD(wide.size()), &written, nullptr);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushed on each write so that a reader of the pipe or file sees the lines as the run goes
    // on.
    std::fflush(stdout);
}

void Say(const std::string& line) { Write(line + "\n"); }

// Bytes on the wire of one exchange that moves a record of `length` bytes.
int ExchangeBytes(int length, bool goodsHeader) { return 2 + 2 + (goodsHeader ? 4 : 0) + length + 1; }

// Collects the verdicts of the run. Check prints its line at once and counts a mismatch instead of
// stopping, so later checks still run; Failures decides the exit code in wmain.
struct TReport {
    std::vector<std::string> Lines;
    int Failures = 0;
    void Check(bool ok, const std::string& what) {
        Lines.push_back(std::string(ok ? "  ok    " : "  FAIL  ") + what);
        if (!ok) ++Failures;
        Say(Lines.back());
    }
};

// The name depends on n alone, so CompareReceived can build the expected text again instead of
// storing it. For example, 7 picks kinds[2] and gives "Яблоки антоновка 7".
std::wstring GoodsName(int n) {
    static const wchar_t* const kinds[] = {L"Колбаса докторская", L"Сыр российский", L"Яблоки антоновка",
                                           L"Хлеб бородинский", L"Сельдь пряная"};
    return std::wstring(kinds[n % 5]) + L" " + std::to_wstring(n);
}

// Two lines for an entry, matching label format B40 set in PrepareScale and the factor 2 in the
// byte counts. CompareReceived calls this again for the expected text.
std::vector<std::wstring> GoodsLines(int n) {
    return {L"Состав: натуральный продукт №" + std::to_wstring(n), L"Хранить при t от +2 до +6 °C"};
}

// A ratio near 1 means the exchange ran close to the speed of the line. A weight exchange is 2 + 2
// + 3 + 1 = 8 bytes, so its limit is about 0.009 s and prints as 0.01. The ratio is 0 when no time
// was measured.
std::string TimingLine(const TRun& r, int bytes) {
    double limit = bytes * ByteSeconds;
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%.2f s for %d wire bytes; line-rate limit %.2f s (ratio %.3f)", r.Seconds,
                  bytes, limit, r.Seconds > 0 ? limit / r.Seconds : 0.0);
    return buffer;
}

// Characters of UTF-8 text, for lining up columns.
size_t Characters(const std::string& utf8) {
    // Continuation bytes have the form 10xxxxxx and are skipped, so the three bytes of "№" count
    // as one character.
    size_t n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// Items in columns, filled downwards, each column as wide as its widest item: as many columns
// as fit in 78 characters.
void SayInColumns(const std::vector<std::string>& items) {
    constexpr size_t LineWidth = 78, Gap = 3, Indent = 2;
    size_t columns = 1;
    std::vector<size_t> widths;
    // Tries one column more each time, up to six, and keeps the last layout that fitted. One
    // column is accepted whatever its width, so an over-long item is still printed.
    for (size_t tryColumns = 1; tryColumns <= items.size() && tryColumns <= 6; ++tryColumns) {
        // Rounded up: 7 items in 3 columns need 3 rows, giving columns of 3, 3 and 1.
        const size_t rows = (items.size() + tryColumns - 1) / tryColumns;
        std::vector<size_t> w(tryColumns, 0);
        for (size_t i = 0; i < items.size(); ++i)
            w[i / rows] = std::max(w[i / rows], Characters(items[i]));
        size_t total = Indent;
        for (size_t c : w)
            total += c + Gap;
        // The gap after the last column is never printed, so it does not count against the line
        // width.
        if (tryColumns > 1 && total - Gap > LineWidth) break;
        columns = tryColumns;
        widths = w;
    }
    const size_t rows = (items.size() + columns - 1) / columns;
    for (size_t row = 0; row < rows; ++row) {
        std::string line(Indent, ' ');
        for (size_t column = 0; column < columns; ++column) {
            // Items run down the columns, so the neighbour to the right is a whole column, rows
            // items, further on.
            const size_t i = column * rows + row;
            if (i >= items.size()) break;
            // The last item in a row gets no padding, also when the next column is too short to
            // reach this row. With 7 items in 3 rows, item 4 ends row 1 because 4 + 3 is already
            // past the end.
            const bool last = column + 1 == columns || i + rows >= items.size();
            line += items[i] + (last ? "" : std::string(widths[column] - Characters(items[i]) + Gap, ' '));
        }
        Say(line);
    }
}

// The extension as the host learns it: every property and method by its Russian name.
void ListExtension(TComponent& component) {
    // Reads names and counts through the same interface the host uses, so the list shows what a
    // script can really reach.
    ILanguageExtender* ext = component.Ext();
    long props = 0, methods = 0;
    ext->GetNProps(&props);
    ext->GetNMethods(&methods);
    std::vector<std::string> items;
    for (long i = 0; i < props; ++i) {
        TBstr name;
        BOOL writable = FALSE;
        ext->GetPropName(i, 1, name.Put());
        ext->IsPropWritable(i, &writable);
        items.push_back(Utf8(BstrText(name.Get())) + (writable ? "" : " (read only)"));
    }
    Say(std::to_string(props) + " properties:");
    SayInColumns(items);
    items.clear();
    for (long i = 0; i < methods; ++i) {
        TBstr name;
        long params = 0;
        ext->GetMethodName(i, 1, name.Put());
        ext->GetNParams(i, &params);
        items.push_back(Utf8(BstrText(name.Get())) + "(" + std::to_string(params) + ")");
    }
    Say(std::to_string(methods) + " methods (with their number of parameters):");
    SayInColumns(items);
}

// The progress of a goods transfer while it runs. The component reports none to a script until
// the end event, so the line is scalectl's estimate from the line rate, and says so. On a
// console it is redrawn in place; into a file or pipe a line goes every 10 s.
class TDemoProgress {
public:
    TDemoProgress(const std::string& verb, const TTransferPlan& plan) : Verb(verb), Plan(plan) {
        DWORD mode = 0;
        HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
        // The file type check also takes in character devices that GetConsoleMode does not accept
        // as a console.
        InPlace = GetConsoleMode(out, &mode) || GetFileType(out) == FILE_TYPE_CHAR;
    }
    // Called during the transfer with the seconds elapsed. Tick moves on at each call, also when
    // nothing is printed.
    void operator()(double elapsed) {
        const std::string line = ProgressLine(Verb, Plan, elapsed, Tick++);
        if (InPlace) {
            Width = line.size();
            Write("\r  " + line);
        } else if (elapsed >= NextLineAt) {
            Say("  " + line);
            // Advances by a fixed step from 10, so the lines keep to the 10 s grid; a transfer
            // shorter than 10 s prints none.
            NextLineAt += 10;
        }
    }
    // Wipes the line drawn in place, with 2 more blanks for its indent, and returns to the line's
    // start. The next Say then begins on an empty line, which is why the callers end this object's
    // scope before they report.
    ~TDemoProgress() {
        if (InPlace && Width) {
            Write("\r" + std::string(Width + 2, ' ') + "\r");
        }
    }

private:
    std::string Verb;
    TTransferPlan Plan;
    bool InPlace = false;
    unsigned Tick = 0;
    // Length of the last line drawn in place; 0 means that nothing was drawn and there is nothing
    // to wipe.
    size_t Width = 0;
    double NextLineAt = 10;
};

std::string Price(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// "1.0.0" from a file's version resource; "?" when it has none.
std::string FileVersion(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return "?";
    std::vector<unsigned char> data(size);
    // Will point into data, so it may be used only while that buffer lives.
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info)
        return "?";
    // Each half of the version holds two 16-bit numbers: 0x00010002 in the upper half reads as
    // "1.2". The fourth number is left out.
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(info->dwFileVersionLS));
}

// The virtual scale as the demo begins: a weight, label format B40, and goods k on key k.
void PrepareScale(TVirtualScale& scale) {
    scale.SetWeight(12345);
    scale.SetLabelFormat({1, 40});  // B40: two information lines per entry
    // Two bytes for each of the 63 keys, low byte first. Goods numbers up to 63 fit in the low
    // byte, so the high bytes stay 0; key 63 has its number at index 124.
    TBytes keys(126, 0);
    for (int k = 0; k < 63; ++k)
        keys[size_t(2 * k)] = uint8_t(k + 1);
    scale.SetKeyTable(keys);
}

// The port opened; the weight, the label format and parameters and the keys, read and set.
void RunSingleExchanges(TScript& script, TVirtualScale& scale, TReport& report) {
    // Must be the number the virtual scale was started with in wmain, as the exchanges that follow
    // are meant for that scale.
    script.Set(L"НомерВесов", VInt(DemoScale));
    report.Check(script.Call(L"ОткрытьПорт", {VInt(DemoCom)}) == 1, "ОткрытьПорт(1)");

    TRun weight = script.Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd", {}, {5000});
    report.Check(weight.Succeeded() && script.Int(L"ТекущийВес") == 12345,
                 "ПолучитьТекущийВес: ТекущийВес = " + std::to_string(script.Int(L"ТекущийВес")) + ", " +
                     TimingLine(weight, ExchangeBytes(3, false)));

    TRun format = script.Run(L"ПолучитьФорматЭтикетки", L"GetLabelFormatEnd", {}, {5000});
    report.Check(format.Succeeded() && script.Text(L"ФорматЭтикетки") == L"B40",
                 "ПолучитьФорматЭтикетки: " + Utf8(script.Text(L"ФорматЭтикетки")));
    // The short form "B4" is expected to reach the scale as the pair {1, 40}, the same as B40.
    script.Set(L"ФорматЭтикетки", VText(L"B4"));
    TRun setFormat = script.Run(L"УстановитьФорматЭтикетки", L"SetLabelFormatEnd", {}, {5000});
    report.Check(setFormat.Succeeded() && scale.LabelFormat() == TBytes({1, 40}),
                 "УстановитьФорматЭтикетки: B40 on the scale");

    TRun params = script.Run(L"ПолучитьПараметрыЭтикетки", L"GetLabelParamsEnd", {}, {5000});
    report.Check(params.Succeeded(), "ПолучитьПараметрыЭтикетки");
    script.Set(L"НомерОтдела", VInt(3));
    script.Set(L"ТипШтриховогоКода", VInt(2));
    script.Set(L"ТекстПодЗнаком", VText(L"РСТ"));
    script.Set(L"Рекламная1", VText(L"Магазин «Ромашка»"));
    script.Set(L"Рекламная2", VText(L"Спасибо за покупку!"));
    TRun setParams = script.Run(L"УстановитьПараметрыЭтикетки", L"SetLabelParamsEnd", {}, {5000});
    // Looks at the raw record: byte 0 is the department, byte 2 the bar code type, and byte 6 the
    // first letter of the mark text, which shows that the text was converted to the scale's code
    // page. The record is 106 bytes long, so the exchange is 111 bytes, about 0.13 s.
    TBytes onScale = scale.LabelParams();
    report.Check(setParams.Succeeded() && onScale.size() == 106 && onScale[0] == 3 && onScale[2] == 2 &&
                     onScale[6] == 0x90 /* Р in code page 866 */,
                 "УстановитьПараметрыЭтикетки: department, bar code and the Cyrillic mark text on the scale, " +
                     TimingLine(setParams, ExchangeBytes(106, false)));

    TRun getKeys = script.Run(L"ПолучитьПараметрыКлавиатуры", L"GetKeysEnd", {}, {5000});
    // The last key, so a table that came back short or shifted would show here.
    LONG key63 = script.Call(L"ПолучитьНомерНаКлавише", {VInt(63)});
    report.Check(getKeys.Succeeded() && key63 == 63,
                 "ПолучитьПараметрыКлавиатуры: key 63 holds goods " + std::to_string(key63));
    script.Proc(L"УстановитьНомерНаКлавише", {VInt(1), VInt(150)});
    TRun setKeys = script.Run(L"УстановитьПараметрыКлавиатуры", L"SetKeysEnd", {}, {5000});
    // 150 fits in one byte, so looking at the low byte of key 1 is enough.
    TBytes keysOnScale = scale.KeyTable();
    report.Check(setKeys.Succeeded() && keysOnScale.size() == 126 && keysOnScale[0] == 150,
                 "УстановитьПараметрыКлавиатуры: key 1 holds goods 150 on the scale");
}

void SendGoods(TScript& script, TVirtualScale& scale, TReport& report) {
    // The goods list: GoodsCount entries with Cyrillic names and two information lines each.
    script.Proc(L"Очистить");
    for (int n = 1; n <= GoodsCount; ++n) {
        // The fields vary with n by different rules, so entries that were swapped or mixed up
        // would not compare equal. Entry 1 has code 200001 and price 1.75; each price is a whole
        // number of hundredths and survives the price field exactly.
        script.SetGoodsFields({n, n % 2, n % 7, 200000 + n, n * 1.25 + 0.5, n % 50, L"15.03.2027",
                               GoodsName(n), L"Весовой товар"});
        script.SetInfo(GoodsLines(n));
        script.Call(L"ЗаписатьТовар");
    }
    script.Set(L"ОтображатьИконку", VInt(2));  // the bar
    Say("Sending " + std::to_string(GoodsCount) + " goods entries (main record and 2 information lines each)...");
    // Declared outside the block because the result is needed after the progress line has been
    // wiped.
    TRun send;
    {
        TDemoProgress progress("sending", {GoodsCount, true, 2, false});
        // std::ref keeps the progress state in this one object; a copy would have its own Width
        // and wipe the line when it is destroyed. The 3 asks for the main record and the
        // information lines.
        send = script.Run(L"ОтправитьТовары", L"SendGoodsEnd", {VInt(3)}, {600000, std::ref(progress)});
    }
    // 70 bytes for the main record and 2 * 57 for the lines make 184 for an entry. For 200 entries
    // that is 36800 bytes, or about 42.2 s at line rate, well inside the time limit.
    int sendBytes = GoodsCount * (ExchangeBytes(61, true) + 2 * ExchangeBytes(48, true));
    report.Check(send.Succeeded() && send.Data() == std::to_wstring(GoodsCount),
                 "ОтправитьТовары(3): event data " + Utf8(send.Data()) + ", " + TimingLine(send, sendBytes));
    report.Check(scale.GoodsWrittenCount() == GoodsCount,
                 "the scale holds " + std::to_string(scale.GoodsWrittenCount()) + " goods entries");

    // Totals the scale accumulated, so the receive has something to bring back.
    for (int n = 1; n <= GoodsCount; ++n)
        scale.SetGoodsTotal(n, {uint8_t(n), 1, 0});
}

void ReceiveGoods(TScript& script, TReport& report) {
    // Emptied first, so that whatever is compared later can only have come from the scale.
    script.Proc(L"Очистить");
    Say("Receiving them back (main record, information lines and total weight)...");
    TRun receive;
    {
        TDemoProgress progress("receiving", {GoodsCount, true, 2, true});
        // 7 adds the total weight to what 3 covers in SendGoods.
        receive = script.Run(L"ПринятьТовары", L"ReceiveGoodsEnd", {VInt(1), VInt(GoodsCount), VInt(7)},
                             {600000, std::ref(progress)});
    }
    // The total weight adds 12 bytes to the 184 of an entry: 39200 bytes in all, about 44.9 s at
    // line rate.
    int receiveBytes =
        GoodsCount * (ExchangeBytes(61, true) + 2 * ExchangeBytes(48, true) + ExchangeBytes(3, true));
    report.Check(receive.Succeeded() && receive.Data() == std::to_wstring(GoodsCount),
                 "ПринятьТовары(1, " + std::to_string(GoodsCount) + ", 7): event data " + Utf8(receive.Data()) +
                     ", " + TimingLine(receive, receiveBytes));
}

void CompareReceived(TScript& script, TVirtualScale& scale, TReport& report) {
    // Compare what came back with what was sent and with the scale's own bytes.
    int matching = 0;
    // Held back until the verdict is printed, so the sample entry appears below it.
    std::vector<std::string> shown;
    script.Call(L"ВыбратьТовары");
    // ПолучитьТовар moves to the next entry and its fields are then read as properties. The loop
    // also ends when no entry is left, so missing entries show up as a lower count of matches.
    // Entries are expected in the order of their numbers.
    for (int n = 1; n <= GoodsCount && script.Call(L"ПолучитьТовар") == 1; ++n) {
        // Not every field comes back in the form it was sent. The date went out with a four-digit
        // year and is read with two. The total is the three bytes {n, 1, 0}, low byte first, so n
        // + 256: entry 200 reads 456. The price tolerance is half a hundredth, the smallest unit
        // the price field holds.
        bool same = script.Int(L"НомерТовара") == n && script.Int(L"КодТовара") == 200000 + n &&
                    std::abs(script.Number(L"ЦенаТовара") - (n * 1.25 + 0.5)) < 0.005 &&
                    script.Text(L"Наименование1") == GoodsName(n) && script.Text(L"СрокГодности") == L"15.03.27" &&
                    script.Int(L"ИтоговыйВес") == n + 256 && script.Info() == GoodsLines(n) &&
                    scale.GoodsMain(n).size() == 61;
        if (same) ++matching;
        if (n == 1) {
            // One entry as the script reads it back: the Cyrillic has made the round trip.
            shown.push_back("One received entry, as the script reads it after ПолучитьТовар():");
            shown.push_back("  НомерТовара    " + std::to_string(script.Int(L"НомерТовара")));
            shown.push_back("  Наименование1  " + Utf8(script.Text(L"Наименование1")));
            shown.push_back("  Наименование2  " + Utf8(script.Text(L"Наименование2")));
            shown.push_back("  ЦенаТовара     " + Price(script.Number(L"ЦенаТовара")));
            shown.push_back("  СрокГодности   " + Utf8(script.Text(L"СрокГодности")));
            shown.push_back("  ИтоговыйВес    " + std::to_string(script.Int(L"ИтоговыйВес")));
            const std::vector<std::wstring> lines = script.Info();
            for (size_t i = 0; i < lines.size(); ++i)
                shown.push_back(std::string(i == 0 ? "  Информация     " : "                 ") + Utf8(lines[i]));
        }
    }
    report.Check(matching == GoodsCount, "received entries equal to the sent ones: " + std::to_string(matching) +
                                             " of " + std::to_string(GoodsCount));
    for (const std::string& line : shown)
        Say(line);
}

}  // namespace

// Exits with 0 when every check matched, 1 after a mismatch or an exception, and 3 when the
// component could not be registered or created, in which case no check has run.
int wmain() {
    // Lives outside the try block, so the results gathered before an exception still count in the
    // summary.
    TReport report;
    Say("Bilanco demo: a shop's script against the virtual scale on COM1 (9600 baud line timing)");
    try {
        TLaunchOptions options;
        options.ComPort = DemoCom;
        options.ScaleNumber = DemoScale;
        // The scale is started and filled before the component exists, so the first exchange
        // already finds the weight, format and keys that the checks expect.
        TVirtualScale scale(options);
        PrepareScale(scale);
        THost& host = THost::Shared();
        host.Options().Delivery = TEventDelivery::AfterCall;
        // Has to succeed before CreateComponent, which makes the component from its registration.
        if (host.EnsureRegistered() != S_OK) {
            Say("FAIL: the component could not be registered");
            return 3;
        }
        auto component = host.CreateComponent();
        if (!component) {
            Say("FAIL: the component could not be created from AddIn.Bilanco");
            return 3;
        }
        TScript script(host, *component);
        // Info answers the version of the add-in interface the component speaks (2000: 2.0),
        // not the component's own version, which its file's version resource carries.
        Say("Loaded \"" + Utf8(component->ExtensionName()) + "\", version " + FileVersion(host.RegisteredPath()) +
            "; add-in interface version " + Utf8(VariantText(*component->Info().Ptr())) + " (what Info answers)");
        Say("From " + Utf8(host.RegisteredPath()));
        ListExtension(*component);

        RunSingleExchanges(script, scale, report);
        SendGoods(script, scale, report);
        ReceiveGoods(script, report);
        CompareReceived(script, scale, report);
        script.Proc(L"ЗакрытьПорт");
        // Read after the port is closed, so the numbers cover all the exchanges of the run.
        TStats stats = scale.Stats();
        report.Check(stats.ParityViolations == 0, "parity of every address and command byte as the scale expects (" +
                                                      std::to_string(stats.Completed) + " exchanges)");

        Say("");
        Say("Events received:");
        for (const THostEvent& e : host.Events())
            Say("  " + Utf8(e.Source) + " " + Utf8(e.Name) + " " + Utf8(e.Data));
        // Error reports are printed for the reader and do not by themselves make the demo fail.
        Say("Error reports: " + std::to_string(host.Errors().size()));
        for (const THostError& e : host.Errors())
            Say("  " + Utf8(e.Description));
        // Turns each recorded problem into a failed check, so a call that went wrong fails the
        // demo even where its result was not looked at.
        for (const std::wstring& p : script.Problems)
            report.Check(false, Utf8(p));
        component->Done();
    } catch (const std::exception& e) {
        // An exception becomes one more failed check; the summary below is still printed and the
        // exit code is 1.
        report.Check(false, std::string("stopped: ") + e.what());
    }
    Say("");
    Say(report.Failures == 0 ? "Demo passed: every check matched."
                             : "Demo FAILED: " + std::to_string(report.Failures) + " check(s) did not match.");
    return report.Failures == 0 ? 0 : 1;
}
