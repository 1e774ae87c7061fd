// goods receive and goods send: the goods database through the component's goods list.
#include <algorithm>
#include <cmath>
#include "Commands.h"
#include "Console.h"
#include "GoodsCsv.h"
#include "HostObjects.h"
#include "OutputCheck.h"
#include "Progress.h"
#include "ScaleSession.h"
#include "Settings.h"
#include "ShellQuote.h"
#include "Texts.h"
#include "TransferReport.h"
#include "Interruption.h"
#include "Transfers.h"

namespace {

constexpr unsigned MainPart = 1, LinesPart = 2, TotalPart = 4;

// The progress line on the terminal: redrawn in place, wiped at the end.
class TProgress {
public:
    // plan: read at every redraw; the transfer fills it in once it knows its parts.
    TProgress(const TCommand& command, const std::string& verb, const TTransferPlan& plan)
        : Shown(!command.Quiet && ErrIsTerminal()), Verb(verb), Plan(plan) {}
    ~TProgress() { Wipe(); }
    void operator()(double elapsed) {
        if (!Shown) return;
        const std::string line = ProgressLine(Verb, Plan, elapsed, Tick++);
        Width = DisplayWidth(line);
        WriteErr("\r" + line);
    }
    void Wipe() {
        if (Shown && Width) WriteErr("\r" + std::string(Width, ' ') + "\r");
        Width = 0;
    }

private:
    bool Shown;
    std::string Verb;
    const TTransferPlan& Plan;
    unsigned Tick = 0;
    size_t Width = 0;
};

// How many information lines the scale's label format gives each goods entry; reads the format
// into the component, which counts the lines of its transfers from it.
int ReadInfoLineCount(TScaleSession& session, std::string& format) {
    session.Run(L"ПолучитьФорматЭтикетки", L"GetLabelFormatEnd", {}, SingleTimeoutMs);
    format = Utf8(session.Get(L"ФорматЭтикетки").Text());
    return InfoLinesOfFormat(format);
}

std::vector<std::wstring> InfoTexts(TScaleSession& session) {
    TCallResult value = session.Get(L"Информация");
    THostValueList* list =
        value.Type() == VT_DISPATCH ? session.Host().FindValueList(value.Value.Ptr()->pdispVal) : nullptr;
    if (!list) throw EScaleCtl(TExitCode::ScaleFailed, Say(TText::NoValueList));
    return list->Texts();
}

// The current goods fields of the component as a row.
TGoodsRow CurrentGoods(TScaleSession& session) {
    TGoodsRow row;
    row.Number = static_cast<unsigned>(session.Get(L"НомерТовара").Int());
    row.Kind = static_cast<unsigned>(session.Get(L"ВидТовара").Int());
    row.Group = static_cast<unsigned>(session.Get(L"ГрупповойКод").Int());
    row.Code = static_cast<std::uint32_t>(session.Get(L"КодТовара").Int()) & 0xFFFFFF;
    TCallResult price = session.Get(L"ЦенаТовара");
    TVariant asDouble;
    if (FAILED(VariantChangeType(&asDouble, const_cast<VARIANT*>(price.Value.Ptr()), 0, VT_R8)))
        throw EScaleCtl(TExitCode::ScaleFailed, Say(TText::NoPrice));
    row.Price = static_cast<std::uint32_t>(std::llround(asDouble.Ptr()->dblVal * 100)) & 0xFFFFFF;
    row.Tare = static_cast<unsigned>(session.Get(L"МассаТары").Int());
    TCallResult shelf = session.Get(L"СрокГодности");
    if (shelf.Type() == VT_BSTR) {
        if (!ShelfLifeOfComponentText(Utf8(shelf.Text()), row.ShelfLife))
            throw EScaleCtl(TExitCode::ScaleFailed, Say(TText::NoDate, {Utf8(shelf.Text())}));
    } else {
        row.ShelfLife = ShelfLifeOfNumber(static_cast<unsigned>(shelf.Int()) & 0xFFFF);
    }
    row.Name1 = Utf8(session.Get(L"Наименование1").Text());
    row.Name2 = Utf8(session.Get(L"Наименование2").Text());
    const std::vector<std::wstring> lines = InfoTexts(session);
    for (size_t i = 0; i < lines.size() && i < row.Info.size(); ++i)
        row.Info[i] = Utf8(lines[i]);
    row.HasTotal = true;
    row.Total = static_cast<std::uint32_t>(session.Get(L"ИтоговыйВес").Int()) & 0xFFFFFF;
    return row;
}

// Fills the component's current goods fields from a row and stores them in its goods list.
void StoreGoods(TScaleSession& session, const TGoodsRow& row, bool lines, int lineCount,
                const std::string& datePattern) {
    auto set = [&](const wchar_t* name, const char* column, const TVariant& value) {
        const std::string problem = session.Set(name, value);
        if (!problem.empty())
            throw EScaleCtl(TExitCode::BadCsv, ProblemText({row.Line, column, Say(TText::ValueRefused, {problem})}));
    };
    set(L"НомерТовара", "number", VInt(static_cast<LONG>(row.Number)));
    set(L"ВидТовара", "kind", VInt(static_cast<LONG>(row.Kind)));
    set(L"ГрупповойКод", "group", VInt(static_cast<LONG>(row.Group)));
    set(L"КодТовара", "code", VInt(static_cast<LONG>(row.Code)));
    set(L"ЦенаТовара", "price", VDouble(row.Price / 100.0));
    set(L"МассаТары", "tare", VInt(static_cast<LONG>(row.Tare)));
    set(L"СрокГодности", "shelf_life",
        ShelfLifeIsDate(row.ShelfLife) ? VText(Wide(DateTextForPattern(datePattern, row.ShelfLife)))
                                       : VInt(static_cast<LONG>(ShelfLifeNumber(row.ShelfLife))));
    set(L"Наименование1", "name1", VText(Wide(row.Name1)));
    set(L"Наименование2", "name2", VText(Wide(row.Name2)));
    if (lines) {
        THostValueList& list = session.Host().NewValueList();
        for (int i = 0; i < lineCount; ++i)
            list.Add(*VText(Wide(row.Info[static_cast<size_t>(i)])).Ptr());
        set(L"Информация", "info1", VDispatch(&list));
    }
    if (session.Call(L"ЗаписатьТовар") != 1)
        throw EScaleCtl(TExitCode::BadCsv, ProblemText({row.Line, "number", Say(TText::EntryNotStored)}));
}

// The first field where what the component keeps differs from the row: its column, and what the
// component keeps in `kept`. Empty when the component keeps the row as it is.
std::string FirstDifference(const TGoodsRow& want, const TGoodsRow& got, bool lines, int lineCount, std::string& kept) {
    struct TField {
        std::string Column, Want, Got;
    };
    std::vector<TField> fields = {
        {"number", std::to_string(want.Number), std::to_string(got.Number)},
        {"kind", std::to_string(want.Kind), std::to_string(got.Kind)},
        {"group", std::to_string(want.Group), std::to_string(got.Group)},
        {"code", std::to_string(want.Code), std::to_string(got.Code)},
        {"price", PriceText(want.Price), PriceText(got.Price)},
        {"tare", std::to_string(want.Tare), std::to_string(got.Tare)},
        {"shelf_life", ShelfLifeText(want.ShelfLife), ShelfLifeText(got.ShelfLife)},
        {"name1", want.Name1, got.Name1},
        {"name2", want.Name2, got.Name2},
    };
    for (int i = 0; lines && i < lineCount; ++i)
        fields.push_back({"info" + std::to_string(i + 1), want.Info[size_t(i)], got.Info[size_t(i)]});
    for (const TField& field : fields)
        if (field.Want != field.Got) {
            kept = field.Got;
            return field.Column;
        }
    return std::string();
}

// The operation's failure with, for a transfer, where it stopped; main() puts the tool's name
// before every line.
[[noreturn]] void ThrowStopped(const EScaleCtl& e, const std::string& report) {
    throw EScaleCtl(e.Code, std::string(e.what()) + (report.empty() ? "" : "\n" + report));
}

void Notice(const TScaleWatch& watch, const std::string& text) {
    if (watch.Notice)
        watch.Notice(text);
    else
        WriteErr("scalectl: " + text + "\n");
}

double Now() { return GetTickCount() / 1000.0; }

// The received file in the encoding asked. Code page 1251 for old Excel, which reads a CSV file
// in the system's code page, 866 for DOS tools (Excel's "CSV (MS-DOS)"): the same file without
// the byte-order mark; every character a scale's text holds is in both pages. UTF-16 with its
// mark, as Excel's "Unicode Text".
std::string EncodedGoodsFile(const std::vector<TGoodsRow>& rows, const TCommand& command) {
    TGoodsFileStyle style = command.Excel ? ExcelGoodsFile : PlainGoodsFile;
    const TTextEncoding encoding = command.Encoding;
    const unsigned codePage =
        encoding == TTextEncoding::Cp1251 ? 1251 : encoding == TTextEncoding::Cp866 ? 866 : 0;
    const bool utf16 = encoding == TTextEncoding::Utf16Le || encoding == TTextEncoding::Utf16Be;
    if (codePage != 0 || utf16) style.ByteOrderMark = false;
    std::string csv = WriteGoodsCsv(rows, style);
    if (codePage != 0 && !Utf8ToCodePage(csv, codePage, csv))
        throw EScaleCtl(TExitCode::FileIo, Say(TText::OutputLacksCp1251, {command.File, ReceiveCommand(command, TTextEncoding::Auto, command.Force), EncodingText(encoding)}));
    if (!utf16) return csv;
    const bool big = encoding == TTextEncoding::Utf16Be;
    std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : Wide(csv)) {
        const char high = char((c >> 8) & 0xFF), low = char(c & 0xFF);
        bytes += big ? high : low;
        bytes += big ? low : high;
    }
    return bytes;
}

