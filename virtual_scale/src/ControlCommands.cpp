/*
 * Answers one control line at a time. Handle splits it into words and resolves a leading "scale N"
 * to an engine; Dispatch then routes the rest by its first word to the get, set, fault or wirelog
 * handler, or answers it itself. Handlers check the words, act on the chosen scale or on the
 * target and its recorder, and return the finished reply built by Ok or Err. Parsers report bad
 * input by returning false, while exceptions thrown further down become ERR replies in Handle. No
 * state is kept here between lines: it lives behind the target and the scale engines.
 */
#include "ControlCommands.h"
#include "GoodsFields.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <sstream>
#include <vector>

#include "Hex.h"
#include "SlaveOpeners.h"

namespace NVirtualScale {

namespace {

using TWords = std::vector<std::string>;

// Kept as a single line without line breaks, because a reply is one line. The text is maintained
// by hand, so a new verb has to be added both here and in Dispatch.
const char HelpText[] =
    "ping reset quit help | get/set number|weight|keys|format|params|timing|adapter | get numbers|pty|pid|openers|second-openers | "
    "get goods G main|total|line L|fields|line L text | set goods G main|total|line L HEX | goods-written clear-goods | "
    "stats reset-stats | log clear-log | wirelog on|off|get|clear | turnaround reset-turnaround | "
    "fault add|list|clear | unplug [MS] | replug | hold | release | "
    "scale N get/set ...|goods-written|clear-goods|fault ...|log (one scale of the line)";

// Splits at runs of whitespace, so extra blanks do no harm and a blank line gives no words. There
// is no quoting: a value cannot contain a space.
TWords Split(const std::string& line) {
    TWords words;
    std::istringstream in(line);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// Accepts decimal digits only: no sign and no hex prefix. Ten digits make at most 9999999999,
// which fits unsigned long long, so the value cannot overflow before it is compared with limit,
// and after that the cast to 32 bits loses nothing. Leading zeros count towards the ten. out is
// written only on success.
bool ParseNumber(const std::string& text, std::uint32_t limit, std::uint32_t& out) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (value > limit) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

// Empty text gives a bare "OK" without a trailing space.
std::string Ok(const std::string& text = "") { return text.empty() ? "OK" : "OK " + text; }

std::string Err(const std::string& text) { return "ERR " + text; }

// Sets a fixed-size record from hex, or reports why not.
std::string SetRecord(TBytes& record, std::size_t size, const TWords& words, std::size_t at) {
    // The hex goes into a local first, so a bad word or a wrong size leaves record with its old
    // contents. The hex word must be the last one: for "set keys HEX" at is 2 and exactly three
    // words are accepted.
    TBytes bytes;
    if (words.size() != at + 1 || !ParseHex(words[at], bytes)) return Err("expected one hex record");
    if (bytes.size() != size) return Err("record must be " + std::to_string(size) + " bytes");
    record = bytes;
    return Ok();
}

// "goods G main|total|line L" starting at words[at]; picks the record in the entry.
struct TGoodsTarget {
    // After a successful parse exactly one of Main, Total and a non-zero Line is set, so the
    // handlers test for main and total and otherwise take it to be a line.
    std::uint16_t Number = 0;
    int Line = 0;  // 0 for main/total
    bool Main = false, Total = false;
    std::size_t Next = 0;  // index of the word after the selector
};

bool ParseGoodsTarget(const TWords& words, std::size_t at, TGoodsTarget& out, std::string& error) {
    std::uint32_t number = 0;
    if (words.size() <= at + 1 || !ParseNumber(words[at], 65535, number)) {
        error = "expected goods number 0..65535 and main|total|line L";
        return false;
    }
    out.Number = static_cast<std::uint16_t>(number);
    const std::string& kind = words[at + 1];
    if (kind == "main") {
        out.Main = true;
        out.Next = at + 2;
    } else if (kind == "total") {
        out.Total = true;
        out.Next = at + 2;
    } else if (kind == "line") {
        std::uint32_t line = 0;
        // ParseNumber has no lower limit, so zero is refused here. The handlers index Lines with
        // Line - 1, which would otherwise become -1.
        if (words.size() <= at + 2 || !ParseNumber(words[at + 2], InfoLineCount, line) || line == 0) {
            error = "line must be 1..12";
            return false;
        }
        out.Line = static_cast<int>(line);
        out.Next = at + 3;
    } else {
        error = "expected main, total or line L";
        return false;
    }
    return true;
}

std::string HandleGet(TControlTarget& target, TScaleEngine& scale, const TWords& words) {
    TScaleState& state = scale.State();
    const std::string what = words.size() > 1 ? words[1] : "";
    if (what == "goods") {
        // "get goods G fields": the main record in words, its names decoded.
        std::uint32_t number = 0;
        // Has to come before ParseGoodsTarget, which would refuse "fields" as an unknown kind of
        // record.
        if (words.size() >= 4 && words[3] == "fields") {
            if (words.size() != 4 || !ParseNumber(words[2], 65535, number)) return Err("usage: get goods G fields");
            return Ok(GoodsFieldsText(state.Goods(static_cast<std::uint16_t>(number)).Main));
        }
        TGoodsTarget goods;
        std::string error;
        if (!ParseGoodsTarget(words, 2, goods, error)) return Err(error);
        // "get goods G line L text": the line decoded.
        const bool text = goods.Line > 0 && goods.Next + 1 == words.size() && words[goods.Next] == "text";
        // Words left after the selector are an error, except a single "text" after a line: "get
        // goods 7 main text" is refused.
        if (goods.Next != words.size() && !text) return Err("unexpected words");
        const TGoodsEntry& entry = state.Goods(goods.Number);
        if (text) return Ok(InfoLineText(entry.Lines[goods.Line - 1]));
        if (goods.Main) return Ok(ToHex(entry.Main));
        if (goods.Total) return Ok(ToHex(entry.Total));
        return Ok(ToHex(entry.Lines[goods.Line - 1]));
    }
    // The items below take no argument. Goods is handled above because it needs more words than
    // this check allows.
    if (words.size() != 2) return Err("usage: get WHAT");
    if (what == "number") return Ok(std::to_string(state.ScaleNumber));
    if (what == "weight") return Ok(std::to_string(state.Weight));
    if (what == "keys") return Ok(ToHex(state.KeyTable));
    if (what == "format") return Ok(ToHex(state.LabelFormat));
    if (what == "params") return Ok(ToHex(state.LabelParams));
    if (what == "numbers") return Ok(target.Line().NumbersText());
    if (what == "timing") return Ok(target.Instant() ? "instant" : "line");
    if (what == "adapter") return Ok(AdapterName(target.Adapter()));
    if (what == "pid") return Ok(std::to_string(::getpid()));
    if (what == "pty") {
        const std::string path = target.PtyPath();
        // The dash marks a missing path; Ok would turn an empty string into a bare "OK".
        return Ok(path.empty() ? "-" : path);
    }
    if (what == "openers") return Ok(std::to_string(CountSlaveOpeners(target.PtyPath())));
    if (what == "second-openers") return Ok(std::to_string(target.SecondOpeners()));
    return Err("unknown item '" + what + "'");
}

std::string HandleSet(TControlTarget& target, TScaleEngine& scale, const TWords& words) {
    TScaleState& state = scale.State();
    const std::string what = words.size() > 1 ? words[1] : "";
    if (what == "goods") {
        TGoodsTarget goods;
        std::string error;
        if (!ParseGoodsTarget(words, 2, goods, error)) return Err(error);
        TGoodsEntry& entry = state.MutableGoods(goods.Number);
        if (goods.Main) return SetRecord(entry.Main, GoodsMainSize, words, goods.Next);
        if (goods.Total) return SetRecord(entry.Total, GoodsTotalSize, words, goods.Next);
        return SetRecord(entry.Lines[goods.Line - 1], InfoLineSize, words, goods.Next);
    }
    if (words.size() != 3) return Err("usage: set WHAT VALUE");
    const std::string& value = words[2];
    std::uint32_t number = 0;
    if (what == "number") {
        if (!ParseNumber(value, 255, number)) return Err("scale number must be 0..255");
        // The number is changed through the line and not written straight into state, because it
        // must stay unique among the line's scales: Find looks a scale up by it. False means that
        // another scale has it.
        if (!target.Line().Renumber(scale, static_cast<std::uint8_t>(number)))
            return Err("another scale of the line has number " + value);
        return Ok();
    }
    if (what == "weight") {
        if (!ParseNumber(value, MaxWeight, number)) return Err("weight must be 0..16777215");
        state.Weight = number;
        return Ok();
    }
    if (what == "keys") return SetRecord(state.KeyTable, KeyTableSize, words, 2);
    if (what == "format") return SetRecord(state.LabelFormat, LabelFormatSize, words, 2);
    if (what == "params") return SetRecord(state.LabelParams, LabelParamsSize, words, 2);
    if (what == "adapter") {
        TAdapter adapter = TAdapter::Plain;
        if (!ParseAdapter(value, adapter)) return Err("adapter is plain, ignores-mark-space or refuses-mark-space");
        target.SetAdapter(adapter);
        return Ok();
    }
    if (what == "timing") {
        // Both words are checked before the comparison below; without this a mistyped value would
        // silently select line timing.
        if (value != "line" && value != "instant") return Err("timing is line or instant");
        target.SetInstant(value == "instant");
        return Ok();
    }
    return Err("unknown item '" + what + "'");
}

std::string HandleFault(TScaleEngine& scale, const TWords& words) {
    TFaultPlan& plan = scale.Faults();
    const std::string sub = words.size() > 1 ? words[1] : "";
    if (sub == "add") {
        std::string error;
        // sub can equal "add" only if there are at least two words, so begin() + 2 never passes
        // the end. A bare "fault add" hands ParseFault an empty list.
        const auto fault = ParseFault(TWords(words.begin() + 2, words.end()), error);
        if (!fault) return Err(error);
        return Ok(std::to_string(plan.Add(*fault)));
    }
    if (sub == "list" && words.size() == 2) {
        const auto lines = plan.Describe();
        // The whole list has to fit in one reply line, so the count comes first and each fault
        // follows a bar: two faults give "2 | first | second", none gives "0".
        std::string text = std::to_string(lines.size());
        for (const std::string& line : lines)
            text += " | " + line;
        return Ok(text);
    }
    if (sub == "clear" && words.size() == 2) {
        plan.Clear();
        return Ok();
    }
    return Err("usage: fault add TRIGGER ACTION | fault list | fault clear");
}

std::string HandleWireLog(TControlTarget& target, const TWords& words) {
    TRecorder& recorder = target.Recorder();
    // Any other number of words leaves sub empty, which matches no branch and ends in the usage
    // error.
    const std::string sub = words.size() == 2 ? words[1] : "";
    if (sub == "on" || sub == "off") {
        recorder.EnableWireLog(sub == "on");
        return Ok();
    }
    if (sub == "get") return Ok(recorder.WireLogText());
    if (sub == "clear") {
        recorder.ClearWireLog();
        return Ok();
    }
    return Err("usage: wirelog on|off|get|clear");
}

// The commands that act on one scale of the line (a "scale N" selector may pick it); every
// other command is the whole line's.
bool IsScaleCommand(const TWords& words) {
    // For get and set the second word decides. Items missing from this list, such as timing,
    // adapter and pty, are read from or set on the target and belong to the whole line. A new
    // per-scale item must be added here too, or "scale N" will refuse it.
    static const char* const Items[] = {"number", "weight", "keys", "format", "params", "goods"};
    const std::string& verb = words[0];
    if (verb == "get" || verb == "set") {
        for (const char* item : Items)
            if (words.size() > 1 && words[1] == item) return true;
        return false;
    }
    // log is included because the recorder can be asked for one scale's exchanges; clear-log is
    // not, because its call takes no scale number.
    return verb == "goods-written" || verb == "clear-goods" || verb == "fault" || verb == "log";
}

// scale: the one a "scale N" selector picked, else the line's first; selected: there was one.
std::string Dispatch(TControlTarget& target, const TWords& words, TScaleEngine& scale, bool selected) {
    const std::string& verb = words[0];
    TRecorder& recorder = target.Recorder();
    TScaleState& state = scale.State();
    const bool alone = words.size() == 1;
    // Checked before any handler runs, so a command refused for its selector changes nothing.
    if (selected && !IsScaleCommand(words)) return Err("'" + verb + "' is for the whole line: send it without 'scale N'");
    if (verb == "get") return HandleGet(target, scale, words);
    if (verb == "set") return HandleSet(target, scale, words);
    if (verb == "fault") return HandleFault(scale, words);
    if (verb == "wirelog") return HandleWireLog(target, words);
    if (verb == "unplug") {
        std::uint32_t ms = 0;
        if (words.size() == 2 && !ParseNumber(words[1], 86400000, ms)) return Err("usage: unplug [MS]");
        if (words.size() > 2) return Err("usage: unplug [MS]");
        // A missing MS is passed on as nullopt and differs from an explicit 0, which arrives as a
        // value.
        target.Unplug(words.size() == 2 ? std::optional<std::uint32_t>(ms) : std::nullopt);
        return Ok();
    }
    // Verbs that take arguments must be handled above this line. Those below are single words, so
    // "ping now" is refused here instead of having its extra word ignored.
    if (!alone) return Err("'" + verb + "' takes no arguments");
    if (verb == "ping") return Ok("pong");
    if (verb == "help") return Ok(HelpText);
    if (verb == "reset") {
        target.ResetAll();
        return Ok();
    }
    if (verb == "quit") {
        target.Quit();
        // The reply is built after Quit, so Quit has to return for "bye" to reach the caller.
        return Ok("bye");
    }
    // A failed replug arrives as an exception, which Handle turns into an ERR reply; hold and
    // release rely on the same path where the target does not support them.
    if (verb == "replug") return Ok(target.Replug());
    if (verb == "hold" || verb == "release") {
        target.SetHeld(verb == "hold");
        return Ok();
    }
    // Without a selector state is that of the line's first scale, so on a line of several scales
    // this count and clear-goods act on that one alone.
    if (verb == "goods-written") return Ok(std::to_string(state.HostWrittenGoodsCount()));
    if (verb == "clear-goods") {
        state.ClearGoods();
        return Ok();
    }
    if (verb == "stats") return Ok(recorder.StatsText());
    if (verb == "reset-stats") {
        recorder.ResetStats();
        return Ok();
    }
    // The number passed is the one the scale has now, not the one it had when an exchange was
    // logged.
    if (verb == "log") return Ok(selected ? recorder.ExchangeLogText(state.ScaleNumber) : recorder.ExchangeLogText());
    if (verb == "clear-log") {
        recorder.ClearExchangeLog();
        return Ok();
    }
    if (verb == "turnaround") {
        // The summary is taken once, so the four figures in the reply belong together.
        const TTurnaroundSummary summary = recorder.Turnaround();
        return Ok("count=" + std::to_string(summary.Count) + " median=" + std::to_string(summary.MedianUs) +
                  " p99=" + std::to_string(summary.P99Us) + " max=" + std::to_string(summary.MaxUs));
    }
    if (verb == "reset-turnaround") {
        recorder.ResetTurnaround();
        return Ok();
    }
    return Err("unknown command '" + verb + "'");
}

}  // namespace

std::string TControlCommands::Handle(const std::string& line) {
    const TWords words = Split(line);
    if (words.empty()) return Err("empty line");
    try {
        if (words[0] != "scale") return Dispatch(Target, words, Target.Line().First(), false);
        // "scale N COMMAND ...": the command acts on the line's scale number N.
        std::uint32_t number = 0;
        // At least one word must follow the number, so Dispatch can read words[0] without a check.
        // "scale 2 get weight" reaches it as "get weight". A second selector is not resolved: in
        // "scale 2 scale 3 log" the inner "scale" is refused as a command for the whole line.
        if (words.size() < 3 || !ParseNumber(words[1], 255, number)) return Err("usage: scale N COMMAND ...");
        TScaleEngine* scale = Target.Line().Find(static_cast<std::uint8_t>(number));
        if (!scale) return Err("no scale " + words[1] + " on this line (its scales: " + Target.Line().NumbersText() + ")");
        return Dispatch(Target, TWords(words.begin() + 2, words.end()), *scale, true);
    } catch (const std::exception& error) {
        // Only the reply is replaced: there is no rollback, so anything changed before the
        // exception stays changed.
        return Err(error.what());
    }
}

}  // namespace NVirtualScale
