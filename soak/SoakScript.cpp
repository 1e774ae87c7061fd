#include "SoakScript.h"
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include "HostObjects.h"
#include "Variants.h"

using namespace NVirtualScaleClient;

namespace {

constexpr DWORD EndBoundMs = 10000;  // no operation of the soak may take longer to end
// The two tables run in parallel: entry f of the second holds the bytes for text f of the first,
// the letter counted from A and then the number, so B50 is {1, 50}. A new format needs an entry in
// both and a wider draw in Prepare.
const wchar_t* const Formats[] = {L"A40", L"A90", L"B30", L"B50", L"C70", L"D0"};
const uint8_t FormatBytes[][2] = {{0, 40}, {0, 90}, {1, 30}, {1, 50}, {2, 70}, {3, 0}};

// Widens byte by byte, which is right for ASCII only; the texts made by Ascii() keep to that.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Fills the whole field: a short text is padded with zeros and a longer one is cut. A text of
// exactly the field's width gets no closing zero, so readers must limit themselves to the width.
// The record must already reach offset + width.
void PutText(std::vector<uint8_t>& record, size_t offset, size_t width, const std::string& text) {
    for (size_t i = 0; i < width; ++i)
        record[offset + i] = i < text.size() ? uint8_t(text[i]) : 0;
}

}  // namespace

TSoak::TSoak(THost& host, TVirtualScale& scale, int com, uint32_t seed, bool quiet)
    : Host(host), Scale(scale), Com(com), Quiet(quiet), Rng(seed) {
    // This draws from Rng and throws if the component or its port is not to be had, so a
    // constructed object is ready for its first operation.
    NewComponent();
}

int TSoak::Random(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng); }

std::string TSoak::Ascii(int length) {
    std::string s;
    for (int i = 0; i < length; ++i)
        s += char(Random('A', 'Z'));
    return s;
}

// Only counts and reports; the run goes on. The flush gets the line out even if the process dies
// right after it.
void TSoak::Violation(int turn, const std::string& what) {
    ++ViolationCount;
    std::printf("VIOLATION at operation %d: %s\n", turn, what.c_str());
    std::fflush(stdout);
}

LONG TSoak::Int(const std::wstring& name) { return Component->Get(name).Int(); }
std::wstring TSoak::Text(const std::wstring& name) { return Component->Get(name).Text(); }
void TSoak::Set(const std::wstring& name, const TVariant& value) { Component->Set(name, value); }

void TSoak::NewComponent() {
    // The old component is released first, so that the two do not compete for the same port.
    Component.reset();
    Component = Host.CreateComponent();
    if (!Component) throw std::runtime_error("the component could not be created");
    // OwnEvents counts by this pointer, so EventsSeen has to be taken afresh after a change of
    // component, as Complete does.
    Connection = &Component->Connection();
    Set(L"НомерВесов", VInt(1));
    Set(L"ОтображатьИконку", VInt(Random(0, 3)));
    OpenPort();
}

// Fifty tries with a 100 ms pump after each failed one give about five seconds, plus the time of
// the calls. After that the exception ends the run, since no operation can start without the port.
void TSoak::OpenPort() {
    // After an unplug the scale comes back on a new pseudo-terminal a moment later.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (Component->Call(L"ОткрытьПорт", {VInt(Com)}).Int(0) == 1) return;
        Host.Pump(100);
    }
    throw std::runtime_error("the port did not open again");
}

std::wstring TSoak::MethodOf(TKind kind) const {
    // Indexed by TKind's value, so the order must follow the enum here and in EventOf: Send is 7
    // and gives ОтправитьТовары here and SendGoodsEnd there. TKind::Count has no entry and must
    // not be passed.
    static const wchar_t* const names[] = {L"ПолучитьТекущийВес",
                                           L"ПолучитьПараметрыКлавиатуры",
                                           L"УстановитьПараметрыКлавиатуры",
                                           L"ПолучитьФорматЭтикетки",
                                           L"УстановитьФорматЭтикетки",
                                           L"ПолучитьПараметрыЭтикетки",
                                           L"УстановитьПараметрыЭтикетки",
                                           L"ОтправитьТовары",
                                           L"ПринятьТовары"};
    return names[int(kind)];
}