// The watch's tick for a transfer of one operation per entry: with the seconds since the
// transfer began, at most every TickSeconds, from the waits and between two entries (an entry's
// operation may end before its wait's first slice).
class TEntryTicks {
public:
    explicit TEntryTicks(TScaleWatch& watch) : Watch(watch) {}
    std::function<void(double)> Function() {
        return [this](double) { BetweenEntries(); };
    }
    void BetweenEntries() {
        const double now = Now();
        if (!Watch.Tick || now - Last < TickSeconds) return;
        Last = now;
        Watch.Tick(now - Watch.TransferStart);
    }

private:
    static constexpr double TickSeconds = 0.2;
    TScaleWatch& Watch;
    double Last = 0;
};

// The smallest label format of the B series that holds `lines` information lines (B40: 2 ..
// B90: 12); the technician picks the one the shop's labels are made for.
std::string FormatHolding(unsigned lines) {
    const unsigned tens = 3 + (lines + 1) / 2;
    return "B" + std::to_string(tens < 4 ? 4 : tens) + "0";
}

// Information lines the scale's label format does not take. A format without any (a new scale
// holds the empty format) refuses the file in one message; a format with too few names the
// rows. Either way the commands that mend it follow: a format that holds the lines, or, for
// none, the send without them.
[[noreturn]] void RefuseInfoLines(const TCommand& command, const TSendSource& source, const std::string& format,
                                  int lineCount, const std::vector<TCsvProblem>& problems, const TScaleWatch& watch) {
    unsigned most = 0, withLines = 0;
    for (const TGoodsRow& row : source.Rows) {
        unsigned last = 0;
        for (size_t i = 0; i < row.Info.size(); ++i)
            if (!row.Info[i].empty()) last = unsigned(i + 1);
        most = std::max(most, last);
        withLines += last > 0 ? 1 : 0;
    }
    const std::vector<std::string> where = {"--port", command.Port.Argument(), "--scale",
                                            std::to_string(command.Scale)};
    std::vector<std::string> setFormat = where;
    setFormat.insert(setFormat.end(), {"label", "set", "format=" + FormatHolding(most)});
    const std::string fix = Say(TText::InfoLinesSetFormat, {FormatHolding(most), std::to_string(InfoLinesOfFormat(FormatHolding(most))),
                                                            PastableCommand(setFormat)});
    if (lineCount == 0) {
        const std::string goods = SayCount(TText::CountGoodsOf, withLines);
        std::vector<std::string> withoutLines = where;
        if (command.Encoding != TTextEncoding::Auto)
            withoutLines.insert(withoutLines.end(), {"--encoding", EncodingName(command.Encoding)});
        withoutLines.insert(withoutLines.end(), {"goods", "send", command.File});
        if (command.From != 0) withoutLines.insert(withoutLines.end(), {"--from", std::to_string(command.From)});
        throw EScaleCtl(TExitCode::BadCsv,
                        (format.empty() ? Say(TText::InfoLinesFormatUnset, {goods})
                                        : Say(TText::InfoLinesFormatWithout, {format, goods})) +
                            "\n" + fix + "\n" + Say(TText::InfoLinesOrWithout, {PastableCommand(withoutLines)}));
    }
    try {
        RefuseGoodsFile(source.Path, problems, source.Form, watch.Lines);
    } catch (const EScaleCtl& e) {
        throw EScaleCtl(e.Code, std::string(e.what()) + "\n" + fix);
    }
}


