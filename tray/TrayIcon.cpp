// The notification-area progress icon: keeps the range and the picture's quantity, and talks
// to the shell only when the picture changes, the icon is shown or hidden, or the tip changes.
#include "TrayIcon.h"
#include "TrayIconDrawing.h"
#include <cstring>

namespace {

TShellNotify ShellNotify = nullptr;

const size_t TipCapacity = sizeof(TNotifyIconDataV1::szTip) - 1;  // 63 characters and a zero

// The text as szTip can hold it: up to its first zero byte, and at most 63 characters.
std::string TipOf(const std::string& text) {
    std::string tip(text.c_str());
    if (tip.size() > TipCapacity) tip.resize(TipCapacity);
    return tip;
}

}  // namespace

void SetShellNotifyForTesting(TShellNotify notify) { ShellNotify = notify; }

TProgressTrayIcon::TProgressTrayIcon(HWND window) {
    IconData.cbSize = sizeof(IconData);
    IconData.hWnd = window;
    IconData.uID = 1;
    IconData.uFlags = NIF_ICON;
}

TProgressTrayIcon::~TProgressTrayIcon() {
    if (Visible) Notify(NIM_DELETE);
}

void TProgressTrayIcon::SetPosition(int32_t value) {
    Position = value;
    UpdateProgress(NIM_MODIFY, false);
}

void TProgressTrayIcon::SetMax(int32_t value) {
    Max = value;
    UpdateProgress(NIM_MODIFY, false);
}

void TProgressTrayIcon::SetMin(int32_t value) {
    Min = value;
    UpdateProgress(NIM_MODIFY, false);
}

void TProgressTrayIcon::SetStyle(uint8_t style) {
    Style = style;
    UpdateProgress(NIM_MODIFY, true);
}

void TProgressTrayIcon::SetVisible(bool value) {
    Visible = value;
    if (value)
        UpdateProgress(NIM_ADD, false);
    else
        Notify(NIM_DELETE);  // asked even when nothing is shown; a refusal does no harm
}

std::string TProgressTrayIcon::GetTip() const {
    return std::string(IconData.szTip, strnlen(IconData.szTip, sizeof IconData.szTip));
}

void TProgressTrayIcon::SetTip(const std::string& text) {
    const std::string tip = TipOf(text);
    IconData.uFlags = tip.empty() ? NIF_ICON : NIF_ICON | NIF_TIP;
    if (tip == GetTip()) return;
    std::memcpy(IconData.szTip, tip.c_str(), tip.size() + 1);
    if (Visible) Notify(NIM_MODIFY);
}

void TProgressTrayIcon::UpdateProgress(DWORD message, bool force) {
    const std::optional<double> x = ProgressShare(Position, Min, Max);
    if (!x) return;
    const int32_t v = ProgressValue(Style, *x, GetSystemMetrics(SM_CYICON));
    if (v == Value && message != NIM_ADD && !force) return;
    Value = v;
    if (!Visible) return;
    RenderIcon();
    Notify(message);
}

void TProgressTrayIcon::RenderIcon() {
    Icon.Reset(DrawProgressIcon(Style, Value));
    IconData.hIcon = Icon.Get();
}

void TProgressTrayIcon::Notify(DWORD message) {
    // The shell reads cbSize (88) and takes the record as the first, ANSI layout.
    PNOTIFYICONDATAA data = reinterpret_cast<PNOTIFYICONDATAA>(&IconData);
    if (ShellNotify)
        ShellNotify(message, data);
    else
        Shell_NotifyIconA(message, data);
}
