/*
 * Turns the argument list into a command with its settings, or into one usage error. ReadOptions
 * goes first and sorts the arguments into option values, kept in TOptionState, and plain words;
 * ReadCommandWords then picks the action from the words, and CheckOptionsFit compares the options
 * with that action. Each of these three returns an error text, empty on success, and the first
 * that is not empty ends the parse. Help and version requests leave after the first step, so a
 * wrong command or a misplaced option does not stop them.
 */
#include "CommandLine.h"
#include <set>
#include "CommandTable.h"
#include "Texts.h"

namespace {

// Accepts digits only, so an empty text, a sign or a space is refused, though std::stoul alone
// would take "-1" or " 5". The value is written before the range check, so use it only after true.
bool Whole(const std::string& text, unsigned long min, unsigned long max, unsigned long& value) {
    // Nine digits reach 999999999 at most, which fits even a 32-bit unsigned long, so stoul below
    // cannot throw for overflow. Leading zeros count toward the nine.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::stoul(text);
    return value >= min && value <= max;
}

TParsedCommandLine Refuse(const std::string& error) {
    TParsedCommandLine result;
    result.Error = error;
    return result;
}

// "A-B" with 0 <= A <= B <= 99.
bool ScaleRange(const std::string& text, unsigned& first, unsigned& last) {
    // Splits at the first dash: "1-32" gives 1 and 32, "1-2-3" fails because "2-3" is not all
    // digits, and "-5" fails on its empty first half. The results are written only after every
    // check, so a refused range leaves the earlier values.
    const size_t dash = text.find('-');
    unsigned long a = 0, b = 0;
    if (dash == std::string::npos || !Whole(text.substr(0, dash), 0, 99, a) ||
        !Whole(text.substr(dash + 1), 0, 99, b) || a > b)
        return false;
    first = static_cast<unsigned>(a);
    last = static_cast<unsigned>(b);
    return true;
}

// What the options have said so far. Given holds each option's first name once it was given.
struct TOptionState {
    TCommand Command;
    std::set<std::string> Given;
    bool Help = false, Version = false;
    // Ask for the name in the first column of the option's row: --output is stored as "-o", so
    // Has("--output") is never true.
    bool Has(const char* name) const { return Given.count(name) != 0; }
};

// Takes an option's value into the state; the usage error, or empty when it is taken.
using TTakeOption = std::string (*)(TOptionState& state, const std::string& name, const std::string& value);

struct TOption {
    const char* Name;
    const char* Alias;  // the short or other spelling; nullptr: none
    bool TakesValue;
    TTakeOption Take;
};

// Checks the number, then narrows it to the field's own type. The cast is unchecked, so max has to
// fit T. On an error the field keeps its earlier value.
template <class T>
std::string Number(const std::string& text, unsigned long min, unsigned long max, TText error, T& into) {
    unsigned long n = 0;
    if (!Whole(text, min, max, n)) return Say(error, {text});
    into = static_cast<T>(n);
    return {};
}

std::string Set(bool& flag) {
    flag = true;
    return {};
}

// Takes an empty value too, where NotEmpty refuses it.
std::string Keep(const std::string& value, std::string& into) {
    into = value;
    return {};
}

// Refuses "--to=" and the like, because later checks read an empty To or ShopFile as an option
// that was not given.
std::string NotEmpty(const std::string& name, const std::string& value, std::string& into) {
    if (value.empty()) return Say(TText::UsageNeedsValue, {name});
    into = value;
    return {};
}

// Every option, one row each: adding an option is adding its row (and its field in TCommand).
const TOption Options[] = {
    {"--help", "-h", false, [](auto& s, auto&, auto&) { return Set(s.Help); }},
    {"--quiet", "-q", false, [](auto& s, auto&, auto&) { return Set(s.Command.Quiet); }},
    {"--version", nullptr, false, [](auto& s, auto&, auto&) { return Set(s.Version); }},
    {"--excel", nullptr, false, [](auto& s, auto&, auto&) { return Set(s.Command.Excel); }},
    {"--force", nullptr, false, [](auto& s, auto&, auto&) { return Set(s.Command.Force); }},
    {"--port", nullptr, true,
     [](auto& s, auto&, auto& v) -> std::string {
         switch (ParsePortName(v, s.Command.Port)) {
         case TPortNameError::None: return {};
         case TPortNameError::BadAddress: return Say(TText::UsagePortBadAddress, {v});
         default: return Say(TText::UsagePortRange, {v});
         }
     }},
    {"--scale", nullptr, true,
     [](auto& s, auto&, auto& v) { return Number(v, 0, 99, TText::UsageScaleRange, s.Command.Scale); }},
    {"--to", nullptr, true, [](auto& s, auto& n, auto& v) { return NotEmpty(n, v, s.Command.To); }},
    {"--shop", nullptr, true, [](auto& s, auto& n, auto& v) { return NotEmpty(n, v, s.Command.ShopFile); }},
    {"--timeout", nullptr, true,
     [](auto& s, auto&, auto& v) -> std::string {
         unsigned seconds = 0;
         std::string error = Number(v, 1, 86400, TText::UsageTimeoutRange, seconds);
         if (error.empty()) s.Command.TimeoutSeconds = seconds;
         return error;
     }},
    {"--parts", nullptr, true,
     [](auto& s, auto&, auto& v) { return Number(v, 1, 7, TText::UsagePartsRange, s.Command.Parts); }},
    {"--trace", nullptr, true, [](auto& s, auto&, auto& v) { return Keep(v, s.Command.TracePath); }},
    {"--scales", nullptr, true,
     [](auto& s, auto&, auto& v) -> std::string {
         return ScaleRange(v, s.Command.ScanFirst, s.Command.ScanLast) ? "" : Say(TText::ScanBadRange, {v});
     }},
    {"--from", nullptr, true,
     [](auto& s, auto&, auto& v) { return Number(v, 1, 999, TText::UsageFromRange, s.Command.From); }},
    // Chosen before parsing (LanguageArgument); here only checked.
    {"--lang", nullptr, true,
     [](auto&, auto&, auto& v) -> std::string { return LanguageNamed(v) ? "" : Say(TText::UsageBadLanguage, {v}); }},
    {"--file", nullptr, true, [](auto& s, auto&, auto& v) { return Keep(v, s.Command.File); }},
    {"--encoding", nullptr, true,
     [](auto& s, auto&, auto& v) -> std::string {
         return ParseEncodingName(v, s.Command.Encoding) ? "" : Say(TText::UsageBadEncoding, {v});
     }},
    {"-o", "--output", true, [](auto& s, auto&, auto& v) { return Keep(v, s.Command.File); }},
    {"--parity", nullptr, true,
     [](auto& s, auto&, auto& v) -> std::string {
         // The place in this list is what goes into NinthBit: auto is 0, mark-space 1, emulated 2.
         // Reordering the names would change the stored number, and the loop's 3 has to match
         // their count.
         const char* const choices[] = {"auto", "mark-space", "emulated"};
         for (unsigned choice = 0; choice < 3; ++choice)
             if (v == choices[choice]) {
                 s.Command.NinthBit = choice;
                 return {};
             }
         return Say(TText::UsageBadParity, {v});
     }},
};

// Compares whole names: there are no abbreviations and no bundled switches, so -qh is unknown. The
// pointer leads into the constant table, so the caller does not own it.
const TOption* FindOption(const std::string& name) {
    for (const TOption& option : Options)
        if (name == option.Name || (option.Alias && name == option.Alias)) return &option;
    return nullptr;
}

// The options into the state, the other arguments into words, in order; the first usage error.
std::string ReadOptions(const std::vector<std::string>& args, TOptionState& state, std::vector<std::string>& words) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Windows programs answer /? with their help, and technicians type it.
        if (!optionsEnded && (arg == "/?" || arg == "-?")) {
            state.Help = true;
            continue;
        }
        // A lone "-" and an empty argument count as words, and so does everything after "--". That
        // is how to pass a word that begins with a dash, such as a file named -a.csv.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg, value;
        bool hasValue = false;
        const size_t eq = arg.find('=');
        // Only double-dash names are split, and at the first '=', so --file=a=b gives the value
        // a=b. A short form such as -o=x is looked up whole and refused as unknown.
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        const TOption* option = FindOption(name);
        // A switch ignores a value given with '=' ("--quiet=1"), as it always has.
        if (!option) return Say(TText::UsageUnknownOption, {arg});
        // The next argument is taken whatever it looks like, so "--file --quiet" makes --quiet the
        // file name. After "--file=" hasValue is set though the value is empty, and the next
        // argument is left alone.
        if (option->TakesValue && !hasValue) {
            if (i + 1 >= args.size()) return Say(TText::UsageNeedsValue, {name});
            value = args[++i];
        }
        // Take gets the name as typed, for its messages, while Given stores the row's first name.
        // A repeated option overwrites its earlier value, so the last one counts.
        if (std::string error = option->Take(state, name, value); !error.empty()) return error;
        state.Given.insert(option->Name);
    }
    return {};
}

