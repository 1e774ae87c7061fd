// ports: the COM ports this machine has, what the system says each is, and whether it opens
// now. Names come from SetupAPI (a USB-serial adapter's friendly name), the registry's
// SERIALCOMM map and the DOS device table (under Wine: the Linux device a port is linked to).
#include <windows.h>
#include <setupapi.h>
#include <algorithm>
#include <map>
#include <vector>
#include <string>
#include "Commands.h"
#include "Console.h"
#include "Diagnosis.h"
#include "Owners.h"
#include "PortClaimName.h"
#include "Texts.h"

namespace {

// The setup class of ports (COM and LPT), declared here rather than through devguid.h.
const GUID PortsClass = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

struct TPortInfo {
    std::string Name;       // the adapter's or driver's name
    std::string Target;     // the DOS device's target
    bool WineLink = false;  // a port of Wine's dosdevices folder, which the table leaves out
};

// "COM12" -> 12; 0 for anything else.
unsigned ComNumber(const std::wstring& name) {
    if (name.size() < 4 || name.size() > 6 || _wcsnicmp(name.c_str(), L"COM", 3) != 0) return 0;
    unsigned n = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (name[i] < L'0' || name[i] > L'9') return 0;
        n = n * 10 + unsigned(name[i] - L'0');
    }
    return n >= 1 && n <= 255 ? n : 0;
}

class TDeviceInfoSet {
public:
    explicit TDeviceInfoSet(HDEVINFO set) : Set(set) {}
    ~TDeviceInfoSet() {
        if (Set != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(Set);
    }
    TDeviceInfoSet(const TDeviceInfoSet&) = delete;
    TDeviceInfoSet& operator=(const TDeviceInfoSet&) = delete;
    HDEVINFO Get() const { return Set; }

private:
    HDEVINFO Set;
};

std::wstring RegText(HKEY key, const wchar_t* value) {
    wchar_t data[256] = {};
    DWORD size = sizeof(data) - sizeof(wchar_t), type = 0;
    if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::wstring();
    return data;
}

bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// The DOS device table names the ports Windows has. Wine leaves out the ports linked in its
// prefix's dosdevices folder, so a port the table lacks counts when it opens, or is refused
// otherwise than as missing.
void FromDosDevices(std::map<unsigned, TPortInfo>& ports) {
    for (unsigned n = 1; n <= 255; ++n) {
        wchar_t target[1024] = {};
        const std::wstring name = L"COM" + std::to_wstring(n);
        if (QueryDosDeviceW(name.c_str(), target, 1024) > 0) {
            ports[n].Target = Utf8(target);
            continue;
        }
        const std::wstring path = L"\\\\.\\" + name;
        TFileHandle port(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OVERLAPPED, nullptr));
        const DWORD error = port ? 0 : GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && UnderWine())
            ports[n].WineLink = true;
        else if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            ports[n];
    }
}

void FromSerialComm(std::map<unsigned, TPortInfo>& ports) {
    TRegKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, key.Put()) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256] = {}, data[64] = {};
        DWORD nameSize = 255, dataSize = sizeof(data) - sizeof(wchar_t), type = 0;
        if (RegEnumValueW(key.Get(), i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize) !=
            ERROR_SUCCESS)
            break;
        if (const unsigned n = type == REG_SZ ? ComNumber(data) : 0)
            if (ports[n].Name.empty()) ports[n].Name = Utf8(name);
    }
}