// The transfer's stop when the tool gave up and its close let the entry under way end whole (its
// event came inside the close): it stopped before the next entry, which never began.
TBilancoFailure StoppedBeforeNext(TBilancoOperation operation, unsigned nextGoods) {
    TBilancoFailure f{};
    f.Size = sizeof(f);
    f.Operation = operation;
    f.PortClosed = 1;
    f.EntriesDone = 1;
    f.EntryIndex = 1;
    f.GoodsNumber = static_cast<uint16_t>(nextGoods);
    f.Exchange.Size = sizeof(f.Exchange);
    f.Exchange.Cause = bcComplete;
    return f;
}

// Writes the rows as the receive's CSV to `path` (the standard output when empty). False with
// the reason in `why`.
bool WriteReceived(const TCommand& command, const std::vector<TGoodsRow>& rows, const std::string& path, bool replace,
                   std::string& why) {
    std::string csv;
    try {
        csv = EncodedGoodsFile(rows, command);
    } catch (const EScaleCtl& e) {
        why = e.what();
        return false;
    }
    if (path.empty()) {
        WriteOut(csv);
        return true;
    }
    return WriteWholeFile(path, csv, replace, why);
}

// An interrupted receive: the entries that came whole go to a file whose name says it is
// partial (never to the file asked for, nor to the standard output, which would look whole);
// the message says where they are and gives the command that receives them all.
std::string KeepInterruptedReceive(const TCommand& command, const std::vector<TGoodsRow>& rows, TScaleWatch& watch) {
    const std::string repeat = watch.Repeat ? watch.Repeat() : ReceiveCommand(command, command.Encoding, command.Force);
    std::vector<unsigned> numbers;
    for (const TGoodsRow& row : rows)
        numbers.push_back(row.Number);
    std::string text = Say(TText::ReceiveInterrupted, {std::to_string(rows.size()), std::to_string(command.Count)});
    if (!rows.empty()) text += " " + Say(TText::ReceiveInterruptedGoods, {NumberList(numbers)});
    if (rows.empty() || command.File.empty()) {
        text += "\n" + Say(command.File.empty() ? TText::ReceiveInterruptedNoOutput : TText::ReceiveInterruptedNoFile,
                           {command.File});
    } else {
        const std::string partial = PartialOutputName(command.File);
        std::string why;
        if (!command.Force && OutputExists(partial))
            text += "\n" + Say(TText::ReceiveInterruptedPartialExists, {partial, command.File});
        else if (!WriteReceived(command, rows, partial, true, why))
            text += "\n" + why;
        else {
            watch.PartialFile = partial;
            text += "\n" + Say(TText::ReceiveInterruptedPartial, {partial, command.File});
        }
    }
    return text + "\n" + Say(TText::ReceiveInterruptedRepeat, {repeat});
}
}  // namespace

