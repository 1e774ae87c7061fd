#include "TrayCost.h"
#include <shellapi.h>
#include "Meters.h"

namespace NBench {

double TrayShowHideMs(HWND window) {
    NOTIFYICONDATAA data{};
    data.cbSize = NOTIFYICONDATAA_V1_SIZE;
    data.hWnd = window;
    data.uID = 77;  // not the component's icon
    data.uFlags = NIF_ICON | NIF_TIP;
    data.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    lstrcpynA(data.szTip, "bench", sizeof data.szTip);
    const std::int64_t start = NowUs();
    Shell_NotifyIconA(NIM_ADD, &data);
    Shell_NotifyIconA(NIM_DELETE, &data);
    return double(NowUs() - start) / 1000;
}

}  // namespace NBench
