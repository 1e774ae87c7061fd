/*
 * Loads a shared library and finds its symbols, with one implementation for Windows and one for
 * Linux, and also locates the running program's folder. A TNativeLibrary holds at most one handle;
 * closing it, reopening it or destroying the object can invalidate addresses obtained from Symbol.
 */
#include "NativeLibrary.h"

#include "NativeApiText.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#  include <unistd.h>
#endif

namespace HostNative {

TNativeLibrary::~TNativeLibrary() { Close(); }

#if defined(_WIN32)

bool TNativeLibrary::Open(const std::string& path) {
  // Releases the earlier handle first, so a failed Open leaves nothing loaded here.
  Close();
  const std::u16string wide = NativeApi::Utf16FromUtf8(path);
  const std::wstring name = NativeApi::WideFromUtf16(wide);
  Handle = LoadLibraryW(name.c_str());
  if (!Handle) LastError = "LoadLibraryW failed with error " + std::to_string(GetLastError());
  return Handle != nullptr;
}

void TNativeLibrary::Close() {
  if (Handle) FreeLibrary(static_cast<HMODULE>(Handle));
  Handle = nullptr;
}

void* TNativeLibrary::Symbol(const char* name) const {
  if (!Handle) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(Handle), name));
}

std::string ProgramFolder() {
  wchar_t buffer[MAX_PATH * 2];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 2);
  std::wstring path(buffer, length);
  // Keeps the separator: "C:\t\run.exe" becomes "C:\t\". With no separator, npos + 1 is 0 and the
  // whole path is erased.
  path.erase(path.find_last_of(L"\\/") + 1);
  return NativeApi::Utf8FromUtf16(NativeApi::Utf16FromWide(path));
}

std::string LibraryFileName(const std::string& base) { return base + ".dll"; }

#else

bool TNativeLibrary::Open(const std::string& path) {
  Close();
  // RTLD_NOW makes unresolved functions fail here rather than at a later call; RTLD_LOCAL keeps
  // the library's symbols from serving libraries loaded afterwards.
  Handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!Handle) {
    const char* error = dlerror();
    LastError = error ? error : "dlopen failed";
  }
  return Handle != nullptr;
}

void TNativeLibrary::Close() {
  if (Handle) dlclose(Handle);
  Handle = nullptr;
}

// The null check matters: glibc treats a null handle as RTLD_DEFAULT and would search the whole
// process.
void* TNativeLibrary::Symbol(const char* name) const { return Handle ? dlsym(Handle, name) : nullptr; }

std::string ProgramFolder() {
  char buffer[4096];
  // readlink writes no terminator, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "./";
  std::string path(buffer, static_cast<std::size_t>(length));
  path.erase(path.find_last_of('/') + 1);
  return path;
}

std::string LibraryFileName(const std::string& base) { return "lib" + base + ".so"; }

#endif

}  // namespace HostNative