std::wstring TSoak::EventOf(TKind kind) const {
    static const wchar_t* const names[] = {L"GetCurrentWeightEnd", L"GetKeysEnd",        L"SetKeysEnd",
                                           L"GetLabelFormatEnd",   L"SetLabelFormatEnd", L"GetLabelParamsEnd",
                                           L"SetLabelParamsEnd",   L"SendGoodsEnd",      L"ReceiveGoodsEnd"};
    return names[int(kind)];
}

TSoak::TPlan TSoak::Choose() {
    TPlan plan;
    plan.Kind = TKind(Random(0, int(TKind::Count) - 1));
    // OnlyKind is a TKind value from 0 to 8; a negative one leaves the random choice standing. The
    // draw above is made in either case.
    if (OnlyKind >= 0) plan.Kind = TKind(OnlyKind);
    if (plan.Kind == TKind::Send || plan.Kind == TKind::Receive) {
        plan.Goods = Random(1, 4);
        plan.First = Random(0, 65535);
        // Parts is a set of bits: 2 adds the information lines and 4 the total, while the main
        // record is part of every choice.
        static const uint8_t sendParts[] = {1, 3}, receiveParts[] = {1, 3, 7};
        plan.Parts = plan.Kind == TKind::Send ? sendParts[Random(0, 1)] : receiveParts[Random(0, 2)];
        // One exchange for the main record, four for the lines and one for the total: three goods
        // with Parts 7 make 3 * (1 + 4 + 1) = 18. InjectFault picks the exchange to disturb from
        // this range, so a figure too high would leave some faults unused.
        int perEntry = 1 + ((plan.Parts & 2) ? 4 : 0) + ((plan.Parts & 4) ? 1 : 0);
        plan.Exchanges = plan.Goods * perEntry;
    }
    int roll = Random(1, 100);
    if (Undisturbed) return plan;
    // Of 100 rolls, 12 give a fault, 2 a close and 1 a Done. Roll 16 unplugs only one time in
    // four, about once in 400 operations, and the rest run undisturbed.
    if (roll <= 12)
        plan.Disruption = TDisruption::Fault;
    else if (roll <= 14)
        plan.Disruption = TDisruption::CloseInMiddle;
    else if (roll <= 15)
        plan.Disruption = TDisruption::DoneInMiddle;
    else if (roll == 16 && Random(0, 3) == 0)
        plan.Disruption = TDisruption::Unplug;
    return plan;
}

// Puts what the operation moves in place: on the scale for reads, in the component for writes.
void TSoak::Prepare(TPlan& plan) {
    switch (plan.Kind) {
    case TKind::Weight:
        ExpectedWeight = uint32_t(Random(0, 0xFFFFFF));
        Scale.SetWeight(ExpectedWeight);
        break;
    case TKind::GetKeys:
    case TKind::SetKeys: {
        ExpectedKeys.assign(126, 0);
        for (auto& b : ExpectedKeys)
            b = uint8_t(Random(0, 255));
        if (plan.Kind == TKind::GetKeys) {
            Scale.SetKeyTable(ExpectedKeys);
        } else {
            for (int k = 1; k <= 63; ++k)
                Component->CallProc(
                    L"УстановитьНомерНаКлавише",
                    {VInt(k), VInt(ExpectedKeys[size_t(2 * k - 2)] | (ExpectedKeys[size_t(2 * k - 1)] << 8))});
        }
        break;
    }
    case TKind::GetFormat:
    case TKind::SetFormat: {
        int f = Random(0, 5);
        ExpectedFormat = {FormatBytes[f][0], FormatBytes[f][1]};
        ExpectedFormatText = Formats[f];
        if (plan.Kind == TKind::GetFormat)
            Scale.SetLabelFormat(ExpectedFormat);
        else
            Set(L"ФорматЭтикетки", VText(Formats[f]));
        break;
    }
    case TKind::GetParams:
    case TKind::SetParams: {
        ExpectedParams.assign(106, 0);
        for (int i = 0; i < 6; ++i)
            ExpectedParams[size_t(i)] = uint8_t(Random(0, 255));
        std::string mark = Ascii(4), a1 = Ascii(Random(0, 24)), a2 = Ascii(Random(0, 24));
        PutText(ExpectedParams, 6, 4, mark);
        PutText(ExpectedParams, 10, 24, a1);
        PutText(ExpectedParams, 34, 24, a2);
        if (plan.Kind == TKind::GetParams) {
            Scale.SetLabelParams(ExpectedParams);
        } else {
            static const wchar_t* const numbers[] = {L"НомерОтдела",       L"НомерОтделаШтучного",
                                                     L"ТипШтриховогоКода", L"ПечататьДату",
                                                     L"ПечататьЦену",      L"ПечататьЗнакСертификации"};
            for (int i = 0; i < 6; ++i)
                Set(numbers[i], VInt(ExpectedParams[size_t(i)]));
            Set(L"ТекстПодЗнаком", VText(Wide(mark)));
            Set(L"Рекламная1", VText(Wide(a1)));
            Set(L"Рекламная2", VText(Wide(a2)));
            Set(L"НаименованиеПустогоТовара1", VText(L""));
            Set(L"НаименованиеПустогоТовара2", VText(L""));
        }
        break;
    }
    case TKind::Send:
    case TKind::Receive: PrepareGoods(plan); break;
    case TKind::Count: break;
    }
}

