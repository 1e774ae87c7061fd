/*
 * Takes the component's DLL from a path on disk to a created object, or throws EScaleCtl with
 * words for the step that stopped it. LoadComponent goes through path, file, PE header,
 * registration and creation in that order, and reads a later failure in the light of the earlier
 * steps having passed. Refuse throws, so the code after a failed test never runs.
 */
#include "Loading.h"
#include <windows.h>
#include "Console.h"
#include "Diagnosis.h"
#include "Owners.h"
#include "ScaleSession.h"
#include "Texts.h"

namespace {

std::string HResultText(HRESULT hr) {
    char hex[16];
    wsprintfA(hex, "0x%08lX", static_cast<unsigned long>(hr));
    const std::string words = SystemWords(static_cast<DWORD>(hr));
    return words.empty() ? Say(TText::SystemError, {hex}) : Say(TText::SystemErrorWithText, {hex, words});
}

[[noreturn]] void Refuse(TText text, const std::vector<std::string>& args) {
    throw EScaleCtl(TExitCode::Component, Say(text, args));
}

// The PE header's machine type, checked before Windows is asked to load the file: its own
// answer for a 64-bit or a damaged file is a bare error number.
void CheckImage(const std::wstring& path) {
    const std::string name = Utf8(path);
    TFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) Refuse(TText::LoadEnvMissing, {name});
        Refuse(TText::LoadFailed, {name, SystemText(error)});
    }
    unsigned char head[4096] = {};
    DWORD got = 0;
    // A failed read needs no branch of its own: got is then 0, and the length test below refuses
    // the file.
    ReadFile(file.Get(), head, sizeof(head), &got, nullptr);
    if (got < 64 || head[0] != 'M' || head[1] != 'Z') Refuse(TText::LoadNotDll, {name, Say(TText::LoadNoMzHeader)});
    const DWORD pe = DWORD(head[60]) | DWORD(head[61]) << 8 | DWORD(head[62]) << 16 | DWORD(head[63]) << 24;
    if (pe + 6 > got || head[pe] != 'P' || head[pe + 1] != 'E' || head[pe + 2] != 0 || head[pe + 3] != 0)
        Refuse(TText::LoadNotDll, {name, Say(TText::LoadNoPeHeader)});
    const unsigned machine = unsigned(head[pe + 4]) | unsigned(head[pe + 5]) << 8;
    if (machine == 0x8664 || machine == 0xAA64) Refuse(TText::Load64Bit, {name});
    if (machine != 0x014C) {
        char hex[8];
        // The value has 16 bits, so four digits and the closing null fit: 0x01C4 is shown as 01C4.
        wsprintfA(hex, "%04X", machine);
        Refuse(TText::LoadOtherMachine, {name, hex});
    }
}

}  // namespace

std::unique_ptr<TComponent> LoadComponent(THost& host) {
    wchar_t named[8];
    // Only presence counts, so a value longer than the buffer is fine: the call then returns the
    // size it needs, which is above 0. A variable set to nothing counts as unset.
    const bool fromEnvironment = GetEnvironmentVariableW(L"BILANCO_DLL", named, 8) > 0;
    const std::wstring path = THost::ComponentPath();
    if (path.empty()) Refuse(TText::LoadNotFound, {});
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        Refuse(fromEnvironment ? TText::LoadEnvMissing : TText::LoadNotFound, {Utf8(path)});
    CheckImage(path);

    const HRESULT registered = host.EnsureRegistered();
    if (registered != S_OK) {
        const std::string name = Utf8(path);
        // No module means the DLL itself did not load; with a module the load worked and the
        // registration is what failed.
        if (!host.ComponentModule()) {
            // The file was found above, so a module not found here is one the DLL depends on.
            if (registered == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND))
                Refuse(TText::LoadDependency, {name, HResultText(registered)});
            if (registered == HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT))
                Refuse(TText::LoadNotDll, {name, HResultText(registered)});
            Refuse(TText::LoadFailed, {name, HResultText(registered)});
        }
        if (!GetProcAddress(host.ComponentModule(), "DllRegisterServer")) Refuse(TText::RegisterNoExport, {name});
        Refuse(TText::RegisterFailed, {name, HResultText(registered)});
    }
    std::unique_ptr<TComponent> component = host.CreateComponent();
    if (!component) {
        const HRESULT hr = host.LastCreateResult();
        if (hr == REGDB_E_CLASSNOTREG || hr == CO_E_CLASSSTRING || hr == REGDB_E_READREGDB)
            Refuse(TText::CreateNotRegistered, {HResultText(hr)});
        Refuse(TText::CreateFailed, {HResultText(hr)});
    }
    return component;
}