TParsedCommandLine Accept(const TCommand& command) {
    TParsedCommandLine result;
    result.Ok = true;
    result.Command = command;
    return result;
}

// help, --help, /? or no command: the topic is the command's words ("scalectl help goods send",
// "scalectl goods send --help").
TParsedCommandLine HelpCommand(TCommand command, const std::vector<std::string>& words) {
    // Skips a leading "help", so "help goods send" and "goods send --help" give the same topic.
    // Two words at most are used, as many as the longest topics of HelpText have: "keys set 1=5
    // --help" gives "keys set".
    const size_t from = !words.empty() && words[0] == "help" ? 1 : 0;
    command.Action = TAction::Help;
    for (size_t i = from; i < words.size() && i < from + 2; ++i)
        command.HelpTopic += (i > from ? " " : "") + words[i];
    return Accept(command);
}

// keys get|set, label get|set.
std::string ReadKeysOrLabel(const std::vector<std::string>& words, TOptionState& state) {
    const std::string& verb = words[0];
    const std::string sub = words.size() > 1 ? words[1] : std::string();
    const bool keys = verb == "keys", fileGiven = state.Has("--file");
    TCommand& command = state.Command;
    if (sub == "get") {
        if (words.size() != 2 || fileGiven) return Say(TText::UsageTakesNoArguments, {verb + " get"});
        command.Action = keys ? TAction::KeysGet : TAction::LabelGet;
    } else if (sub == "set") {
        // The word "set" was found at index 1, so words has at least two entries and begin() + 2
        // is within range.
        command.Assignments.assign(words.begin() + 2, words.end());
        // True in two cases: neither items nor --file, or both at once. Exactly one source of
        // assignments gets through.
        if (command.Assignments.empty() == !fileGiven)
            return Say(TText::UsageSetNeedsItems,
                       {verb, CurrentLanguage() == TLanguage::Russian ? (keys ? "КЛАВИША=ТОВАР" : "ИМЯ=ЗНАЧЕНИЕ")
                                                                      : (keys ? "KEY=GOODS" : "NAME=VALUE")});
        command.Action = keys ? TAction::KeysSet : TAction::LabelSet;
    } else {
        return Say(TText::UsageNeedsGetOrSet, {verb});
    }
    return {};
}

