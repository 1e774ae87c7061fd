// The component's registration under HKEY_CLASSES_ROOT: the class key with its server and
// threading model, and the programmatic identifier "AddIn.Bilanco".
#include <string>
#include "ComServer.h"
#include "HostInterfaces.h"

namespace {

std::string ClassIdText() {
    wchar_t wide[40] = {};
    StringFromGUID2(CLSID_Bilanco, wide, 40);
    char text[40] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

std::string ProgId() { return std::string(ComServer::ServerName) + "." + ComServer::ClassName; }

// The library's full path; its short form when the path holds a blank.
std::string ServerPath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(ComServer::Module, path, MAX_PATH);
    std::string full = path;
    if (full.find(' ') != std::string::npos) {
        char shortPath[MAX_PATH] = {};
        if (GetShortPathNameA(path, shortPath, MAX_PATH) > 0) return shortPath;
    }
    return full;
}

bool SetValue(const std::string& key, const char* name, const std::string& value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
        return false;
    LONG r = RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            DWORD(value.size() + 1));
    RegCloseKey(handle);
    return r == ERROR_SUCCESS;
}

}  // namespace

extern "C" {

HRESULT STDAPICALLTYPE DllRegisterServer() {
    const std::string classKey = "CLSID\\" + ClassIdText();
    const std::string progId = ProgId();
    bool ok = SetValue(classKey, nullptr, ComServer::Description) &&
              SetValue(classKey + "\\InprocServer32", nullptr, ServerPath()) &&
              SetValue(classKey + "\\InprocServer32", "ThreadingModel", "Apartment") &&
              SetValue(classKey + "\\ProgID", nullptr, progId) &&
              SetValue(progId, nullptr, ComServer::Description) &&
              SetValue(progId + "\\Clsid", nullptr, ClassIdText());
    return ok ? S_OK : E_FAIL;
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
    const std::string classKey = "CLSID\\" + ClassIdText();
    const std::string progId = ProgId();
    for (const std::string& key : {classKey + "\\InprocServer32", classKey + "\\ProgID", classKey,
                                   progId + "\\Clsid", progId}) {
        LONG r = RegDeleteKeyA(HKEY_CLASSES_ROOT, key.c_str());
        if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) return E_FAIL;
    }
    return S_OK;
}

}  // extern "C"
