// A loaded add-in library, opened the way the platform opens one: dlopen on Linux, LoadLibrary
// on Windows; symbols are looked up by their undecorated names.
#pragma once

#include <string>

namespace HostNative {

class TNativeLibrary {
 public:
  TNativeLibrary() = default;
  TNativeLibrary(const TNativeLibrary&) = delete;
  TNativeLibrary& operator=(const TNativeLibrary&) = delete;
  ~TNativeLibrary();

  // Opens `path` (UTF-8); false with Error() set when the system refuses.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return Handle != nullptr; }
  // The exported symbol's address, null when it is missing.
  void* Symbol(const char* name) const;
  const std::string& Error() const { return LastError; }

 private:
  void* Handle = nullptr;
  std::string LastError;
};

// The folder of the running program (with its separator), where the tests keep the probe.
std::string ProgramFolder();
// The file name of a library named `base` on this system: "base.dll" or "libbase.so".
std::string LibraryFileName(const std::string& base);

}  // namespace HostNative
