// Writes pictures of the progress icon half way through a transfer, one per style, as the
// shell is given it: tray-number.png, tray-bar.png and tray-pie.png in the folder named on the
// command line. Transparent pixels show a light background; each pixel is enlarged 4 times.
#include <cstdio>
#include <string>
#include "PngWriter.h"
#include "TraySupport.h"

namespace {

const int Scale = 4;
const int Border = 2;  // icon pixels of background around the icon

TRgbImage Compose(const TIconPixels& icon) {
    TRgbImage image;
    image.Width = (icon.Width + 2 * Border) * Scale;
    image.Height = (icon.Height + 2 * Border) * Scale;
    image.Rgb.assign(size_t(image.Width) * image.Height * 3, 0);
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const int ix = x / Scale - Border, iy = y / Scale - Border;
            COLORREF colour = RGB(236, 236, 236);
            if (ix >= 0 && iy >= 0 && ix < icon.Width && iy < icon.Height && icon.Shows(ix, iy))
                colour = icon.At(ix, iy).Colour;
            uint8_t* rgb = &image.Rgb[(size_t(y) * image.Width + x) * 3];
            rgb[0] = GetRValue(colour);
            rgb[1] = GetGValue(colour);
            rgb[2] = GetBValue(colour);
        }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tray_pictures <folder>\n");
        return 2;
    }
    const struct {
        uint8_t Style;
        const char* Name;
    } styles[] = {
        {psNumber, "tray-number.png"},
        {psBar, "tray-bar.png"},
        {psPie, "tray-pie.png"},
    };
    try {
        TTestWindow window;
        TFakeShell shell;
        for (const auto& s : styles) {
            TProgressTrayIcon icon(window.Get());
            icon.SetTip("Ponderant");
            icon.SetStyle(s.Style);
            icon.SetPosition(50);
            icon.SetVisible(true);
            const std::string path = std::string(argv[1]) + "/" + s.Name;
            if (!icon.CurrentIcon() || !WritePng(path, Compose(ReadIconPixels(icon.CurrentIcon())))) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
            std::printf("%s: value %d\n", path.c_str(), int(icon.GetValue()));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
