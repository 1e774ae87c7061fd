// What the machine's shell itself takes to show and hide a notification-area icon, measured
// with an icon of the benchmark's own, so a transfer's end can be told from the shell's cost.
#pragma once
#include <windows.h>

namespace NBench {

// NIM_ADD then NIM_DELETE of one icon on `window`, in milliseconds.
double TrayShowHideMs(HWND window);

}  // namespace NBench
