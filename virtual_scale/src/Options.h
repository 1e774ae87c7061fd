// Command-line options of the virtual_scale program.
// Threading: pure parsing; call from the main thread before anything starts.
#pragma once

#include <string>
#include <vector>

#include "ScaleRunner.h"

namespace NVirtualScale {

struct TOptions {
    TRunnerConfig Runner;
    bool PrintPty = false;
    bool Help = false;
};

// Parses argv (without the program name). Defaults: Wine prefix from $WINEPREFIX, else
// $HOME/.wine, as Wine itself does. On a bad option returns false and sets `error`.
bool ParseOptions(const std::vector<std::string>& args, TOptions& options, std::string& error);

const char* UsageText();

}  // namespace NVirtualScale
