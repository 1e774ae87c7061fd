// The notification-area progress icon: keeps the range and the picture's quantity, and talks
// to the shell only when the picture changes, the icon is shown or hidden, or the tip changes.
#include "TrayIcon.h"
#include "TrayIconDrawing.h"
#include "TrayShellThread.h"
#include <cstring>
#include <set>

namespace {

// The identifiers the live icons of the process hold, on whatever window. The lowest free one
// is taken, so a lone icon is icon 1. Locked: a tool may keep icons on threads of its own.
struct TIconIds {
    TCriticalSection Lock;
    std::set<UINT> InUse;
};

TIconIds& IconIds() {
    static TIconIds ids;
    return ids;
}

UINT TakeIconId() {
    TIconIds& ids = IconIds();
    TLock lock(ids.Lock);
    UINT id = 1;
    while (ids.InUse.count(id)) ++id;
    ids.InUse.insert(id);
    return id;
}

void GiveBackIconId(UINT id) {
    TIconIds& ids = IconIds();
    TLock lock(ids.Lock);
    ids.InUse.erase(id);
}

const size_t TipCapacity = sizeof(TNotifyIconDataV1::szTip) - 1;  // 63 characters and a zero

// The text as szTip can hold it: up to its first zero byte, and at most 63 characters.
std::string TipOf(const std::string& text) {
    std::string tip(text.c_str());
    if (tip.size() > TipCapacity) tip.resize(TipCapacity);
    return tip;
}

}  // namespace

TProgressTrayIcon::TProgressTrayIcon(HWND window) {
    IconData.cbSize = sizeof(IconData);
    IconData.hWnd = window;
    IconData.uID = TakeIconId();
    IconData.uFlags = NIF_ICON;
    Shell = std::make_unique<TTrayShellThread>(window, IconData.uID);
}

TProgressTrayIcon::~TProgressTrayIcon() {
    if (Visible) Notify(NIM_DELETE, false);
    Shell.reset();  // carries out the hides still queued, then destroys the last picture
    // Only now: the hide has reached the shell, so a new icon with this identifier is not
    // taken away by it.
    GiveBackIconId(IconData.uID);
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
        Notify(NIM_DELETE, false);  // asked even when nothing is shown; a refusal does no harm
}

std::string TProgressTrayIcon::GetTip() const {
    return std::string(IconData.szTip, strnlen(IconData.szTip, sizeof IconData.szTip));
}

void TProgressTrayIcon::SetTip(const std::string& text) {
    const std::string tip = TipOf(text);
    IconData.uFlags = tip.empty() ? NIF_ICON : NIF_ICON | NIF_TIP;
    if (tip == GetTip()) return;
    std::memcpy(IconData.szTip, tip.c_str(), tip.size() + 1);
    if (Visible) Notify(NIM_MODIFY, false);
}

void TProgressTrayIcon::UpdateProgress(DWORD message, bool force) {
    const std::optional<double> x = ProgressShare(Position, Min, Max);
    if (!x) return;
    const int32_t v = ProgressValue(Style, *x, GetSystemMetrics(SM_CYICON));
    if (v == Value && message != NIM_ADD && !force) return;
    Value = v;
    if (!Visible) return;
    Notify(message, true);
}

void TProgressTrayIcon::Notify(DWORD message, bool draw) {
    TTrayRequest request;
    request.Message = message;
    request.Draw = draw;
    request.Style = Style;
    request.Value = Value;
    request.Flags = IconData.uFlags;
    std::memcpy(request.Tip, IconData.szTip, sizeof request.Tip);
    Shell->Post(request);
    if (ShellCallsWaitedForTesting()) Shell->WaitUntilDone();
}

void TProgressTrayIcon::WaitForShell() { Shell->WaitUntilDone(); }

HICON TProgressTrayIcon::CurrentIcon() const { return Shell->CurrentIcon(); }

TNotifyIconDataV1 TProgressTrayIcon::Data() const {
    TNotifyIconDataV1 data = IconData;
    data.hIcon = Shell->CurrentIcon();
    return data;
}