// The goods a send or a receive moves: random entries in the component for a send (each number
// once), on the scale for a receive.
void TSoak::PrepareGoods(const TPlan& plan) {
    Set(L"ФорматЭтикетки", VText(L"B5"));  // four information lines
    ExpectedGoods.clear();
    if (plan.Kind == TKind::Send) Component->CallProc(L"Очистить");
    for (int g = 0; g < plan.Goods; ++g) {
        TEntry e;
        e.Number = plan.Kind == TKind::Send ? Random(1, 999) : (plan.First + g) & 0xFFFF;
        if (plan.Kind == TKind::Send) {
            bool taken = false;
            for (const TEntry& other : ExpectedGoods)
                taken |= other.Number == e.Number;
            if (taken) {
                --g;
                continue;
            }
        }
        e.Main.assign(61, 0);
        e.Main[0] = uint8_t(Random(0, 255));
        e.Main[1] = uint8_t(Random(0, 255));
        uint32_t code = uint32_t(Random(0, 0xFFFFFF)), priceUnits = uint32_t(Random(0, 160000));
        uint32_t price = priceUnits * 100;
        uint16_t tare = uint16_t(Random(0, 65535)), life = uint16_t(Random(1, 65535));
        for (int i = 0; i < 3; ++i)
            e.Main[size_t(2 + i)] = uint8_t(code >> (8 * i));
        for (int i = 0; i < 3; ++i)
            e.Main[size_t(5 + i)] = uint8_t(price >> (8 * i));
        e.Main[8] = uint8_t(tare);
        e.Main[9] = uint8_t(tare >> 8);
        e.Main[10] = uint8_t(life);
        e.Main[11] = uint8_t(life >> 8);
        std::string name1 = Ascii(Random(1, 24)), name2 = Ascii(Random(0, 24));
        PutText(e.Main, 13, 24, name1);
        PutText(e.Main, 37, 24, name2);
        int lines = Random(0, 4);
        for (int l = 0; l < lines; ++l)
            e.Lines.push_back(Ascii(Random(0, 48)));
        e.Total = uint32_t(Random(0, 0xFFFFFF));
        if (plan.Kind == TKind::Receive) {
            Scale.SetGoodsMain(e.Number, e.Main);
            for (int l = 1; l <= 4; ++l) {
                std::vector<uint8_t> line(48, 0);
                if (l <= lines) PutText(line, 0, 48, e.Lines[size_t(l - 1)]);
                Scale.SetGoodsLine(e.Number, l, line);
            }
            Scale.SetGoodsTotal(e.Number, {uint8_t(e.Total), uint8_t(e.Total >> 8), uint8_t(e.Total >> 16)});
        } else {
            Set(L"НомерТовара", VInt(e.Number));
            Set(L"ВидТовара", VInt(e.Main[0]));
            Set(L"ГрупповойКод", VInt(e.Main[1]));
            Set(L"КодТовара", VInt(LONG(code)));
            Set(L"ЦенаТовара", VInt(LONG(priceUnits)));
            Set(L"МассаТары", VInt(tare));
            Set(L"СрокГодности", VInt(life));
            Set(L"Наименование1", VText(Wide(name1)));
            Set(L"Наименование2", VText(Wide(name2)));
            THostValueList& list = Host.NewValueList();
            for (const std::string& line : e.Lines)
                list.Add(*VText(Wide(line)).Ptr());
            Set(L"Информация", VDispatch(&list));
            Component->Call(L"ЗаписатьТовар");
        }
        ExpectedGoods.push_back(e);
    }
}

