/*
 * Replaces the tray icon's shell with a recorder and reads icons, text and handle counts back from
 * GDI for the tests to compare. TFakeShell points Recorded at one list and installs
 * RecordShellCall, which fills that list from whichever thread the icon calls on. The list and the
 * delay are shared by the whole process, so one TFakeShell should live at a time. Icons and
 * reference text both pass through ReadBits, so their pixels come in the same order and format.
 */
#include "TraySupport.h"
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

std::vector<TShellCall>* Recorded = nullptr;
DWORD ShellDelayMs = 0;
TCriticalSection RecordLock;  // the calls come from the icon's thread

// The record is copied because the caller's pointer need only hold during the call; hIcon stays a
// handle, not a copy of the picture. TRUE tells the icon that the shell accepted the call.
BOOL WINAPI RecordShellCall(DWORD message, PNOTIFYICONDATAA data) {
    // Sleeping before the lock is taken keeps a slow call from holding RecordLock, and the call
    // enters the list only after its delay.
    if (ShellDelayMs) Sleep(ShellDelayMs);
    TShellCall call{};
    call.Message = message;
    call.SizeSeen = data->cbSize;
    std::memcpy(&call.Data, data, sizeof call.Data);
    TLock lock(RecordLock);
    if (Recorded) Recorded->push_back(call);
    return TRUE;
}

std::vector<RGBQUAD> ReadBits(HBITMAP bitmap, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a pixel the rows need no padding, so width * height entries hold the picture
    // exactly, even for a monochrome bitmap.
    std::vector<RGBQUAD> bits(size_t(width) * height);
    TScreenDc screen;
    if (GetDIBits(screen.Get(), bitmap, 0, height, bits.data(), &info, DIB_RGB_COLORS) != height)
        throw std::runtime_error("GetDIBits failed");
    return bits;
}

LRESULT CALLBACK PlainWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

}  // namespace

TFakeShell::TFakeShell(bool waitForEachCall, DWORD delayMs) {
    // Static, so the list outlives each TFakeShell; a new one empties it, and messages wanted
    // later must be copied out first.
    static std::vector<TShellCall> calls;
    TLock lock(RecordLock);
    calls.clear();
    Recorded = &calls;
    ShellDelayMs = delayMs;
    SetShellNotifyForTesting(RecordShellCall, waitForEachCall);
}

TFakeShell::~TFakeShell() {
    // The recorder is taken out before Recorded is cleared; a call that still reaches it then is
    // answered but not kept.
    SetShellNotifyForTesting(nullptr);
    TLock lock(RecordLock);
    Recorded = nullptr;
    ShellDelayMs = 0;
}

// Needs a living TFakeShell, as the destructor nulls Recorded. With queued calls, read after
// WaitForShell: a later push_back may move the elements.
const std::vector<TShellCall>& TFakeShell::Calls() const { return *Recorded; }

std::vector<DWORD> TFakeShell::Messages() const {
    std::vector<DWORD> messages;
    for (const TShellCall& call : *Recorded)
        messages.push_back(call.Message);
    return messages;
}

void TFakeShell::Clear() { Recorded->clear(); }

TTestWindow::TTestWindow() {
    // Registered once per process, since registering the same class name again would fail.
    static ATOM registered = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "BilancoTrayTestWindow";
        return RegisterClassA(&wc);
    }();
    (void)registered;
    Window = CreateWindowExA(0, "BilancoTrayTestWindow", "tray test", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!Window) throw std::runtime_error("CreateWindowExA failed (no X display?)");
}

TTestWindow::~TTestWindow() { DestroyWindow(Window); }

TIconPixels ReadIconPixels(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) throw std::runtime_error("GetIconInfo failed");
    // GetIconInfo makes new bitmaps that the caller must delete, so both go into owners before
    // anything can throw.
    TBitmap mask(info.hbmMask);
    TBitmap colour(info.hbmColor);
    BITMAP shape{};
    GetObjectA(mask.Get(), sizeof shape, &shape);
    TIconPixels pixels;
    pixels.Width = shape.bmWidth;
    // Without a colour bitmap the mask holds two pictures stacked, and its height would be twice
    // the icon's.
    if (!colour) throw std::runtime_error("the icon has no colour bitmap");
    pixels.Height = shape.bmHeight;
    pixels.IsIcon = info.fIcon != FALSE;
    const std::vector<RGBQUAD> maskBits = ReadBits(mask.Get(), pixels.Width, pixels.Height);
    const std::vector<RGBQUAD> colourBits = ReadBits(colour.Get(), pixels.Width, pixels.Height);
    for (size_t i = 0; i < maskBits.size(); ++i) {
        const RGBQUAD& m = maskBits[i];
        const RGBQUAD& c = colourBits[i];
        // White sums to 765, above 381, and is transparent; black sums to 0 and shows.
        pixels.Pixels.push_back(
            TIconPixel{m.rgbRed + m.rgbGreen + m.rgbBlue > 3 * 127, RGB(c.rgbRed, c.rgbGreen, c.rgbBlue)});
    }
    return pixels;
}

