/*
 * Measures this process's handles, GDI objects and private memory, and words the three figures for
 * a printed line. Each count is asked of the direct system call first, and only a zero or failed
 * answer leads to the slower way of counting. Nothing is kept between calls, so a caller sees
 * growth by taking two measurements and comparing them.
 */
#include "Resources.h"
#include <psapi.h>
#include <cstdio>
#include <vector>

namespace {

struct THandleEntry {
    ULONG OwnerPid;
    BYTE ObjectType;
    BYTE HandleFlags;
    USHORT HandleValue;
    PVOID Object;
    ACCESS_MASK Access;
};
struct THandleTable {
    // The table is Count entries long; the bound of 1 only marks where the entries begin in the
    // larger buffer.
    ULONG Count;
    THandleEntry Handles[1];
};
using TQuerySystemInformation = LONG(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
constexpr ULONG SystemHandleInformation = 16;
constexpr LONG StatusInfoLengthMismatch = LONG(0xC0000004);

DWORD CountHandles() {
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0) return count;
    auto query = reinterpret_cast<TQuerySystemInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return 0;
    // The size needed is not known beforehand, so the buffer starts at 1 MiB and doubles on each
    // length mismatch; the eighth and last try has 128 MiB.
    std::vector<char> buffer(1 << 20);
    for (int attempt = 0; attempt < 8; ++attempt) {
        ULONG length = 0;
        LONG status = query(SystemHandleInformation, buffer.data(), ULONG(buffer.size()), &length);
        if (status == StatusInfoLengthMismatch) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0) return 0;
        auto* table = reinterpret_cast<THandleTable*>(buffer.data());
        for (ULONG i = 0; i < table->Count; ++i)
            if (table->Handles[i].OwnerPid == GetCurrentProcessId()) ++count;
        return count;
    }
    return 0;
}

DWORD CountGdiObjects() {
    DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (count > 0) return count;
    // Wine takes a handle without its generation bits for the live object at that index.
    for (ULONG_PTR index = 1; index < 0x10000; ++index)
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index))) ++count;
    return count;
}

}  // namespace

TResources MeasureResources() {
    TResources r;
    r.Handles = CountHandles();
    r.GdiObjects = CountGdiObjects();
    PROCESS_MEMORY_COUNTERS_EX m{};
    // The size tells the call that the extended structure is passed, so that it fills PrivateUsage
    // too.
    m.cb = sizeof m;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m), sizeof m);
    r.PrivateBytes = m.PrivateUsage ? m.PrivateUsage : m.PagefileUsage;
    return r;
}

std::string DescribeResources(const TResources& r) {
    char b[160];
    std::snprintf(b, sizeof b, "handles %lu, GDI objects %lu, private bytes %lu KiB", r.Handles, r.GdiObjects,
                  static_cast<unsigned long>(r.PrivateBytes / 1024));
    return b;
}
