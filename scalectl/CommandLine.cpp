#include "CommandLine.h"
#include "Texts.h"
#include "UserTexts.h"

namespace {

const char* const Overview =
    "scalectl: reads and writes a label-printing scale through the Bilanco component.\n"
    "\n"
    "Usage: scalectl [options] COMMAND ...\n"
    "\n"
    "Commands:\n"
    "  weight                                   print the scale's current weight\n"
    "  keys get                                 print the 63 speed keys as KEY=GOODS lines\n"
    "  keys set KEY=GOODS... | --file FILE      change speed keys\n"
    "  label get                                print the label format and parameters\n"
    "  label set NAME=VALUE... | --file FILE    change the label format or parameters\n"
    "  goods receive FIRST COUNT [--parts N] [--excel] [-o FILE.csv]\n"
    "                                           read goods entries into a CSV file\n"
    "  goods send FILE.csv [--parts N]          write the goods entries of a CSV file\n"
    "  help [COMMAND]                           this text, or the text of one command\n"
    "\n"
    "Options:\n"
    "  --port N       serial port COMn, 1..255 (default 1)\n"
    "  --scale N      the scale's number on the line, 0..99 (default 1)\n"
    "  --timeout SEC  longest wait for the end of one operation (default: 10 s, and for goods\n"
    "                 transfers 10 s plus four times the time the line needs)\n"
    "  --quiet        no progress line during goods transfers\n"
    "  --encoding E   the encoding of the file read (goods send, keys set --file, label set\n"
    "                 --file): utf-8 or cp1251; by default UTF-8 when the file is UTF-8 (with or\n"
    "                 without a byte-order mark), else code page 1251\n"
    "  --help, /?     the help text of the command\n"
    "  --version      the tool's version\n"
    "\n"
    "Exit codes:\n"
    "  0  done\n"
    "  1  an unexpected failure of the tool itself\n"
    "  2  bad command line, or bad keys or label settings (nothing was sent)\n"
    "  3  the component could not be loaded, registered or created\n"
    "  4  the serial port could not be opened\n"
    "  5  no answer from the scale, or the operation failed\n"
    "  6  the goods file has bad rows (nothing was sent)\n"
    "  7  a file could not be read or written\n";

const char* const WeightHelp =
    "Usage: scalectl [options] weight\n"
    "\n"
    "Reads the scale's current weight and prints it as a whole number in the scale's unit.\n"
    "Exit code 5 when the scale does not answer.\n";

const char* const KeysHelp =
    "Usage: scalectl [options] keys get\n"
    "       scalectl [options] keys set KEY=GOODS... | --file FILE\n"
    "\n"
    "keys get reads the scale's table of speed keys and prints one line per key, KEY=GOODS,\n"
    "for the keys 1..63 (goods 0: the key holds nothing).\n"
    "\n"
    "keys set reads the table, changes the keys given and writes the whole table back, so the\n"
    "keys not given keep what they hold. KEY is 1..63, GOODS 0..65535. A file holds the same\n"
    "KEY=GOODS items, one per line (the output of keys get); '#' begins a comment line.\n"
    "Nothing is sent when an item is bad (exit code 2).\n";

const char* const LabelHelp =
    "Usage: scalectl [options] label get\n"
    "       scalectl [options] label set NAME=VALUE... | --file FILE\n"
    "\n"
    "label get reads the label format and the label parameters and prints them as NAME=VALUE\n"
    "lines. label set changes the settings given: it sends the format when format is given,\n"
    "and when any parameter is given it reads the parameters, changes those given and sends\n"
    "them back. A file holds the same lines (the output of label get).\n"
    "\n"
    "Settings:\n"
    "  format            A4..A9, B3..B9, C3..C9 (optionally followed by 0), D0, or empty (format=,\n"
    "                    the format of a scale that was never given one); the format decides how\n"
    "                    many information lines a goods entry has (A50: 2, B50: 4, ..., B90: 12;\n"
    "                    A40, B30, D0 and the empty format: none)\n"
    "  department, piece_department, barcode_type, print_date, print_price, print_mark\n"
    "                    whole numbers 0..255, as the scale defines them\n"
    "  mark_text         text under the certification mark, at most 4 characters\n"
    "  advert1, advert2, empty_name1, empty_name2\n"
    "                    texts of at most 24 characters\n"
    "Texts hold Latin and Cyrillic letters, digits and the signs of code page 866 that code\n"
    "page 1251 also has. Nothing is sent when a setting is bad (exit code 2).\n";

const char* const ReceiveHelp =
    "Usage: scalectl [options] goods receive FIRST COUNT [--parts N] [--excel] [-o FILE.csv]\n"
    "\n"
    "Reads the goods entries FIRST, FIRST+1, ..., FIRST+COUNT-1 from the scale and writes them\n"
    "as CSV (UTF-8, a header row, one row per entry) to FILE.csv, or to the standard output.\n"
    "The file is written only when the whole transfer succeeded.\n"
    "\n"
    "  --excel     write the file as Russian Excel opens it directly: ';' between fields,\n"
    "              UTF-8 with a byte-order mark, a decimal comma, the columns' Russian names\n"
    "\n"
    "  --parts N   what to read of each entry, a sum of: 1 the main record (number, kind, group,\n"
    "              code, price, tare, shelf life, two names), 2 the information lines, 4 the\n"
    "              total weight; default 1. With 2 the label format is read first, since it\n"
    "              decides how many information lines each entry has.\n"
    "\n"
    "Columns: number,kind,group,code,price,tare,shelf_life,name1,name2,info1..info12,total.\n"
    "price has two decimals; shelf_life is a number or a date dd.mm.yyyy. Goods numbers above\n"
    "999 can be read but not sent back. A progress line shows the elapsed time and an estimate\n"
    "from the line rate (the component reports no progress of its own).\n";

const char* const SendHelp =
    "Usage: scalectl [options] goods send FILE.csv [--parts N]\n"
    "\n"
    "Writes every row of FILE.csv to the scale as a goods entry (the file goods receive makes).\n"
    "Every row is checked first; when any row is bad the errors name its line and column and\n"
    "nothing at all is sent (exit code 6). The file may be saved by Excel as \"CSV\" (code page\n"
    "1251, ';') or \"CSV UTF-8\": the separator (',' or ';') is taken from the header row, the\n"
    "encoding from the bytes (UTF-8, else code page 1251; --encoding utf-8|cp1251 forces it).\n"
    "\n"
    "  --parts N   what to write of each entry: 1 the main record, 2 the information lines,\n"
    "              3 both; default 1. The total weight is never sent. With 2 the label format\n"
    "              is read first: an information line beyond what it allows is an error.\n"
    "\n"
    "Required columns (named in any case, in English or as Номер, Вид, Группа, Код, Цена, Тара,\n"
    "СрокГодности, Наименование1, Наименование2, Информация1..Информация12, ИтоговыйВес):\n"
    "number (1..999, each once), kind (0..255), group (0..255), code\n"
    "(0..16777215), price (0..167772.15, at most two decimals, '.' or ','), tare (0..65535),\n"
    "shelf_life (empty, 0..65535, or a date dd.mm.yyyy of the years 2000..2255), name1 and\n"
    "name2 (at most 24 characters). Optional: info1..info12 (at most 48 characters) and total\n"
    "(ignored). Texts hold Latin and Cyrillic letters, digits and the signs of code page 866\n"
    "that code page 1251 also has; any other character is an error.\n";

bool Whole(const std::string& text, unsigned long min, unsigned long max, unsigned long& value)
{
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    value = std::stoul(text);
    return value >= min && value <= max;
}

TParsedCommandLine Refuse(const std::string& error)
{
    TParsedCommandLine result;
    result.Error = error;
    return result;
}

// "A-B" with 0 <= A <= B <= 99.
bool ScaleRange(const std::string& text, unsigned& first, unsigned& last)
{
    const size_t dash = text.find('-');
    unsigned long a = 0, b = 0;
    if (dash == std::string::npos || !Whole(text.substr(0, dash), 0, 99, a) || !Whole(text.substr(dash + 1), 0, 99, b) ||
        a > b)
        return false;
    first = static_cast<unsigned>(a);
    last = static_cast<unsigned>(b);
    return true;
}

}  // namespace

