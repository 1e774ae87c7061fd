/*
 * Turns the argument list into a TCommand, or into an error text when the request makes no sense,
 * and puts together the help and version texts. ParseCommandLine works in three passes: it reads
 * options in any position and collects the other arguments as words, then lets the words choose
 * the action, then refuses options that do not fit that action. The flags ending in Given carry
 * the link between the first pass and the later ones. The first problem found ends the parse
 * through Refuse. Messages are built by Say on the spot, so the language has to be chosen before
 * parsing.
 */
#include "CommandLine.h"
#include "CommandTable.h"
#include "Texts.h"

namespace {

// Accepts plain decimal digits alone, so "", "+5", "-1", " 7" and "0x10" are refused. On a number
// out of range the function returns false but has already written value, so callers must test the
// result before they use it.
bool Whole(const std::string& text, unsigned long min, unsigned long max, unsigned long& value) {
    // Nine digits give at most 999999999, which fits even a 32-bit unsigned long, so std::stoul
    // below cannot throw for overflow. Leading zeros count towards the nine.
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
    // The split is at the first dash, and Whole rejects whatever is left over: "3-7" gives 3 and
    // 7, "-5" fails on its empty first half, and "1-2-3" fails because "2-3" is not all digits.
    const size_t dash = text.find('-');
    unsigned long a = 0, b = 0;
    if (dash == std::string::npos || !Whole(text.substr(0, dash), 0, 99, a) ||
        !Whole(text.substr(dash + 1), 0, 99, b) || a > b)
        return false;
    // The outputs are written after every check has passed, so a refused range leaves the caller's
    // values as they were.
    first = static_cast<unsigned>(a);
    last = static_cast<unsigned>(b);
    return true;
}

}  // namespace

std::string VersionText(const std::string& version) { return Say(TText::VersionLine, {version}) + "\n"; }

// Matches the topic exactly as ParseCommandLine joins it, with one blank between two words. A
// topic that is empty or unknown falls through to the overview text at the end, so this function
// reports no error.
std::string HelpText(const std::string& topic) {
    if (topic == "ports") return Say(TText::HelpPorts);
    if (topic == "scan") return Say(TText::HelpScan);
    if (topic == "causes") return Say(TText::HelpCauses);
    if (topic == "weight") return Say(TText::HelpWeight);
    if (topic == "keys" || topic == "keys get" || topic == "keys set") return Say(TText::HelpKeys) + Say(TText::HelpShop);
    if (topic == "label" || topic == "label get" || topic == "label set")
        return Say(TText::HelpLabel) + Say(TText::HelpShop);
    // Where the shop text follows another text it is used whole; standing alone it loses its first
    // character. The text must not be empty, since substr(1) would then throw.
    if (topic == "shop") return Say(TText::HelpShop).substr(1);
    const std::string receive = Say(TText::HelpReceive) + Say(TText::HelpReceiveMore);
    const std::string send = Say(TText::HelpSend) + Say(TText::HelpSendMore);
    if (topic == "goods receive") return receive + Say(TText::HelpShop);
    if (topic == "goods send") return send + Say(TText::HelpShop);
    if (topic == "goods") return receive + "\n" + send + Say(TText::HelpShop);
    return Say(TText::HelpOverview) + Say(TText::HelpOverviewMore) + Say(TText::HelpShop);
}

TParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    TCommand command;
    std::vector<std::string> words;
    // The Given flags record that an option was typed, which the value in command cannot show when
    // it equals a default. The checks after the loop depend on them, so an option that suits some
    // commands and not others needs its flag set where it is read.
    bool help = false, version = false, partsGiven = false, outputGiven = false, fileGiven = false;
    bool encodingGiven = false, scalesGiven = false, fromGiven = false, portGiven = false, scaleGiven = false;
    bool optionsEnded = false;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Windows programs answer /? with their help, and technicians type it.
        if (!optionsEnded && (arg == "/?" || arg == "-?")) {
            help = true;
            continue;
        }
        // A lone "-" and an empty argument count as words, and so does everything after "--",
        // which lets a file name begin with a dash.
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
        // Long options alone may carry their value after '=', split at the first one:
        // "--file=a=b.txt" gives "a=b.txt". A short "-o=x" is not split and ends as an unknown
        // option.
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        if (name == "--help" || name == "-h") {
            help = true;
            continue;
        }
        if (name == "--quiet" || name == "-q") {
            command.Quiet = true;
            continue;
        }
        if (name == "--version") {
            version = true;
            continue;
        }
        if (name == "--excel") {
            command.Excel = true;
            continue;
        }
        if (name == "--force") {
            command.Force = true;
            continue;
        }
        // A new option with a value has to be added to this list as well as to the chain below.
        // The last branch of that chain takes any name it does not know for -o or --output.
        const bool takesValue = name == "--port" || name == "--scale" || name == "--timeout" || name == "--parts" ||
                                name == "-o" || name == "--output" || name == "--file" || name == "--encoding" ||
                                name == "--trace" || name == "--scales" || name == "--from" || name == "--lang" ||
                                name == "--to" || name == "--shop" || name == "--parity";
        if (!takesValue) return Refuse(Say(TText::UsageUnknownOption, {arg}));
        if (!hasValue) {
            if (i + 1 >= args.size()) return Refuse(Say(TText::UsageNeedsValue, {name}));
            // Takes the next argument whatever it looks like, even one that begins with a dash,
            // and moves i past it so that the loop does not read it a second time.
            value = args[++i];
        }
        unsigned long n = 0;
        if (name == "--port") {
            if (!Whole(value, 1, 255, n)) return Refuse(Say(TText::UsagePortRange, {value}));
            command.Port = static_cast<int>(n);
            portGiven = true;
        } else if (name == "--scale") {
            if (!Whole(value, 0, 99, n)) return Refuse(Say(TText::UsageScaleRange, {value}));
            command.Scale = static_cast<int>(n);
            scaleGiven = true;
        } else if (name == "--to") {
            if (value.empty()) return Refuse(Say(TText::UsageNeedsValue, {name}));
            command.To = value;
        } else if (name == "--shop") {
            if (value.empty()) return Refuse(Say(TText::UsageNeedsValue, {name}));
            command.ShopFile = value;
        } else if (name == "--timeout") {
            if (!Whole(value, 1, 86400, n)) return Refuse(Say(TText::UsageTimeoutRange, {value}));
            command.TimeoutSeconds = static_cast<unsigned>(n);
        } else if (name == "--parts") {
            if (!Whole(value, 1, 7, n)) return Refuse(Say(TText::UsagePartsRange, {value}));
            command.Parts = static_cast<unsigned>(n);
            partsGiven = true;
        } else if (name == "--trace") {
            command.TracePath = value;
        } else if (name == "--scales") {
            if (!ScaleRange(value, command.ScanFirst, command.ScanLast))
                return Refuse(Say(TText::ScanBadRange, {value}));
            scalesGiven = true;
        } else if (name == "--from") {
            if (!Whole(value, 1, 999, n)) return Refuse(Say(TText::UsageFromRange, {value}));
            command.From = static_cast<unsigned>(n);
            fromGiven = true;
        } else if (name == "--parity") {
            // The position in this array is the number stored in NinthBit: auto is 0, mark-space
            // 1, emulated 2. Reordering the names would change what the rest of the program
            // receives.
            const char* const choices[] = {"auto", "mark-space", "emulated"};
            unsigned choice = 0;
            while (choice < 3 && value != choices[choice]) ++choice;
            if (choice == 3) return Refuse(Say(TText::UsageBadParity, {value}));
            command.NinthBit = choice;
        } else if (name == "--lang") {
            // Chosen before parsing (LanguageArgument); here only checked.
            if (!LanguageNamed(value)) return Refuse(Say(TText::UsageBadLanguage, {value}));
        } else if (name == "--file") {
            command.File = value;
            fileGiven = true;
        } else if (name == "--encoding") {
            if (!ParseEncodingName(value, command.Encoding)) return Refuse(Say(TText::UsageBadEncoding, {value}));
            encodingGiven = true;
        } else {
            // Shares command.File with --file, so the two flags tell which option filled it. The
            // checks further down let no command through with both: -o is for goods receive, and
            // the goods commands refuse --file.
            command.File = value;
            outputGiven = true;
        }
    }

    // Version and help are answered after the whole loop, so a bad option is refused even beside
    // --help. When both are asked for, version wins. Neither goes through the checks on how
    // options and commands combine.
    if (version) {
        TParsedCommandLine result;
        result.Ok = true;
        result.Command = command;
        result.Command.Action = TAction::Version;
        return result;
    }
    if (help || words.empty() || words[0] == "help") {
        // The topic is the command's words: "scalectl help goods send", "scalectl goods send --help".
        const size_t from = !words.empty() && words[0] == "help" ? 1 : 0;
        TParsedCommandLine result;
        result.Ok = true;
        result.Command = command;
        result.Command.Action = TAction::Help;
        // Takes at most two words, as no help topic is longer: "keys set 1=5 --help" asks for the
        // topic "keys set".
        for (size_t i = from; i < words.size() && i < from + 2; ++i)
            result.Command.HelpTopic += (i > from ? " " : "") + words[i];
        return result;
    }

    // There is at least one word here, because an empty list was answered with help above. A
    // missing second word becomes an empty sub, which matches no subcommand and leads to the
    // message that names the choices.
    const std::string& verb = words[0];
    const std::string sub = words.size() > 1 ? words[1] : std::string();
    // The count includes the command's own words: 1 for "weight", 2 for "keys get".
    auto noMore = [&](size_t expected) { return words.size() == expected; };
    if (verb == "weight") {
        if (!noMore(1)) return Refuse(Say(TText::UsageTakesNoArguments, {verb}));
        command.Action = TAction::Weight;
    } else if (verb == "keys" || verb == "label") {
        const bool keys = verb == "keys";
        if (sub == "get") {
            if (!noMore(2) || fileGiven) return Refuse(Say(TText::UsageTakesNoArguments, {verb + " get"}));
            command.Action = keys ? TAction::KeysGet : TAction::LabelGet;
        } else if (sub == "set") {
            command.Assignments.assign(words.begin() + 2, words.end());
            // True when both sides agree, that is, with neither assignments nor --file, or with
            // both. The items must come from exactly one source.
            if (command.Assignments.empty() == !fileGiven)
                return Refuse(Say(TText::UsageSetNeedsItems, {verb, CurrentLanguage() == TLanguage::Russian
                                                                        ? (keys ? "КЛАВИША=ТОВАР" : "ИМЯ=ЗНАЧЕНИЕ")
                                                                        : (keys ? "KEY=GOODS" : "NAME=VALUE")}));
            command.Action = keys ? TAction::KeysSet : TAction::LabelSet;
        } else {
            return Refuse(Say(TText::UsageNeedsGetOrSet, {verb}));
        }
    } else if (verb == "goods") {
        if (sub == "receive") {
            unsigned long first = 0, count = 0;
            if (words.size() != 4) return Refuse(Say(TText::UsageReceiveNeedsRange));
            if (!Whole(words[2], 0, 65535, first)) return Refuse(Say(TText::UsageFirstRange, {words[2]}));
            // The limit keeps the last number, first + count - 1, within 65535: from 65000 at most
            // 536 entries may be asked for, from 65535 just one.
            if (!Whole(words[3], 1, 65536 - first, count))
                return Refuse(Say(TText::UsageCountRange, {std::to_string(65536 - first), words[3]}));
            command.Action = TAction::GoodsReceive;
            command.First = static_cast<unsigned>(first);
            command.Count = static_cast<unsigned>(count);
        } else if (sub == "send") {
            // With a shop file, each scale may get the goods file its row names.
            const bool fileOptional = !command.ShopFile.empty() && command.To.empty();
            // The file may be left out with --shop and no --to. File is then set to the empty
            // string below, which also clears anything an option put there.
            if (words.size() != 3 && !(fileOptional && words.size() == 2)) return Refuse(Say(TText::UsageSendNeedsFile));
            if (outputGiven) return Refuse(Say(TText::UsageOutputNotForSend));
            // Parts is a bit mask, so this refuses every combination that includes the total, not
            // just the total alone. Totals are read from a scale and not sent to one.
            if (command.Parts & partTotal) return Refuse(Say(TText::UsageSendParts));
            command.Action = TAction::GoodsSend;
            command.File = words.size() > 2 ? words[2] : std::string();
        } else {
            return Refuse(Say(TText::UsageGoodsNeedsVerb));
        }
        if (fileGiven) return Refuse(Say(TText::UsageFileForSet));
    } else if (verb == "ports" || verb == "scan") {
        if (!noMore(1)) return Refuse(Say(TText::UsageTakesNoArguments, {verb}));
        command.Action = verb == "ports" ? TAction::Ports : TAction::Scan;
    } else {
        return Refuse(Say(TText::UsageUnknownCommand, {verb}));
    }
    // These checks need the final Action, so they come after the words are read. The options
    // refused here (port, scale, first entry, trace) belong to work with a single scale.
    if (command.ManyScales()) {
        const TAction a = command.Action;
        if (!command.To.empty() && !command.ShopFile.empty()) return Refuse(Say(TText::UsageToAndShop));
        if (a != TAction::GoodsSend && a != TAction::GoodsReceive && a != TAction::KeysSet && a != TAction::LabelSet)
            return Refuse(Say(TText::UsageToForCommands));
        if (portGiven || scaleGiven) return Refuse(Say(TText::UsageToNotWithPort));
        if (fromGiven) return Refuse(Say(TText::UsageToNotWithFrom));
        if (!command.TracePath.empty()) return Refuse(Say(TText::UsageToNotWithTrace));
    }
    if (scalesGiven && command.Action != TAction::Scan) return Refuse(Say(TText::UsageScalesOnlyScan));
    if (fromGiven && command.Action != TAction::GoodsSend) return Refuse(Say(TText::SendFromOnlyOne));
    if (partsGiven && verb != "goods") return Refuse(Say(TText::UsagePartsForGoods));
    if (outputGiven && command.Action != TAction::GoodsReceive) return Refuse(Say(TText::UsageOutputForReceive));
    if (command.Excel && command.Action != TAction::GoodsReceive) return Refuse(Say(TText::UsageExcelForReceive));
    if (command.Force && !(command.Action == TAction::GoodsReceive && outputGiven))
        return Refuse(Say(TText::UsageForceForOutput));
    // A receive's --encoding is that of the file it writes.
    if (encodingGiven && command.Action == TAction::GoodsReceive && !outputGiven)
        return Refuse(Say(TText::UsageEncodingNeedsOutput));
    // For the commands other than goods, an encoding has a meaning only with --file: "keys set
    // --file k.txt --encoding 1251" passes, "keys set 1=5 --encoding 1251" is refused.
    if (encodingGiven && command.Action != TAction::GoodsSend && command.Action != TAction::GoodsReceive && !fileGiven)
        return Refuse(Say(TText::UsageEncodingForFiles));

    TParsedCommandLine result;
    result.Ok = true;
    result.Command = command;
    return result;
}
