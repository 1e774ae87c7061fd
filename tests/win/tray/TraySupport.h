// What the tray tests share: a stand-in shell that records every call, a plain top-level
// window for the icon to belong to, and the pixels of an icon read back from its bitmaps.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>
#include "TrayIcon.h"

struct TShellCall {
    DWORD Message;
    TNotifyIconDataV1 Data;  // the record as the shell saw it during the call
    DWORD SizeSeen;          // cbSize read from the pointer the shell was given
};

// Installs the recording stand-in for the life of the object and restores the real shell after.
// By default every icon operation waits for its shell call, so the calls are the ones the icon
// decides on, one by one; with waitForEachCall false they go through the icon's thread as for
// the real shell, and each call can be made to take delayMs first, as a slow shell's would.
class TFakeShell {
public:
    explicit TFakeShell(bool waitForEachCall = true, DWORD delayMs = 0);
    ~TFakeShell();
    const std::vector<TShellCall>& Calls() const;
    std::vector<DWORD> Messages() const;
    void Clear();
};

// A plain top-level window, never shown.
class TTestWindow {
public:
    TTestWindow();
    ~TTestWindow();
    HWND Get() const { return Window; }

private:
    HWND Window;
};

// One pixel of an icon as it would appear: transparent where the mask is white, otherwise
// the colour picture's pixel. Colour is also kept where transparent, to check it is black.
struct TIconPixel {
    bool Transparent;
    COLORREF Colour;
};

struct TIconPixels {
    int Width = 0;
    int Height = 0;
    bool IsIcon = false;             // an icon, not a cursor
    std::vector<TIconPixel> Pixels;  // top row first
    const TIconPixel& At(int x, int y) const { return Pixels[size_t(y) * Width + x]; }
    bool Shows(int x, int y) const { return !At(x, y).Transparent; }
};

// Reads an icon's mask and colour bitmaps through GetIconInfo and GetDIBits.
TIconPixels ReadIconPixels(HICON icon);

// The mask an icon of the number style should have for text: the text drawn black on white
// with the same font, on a monochrome bitmap of the icon's size. True = black (shown).
std::vector<bool> ReferenceTextMask(const std::string& text, int cx, int cy);

const COLORREF BlueInk = RGB(0, 0, 255);

// GDI objects the process holds now, and USER objects; -1 where the system keeps no count.
int LiveGdiObjects();
int LiveUserObjects();

// Whether an icon handle still names a live icon.
bool IconIsAlive(HICON icon);
