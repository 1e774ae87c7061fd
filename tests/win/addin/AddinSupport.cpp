/*
 * Looks up HKEY_CLASSES_ROOT for the tests; the text lookup gives nullopt alike for a missing key,
 * a value that is not text and one too long for the buffer.
 */
#include "AddinSupport.h"

std::optional<std::wstring> ClassesRootText(const std::wstring& key, const wchar_t* valueName) {
    TRegKey k;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, k.Put()) != ERROR_SUCCESS) return std::nullopt;
    wchar_t buffer[1024];
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    DWORD type = 0;
    LONG r = RegQueryValueExW(k.Get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
    std::wstring text(buffer, size / sizeof(wchar_t));
    // The stored size may count one or more terminating nulls.
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

bool ClassesRootKeyExists(const std::wstring& key) {
    TRegKey k;
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, k.Put()) == ERROR_SUCCESS;
}

