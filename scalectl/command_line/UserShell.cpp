// Which shell the printed command lines are quoted for: the system's part of ShellQuote.h.
#include <windows.h>
#include "Console.h"
#include "ShellQuote.h"

namespace {

std::string Variable(const wchar_t* name) {
    wchar_t value[512];
    const DWORD length = GetEnvironmentVariableW(name, value, sizeof value / sizeof value[0]);
    if (length == 0 || length >= sizeof value / sizeof value[0]) return std::string();  // unset, or too long to be a name
    return Utf8(std::wstring(value, length));
}

// Wine's ntdll exports wine_get_version; Windows' does not.
bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace

TShell UserShell() {
    if (const std::optional<TShell> named = ShellNamed(Variable(L"SCALECTL_SHELL"))) return *named;
    return UnderWine() ? TShell::Posix : TShell::Cmd;
}

std::string PastableCommand(const std::vector<std::string>& args) {
    const std::string name = Variable(L"SCALECTL_NAME");
    std::vector<std::string> words{name.empty() ? std::string("scalectl") : name};
    words.insert(words.end(), args.begin(), args.end());
    return ShellCommandLine(words, UserShell());
}
