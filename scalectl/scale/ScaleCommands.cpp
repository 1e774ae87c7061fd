// weight, keys get|set, label get|set.
#include <algorithm>
#include "Commands.h"
#include "Console.h"
#include "CsvDialect.h"
#include "ScaleSession.h"
#include "Settings.h"
#include "Texts.h"
#include "Transfers.h"

namespace {

// The items of `set`, from the arguments or from --file. Throws EScaleCtl(Usage / FileIo).
std::vector<TAssignment> Assignments(const TCommand& command) {
    // Arguments are used only when no file is named. Either way a bad item throws, so no partial
    // list is returned.
    std::vector<TAssignment> items;
    std::string why;
    if (command.File.empty()) {
        if (!AssignmentsOfArguments(command.Assignments, items, why))
            throw EScaleCtl(TExitCode::Usage, Say(TText::NothingSent, {why}));
        return items;
    }
    std::string bytes;
    if (!ReadWholeFile(command.File, bytes, why)) throw EScaleCtl(TExitCode::FileIo, why);
    // Notepad on a Russian Windows saves "ANSI", code page 1251; the tool's own output is UTF-8.
    TTextEncoding used = TTextEncoding::Auto;
    const bool read = AssignmentsOfFileBytes(bytes, command.Encoding, command.File, items, why, used);
    // Written before the result is looked at, so a user whose file is refused still learns which
    // encoding it was read as.
    WriteErr("scalectl: " + Say(TText::FileReadAsPlain, {command.File, EncodingText(used)}) + "\n");
    if (!read) throw EScaleCtl(TExitCode::Usage, Say(TText::NothingSent, {why}));
    return items;
}

}  // namespace

// Run returns only once the end event has come without the failure value, so the property is read
// after the scale's answer; a failure throws before anything is written out.
void RunWeight(const TCommand& command) {
    TScaleSession session(command);
    session.OpenPort();
    session.Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd", {}, SingleTimeoutMs);
    WriteOut(std::to_string(session.Get(L"ТекущийВес").Int()) + "\n");
}

void RunKeysGet(const TCommand& command) {
    TScaleSession session(command);
    session.OpenPort();
    session.Run(L"ПолучитьПараметрыКлавиатуры", L"GetKeysEnd", {}, SingleTimeoutMs);
    std::string text;
    // These calls read the table fetched by the Run above and wait for no event. The lines are
    // gathered first, so a failing call leaves no half table on the output.
    for (int key = 1; key <= KeyCount; ++key)
        text += std::to_string(key) + "=" + std::to_string(session.Call(L"ПолучитьНомерНаКлавише", {VInt(key)})) + "\n";
    WriteOut(text);
}

// Needs no session, so bad input is refused before the component is loaded or the port opened.
std::map<int, unsigned> KeysOfCommand(const TCommand& command) {
    std::map<int, unsigned> keys;
    std::string why;
    if (!ParseKeyAssignments(Assignments(command), keys, why))
        throw EScaleCtl(TExitCode::Usage, Say(TText::NothingSent, {why}));
    return keys;
}

// Opens the port itself and leaves the closing to the session. Up to the last Run only the
// component's copy of the table changes, so a throw before it leaves the scale's own table as it
// was.
std::string SetKeysOn(TScaleSession& session, const std::map<int, unsigned>& keys) {
    session.OpenPort();
    // The whole table goes back to the scale, so the keys not given keep what the scale holds.
    session.Run(L"ПолучитьПараметрыКлавиатуры", L"GetKeysEnd", {}, SingleTimeoutMs);
    // Counted before the writes below, after which old and new could not be told apart. If the
    // scale holds 1=5 and 2=7, and 1=5 and 2=9 are given, changed is 1 and keys.size() is 2.
    unsigned changed = 0;
    for (const auto& [key, goods] : keys)
        changed += session.Call(L"ПолучитьНомерНаКлавише", {VInt(key)}) != static_cast<LONG>(goods) ? 1 : 0;
    for (const auto& [key, goods] : keys)
        session.CallProc(L"УстановитьНомерНаКлавише", {VInt(key), VInt(static_cast<LONG>(goods))});
    for (const auto& [key, goods] : keys)
        if (session.Call(L"ПолучитьНомерНаКлавише", {VInt(key)}) != static_cast<LONG>(goods))
            throw EScaleCtl(TExitCode::ScaleFailed,
                            Say(TText::KeyNotKept, {std::to_string(goods), std::to_string(key)}));
    session.Run(L"УстановитьПараметрыКлавиатуры", L"SetKeysEnd", {}, SingleTimeoutMs);
    return KeysWrittenText(changed, static_cast<unsigned>(keys.size()));
}

