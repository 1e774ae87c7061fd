// The process's resource figures that must stay flat over a long run. Under Wine the usual
// calls answer 0 (GetProcessHandleCount, GetGuiResources, PrivateUsage), so each figure falls
// back to what Wine does implement: the system handle table, a probe of the GDI handle table,
// and the committed (page-file) bytes.
#pragma once
#include <windows.h>
#include <string>

struct TResources {
    DWORD Handles = 0;
    DWORD GdiObjects = 0;
    SIZE_T PrivateBytes = 0;
};

TResources MeasureResources();
std::string DescribeResources(const TResources& r);
