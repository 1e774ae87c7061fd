// A library that imports GetTickCount64 (Windows Vista and later): the import check must refuse it.
#include <windows.h>

extern "C" __declspec(dllimport) ULONGLONG WINAPI GetTickCount64(void);

extern "C" __declspec(dllexport) ULONGLONG ProbeTicks() { return GetTickCount64(); }
