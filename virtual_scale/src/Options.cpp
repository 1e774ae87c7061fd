/*
 * Turns the command-line words into a TOptions, starting from defaults and overwriting them from
 * left to right. ParseOptions walks the words once; an option that takes a value also consumes the
 * next word, and the numeric ones pass through a shared range check before they are narrowed to
 * their field types. Settings that depend on several options are settled after the loop, so the
 * order of options does not matter for them. The first problem ends parsing with a message in
 * `error`, and `options` may be partly filled by then.
 */
#include "Options.h"

#include <cstdlib>

namespace NVirtualScale {

namespace {

// Only digits pass, so "-1", "+5" and " 5" are refused although strtoull would accept them. The
// ten-digit cap keeps the conversion from overflowing. `out` is written before the limit is
// tested, so callers must not use it when the result is false.
bool ParseUnsigned(const std::string& text, unsigned long long limit, unsigned long long& out) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    out = std::strtoull(text.c_str(), nullptr, 10);
    return out <= limit;
}

// "1" or "1,2,3": each number 0..255, once.
bool ParseNumbers(const std::string& text, std::vector<std::uint8_t>& out, std::string& error) {
    // Clearing first makes the option replace the list already there, be it a default or an
    // earlier --number, instead of adding to it.
    out.clear();
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        // For "1,2" the first item is "1" and `from` becomes 2; the second search finds no comma,
        // so the rest, "2", is the last item. A trailing comma leaves `from` at the text's length,
        // where substr validly returns an empty item, and ParseUnsigned then refuses it.
        const std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        unsigned long long number = 0;
        if (!ParseUnsigned(item, 255, number)) {
            error = "bad value for --number: " + text + " (scale numbers 0..255, separated by commas)";
            return false;
        }
        for (std::uint8_t taken : out)
            if (taken == number) {
                error = "--number names scale " + item + " twice";
                return false;
            }
        out.push_back(static_cast<std::uint8_t>(number));
        if (comma == std::string::npos) return true;
        from = comma + 1;
    }
}

// A variable that is set but empty counts as unset. The empty result is not an error yet:
// ParseOptions complains only if a prefix is still missing after the options are read and Wine is
// to be linked.
std::string DefaultWinePrefix() {
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix) return prefix;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.wine";
    return "";
}

}  // namespace

// The ranges and defaults are written out by hand, so a limit changed in ParseOptions has to be
// changed here too.
const char* UsageText() {
    return "Usage: virtual_scale [options]\n"
           "Plays a label-printing scale on a pseudo-terminal, controlled over TCP.\n"
           "\n"
           "  --com N               link the pty as Wine's COM port N (default 1)\n"
           "  --wine-prefix DIR     Wine prefix to link into (default $WINEPREFIX, else ~/.wine)\n"
           "  --print-pty           do not touch Wine; just print the pty slave path\n"
           "  --control PORT        control TCP port on 127.0.0.1 (default 0 = any free port)\n"
           "  --ready-file FILE     when ready, write \"<control-port> <slave-path>\" to FILE\n"
           "  --number N[,N...]     scale number 0..255 (default 1); several numbers play as many\n"
           "                        scales on the one line, each with its own records and faults\n"
           "  --weight N            initial weight 0..16777215 (default 0)\n"
           "  --instant             answer at once instead of at 9600-baud line speed\n"
           "  --exchange-timeout MS host silence that ends a half-done exchange (default 750)\n"
           "  --exit-on-disconnect  exit when the last control client disconnects\n"
           "  --exclusive           while a program holds the port, refuse every other opener\n"
           "                        (access denied, as on Windows); without it a second opener\n"
           "                        is reported on stderr, and shares the bytes as Wine lets it\n"
           "  --adapter KIND        what carries the ninth bit: plain (default), ignores-mark-space\n"
           "                        (mark and space become no parity bit: the scale is deaf to\n"
           "                        them; even and odd carry it), refuses-mark-space (the same on\n"
           "                        the wire; the host's setting call is refused by its own test)\n"
           "  --help                this text\n"
           "\n"
           "Control commands: connect (e.g. 'nc 127.0.0.1 PORT') and send 'help'.\n";
}

bool ParseOptions(const std::vector<std::string>& args, TOptions& options, std::string& error) {
    // Set before the loop so that --wine-prefix can override it.
    options.Runner.WinePrefix = DefaultWinePrefix();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Fetches the value of the current option and moves `i` onto it, so the loop does not read
        // it as an option. The next word is taken whatever it looks like, even if it starts with
        // "--". The pointer refers into `args`, and null means that `error` is already set.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = arg + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        unsigned long long number = 0;
        if (arg == "--help" || arg == "-h") {
            options.Help = true;
        } else if (arg == "--print-pty") {
            options.PrintPty = true;
        } else if (arg == "--instant") {
            options.Runner.Instant = true;
        } else if (arg == "--exit-on-disconnect") {
            options.Runner.ExitOnDisconnect = true;
        } else if (arg == "--exclusive") {
            options.Runner.Exclusive = true;
        } else if (arg == "--adapter") {
            const std::string* text = value("ignores-mark-space, refuses-mark-space or plain");
            if (!text) return false;
            if (!ParseAdapter(*text, options.Runner.Adapter)) {
                error = "bad value for --adapter: " + *text;
                return false;
            }
        } else if (arg == "--wine-prefix") {
            const std::string* text = value("a directory");
            if (!text) return false;
            options.Runner.WinePrefix = *text;
        } else if (arg == "--ready-file") {
            const std::string* text = value("a file name");
            if (!text) return false;
            options.Runner.ReadyFile = *text;
        } else if (arg == "--number") {
            const std::string* text = value("a number");
            if (!text || !ParseNumbers(*text, options.Runner.ScaleNumbers, error)) return false;
        } else if (arg == "--com" || arg == "--control" || arg == "--weight" ||
                   arg == "--exchange-timeout") {
            const std::string* text = value("a number");
            if (!text) return false;
            // The limits make the casts below lossless. For --control 70000 the test fails;
            // without it the cast to 16 bits would silently give port 4464.
            const unsigned long long limit = arg == "--com"       ? 256
                                             : arg == "--control" ? 65535
                                             : arg == "--weight"  ? 0xFFFFFF
                                                                  : 3600000;
            // Zero is refused for --com alone; for the other three it is a valid value, such as
            // "any free port" for --control.
            if (!ParseUnsigned(*text, limit, number) || (arg == "--com" && number == 0)) {
                error = "bad value for " + arg + ": " + *text;
                return false;
            }
            if (arg == "--com") options.Runner.ComPort = static_cast<int>(number);
            if (arg == "--control") options.Runner.ControlPort = static_cast<std::uint16_t>(number);
            if (arg == "--weight") options.Runner.Weight = static_cast<std::uint32_t>(number);
            if (arg == "--exchange-timeout") options.Runner.ExchangeTimeoutMs = static_cast<std::uint32_t>(number);
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    // Decided after the loop, so --print-pty works wherever it stands. With it, a missing Wine
    // prefix is no error.
    options.Runner.LinkWine = !options.PrintPty;
    if (options.Runner.LinkWine && options.Runner.WinePrefix.empty()) {
        error = "no Wine prefix: set WINEPREFIX, pass --wine-prefix or use --print-pty";
        return false;
    }
    return true;
}

}  // namespace NVirtualScale
