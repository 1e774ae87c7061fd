// Library-wide state of the COM server: the module handle, the count of live objects and
// server locks that DllCanUnloadNow consults.
#pragma once
#include <windows.h>

namespace ComServer {
extern HINSTANCE Module;
extern const char* const ServerName;   // "AddIn"
extern const char* const ClassName;    // "Bilanco"
extern const char* const Description;  // "V7 AddIn 2.0"
void ObjectCreated();
void ObjectDestroyed();
void Lock(bool lock);
bool CanUnload();
}  // namespace ComServer
