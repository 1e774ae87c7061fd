// The notification-area icon that shows a goods transfer's progress: the percentage as a
// number, a vertical bar, or a disc whose blue sector grows. Redrawn and handed to the shell
// only when the picture changes. Main thread only; no locking.
#pragma once
#include <windows.h>
#include <shellapi.h>
#include <cstdint>
#include <string>
#include "../base/Owners.h"

enum TProgressStyle : uint8_t { psNumber = 0, psBar = 1, psPie = 2 };

// The first NOTIFYICONDATA layout: 88 bytes, a 64-byte tip. The shell reads cbSize.
#pragma pack(push, 4)
struct TNotifyIconDataV1 {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    CHAR szTip[64];
};
#pragma pack(pop)
static_assert(sizeof(TNotifyIconDataV1) == 88, "the shell is given the 88-byte layout");

// The seam around Shell_NotifyIconA, so tests can count and inspect what the shell is given.
using TShellNotify = BOOL(WINAPI*)(DWORD message, PNOTIFYICONDATAA data);
void SetShellNotifyForTesting(TShellNotify notify);  // null restores Shell_NotifyIconA

class TProgressTrayIcon {
public:
    explicit TProgressTrayIcon(HWND window);
    ~TProgressTrayIcon();
    TProgressTrayIcon(const TProgressTrayIcon&) = delete;
    TProgressTrayIcon& operator=(const TProgressTrayIcon&) = delete;

    void SetPosition(int32_t value);
    void SetMax(int32_t value);
    void SetMin(int32_t value);
    void SetStyle(uint8_t style);
    void SetVisible(bool value);
    std::string GetTip() const;  // ANSI text
    void SetTip(const std::string& text);  // ANSI text; longer than 63 characters keeps 63

    // Read-only views for the component and for tests.
    int32_t GetValue() const { return Value; }
    bool IsVisible() const { return Visible; }
    HICON CurrentIcon() const { return Icon.Get(); }
    const TNotifyIconDataV1& Data() const { return IconData; }

private:
    void UpdateProgress(DWORD message, bool force);
    void RenderIcon();
    void Notify(DWORD message);

    TNotifyIconDataV1 IconData{};
    TIconHandle Icon;
    int32_t Value = 0;
    int32_t Position = 0;
    int32_t Max = 100;
    int32_t Min = 0;
    bool Visible = false;
    uint8_t Style = 0;
};