// The kind is printed as its number, the same one OnlyKind takes, so a failing kind can be run
// alone.
std::string TSoak::Describe(const TPlan& plan) const {
    static const char* const disruptions[] = {"no fault", "fault", "close in the middle", "Done in the middle",
                                              "unplug"};
    std::string text = "operation " + std::to_string(int(plan.Kind)) + " (" + disruptions[int(plan.Disruption)];
    if (!LastFault.empty()) text += ": " + LastFault;
    return text + ")";
}

void TSoak::InjectFault(const TPlan& plan) {
    static const TFaultStep steps[] = {TFaultStep::AddressAck, TFaultStep::CommandAck, TFaultStep::HeaderAck,
                                       TFaultStep::Data, TFaultStep::End};
    bool goods = plan.Kind == TKind::Send || plan.Kind == TKind::Receive;
    TFaultStep step = steps[Random(0, 4)];
    // Only goods operations keep the HeaderAck step; for the others the fault moves to the end of
    // the exchange.
    if (!goods && step == TFaultStep::HeaderAck) step = TFaultStep::End;
    // Counted from 1. An operation with a single exchange is always hit in that one.
    unsigned nth = unsigned(Random(1, plan.Exchanges));
    ++FaultCount;
    TFaultAction action;
    if (plan.Disruption == TDisruption::Unplug) {
        action = TFaultAction::Unplug(step, 300);
    } else {
        // Six equally likely faults, two of them delays: one of 650 or 950 ms, the other of 1 to
        // 300 ms. A delay need not make the operation fail, so Complete accepts either outcome
        // after a fault.
        switch (Random(0, 5)) {
        case 0: action = TFaultAction::Silence(step); break;
        case 1:
            action =
                TFaultAction::Wrong(step == TFaultStep::Data ? TFaultStep::End : step, uint8_t(Random(0x20, 0x30)));
            break;
        case 2: action = TFaultAction::Cut(unsigned(Random(0, 40))); break;
        case 3: action = TFaultAction::Burst(step); break;
        case 4: action = TFaultAction::Delay(step, unsigned(Random(0, 1) ? 650 : 950)); break;
        default: action = TFaultAction::Delay(step, unsigned(Random(1, 300))); break;
        }
    }
    Scale.AddFault(action, nth);
    LastFault = action.Words + " at exchange " + std::to_string(nth);
}

