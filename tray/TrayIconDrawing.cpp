// Drawing of the progress icon. An icon is two bitmaps: a monochrome mask (white = transparent)
// and a colour picture in the screen's format. Both are painted by the same routine with a pair
// of colours, ink and ground: black on white for the mask, blue on black for the picture, so
// every pixel that shows is blue and every transparent pixel is black in the picture.
// The GDI calls' answers are not looked at: one that fails leaves part of a picture undrawn,
// which only shows; an icon that cannot be made is null, and the shell gets none.
#include "TrayIconDrawing.h"
#include "Owners.h"
#include <cmath>
#include <cstdio>

namespace {

const COLORREF Black = RGB(0, 0, 0);
const COLORREF White = RGB(255, 255, 255);
const COLORREF Blue = RGB(0, 0, 255);

// The x87 unit keeps intermediates wider than double; the share and angle must be rounded to
// double before they are multiplied, or 29 of 100 would show 29 instead of 28.
double HeldInDouble(double v) {
    volatile double held = v;
    return held;
}

struct TCanvasColours {
    COLORREF Ink;     // text, bar and disc
    COLORREF Ground;  // everything else
};

void FillWith(HDC dc, const RECT& rect, COLORREF colour) {
    TBrush brush(CreateSolidBrush(colour));
    FillRect(dc, &rect, brush.Get());
}

void DrawNumber(HDC dc, const TCanvasColours& colours, int32_t value) {
    LOGFONTA face{};
    face.lfHeight = -MulDiv(17, GetDeviceCaps(dc, LOGPIXELSY), 72);
    face.lfWeight = FW_NORMAL;
    face.lfCharSet = DEFAULT_CHARSET;
    // "System" is a raster font on Windows, never smoothed. Where an outline font stands in for
    // it (Wine), smoothing would tint the glyph edges of the colour picture only, the mask being
    // monochrome, so it is turned off to keep both bitmaps the same shape.
    face.lfQuality = NONANTIALIASED_QUALITY;
    lstrcpynA(face.lfFaceName, "System", LF_FACESIZE);
    TFont font(CreateFontIndirectA(&face));
    TSelectGuard selectFont(dc, font.Get());
    SetTextColor(dc, colours.Ink);
    SetBkColor(dc, colours.Ground);
    SetBkMode(dc, OPAQUE);
    const std::string text = NumberText(value);
    TextOutA(dc, 0, 0, text.data(), static_cast<int>(text.size()));
}

void DrawBar(HDC dc, const TCanvasColours& colours, int32_t value, int cx, int cy) {
    TBrush ink(CreateSolidBrush(colours.Ink));
    const RECT filled{7, value, cx - 7, cy};
    FillRect(dc, &filled, ink.Get());
    const RECT outline{7, 0, cx - 7, cy};
    FrameRect(dc, &outline, ink.Get());
}

void DrawPie(HDC dc, const TCanvasColours& colours, int32_t value, int cx, int cy) {
    TPen pen(CreatePen(PS_SOLID, 1, colours.Ink));
    TBrush ink(CreateSolidBrush(colours.Ink));
    TBrush ground(CreateSolidBrush(colours.Ground));
    TSelectGuard selectPen(dc, pen.Get());
    {
        TSelectGuard selectInk(dc, ink.Get());
        Ellipse(dc, 0, 0, cx, cy);
    }
    // The wedge runs counter-clockwise from three o'clock to the end radial and is cut out of
    // the disc, so the sector left runs clockwise through the angle.
    const POINT end = PieEndPoint(value, cx, cy);
    TSelectGuard selectGround(dc, ground.Get());
    Pie(dc, 0, 0, cx, cy, cx, cy / 2, end.x, end.y);
}

void PaintCanvas(HDC screen, HBITMAP bitmap, const TCanvasColours& colours, uint8_t style, int32_t value, int cx,
                 int cy) {
    TMemoryDc dc(screen);
    TSelectGuard selectBitmap(dc.Get(), bitmap);
    FillWith(dc.Get(), RECT{0, 0, cx, cy}, colours.Ground);
    switch (style) {
    case psNumber: DrawNumber(dc.Get(), colours, value); return;
    case psBar: DrawBar(dc.Get(), colours, value, cx, cy); return;
    case psPie: DrawPie(dc.Get(), colours, value, cx, cy); return;
    default: return;  // an unknown style leaves the icon transparent
    }
}

}  // namespace

std::optional<double> ProgressShare(int32_t position, int32_t min, int32_t max) {
    if (max <= min || position > max || position < min) return std::nullopt;
    // Differences of two 32-bit values are exact in double and cannot overflow there.
    return HeldInDouble((double(position) - double(min)) / (double(max) - double(min)));
}

int32_t ProgressValue(uint8_t style, double x, int cy) {
    switch (style) {
    case psNumber: return static_cast<int32_t>(HeldInDouble(100.0 * x));
    case psBar: return cy - 2 * static_cast<int32_t>(HeldInDouble(cy * x / 2));
    case psPie: return 8 * static_cast<int32_t>(HeldInDouble(45.0 * x));
    default: return 0;
    }
}

std::string NumberText(int32_t value) {
    if (value >= 100) return std::string("\x20\x86", 2);
    char text[16];
    std::snprintf(text, sizeof text, "%2d", static_cast<int>(value));
    return text;
}

POINT PieEndPoint(int32_t value, int cx, int cy) {
    const double theta = HeldInDouble(HeldInDouble(value / 180.0) * 3.14159265358979323846);
    POINT end;
    end.x = static_cast<LONG>(HeldInDouble((HeldInDouble(std::cos(theta)) + 1) * (cx / 2)));
    end.y = static_cast<LONG>(HeldInDouble((HeldInDouble(std::sin(theta)) + 1) * (cy / 2)));
    return end;
}

HICON DrawProgressIcon(uint8_t style, int32_t value) {
    const int cx = GetSystemMetrics(SM_CXICON);
    const int cy = GetSystemMetrics(SM_CYICON);
    TScreenDc screen;
    TBitmap mask(CreateBitmap(cx, cy, 1, 1, nullptr));
    TBitmap picture(CreateCompatibleBitmap(screen.Get(), cx, cy));
    PaintCanvas(screen.Get(), mask.Get(), TCanvasColours{Black, White}, style, value, cx, cy);
    PaintCanvas(screen.Get(), picture.Get(), TCanvasColours{Blue, Black}, style, value, cx, cy);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask.Get();
    info.hbmColor = picture.Get();
    return CreateIconIndirect(&info);  // copies both bitmaps; ours go with their owners
}
