#include "UnixPort.h"
#include <vector>
#include "Owners.h"

namespace {

std::wstring Widen(const std::string& s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
    return w;
}

std::string PrefixFolder() {
    char buffer[MAX_PATH];
    // The call answers the length without the terminator, 0 for an unset variable, or the needed
    // size when the buffer is too small; hence both bounds.
    DWORD n = GetEnvironmentVariableA("WINEPREFIX", buffer, MAX_PATH);
    if (n > 0 && n < MAX_PATH) return std::string(buffer, n);
    n = GetEnvironmentVariableA("HOME", buffer, MAX_PATH);
    if (n > 0 && n < MAX_PATH) return std::string(buffer, n) + "/.wine";
    return std::string();
}

// The Windows name of a Linux path, through drive Z: (the whole Linux tree in every prefix).
std::wstring OnDriveZ(const std::string& unixPath) {
    std::wstring w = L"Z:" + Widen(unixPath);
    for (wchar_t& c : w)
        if (c == L'/') c = L'\\';
    return w;
}

// Runs `command` through /bin/sh and waits until it has finished (its marker file is there).
bool RunShell(const std::string& prefix, int number, const std::string& command, DWORD timeoutMs) {
    const std::string marker = prefix + "/.com" + std::to_string(number) + "-linked";
    const std::wstring markerPath = OnDriveZ(marker);
    DeleteFileW(markerPath.c_str());

    // The Linux process is not waitable from here: its marker file says it has finished.
    std::wstring commandLine = Widen("/bin/sh -c \"" + command + " && : > '" + marker + "'\"");
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    const TUniqueHandle thread(process.hThread), child(process.hProcess);  // not waited for

    for (DWORD waited = 0; waited <= timeoutMs; waited += 20) {
        if (GetFileAttributesW(markerPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
            DeleteFileW(markerPath.c_str());
            return true;
        }
        Sleep(20);
    }
    return false;
}

std::string LinkPath(const std::string& prefix, int number) {
    return prefix + "/dosdevices/com" + std::to_string(number);
}

}  // namespace

bool LinkComPort(int number, const std::string& unixDevice, DWORD timeoutMs) {
    const std::string prefix = PrefixFolder();
    if (prefix.empty() || number < 1 || number > 255) return false;
    return RunShell(prefix, number, "ln -sfn '" + unixDevice + "' '" + LinkPath(prefix, number) + "'", timeoutMs);
}

bool UnlinkComPort(int number, DWORD timeoutMs) {
    const std::string prefix = PrefixFolder();
    if (prefix.empty() || number < 1 || number > 255) return false;
    const std::string link = LinkPath(prefix, number);
    // Only a link: a port that is something else is not the test's to remove.
    return RunShell(prefix, number, "{ ! test -L '" + link + "' || rm -f '" + link + "'; }", timeoutMs);
}

TComPortLink::TComPortLink(int number, const std::string& unixDevice)
    : Number(number), Made(LinkComPort(number, unixDevice)) {}

TComPortLink::~TComPortLink() {
    if (Made) UnlinkComPort(Number);
}