std::string ReceiveCommand(const TCommand& command, TTextEncoding encoding, bool force) {
    std::vector<std::string> args = {"--port", command.Port.Argument(), "--scale", std::to_string(command.Scale)};
    if (encoding != TTextEncoding::Auto) args.insert(args.end(), {"--encoding", EncodingName(encoding)});
    args.insert(args.end(), {"goods", "receive", std::to_string(command.First), std::to_string(command.Count)});
    if (command.Parts != 1) args.insert(args.end(), {"--parts", std::to_string(command.Parts)});
    if (command.Excel) args.push_back("--excel");
    if (!command.File.empty()) args.insert(args.end(), {"-o", command.File});
    if (force && !command.File.empty()) args.push_back("--force");
    return PastableCommand(args);
}

// Quoted for the user's shell; the options that decide what is sent and how the file is read go
// with it.
std::string ResumeSendCommand(const TCommand& command, unsigned from) {
    std::vector<std::string> args = {"--port", command.Port.Argument(), "--scale", std::to_string(command.Scale)};
    if (command.Encoding != TTextEncoding::Auto) args.insert(args.end(), {"--encoding", EncodingName(command.Encoding)});
    args.insert(args.end(), {"goods", "send", command.File});
    if (command.Parts != 1) args.insert(args.end(), {"--parts", std::to_string(command.Parts)});
    args.insert(args.end(), {"--from", std::to_string(from)});
    return PastableCommand(args);
}

