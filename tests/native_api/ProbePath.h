// Where the tests find the probe add-in: beside the test program.
#pragma once

#include <string>

#include "NativeLibrary.h"

inline std::string ProbePath() {
  return HostNative::ProgramFolder() + HostNative::LibraryFileName("native_api_probe");
}
