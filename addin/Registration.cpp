// The component's registration: the class key with its server and threading model, and the
// programmatic identifier "AddIn.Bilanco". They go to the machine's classes
// (HKLM\Software\Classes) when the caller may write there, and otherwise to the user's own
// (HKCU\Software\Classes), which Windows merges into HKEY_CLASSES_ROOT for that user: so a user
// without administrator rights can still register the component, as 1C does when it loads it.
#include <string>
#include <vector>
#include "ComServer.h"
#include "HostInterfaces.h"
#include "Owners.h"

namespace {

const char* const ClassesPath = "Software\\Classes\\";

// Empty when the text cannot be made (the keys are then not written).
std::string ClassIdText() {
    wchar_t wide[40] = {};
    if (StringFromGUID2(CLSID_Bilanco, wide, 40) == 0) return {};
    char text[40] = {};
    if (WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr) == 0) return {};
    return text;
}

std::string ProgId() { return std::string(ComServer::ServerName) + "." + ComServer::ClassName; }
std::string ClassKey() { return "CLSID\\" + ClassIdText(); }

// The library's full path; its short form when the path holds a blank. Empty when it cannot be
// had whole (a path cut at MAX_PATH would register a library that is not there).
std::string ServerPath() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(ComServer::Module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::string full = path;
    if (full.find(' ') != std::string::npos) {
        char shortPath[MAX_PATH] = {};
        if (GetShortPathNameA(path, shortPath, MAX_PATH) > 0) return shortPath;
    }
    return full;
}

bool SetValue(HKEY root, const std::string& key, const char* name, const std::string& value) {
    TRegKey handle;
    if (RegCreateKeyExA(root, (ClassesPath + key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, handle.Put(), nullptr) !=
        ERROR_SUCCESS)
        return false;
    return RegSetValueExA(handle.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          DWORD(value.size() + 1)) == ERROR_SUCCESS;
}

bool WriteKeys(HKEY root) {
    const std::string classKey = ClassKey(), progId = ProgId(), server = ServerPath();
    if (ClassIdText().empty() || server.empty()) return false;
    return SetValue(root, classKey, nullptr, ComServer::Description) &&
           SetValue(root, classKey + "\\InprocServer32", nullptr, server) &&
           SetValue(root, classKey + "\\InprocServer32", "ThreadingModel", "Apartment") &&
           SetValue(root, classKey + "\\ProgID", nullptr, progId) &&
           SetValue(root, progId, nullptr, ComServer::Description) &&
           SetValue(root, progId + "\\Clsid", nullptr, ClassIdText());
}

// Deletes the keys that are there, deepest first. False when a key that is there stays; a key
// the caller cannot even see counts as not there.
bool DeleteKeys(HKEY root) {
    if (ClassIdText().empty()) return false;
    const std::string classKey = ClassKey(), progId = ProgId();
    bool removed = true;
    for (const std::string& key :
         {classKey + "\\InprocServer32", classKey + "\\ProgID", classKey, progId + "\\Clsid", progId}) {
        const std::string path = ClassesPath + key;
        TRegKey probe;
        if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, probe.Put()) != ERROR_SUCCESS) continue;
        probe.Reset();
        if (RegDeleteKeyA(root, path.c_str()) != ERROR_SUCCESS) removed = false;
    }
    return removed;
}

}  // namespace

extern "C" {

HRESULT STDAPICALLTYPE DllRegisterServer() {
    if (WriteKeys(HKEY_LOCAL_MACHINE)) {
        // A registration of this user's own would hide the machine-wide one from them.
        DeleteKeys(HKEY_CURRENT_USER);
        return S_OK;
    }
    DeleteKeys(HKEY_LOCAL_MACHINE);  // whatever part of it was written
    return WriteKeys(HKEY_CURRENT_USER) ? S_OK : E_FAIL;
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
    const bool machine = DeleteKeys(HKEY_LOCAL_MACHINE);
    const bool user = DeleteKeys(HKEY_CURRENT_USER);
    return machine && user ? S_OK : E_FAIL;
}

}  // extern "C"