void CheckReceiveOutput(const TCommand& command) {
    if (command.File.empty()) return;
    if (!command.Force && OutputExists(command.File))
        throw EScaleCtl(TExitCode::FileIo,
                        Say(TText::OutputExists, {command.File, ReceiveCommand(command, command.Encoding, true)}));
    std::string cannot;
    if (!CanCreateOutput(command.File, cannot))
        throw EScaleCtl(TExitCode::FileIo, Say(TText::OutputCannotCreate, {command.File, cannot}));
}

unsigned ReceiveFromScale(TScaleSession& session, const TCommand& command, TScaleWatch& watch) {
    unsigned parts = command.Parts;
    session.OpenPort();
    int lineCount = 0;
    if (parts & LinesPart) {
        std::string format;
        lineCount = ReadInfoLineCount(session, format);
        if (lineCount == 0) {
            parts &= ~LinesPart;
            Notice(watch, Say(TText::NoInfoLinesRead, {format}));
            if (parts == 0) throw EScaleCtl(TExitCode::Usage, Say(TText::NothingToReceive));
        }
    }
    if (command.First == 0 || command.First + command.Count - 1 > GoodsNumberMax)
        Notice(watch, Say(TText::GoodsOutsideRange, {std::to_string(GoodsNumberMax)}));

    const TTransferPlan plan{command.Count, (parts & MainPart) != 0, static_cast<unsigned>(lineCount),
                             (parts & TotalPart) != 0};
    watch.Plan = plan;
    watch.TransferStart = Now();
    // One operation per entry, as a send: a stop asked for (Ctrl-C) keeps every entry received
    // whole, and the component's list is read out after each.
    TEntryTicks tick(watch);
    std::vector<TGoodsRow> rows;
    for (unsigned k = 0; k < command.Count; ++k) {
        const unsigned number = (command.First + k) & 0xFFFF;  // the component's goods numbers wrap
        std::wstring data;
        try {
            data = session.Run(L"ПринятьТовары", L"ReceiveGoodsEnd",
                               {VInt(static_cast<LONG>(number)), VInt(1), VInt(static_cast<LONG>(parts))},
                               SingleTimeoutMs, tick.Function(), true);
        } catch (const EScaleCtl& e) {
            watch.Seconds = Now() - watch.TransferStart;
            if (e.Code == TExitCode::Interrupted) {
                watch.Interrupted = true;
                watch.EntriesWhole = k;
                throw EScaleCtl(e.Code, KeepInterruptedReceive(command, rows, watch));
            }
            TBilancoFailure failure = session.LastFailure();
            const bool wholeInClose = failure.Operation != boReceive && session.EndedInTheClose();
            if (wholeInClose && k + 1 == command.Count) {
                data = L"1";  // the last entry ended whole: the receive is done
            } else {
                if (wholeInClose) failure = StoppedBeforeNext(boReceive, (number + 1) & 0xFFFF);
                if (failure.Operation == boReceive) {
                    failure.EntriesDone += k;
                    failure.EntriesTotal = command.Count;
                    watch.Stopped = failure;
                }
                ThrowStopped(e, failure.Operation == boReceive ? ReceiveStoppedReport(failure, command.Count)
                                                               : std::string());
            }
        }
        const size_t before = rows.size();
        if (session.Call(L"ВыбратьТовары") == 1)
            while (session.Call(L"ПолучитьТовар", {VInt(0)}) == 1) {
                rows.push_back(CurrentGoods(session));
                rows.back().HasTotal = (parts & TotalPart) != 0;
            }
        if (data != L"1" || rows.size() != before + 1)
            throw EScaleCtl(TExitCode::ScaleFailed, Say(TText::ReceiveEndedWith, {Utf8(data), std::to_string(rows.size() - before),
                                                                                  "1"}));
        tick.BetweenEntries();
    }
    watch.Seconds = Now() - watch.TransferStart;
    std::string why;
    if (!WriteReceived(command, rows, command.File, command.Force, why)) throw EScaleCtl(TExitCode::FileIo, why);
    return static_cast<unsigned>(rows.size());
}