std::vector<bool> ReferenceTextMask(const std::string& text, int cx, int cy) {
    TScreenDc screen;
    TBitmap bitmap(CreateBitmap(cx, cy, 1, 1, nullptr));
    LOGFONTA face{};
    // Negative asks for character height, not cell height: at 96 dpi, 17 points give 22.67,
    // rounded to -23.
    face.lfHeight = -MulDiv(17, GetDeviceCaps(screen.Get(), LOGPIXELSY), 72);
    face.lfWeight = FW_NORMAL;
    face.lfCharSet = DEFAULT_CHARSET;
    face.lfQuality = NONANTIALIASED_QUALITY;
    std::strcpy(face.lfFaceName, "System");
    TFont font(CreateFontIndirectA(&face));
    {
        // The block ends the selections before ReadBits, because GetDIBits requires a bitmap that
        // is not selected into a DC.
        TMemoryDc dc(screen.Get());
        TSelectGuard selectBitmap(dc.Get(), bitmap.Get());
        TSelectGuard selectFont(dc.Get(), font.Get());
        RECT all{0, 0, cx, cy};
        // CreateBitmap without bits leaves the contents undefined, so the background is painted
        // first.
        FillRect(dc.Get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetTextColor(dc.Get(), RGB(0, 0, 0));
        SetBkColor(dc.Get(), RGB(255, 255, 255));
        SetBkMode(dc.Get(), OPAQUE);
        TextOutA(dc.Get(), 0, 0, text.data(), int(text.size()));
    }
    const std::vector<RGBQUAD> bits = ReadBits(bitmap.Get(), cx, cy);
    std::vector<bool> shown;
    for (const RGBQUAD& b : bits)
        shown.push_back(b.rgbRed + b.rgbGreen + b.rgbBlue <= 3 * 127);
    return shown;
}

namespace {

// Wine keeps no per-process counts (GetGuiResources answers 0 with ERROR_CALL_NOT_IMPLEMENTED),
// but it publishes the process's GDI handle table where Windows does, at PEB + 0x94: 65536
// entries of 24 bytes, whose Type byte is non-zero while the handle lives.
struct TWineGdiEntry {
    uint64_t Object;
    uint32_t Owner;
    uint16_t Unique;
    uint8_t Type;
    uint8_t Flags;
    uint64_t UserPointer;
};
// The walk steps by this size, and Type must sit at byte 14 of each entry; padding would make it
// read other fields.
static_assert(sizeof(TWineGdiEntry) == 24, "Wine's GDI handle entry");

int CountWineGdiTable() {
    const char* peb;
    asm("movl %%fs:0x30, %0" : "=r"(peb));  // the 32-bit TEB's pointer to the PEB
    const auto* table = *reinterpret_cast<const TWineGdiEntry* const*>(peb + 0x94);
    if (!table) return -1;
    int live = 0;
    for (int i = 0; i < 0x10000; ++i)
        live += table[i].Type != 0;
    return live;
}

// A count of 0 can be real or a failure, so the last error is cleared first to keep an old one
// from deciding. Only the unimplemented case becomes -1.
int GuiResources(DWORD kind) {
    SetLastError(0);
    const DWORD count = GetGuiResources(GetCurrentProcess(), kind);
    if (count == 0 && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) return -1;
    return int(count);
}

}  // namespace

int LiveGdiObjects() {
    const int counted = GuiResources(GR_GDIOBJECTS);
    return counted >= 0 ? counted : CountWineGdiTable();
}

int LiveUserObjects() { return GuiResources(GR_USEROBJECTS); }

// A successful query creates two bitmaps; owning them here keeps the check from raising the count
// LiveGdiObjects gives.
bool IconIsAlive(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return false;
    TBitmap mask(info.hbmMask);
    TBitmap colour(info.hbmColor);
    return true;
}