void RunKeysSet(const TCommand& command) {
    const std::map<int, unsigned> keys = KeysOfCommand(command);
    TScaleSession session(command);
    WriteOut(SetKeysOn(session, keys) + "\n");
}

void RunLabelGet(const TCommand& command) {
    TScaleSession session(command);
    session.OpenPort();
    session.Run(L"ПолучитьФорматЭтикетки", L"GetLabelFormatEnd", {}, SingleTimeoutMs);
    // Format and parameters are separate requests, and the loop below reads properties of both, so
    // both must have ended first.
    session.Run(L"ПолучитьПараметрыЭтикетки", L"GetLabelParamsEnd", {}, SingleTimeoutMs);
    std::string text;
    for (const TLabelSetting& setting : LabelSettings()) {
        TCallResult value = session.Get(setting.Property);
        text += std::string(setting.Key) + "=" +
                (setting.Kind == TLabelValueKind::Byte ? std::to_string(value.Int()) : Utf8(value.Text())) + "\n";
    }
    WriteOut(text);
}

std::vector<TLabelChange> LabelChangesOfCommand(const TCommand& command) {
    std::vector<TLabelChange> changes;
    std::string why;
    if (!ParseLabelAssignments(Assignments(command), changes, why)) {
        std::vector<std::string> problems;
        // Splits why at its line breaks; min turns a missing break into the end of the text. For
        // "a\nb", of size 3, from goes 0, 2, 4 and yields a and b.
        for (size_t from = 0; from <= why.size();) {
            const size_t end = std::min(why.find('\n', from), why.size());
            problems.push_back(why.substr(from, end - from));
            from = end + 1;
        }
        throw EScaleCtl(TExitCode::Usage, BadSettingsText(problems));
    }
    return changes;
}

std::string SetLabelOn(TScaleSession& session, const std::vector<TLabelChange>& changes) {
    // The format has a request of its own, so it is kept apart; if given twice, the last one
    // counts. The pointers lead into changes, which must outlive them.
    const TLabelChange* format = nullptr;
    std::vector<const TLabelChange*> params;
    for (const TLabelChange& change : changes) {
        if (change.Setting->Kind == TLabelValueKind::Format)
            format = &change;
        else
            params.push_back(&change);
    }

    session.OpenPort();
    // The parameters travel as one record: read it, change what was given, check, send it.
    if (!params.empty()) {
        session.Run(L"ПолучитьПараметрыЭтикетки", L"GetLabelParamsEnd", {}, SingleTimeoutMs);
        for (const TLabelChange* change : params) {
            const bool number = change->Setting->Kind == TLabelValueKind::Byte;
            // Set returns the component's complaint, empty when there is none, and the value is
            // read back as well. Numbers are compared as text, so Value must be plain decimal: 07
            // would come back as 7 and not match.
            const std::string problem = session.Set(
                change->Setting->Property, number ? VInt(std::stol(change->Value)) : VText(Wide(change->Value)));
            TCallResult kept = session.Get(change->Setting->Property);
            const std::string keptText = number ? std::to_string(kept.Int()) : Utf8(kept.Text());
            if (!problem.empty() || keptText != change->Value)
                throw EScaleCtl(
                    TExitCode::ScaleFailed,
                    Say(TText::SettingNotTaken, {change->Setting->Key, change->Value,
                                                 problem.empty() ? "" : Say(TText::InBrackets, {problem})}));
        }
    }
    if (format) {
        // The property takes no empty text; the component starts with the empty format (both
        // bytes 0), so for it nothing is set before the send.
        const std::string problem =
            format->Value.empty() ? std::string() : session.Set(L"ФорматЭтикетки", VText(Wide(format->Value)));
        // For an empty format this read is the only check that the component still holds the empty
        // one.
        if (!problem.empty() || Utf8(session.Get(L"ФорматЭтикетки").Text()) != format->Value)
            throw EScaleCtl(
                TExitCode::ScaleFailed,
                Say(TText::FormatNotTaken, {format->Value, problem.empty() ? "" : Say(TText::InBrackets, {problem})}));
        // The first write to the scale: a value refused above leaves its label settings untouched.
        // The parameters follow only if this request succeeds.
        session.Run(L"УстановитьФорматЭтикетки", L"SetLabelFormatEnd", {}, SingleTimeoutMs);
    }
    if (!params.empty()) session.Run(L"УстановитьПараметрыЭтикетки", L"SetLabelParamsEnd", {}, SingleTimeoutMs);
    return Say(!format          ? TText::WroteParams
               : params.empty() ? TText::WroteFormat
                                : TText::WroteFormatAndParams);
}

void RunLabelSet(const TCommand& command) {
    const std::vector<TLabelChange> changes = LabelChangesOfCommand(command);
    TScaleSession session(command);
    WriteOut(SetLabelOn(session, changes) + "\n");
}