void FromSetupApi(std::map<unsigned, TPortInfo>& ports) {
    TDeviceInfoSet set(SetupDiGetClassDevsW(&PortsClass, nullptr, nullptr, DIGCF_PRESENT));
    if (set.Get() == INVALID_HANDLE_VALUE) return;
    for (DWORD i = 0;; ++i) {
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof(device);
        if (!SetupDiEnumDeviceInfo(set.Get(), i, &device)) break;
        // SetupDiOpenDevRegKey fails with INVALID_HANDLE_VALUE, not null.
        const HKEY opened = SetupDiOpenDevRegKey(set.Get(), &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        TRegKey key;
        if (opened != INVALID_HANDLE_VALUE) *key.Put() = opened;
        const unsigned n = key.Get() ? ComNumber(RegText(key.Get(), L"PortName")) : 0;
        if (n == 0) continue;
        wchar_t text[256] = {};
        if (SetupDiGetDeviceRegistryPropertyW(set.Get(), &device, SPDRP_FRIENDLYNAME, nullptr,
                                              reinterpret_cast<BYTE*>(text), sizeof(text) - 2, nullptr) ||
            SetupDiGetDeviceRegistryPropertyW(set.Get(), &device, SPDRP_DEVICEDESC, nullptr,
                                              reinterpret_cast<BYTE*>(text), sizeof(text) - 2, nullptr)) {
            ports[n].Name = Utf8(text);
            wchar_t maker[128] = {};
            if (SetupDiGetDeviceRegistryPropertyW(set.Get(), &device, SPDRP_MFG, nullptr,
                                                  reinterpret_cast<BYTE*>(maker), sizeof(maker) - 2, nullptr) &&
                maker[0])
                ports[n].Name += ", " + Utf8(maker);
        }
    }
}

// Whether the driver takes mark and space parity (a pty refuses a parity the line already has,
// so each is asked only when it is not the line's); the line's own settings are put back.
bool TakesMarkSpace(HANDLE port, const DCB& line) {
    DCB asked = line;
    bool takes = true;
    for (BYTE parity : {BYTE(MARKPARITY), BYTE(SPACEPARITY)}) {
        if (asked.Parity == parity) continue;
        asked.Parity = parity;
        takes = takes && SetCommState(port, &asked);
    }
    DCB back = line;
    if (asked.Parity != line.Parity) SetCommState(port, &back);
    return takes;
}

// Opening checks the port only: nothing is sent, and the port is closed at once. A port that a
// program with the component holds is held without the open: under Wine the open would succeed,
// and even an open that sends nothing is not the holder's to share. A name that leads to
// something else than a serial line (under Wine a link to /dev/null, say) opens too, but has no
// line settings to read.
std::string OpenState(unsigned n) {
    const std::string device = "\\\\.\\COM" + std::to_string(n);
    TUniqueHandle claim(OpenMutexA(SYNCHRONIZE, FALSE, PortClaimName(device).c_str()));
    if (claim || GetLastError() == ERROR_ACCESS_DENIED) return Say(TText::PortHeld);
    const std::wstring path = L"\\\\.\\COM" + std::to_wstring(n);
    TFileHandle port(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OVERLAPPED, nullptr));
    if (port) {
        DCB line{};
        line.DCBlength = sizeof(line);
        if (GetCommState(port.Get(), &line))
            return Say(TakesMarkSpace(port.Get(), line) ? TText::PortOpens : TText::PortNoMarkSpace);
        return Say(TText::PortNotSerial, {SystemText(GetLastError())});
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_BUSY)
        return Say(TText::PortHeld);
    return Say(TText::PortFails, {SystemText(error)});
}

}  // namespace

void RunPorts(const TCommand&) {
    std::map<unsigned, TPortInfo> ports;
    FromDosDevices(ports);
    FromSerialComm(ports);
    FromSetupApi(ports);
    if (ports.empty()) {
        WriteOut(Say(TText::PortsNone) + "\n");
        return;
    }
    struct TRow {
        std::string Port, State, Says;
    };
    std::vector<TRow> rows = {{Say(TText::PortsColumnPort), Say(TText::PortsColumnNow), Say(TText::PortsColumnSays)}};
    size_t portWidth = 0, stateWidth = 0;
    for (const auto& [n, info] : ports) {
        std::string says = info.Name;
        // SERIALCOMM names a port by its driver's device, which is often the DOS device's target
        // too (\Device\Serial0 under Wine): said once.
        if (!info.Target.empty() && info.Target != info.Name)
            says += (says.empty() ? "" : "; ") + Say(TText::PortLinked, {info.Target});
        if (info.WineLink) says += (says.empty() ? "" : "; ") + Say(TText::PortWineLink, {std::to_string(n)});
        rows.push_back({"COM" + std::to_string(n), OpenState(n), says.empty() ? Say(TText::PortNoName) : says});
    }
    for (const TRow& row : rows) {
        portWidth = std::max(portWidth, DisplayWidth(row.Port));
        stateWidth = std::max(stateWidth, DisplayWidth(row.State));
    }
    std::string text;
    for (TRow& row : rows) {
        row.Port.append(portWidth + 2 - DisplayWidth(row.Port), ' ');
        row.State.append(stateWidth + 2 - DisplayWidth(row.State), ' ');
        text += row.Port + row.State + row.Says + "\n";
    }
    WriteOut(text);
}
