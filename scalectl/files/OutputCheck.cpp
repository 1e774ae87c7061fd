/*
 * Tries out the opens that replacing an output file will need, first on the ".part" neighbour and
 * then on the target itself, and builds the name for partial output.
 */
#include "OutputCheck.h"
#include <windows.h>
#include "Console.h"
#include "Diagnosis.h"
#include "Owners.h"

bool CanCreateOutput(const std::string& path, std::string& why) {
    const std::wstring target = Wide(path);
    const std::wstring part = target + L".part";
    // Noted before the open: a .part that was already there is opened without truncation and must
    // not be deleted below, while one made here is removed again.
    const bool partThere = GetFileAttributesW(part.c_str()) != INVALID_FILE_ATTRIBUTES;
    {
        TFileHandle file(CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, partThere ? OPEN_EXISTING : CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            why = SystemText(GetLastError());
            return false;
        }
    }
    if (!partThere) DeleteFileW(part.c_str());
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            why = SystemText(ERROR_DIRECTORY);
            return false;
        }
        // OPEN_EXISTING asks for write access without changing the contents, so a read-only or
        // locked target is found while its data stays.
        TFileHandle file(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            why = SystemText(GetLastError());
            return false;
        }
    }
    return true;
}

bool OutputExists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string PartialOutputName(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("\\/");
    // A dot before the last slash belongs to a folder: "out.d/goods" gives "out.d/goods.partial".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".partial";
    return path.substr(0, dot) + ".partial" + path.substr(dot);
}
