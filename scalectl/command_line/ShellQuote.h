// Command lines the tool prints for its user to paste: a send that stopped prints the command that
// resumes it. Each argument is quoted as the shell the user types into needs, so that a file name
// with a space, a quote, a '%' or a '&' reaches scalectl as it was given.
//
// The shell is cmd.exe on Windows. Under Wine scalectl.exe is run from a Linux shell (through
// scripts/scalectl, or as "wine scalectl.exe"), so there it is the POSIX shell. The environment
// variable SCALECTL_SHELL (sh or cmd) overrides the choice, for a Windows user in a POSIX shell
// such as Git Bash; SCALECTL_NAME, when set, is the program's name in the printed line
// (scripts/scalectl sets it to the name it was started by).
//
// The quoting itself is pure code; UserShell and PastableCommand read the system.
#pragma once
#include <optional>
#include <string>
#include <vector>

enum class TShell {
    Posix,  // sh, bash, dash: 'single quotes', a quote as '\''
    Cmd     // cmd.exe and the C runtime's argument parsing: "double quotes", '%' as ^%
};

// The shell a SCALECTL_SHELL value names ("sh" or "cmd"); none for anything else.
std::optional<TShell> ShellNamed(const std::string& name);

// One argument (UTF-8) as the shell takes it back: unchanged when it holds nothing the shell
// treats specially, else quoted. An empty argument is "" or ''.
std::string ShellQuoted(const std::string& arg, TShell shell);

// The words quoted and joined by single spaces.
std::string ShellCommandLine(const std::vector<std::string>& words, TShell shell);

// The shell the user typed scalectl's command into (see above).
TShell UserShell();

// The line the user pastes to run scalectl with these arguments: the program's name and the
// arguments, quoted for UserShell().
std::string PastableCommand(const std::vector<std::string>& args);