// Looks at the side opposite to the one Prepare filled: the component after a read, the scale
// after a write. It stops at the first difference, so one operation adds at most one violation
// here. In the one-line cases fail() runs only when the comparison before it is false.
bool TSoak::Verify(const TPlan& plan, int turn) {
    auto fail = [&](const std::string& what) {
        Violation(turn, Describe(plan) + ": " + what);
        return false;
    };
    switch (plan.Kind) {
    case TKind::Weight: return Int(L"ТекущийВес") == LONG(ExpectedWeight) || fail("weight differs from the scale's");
    case TKind::GetKeys:
        for (int k = 1; k <= 63; ++k) {
            LONG expected = ExpectedKeys[size_t(2 * k - 2)] | (ExpectedKeys[size_t(2 * k - 1)] << 8);
            if (Component->Call(L"ПолучитьНомерНаКлавише", {VInt(k)}).Int() != expected)
                return fail("key table differs");
        }
        return true;
    case TKind::SetKeys: return Scale.KeyTable() == ExpectedKeys || fail("the scale's key table differs");
    case TKind::GetFormat: return Text(L"ФорматЭтикетки") == ExpectedFormatText || fail("label format differs");
    case TKind::SetFormat: return Scale.LabelFormat() == ExpectedFormat || fail("the scale's label format differs");
    case TKind::GetParams:
        // A 24-letter text at 10 has no zero of its own, so the string built from it runs on into
        // the next field; substr cuts it back to 24. Byte 58 is zero, which ends the scan inside
        // the record.
        return (Int(L"НомерОтдела") == ExpectedParams[0] && Int(L"ПечататьЗнакСертификации") == ExpectedParams[5] &&
                Text(L"ТекстПодЗнаком") == Wide(std::string(ExpectedParams.begin() + 6, ExpectedParams.begin() + 10)) &&
                Text(L"Рекламная1") ==
                    Wide(std::string(reinterpret_cast<const char*>(&ExpectedParams[10])).substr(0, 24))) ||
               fail("label parameters differ");
    case TKind::SetParams: return Scale.LabelParams() == ExpectedParams || fail("the scale's label parameters differ");
    case TKind::Send:
        for (const TEntry& e : ExpectedGoods) {
            if (Scale.GoodsMain(e.Number) != e.Main) return fail("the scale's main record differs");
            // Without this bit the lines were no part of the operation, so the scale's lines are
            // left out of the comparison. A line the entry lacks must be 48 zeros.
            if (plan.Parts & 2) {
                for (int l = 1; l <= 4; ++l) {
                    std::vector<uint8_t> line(48, 0);
                    if (l <= int(e.Lines.size())) PutText(line, 0, 48, e.Lines[size_t(l - 1)]);
                    if (Scale.GoodsLine(e.Number, l) != line) return fail("the scale's information line differs");
                }
            }
        }
        return true;
    case TKind::Receive: {
        if (Component->Call(L"ВыбратьТовары").Int() != 1) return fail("nothing received");
        for (const TEntry& e : ExpectedGoods) {
            // Each call moves on to the next entry and fills the properties read below, so the
            // entries must come in the order of ExpectedGoods, the wrapped one last.
            if (Component->Call(L"ПолучитьТовар").Int() != 1) return fail("an entry is missing");
            uint32_t code = e.Main[2] | (e.Main[3] << 8) | (uint32_t(e.Main[4]) << 16);
            std::string name(reinterpret_cast<const char*>(&e.Main[13]), 24);
            // With all 24 bytes in use find() gives npos, and substr then keeps the whole name.
            name = name.substr(0, name.find('\0'));
            if (Int(L"НомерТовара") != e.Number || Int(L"КодТовара") != LONG(code) ||
                Text(L"Наименование1") != Wide(name))
                return fail("a received entry differs");
            if ((plan.Parts & 4) && Int(L"ИтоговыйВес") != LONG(e.Total)) return fail("a received total differs");
            if (plan.Parts & 2) {
                TCallResult info = Component->Get(L"Информация");
                THostValueList* list =
                    info.Type() == VT_DISPATCH ? Host.FindValueList(info.Value.Ptr()->pdispVal) : nullptr;
                // A value that is not one of the host's lists gives an empty vector and so fails
                // the count of four. Four lines are expected even if the entry has fewer; only
                // those it has are compared by text.
                std::vector<std::wstring> got = list ? list->Texts() : std::vector<std::wstring>();
                if (got.size() != 4) return fail("received information lines missing");
                for (size_t l = 0; l < e.Lines.size(); ++l)
                    if (got[l] != Wide(e.Lines[l])) return fail("a received information line differs");
            }
        }
        return true;
    }
    case TKind::Count: break;
    }
    return true;
}

// The host records the events of all its components together, so those of other connections are
// passed over.
size_t TSoak::OwnEvents() const {
    size_t n = 0;
    for (const THostEvent& e : Host.Events())
        if (e.Connection == Connection) ++n;
    return n;
}

const THostEvent& TSoak::OwnEvent(size_t index) const {
    // The index is lowered only for events of this connection, because && stops before it for the
    // others. Index 1 therefore means this component's second event, however many foreign ones lie
    // between.
    for (const THostEvent& e : Host.Events())
        if (e.Connection == Connection && index-- == 0) return e;
    throw std::out_of_range("no such event");
}

void TSoak::Settle() {
    Host.Pump(100);
    if (OwnEvents() != EventsSeen) {
        Violation(0, "an event arrived after its operation had ended");
        // Taken over so that the same late event is not reported again. Turn 0 in the report
        // stands for a check outside any operation.
        EventsSeen = OwnEvents();
    }
}

void TSoak::CheckQuiet(int turn) {
    if (OwnEvents() != EventsSeen) Violation(turn, "a second or late event arrived for the previous operation");
}

void TSoak::RunOne(int turn) {
    // Must come before the records are cleared, since a late event would vanish with them.
    CheckQuiet(turn);
    // The host's own records would grow with the run and hide what the component does.
    Host.ClearRecords();
    Host.DropUnusedValueLists();
    ForgetEvents();
    if (Begin(turn)) Complete(turn);
}

