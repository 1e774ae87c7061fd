#include "ShellQuote.h"

namespace {

// Characters no shell here gives a meaning: letters, digits, "-_./:,+=@" and every non-ASCII byte
// (a Cyrillic name in UTF-8). Anything else is quoted, whether or not that shell needs it.
bool IsPlain(unsigned char c) {
    if (c >= 0x80) return true;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '-': case '_': case '.': case '/': case ':': case ',': case '+': case '=': case '@': return true;
    default: return false;
    }
}

bool NeedsQuotes(const std::string& arg) {
    if (arg.empty()) return true;
    for (char c : arg)
        if (!IsPlain(static_cast<unsigned char>(c))) return true;
    return false;
}

// Single quotes keep every character but the quote itself, which closes them: 'it'\''s'.
std::string PosixQuoted(const std::string& arg) {
    std::string out = "'";
    for (char c : arg)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Two parsers read a cmd.exe line: cmd itself, for which everything inside double quotes is text
// except '%' (it expands %NAME% even there), and the program's C runtime, which splits the words
// and for which backslashes are plain unless they stand before a quote, where 2n of them are n.
// So the text goes in double quotes; a '%' steps out of them as ^% (at an interactive prompt the
// caret makes "%NAME^%" no variable, then disappears), a '"' as \^" (a quote cmd does not count
// and the runtime takes as text); backslashes before any quote the runtime sees are doubled.
std::string CmdQuoted(const std::string& arg) {
    std::string out = "\"";
    size_t backslashes = 0;
    auto closeQuote = [&] {
        out.append(backslashes, '\\');  // doubled: they stand before the closing quote
        out += '"';
        backslashes = 0;
    };
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            out += c;
            continue;
        }
        if (c == '%') {
            closeQuote();
            out += "^%\"";
            continue;
        }
        if (c == '"') {
            closeQuote();
            out += "\\^\"\"";
            continue;
        }
        backslashes = 0;
        out += c;
    }
    closeQuote();
    return out;
}

}  // namespace

std::optional<TShell> ShellNamed(const std::string& name) {
    if (name == "sh") return TShell::Posix;
    if (name == "cmd") return TShell::Cmd;
    return std::nullopt;
}

std::string ShellQuoted(const std::string& arg, TShell shell) {
    if (!NeedsQuotes(arg)) return arg;
    return shell == TShell::Posix ? PosixQuoted(arg) : CmdQuoted(arg);
}

std::string ShellCommandLine(const std::vector<std::string>& words, TShell shell) {
    std::string line;
    for (const std::string& word : words)
        line += (line.empty() ? "" : " ") + ShellQuoted(word, shell);
    return line;
}