// goods receive FIRST COUNT, goods send [FILE].
std::string ReadGoodsCommand(const std::vector<std::string>& words, TOptionState& state) {
    const std::string sub = words.size() > 1 ? words[1] : std::string();
    TCommand& command = state.Command;
    if (sub == "receive") {
        unsigned long first = 0, count = 0;
        if (words.size() != 4) return Say(TText::UsageReceiveNeedsRange);
        if (!Whole(words[2], 0, 65535, first)) return Say(TText::UsageFirstRange, {words[2]});
        // The upper limit keeps the last number at 65535: starting from 65530, at most 6 may be
        // asked for.
        if (!Whole(words[3], 1, 65536 - first, count))
            return Say(TText::UsageCountRange, {std::to_string(65536 - first), words[3]});
        command.Action = TAction::GoodsReceive;
        command.First = static_cast<unsigned>(first);
        command.Count = static_cast<unsigned>(count);
    } else if (sub == "send") {
        // With a shop file, each scale may get the goods file its row names.
        const bool fileOptional = !command.ShopFile.empty() && command.To.empty();
        // The words "goods" and "send" are counted too, so a file name makes three.
        if (words.size() != 3 && !(fileOptional && words.size() == 2)) return Say(TText::UsageSendNeedsFile);
        // -o fills the same File field that the send's own file name fills below, and would be
        // overwritten without a word.
        if (state.Has("-o")) return Say(TText::UsageOutputNotForSend);
        if (command.Parts & partTotal) return Say(TText::UsageSendParts);
        command.Action = TAction::GoodsSend;
        command.File = words.size() > 2 ? words[2] : std::string();
    } else {
        return Say(TText::UsageGoodsNeedsVerb);
    }
    // Reached by both verbs after their own checks, so their errors come first. Given is asked
    // instead of File, because -o and the send's file name fill that field as well.
    if (state.Has("--file")) return Say(TText::UsageFileForSet);
    return {};
}

// The command's words into its action and arguments.
std::string ReadCommandWords(const std::vector<std::string>& words, TOptionState& state) {
    const std::string& verb = words[0];
    if (verb == "keys" || verb == "label") return ReadKeysOrLabel(words, state);
    if (verb == "goods") return ReadGoodsCommand(words, state);
    if (verb == "weight" || verb == "ports" || verb == "scan") {
        if (words.size() != 1) return Say(TText::UsageTakesNoArguments, {verb});
        state.Command.Action = verb == "weight" ? TAction::Weight : verb == "ports" ? TAction::Ports : TAction::Scan;
        return {};
    }
    return Say(TText::UsageUnknownCommand, {verb});
}