std::string VersionText(const std::string& version)
{
    return Texts::Filled(Texts::VersionLine, version) + "\n";
}

std::string HelpText(const std::string& topic)
{
    if (topic == "ports")
        return Say(TText::HelpPorts);
    if (topic == "scan")
        return Say(TText::HelpScan);
    if (topic == "causes")
        return Say(TText::HelpCauses);
    if (topic == "weight")
        return WeightHelp;
    if (topic == "keys" || topic == "keys get" || topic == "keys set")
        return KeysHelp;
    if (topic == "label" || topic == "label get" || topic == "label set")
        return LabelHelp;
    if (topic == "goods receive")
        return ReceiveHelp + Say(TText::HelpReceiveMore);
    if (topic == "goods send")
        return SendHelp + Say(TText::HelpSendMore);
    if (topic == "goods")
        return ReceiveHelp + Say(TText::HelpReceiveMore) + "\n" + SendHelp + Say(TText::HelpSendMore);
    return std::string(Overview) + Say(TText::HelpOverviewMore);
}

TParsedCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    TCommand command;
    std::vector<std::string> words;
    bool help = false, version = false, partsGiven = false, outputGiven = false, fileGiven = false;
    bool encodingGiven = false, scalesGiven = false, fromGiven = false;
    bool optionsEnded = false;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Windows programs answer /? with their help, and technicians type it.
        if (!optionsEnded && (arg == "/?" || arg == "-?")) {
            help = true;
            continue;
        }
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
        const bool takesValue = name == "--port" || name == "--scale" || name == "--timeout" || name == "--parts" ||
                                name == "-o" || name == "--output" || name == "--file" || name == "--encoding" ||
                                name == "--trace" || name == "--scales" || name == "--from";
        if (!takesValue)
            return Refuse("unknown option '" + arg + "' (see scalectl --help)");
        if (!hasValue) {
            if (i + 1 >= args.size())
                return Refuse("option " + name + " needs a value");
            value = args[++i];
        }
        unsigned long n = 0;
        if (name == "--port") {
            if (!Whole(value, 1, 255, n))
                return Refuse("--port must be 1..255, not '" + value + "'");
            command.Port = static_cast<int>(n);
        } else if (name == "--scale") {
            if (!Whole(value, 0, 99, n))
                return Refuse("--scale must be 0..99, not '" + value + "'");
            command.Scale = static_cast<int>(n);
        } else if (name == "--timeout") {
            if (!Whole(value, 1, 86400, n))
                return Refuse("--timeout must be 1..86400 seconds, not '" + value + "'");
            command.TimeoutSeconds = static_cast<unsigned>(n);
        } else if (name == "--parts") {
            if (!Whole(value, 1, 7, n))
                return Refuse("--parts must be 1..7, not '" + value + "'");
            command.Parts = static_cast<unsigned>(n);
            partsGiven = true;
        } else if (name == "--trace") {
            command.TracePath = value;
        } else if (name == "--scales") {
            if (!ScaleRange(value, command.ScanFirst, command.ScanLast))
                return Refuse(Say(TText::ScanBadRange, {value}));
            scalesGiven = true;
        } else if (name == "--from") {
            if (!Whole(value, 1, 999, n))
                return Refuse(Say(TText::UsageFromRange, {value}));
            command.From = static_cast<unsigned>(n);
            fromGiven = true;
        } else if (name == "--file") {
            command.File = value;
            fileGiven = true;
        } else if (name == "--encoding") {
            if (!ParseEncodingName(value, command.Encoding))
                return Refuse(Texts::Filled(Texts::BadEncoding, value));
            encodingGiven = true;
        } else {
            command.File = value;
            outputGiven = true;
        }
    }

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
        for (size_t i = from; i < words.size() && i < from + 2; ++i)
            result.Command.HelpTopic += (i > from ? " " : "") + words[i];
        return result;
    }

    const std::string& verb = words[0];
    const std::string sub = words.size() > 1 ? words[1] : std::string();
    auto noMore = [&](size_t expected) { return words.size() == expected; };
    if (verb == "weight") {
        if (!noMore(1))
            return Refuse("weight takes no arguments");
        command.Action = TAction::Weight;
    } else if (verb == "keys" || verb == "label") {
        const bool keys = verb == "keys";
        if (sub == "get") {
            if (!noMore(2) || fileGiven)
                return Refuse(verb + " get takes no arguments");
            command.Action = keys ? TAction::KeysGet : TAction::LabelGet;
        } else if (sub == "set") {
            command.Assignments.assign(words.begin() + 2, words.end());
            if (command.Assignments.empty() == !fileGiven)
                return Refuse(verb + " set needs " + (keys ? "KEY=GOODS" : "NAME=VALUE") +
                              " items or --file FILE, not both");
            command.Action = keys ? TAction::KeysSet : TAction::LabelSet;
        } else {
            return Refuse(verb + " needs get or set (see scalectl help " + verb + ")");
        }
    } else if (verb == "goods") {
        if (sub == "receive") {
            unsigned long first = 0, count = 0;
            if (words.size() != 4)
                return Refuse("goods receive needs FIRST and COUNT (see scalectl help goods receive)");
            if (!Whole(words[2], 0, 65535, first))
                return Refuse("FIRST must be a goods number 0..65535, not '" + words[2] + "'");
            if (!Whole(words[3], 1, 65536 - first, count))
                return Refuse("COUNT must be 1.." + std::to_string(65536 - first) + " (the goods numbers end at 65535), not '" +
                              words[3] + "'");
            command.Action = TAction::GoodsReceive;
            command.First = static_cast<unsigned>(first);
            command.Count = static_cast<unsigned>(count);
        } else if (sub == "send") {
            if (words.size() != 3)
                return Refuse("goods send needs one FILE.csv (see scalectl help goods send)");
            if (outputGiven)
                return Refuse("-o is for goods receive; goods send reads FILE.csv");
            if (command.Parts & 4)
                return Refuse("--parts for goods send is 1, 2 or 3: the total weight is never sent");
            command.Action = TAction::GoodsSend;
            command.File = words[2];
        } else {
            return Refuse("goods needs receive or send (see scalectl help goods)");
        }
        if (fileGiven)
            return Refuse("--file is for keys set and label set");
    } else if (verb == "ports" || verb == "scan") {
        if (!noMore(1))
            return Refuse(Say(TText::UsageTakesNoArguments, {verb}));
        command.Action = verb == "ports" ? TAction::Ports : TAction::Scan;
    } else {
        return Refuse("unknown command '" + verb + "' (see scalectl --help)");
    }
    if (scalesGiven && command.Action != TAction::Scan)
        return Refuse(Say(TText::UsageScalesOnlyScan));
    if (fromGiven && command.Action != TAction::GoodsSend)
        return Refuse(Say(TText::SendFromOnlyOne));
    if (partsGiven && verb != "goods")
        return Refuse("--parts is for goods receive and goods send");
    if (outputGiven && command.Action != TAction::GoodsReceive)
        return Refuse("-o is for goods receive");
    if (command.Excel && command.Action != TAction::GoodsReceive)
        return Refuse(Texts::ExcelIsForReceive);
    if (encodingGiven && command.Action != TAction::GoodsSend && !fileGiven)
        return Refuse(Texts::EncodingIsForFiles);

    TParsedCommandLine result;
    result.Ok = true;
    result.Command = command;
    return result;
}
