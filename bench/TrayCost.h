// What the machine's shell itself takes to show, change and hide a notification-area icon,
// measured with an icon of the benchmark's own, so a transfer's end can be told from the
// shell's cost.
#pragma once
#include <windows.h>

namespace NBench {

struct TTrayCost {
    double ShowMs = -1, ModifyMs = -1, HideMs = -1;  // NIM_ADD, NIM_MODIFY, NIM_DELETE (after 0.5 s shown)
};

TTrayCost MeasureTrayCost(HWND window);

}  // namespace NBench