// The options that only some commands take, against the command.
std::string CheckOptionsFit(const TOptionState& state) {
    const TCommand& command = state.Command;
    const TAction a = command.Action;
    const bool goods = a == TAction::GoodsSend || a == TAction::GoodsReceive, outputGiven = state.Has("-o");
    if (command.ManyScales()) {
        if (!command.To.empty() && !command.ShopFile.empty()) return Say(TText::UsageToAndShop);
        if (!goods && a != TAction::KeysSet && a != TAction::LabelSet) return Say(TText::UsageToForCommands);
        // Given is asked and not the values, since a value equal to the field's default would look
        // as if the option were absent.
        if (state.Has("--port") || state.Has("--scale")) return Say(TText::UsageToNotWithPort);
        if (state.Has("--from")) return Say(TText::UsageToNotWithFrom);
        if (!command.TracePath.empty()) return Say(TText::UsageToNotWithTrace);
    }
    if (state.Has("--scales") && a != TAction::Scan) return Say(TText::UsageScalesOnlyScan);
    if (state.Has("--from") && a != TAction::GoodsSend) return Say(TText::SendFromOnlyOne);
    if (state.Has("--parts") && !goods) return Say(TText::UsagePartsForGoods);
    if (outputGiven && a != TAction::GoodsReceive) return Say(TText::UsageOutputForReceive);
    if (command.Excel && a != TAction::GoodsReceive) return Say(TText::UsageExcelForReceive);
    if (command.Force && !(a == TAction::GoodsReceive && outputGiven)) return Say(TText::UsageForceForOutput);
    // A receive's --encoding is that of the file it writes.
    const bool encodingGiven = state.Has("--encoding");
    if (encodingGiven && a == TAction::GoodsReceive && !outputGiven) return Say(TText::UsageEncodingNeedsOutput);
    // A goods send passes here, as do keys set and label set with --file; a receive has been
    // settled by the check above.
    if (encodingGiven && !goods && !state.Has("--file")) return Say(TText::UsageEncodingForFiles);
    return {};
}

}  // namespace

std::string VersionText(const std::string& version) { return Say(TText::VersionLine, {version}) + "\n"; }

// Topics are compared whole, and an unknown one is no error: "weight x" and the empty topic both
// fall through to the overview at the end.
std::string HelpText(const std::string& topic) {
    if (topic == "ports") return Say(TText::HelpPorts);
    if (topic == "scan") return Say(TText::HelpScan);
    if (topic == "causes") return Say(TText::HelpCauses);
    if (topic == "weight") return Say(TText::HelpWeight);
    if (topic == "keys" || topic == "keys get" || topic == "keys set")
        return Say(TText::HelpKeys) + Say(TText::HelpShop);
    if (topic == "label" || topic == "label get" || topic == "label set")
        return Say(TText::HelpLabel) + Say(TText::HelpShop);
    if (topic == "shop") return Say(TText::HelpShop).substr(1);
    // Both pages are built ahead because "goods" shows the two together. HelpReceiveMore already
    // ends in a line break, so the one added there makes a blank line between them.
    const std::string receive = Say(TText::HelpReceive) + Say(TText::HelpReceiveMore);
    const std::string send = Say(TText::HelpSend) + Say(TText::HelpSendMore);
    if (topic == "goods receive") return receive + Say(TText::HelpShop);
    if (topic == "goods send") return send + Say(TText::HelpShop);
    if (topic == "goods") return receive + "\n" + send + Say(TText::HelpShop);
    return Say(TText::HelpOverview) + Say(TText::HelpOverviewMore) + Say(TText::HelpShop);
}

TParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    TOptionState state;
    std::vector<std::string> words;
    if (std::string error = ReadOptions(args, state, words); !error.empty()) return Refuse(error);
    // Version comes before help and before any look at the words, so "foo --version" is accepted.
    // A bad option still wins over both, since ReadOptions has returned its error by then.
    if (state.Version) {
        state.Command.Action = TAction::Version;
        return Accept(state.Command);
    }
    // The test for empty words has to stand before words[0]. Past this line words holds at least
    // the command, which ReadCommandWords relies on.
    if (state.Help || words.empty() || words[0] == "help") return HelpCommand(state.Command, words);
    if (std::string error = ReadCommandWords(words, state); !error.empty()) return Refuse(error);
    // Runs last because it needs the Action that ReadCommandWords has just set.
    if (std::string error = CheckOptionsFit(state); !error.empty()) return Refuse(error);
    return Accept(state.Command);
}