void RunGoodsReceive(const TCommand& command) {
    CheckReceiveOutput(command);
    TScaleSession session(command);
    TScaleWatch watch;
    TProgress progress(command, Say(TText::Receiving), watch.Plan);
    watch.Tick = [&](double elapsed) { progress(elapsed); };
    unsigned received = 0;
    try {
        received = ReceiveFromScale(session, command, watch);
    } catch (...) {
        progress.Wipe();
        throw;
    }
    progress.Wipe();
    WriteErr("scalectl: " + ReceivedText(received, session.Where(), watch.Seconds) + "\n");
}

TSendSource ReadSendSource(const TCommand& command) {
    TSendSource source;
    source.Path = command.File;
    std::string text, why;
    if (!ReadWholeFile(command.File, text, why)) throw EScaleCtl(TExitCode::FileIo, why);
    std::vector<TCsvProblem> problems;
    const bool sound = ParseGoodsFile(text, command.Encoding, source.Rows, problems, &source.Form);
    // An empty file has no form to tell and no row to name.
    if (!sound && source.Form.Empty) throw EScaleCtl(TExitCode::BadCsv, Say(TText::GoodsFileIsEmpty, {command.File}));
    // Said on every send: a file read in another encoding than its author meant shows here first.
    WriteErr("scalectl: " + GoodsFileFormText(command.File, source.Form) + "\n");
    if (!sound) RefuseGoodsFile(command.File, problems, source.Form);
    // --from: the send begins at the row of that goods number; the report counts in the file.
    for (const TGoodsRow& row : source.Rows)
        source.Numbers.push_back(row.Number);
    if (command.From != 0) {
        while (source.FirstSent < source.Rows.size() && source.Rows[source.FirstSent].Number != command.From)
            ++source.FirstSent;
        if (source.FirstSent == source.Rows.size())
            throw EScaleCtl(TExitCode::Usage, Say(TText::SendFromMissing, {std::to_string(command.From)}));
        source.Rows.erase(source.Rows.begin(), source.Rows.begin() + long(source.FirstSent));
    }
    return source;
}

void RefuseGoodsFile(const std::string& path, const std::vector<TCsvProblem>& found, const TGoodsFileForm& form,
                     const std::function<void(const std::string&)>& lines) {
    const std::string message = ProblemListText(path, found, form.UnlistedProblems);
    if (lines)
        lines(message);
    else
        WriteErr(message);
    throw EScaleCtl(TExitCode::BadCsv, Say(TText::GoodsBadRows));
}

namespace {

// The send proper: one operation per entry, so that a stop asked for (Ctrl-C) comes between two
// entries and never inside one; the line waits for the next entry only the hop between two
// operations. The failure and stop reports count in the whole send.
void SendEachEntry(TScaleSession& session, const TSendSource& source, const TCommand& command, TScaleWatch& watch,
                   unsigned parts, int lineCount) {
    const std::vector<TGoodsRow>& rows = source.Rows;
    const bool lines = (parts & LinesPart) != 0;
    const std::string datePattern = ShortDatePattern();
    TEntryTicks tick(watch);
    for (size_t i = 0; i < rows.size(); ++i) {
        session.CallProc(L"Очистить");
        StoreGoods(session, rows[i], lines, lineCount, datePattern);
        std::wstring data;
        try {
            data = session.Run(L"ОтправитьТовары", L"SendGoodsEnd", {VInt(static_cast<LONG>(parts))},
                               SingleTimeoutMs, tick.Function(), true);
        } catch (const EScaleCtl& e) {
            watch.Seconds = Now() - watch.TransferStart;
            if (e.Code == TExitCode::Interrupted) {
                watch.Interrupted = true;
                watch.EntriesWhole = static_cast<unsigned>(i);
                watch.ResumeNumber = rows[i].Number;
                const std::string resume =
                    watch.Resume ? watch.Resume(rows[i].Number) : ResumeSendCommand(command, rows[i].Number);
                throw EScaleCtl(e.Code, SendInterruptedReport(i, source.Numbers, source.FirstSent, resume));
            }
            TBilancoFailure failure = session.LastFailure();
            const bool wholeInClose = failure.Operation != boSend && session.EndedInTheClose();
            if (wholeInClose && i + 1 == rows.size()) {
                data = L"1";  // the last entry ended whole: the send is done
            } else {
                if (wholeInClose) failure = StoppedBeforeNext(boSend, rows[i + 1].Number);
                if (failure.Operation != boSend) throw;
                // The operation's counts are of its one entry; the report counts in the whole send.
                failure.EntriesDone += static_cast<uint32_t>(i);
                failure.EntryIndex += static_cast<uint32_t>(i);
                failure.EntriesTotal = static_cast<uint32_t>(rows.size());
                watch.Stopped = failure;
                const std::string resume =
                    watch.Resume ? watch.Resume(failure.GoodsNumber) : ResumeSendCommand(command, failure.GoodsNumber);
                ThrowStopped(e, SendStoppedReport(failure, source.Numbers, source.FirstSent, resume));
            }
        }
        if (data != L"1")
            throw EScaleCtl(TExitCode::ScaleFailed, Say(TText::SendEndedWith, {Utf8(data), "1"}));
        tick.BetweenEntries();
    }
}

}  // namespace

