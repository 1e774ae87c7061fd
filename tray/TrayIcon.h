// The notification-area icon that shows a goods transfer's progress: the percentage as a
// number, a vertical bar, or a disc whose blue sector grows. Redrawn and handed to the shell
// only when the picture changes. Every icon object is an icon of its own in the notification
// area: several components on one window (the queue's) each take an identifier no other live
// icon of the process holds, so they are shown, changed and hidden independently. Its operations run on the main thread and return at once: the
// drawing and the shell calls are carried out, in order, by the icon's own thread
// (TrayShellThread.h), so a transfer never waits for the shell.
#pragma once
#include <windows.h>
#include <cstdint>
#include <memory>
#include <string>
#include "Owners.h"
#include "ShellRecord.h"
#include "TrayIconDrawing.h"  // the styles

class TTrayShellThread;
struct TTrayRequest;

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
    std::string GetTip() const;            // ANSI text
    void SetTip(const std::string& text);  // ANSI text; longer than 63 characters keeps 63

    // Blocks until every shell call decided so far is over.
    void WaitForShell();

    // Read-only views for the component and for tests.
    UINT Id() const { return IconData.uID; }  // the identifier the shell knows this icon by
    int32_t GetValue() const { return Value; }
    bool IsVisible() const { return Visible; }
    HICON CurrentIcon() const;       // the icon the shell was given last
    TNotifyIconDataV1 Data() const;  // the record as the next shell call will carry it

private:
    void UpdateProgress(DWORD message, bool force);
    void Notify(DWORD message, bool draw);

    TNotifyIconDataV1 IconData{};  // hIcon stays null here: the icon's thread owns the picture
    std::unique_ptr<TTrayShellThread> Shell;
    int32_t Value = 0;
    int32_t Position = 0;
    int32_t Max = 100;
    int32_t Min = 0;
    bool Visible = false;
    uint8_t Style = 0;
};