bool TSoak::Begin(int turn) {
    // The mark against which Complete counts: whatever comes after it belongs to this operation.
    EventsSeen = OwnEvents();
    Current = Choose();
    TPlan& plan = Current;
    // Cleared before a new fault is chosen, or Describe would show an earlier one for an
    // undisturbed operation.
    LastFault.clear();
    Prepare(plan);
    if (plan.Disruption == TDisruption::Fault || plan.Disruption == TDisruption::Unplug) InjectFault(plan);

    std::vector<TVariant> args;
    if (plan.Kind == TKind::Send) args = {VInt(plan.Parts)};
    if (plan.Kind == TKind::Receive) args = {VInt(plan.First), VInt(plan.Goods), VInt(plan.Parts)};
    // Taken after the preparation, so that only the operation itself counts against the time
    // bound.
    Started = std::chrono::steady_clock::now();
    if (Component->Call(MethodOf(plan.Kind), args).Int(0) != 1) {
        Violation(turn, "the operation was refused on an idle, open port");
        // The operation never ran, so its fault is still waiting and would hit the next one.
        Scale.ClearFaults();
        return false;
    }
    return true;
}

void TSoak::Complete(int turn) {
    const TPlan& plan = Current;
    const std::wstring event = EventOf(plan.Kind);
    if (plan.Disruption == TDisruption::CloseInMiddle || plan.Disruption == TDisruption::DoneInMiddle) {
        // A random wait of up to 30 ms lets the close or Done strike at different points of the
        // operation, even after its end.
        Host.Pump(DWORD(Random(0, 30)));
        if (plan.Disruption == TDisruption::CloseInMiddle)
            Component->CallProc(L"ЗакрытьПорт");
        else
            Component->Done();
        // The event must have been sent by the time the close or Done returns.
        if (OwnEvents() != EventsSeen + 1) Violation(turn, "no single event by the end of the close");
    } else {
        // Returns at the first event or when the bound is reached; the count below tells the two
        // apart.
        Host.WaitUntil([&] { return OwnEvents() > EventsSeen; }, EndBoundMs);
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Started).count();
    const size_t got = OwnEvents() - EventsSeen;
    if (got == 0) {
        Violation(turn, "no event within " + std::to_string(EndBoundMs) + " ms");
    } else {
        // Copied, since the calls that follow can make the host record more events.
        const THostEvent e = OwnEvent(EventsSeen);
        if (got > 1) Violation(turn, "more than one event");
        if (e.Name != event) Violation(turn, Describe(plan) + ": the event has the wrong name");
        if (ms > EndBoundMs) Violation(turn, "the operation took " + std::to_string(int(ms)) + " ms");
        // "-1" as the event's data means failure. With a disruption that is an accepted end and is
        // counted; without one it is a violation. Any other data counts as success and is
        // verified, disruption or not.
        if (e.Data == L"-1") {
            if (plan.Disruption == TDisruption::None)
                Violation(turn, Describe(plan) + ": an undisturbed operation failed");
            else
                ++FailedCount;
            // A failed operation must leave no goods to select. After Done the component can no
            // longer be asked.
            if (plan.Disruption != TDisruption::DoneInMiddle && Component->Call(L"ВыбратьТовары").Int() != 0)
                Violation(turn, "the goods list survived a failure");
        } else if (plan.Disruption == TDisruption::DoneInMiddle) {
            ++SucceededCount;  // the component is gone; there is nothing left to read back
        } else if (Verify(plan, turn)) {
            ++SucceededCount;
        }
    }
    EventsSeen = OwnEvents();
    // A fault whose exchange was never reached would otherwise strike a later operation.
    Scale.ClearFaults();
    if (plan.Disruption == TDisruption::DoneInMiddle) {
        NewComponent();
        // The count now goes by the new component's connection, so the old mark no longer applies.
        EventsSeen = OwnEvents();
    } else if (plan.Disruption == TDisruption::CloseInMiddle || plan.Disruption == TDisruption::Unplug) {
        // The port has to be open again before the next Begin, which reports a refused call as a
        // violation. After an unplug the component still holds the lost port, so it is closed
        // first, and OpenPort retries until the scale is back.
        Component->CallProc(L"ЗакрытьПорт");
        if (plan.Disruption == TDisruption::Unplug) Host.Pump(400);
        OpenPort();
    }
    if (!Quiet && turn % 100 == 0) std::printf("  operation %d: %d violations\n", turn, ViolationCount);
}