unsigned SendToScale(TScaleSession& session, const TSendSource& source, const TCommand& command, TScaleWatch& watch) {
    const std::vector<TGoodsRow>& rows = source.Rows;
    unsigned parts = command.Parts;
    session.OpenPort();
    int lineCount = 0;
    unsigned withLines = 0;  // rows whose information lines --parts leaves out
    if (parts & LinesPart) {
        std::string format;
        lineCount = ReadInfoLineCount(session, format);
        const std::vector<TCsvProblem> problems = InfoLineProblems(rows, lineCount, &source.Form);
        if (!problems.empty()) RefuseInfoLines(command, source, format, lineCount, problems, watch);
        if (lineCount == 0) {
            parts &= ~LinesPart;
            Notice(watch, Say(TText::NoInfoLinesSent, {format}));
            if (parts == 0) throw EScaleCtl(TExitCode::Usage, Say(TText::NothingToSend));
        }
    } else {
        for (const TGoodsRow& row : rows)
            withLines += InfoLineProblems({row}, 0).empty() ? 0 : 1;
    }

    // The whole list is built and checked in the component before the first byte goes out.
    const std::string datePattern = ShortDatePattern();
    const bool lines = (parts & LinesPart) != 0;
    session.CallProc(L"Очистить");
    for (const TGoodsRow& row : rows)
        StoreGoods(session, row, lines, lineCount, datePattern);
    for (const TGoodsRow& row : rows) {
        if (session.Call(L"ПолучитьТовар", {VInt(static_cast<LONG>(row.Number))}) != 1)
            throw EScaleCtl(TExitCode::BadCsv,
                            ProblemText({row.Line, ColumnNameIn(&source.Form, "number"), Say(TText::EntryLost)}));
        std::string shown;
        const std::string column = FirstDifference(row, CurrentGoods(session), lines, lineCount, shown);
        if (!column.empty())
            throw EScaleCtl(TExitCode::BadCsv, ProblemText({row.Line, ColumnNameIn(&source.Form, column.c_str()),
                                                            Say(TText::EntryKeptOther, {shown})}));
    }

    const TTransferPlan plan{static_cast<unsigned>(rows.size()), (parts & MainPart) != 0,
                             lines ? static_cast<unsigned>(lineCount) : 0u, false};
    watch.Plan = plan;
    watch.TransferStart = Now();
    SendEachEntry(session, source, command, watch, parts, lineCount);
    watch.Seconds = Now() - watch.TransferStart;
    // A notice, not a failure: the main records went as asked and the scale keeps its lines.
    if (withLines > 0) watch.LinesLeftOut = withLines;
    return static_cast<unsigned>(rows.size());
}

void RunGoodsSend(const TCommand& command) {
    const TSendSource source = ReadSendSource(command);
    TScaleSession session(command);
    TScaleWatch watch;
    TProgress progress(command, Say(TText::Sending), watch.Plan);
    watch.Tick = [&](double elapsed) { progress(elapsed); };
    unsigned sent = 0;
    try {
        sent = SendToScale(session, source, command, watch);
    } catch (...) {
        progress.Wipe();
        throw;
    }
    progress.Wipe();
    WriteOut(SentText(sent, session.Where(), watch.Seconds) + "\n");
    if (watch.LinesLeftOut > 0) WriteErr("scalectl: " + InfoLinesNotSentText(watch.LinesLeftOut) + "\n");
}
