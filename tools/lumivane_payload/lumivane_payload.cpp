// lumivane-payload OUTDIR NAMES: writes the Lumivane payload that needs no
// compiler (readme.txt, template.txt and the 55 template bitmaps, drawn here)
// into OUTDIR, and the member names in package order into the file NAMES
// (one per line, backslash-separated; torvelle.exe is not among them).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "version.h"

namespace fs = std::filesystem;

namespace {

// Texts are written with CR LF line ends, whatever the host.
std::string crlf(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n') out += '\r';
        out += *p;
    }
    return out;
}

// The read-me begins with Lumivane's name and version, underlined.
const char kReadmeTitle[] = "Lumivane " LUMIVANE_VERSION_TEXT;
const char kReadmeBody[] =
    "\n"
    "Lumivane draws application windows from bitmap templates.\n"
    "\n"
    "Start it from the Start menu (Torvelle) or from the desktop shortcut.\n"
    "\n"
    "The folder \"templates\" holds five template sets:\n"
    "  Default             plain framed windows\n"
    "  Full Transparent    windows without a frame\n"
    "  Round Corner        framed windows with rounded corners\n"
    "  Transparent 3D      raised windows with a shadow\n"
    "  Transparent Bitmap  windows shaped by a mask bitmap\n"
    "\n"
    "template.txt describes how a template set is laid out.\n";

// The underline has as many '=' as the title has characters, because sizeof counts the terminating
// NUL and the minus one drops it; kReadmeBody then opens with "\n", which leaves a blank line
// under the underline.
std::string readme() {
    return std::string(kReadmeTitle) + "\n" + std::string(sizeof kReadmeTitle - 1, '=') + "\n" + kReadmeBody;
}

// Written unchanged apart from the CR LF conversion; its TransparentColor is the same magenta that
// drawElement uses as the key colour.
const char kTemplate[] =
    "; Lumivane template description\n"
    "; Every template set is a folder under \"templates\" with these bitmaps:\n"
    ";   main.bmp         the window body\n"
    ";   caption.bmp      the caption strip, repeated across the width\n"
    ";   button*.bmp      a push button: normal, pressed (_down), hot (_over)\n"
    ";   mask.bmp         black where the window is transparent\n"
    "\n"
    "[Template]\n"
    "Name=Default\n"
    "Body=main.bmp\n"
    "Caption=caption.bmp\n"
    "CaptionHeight=18\n"
    "Button=button.bmp\n"
    "ButtonDown=button_down.bmp\n"
    "ButtonOver=button_over.bmp\n"
    "TransparentColor=255,0,255\n";

struct Rgb {
    uint8_t r, g, b;
};

// Writes the low byte first (little-endian, as BMP fields are stored) and ignores bits above 16.
void put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
// Little-endian via two halves, e.g. 54 becomes the bytes 36 00 00 00.
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A 24-bit bottom-up bitmap file of w x h pixels, each from `pixel(x, y)`
// with y counted from the top.
template <typename F>
std::string bitmap(uint32_t w, uint32_t h, F pixel) {
    // Each row is padded to a multiple of 4 bytes, e.g. w = 5 gives 15 bytes, rounded to (15 + 3)
    // & ~3 = 16, so one padding byte.
    const uint32_t stride = (w * 3 + 3) & ~3u;
    std::string s;
    s += "BM";
    // File size is the 14-byte file header plus the 40-byte info header (54) plus the pixel rows;
    // the 54 written next is the offset of those rows.
    put32(s, 54 + stride * h);
    put32(s, 0);
    put32(s, 54);
    put32(s, 40);
    put32(s, w);
    // A positive height marks the rows as stored bottom-up.
    put32(s, h);
    put16(s, 1);
    put16(s, 24);
    // Compression 0 means uncompressed; the two 2835 values are pixels per metre, and the two
    // zeros after them leave the palette counts unset.
    put32(s, 0);
    put32(s, stride * h);
    put32(s, 2835);
    put32(s, 2835);
    put32(s, 0);
    put32(s, 0);
    for (uint32_t row = 0; row < h; ++row) {
        // The first stored row is the bottom one, so the row index is turned back into a y counted
        // from the top before calling pixel.
        const uint32_t y = h - 1 - row;
        for (uint32_t x = 0; x < w; ++x) {
            const Rgb c = pixel(x, y);
            // Pixels are stored blue, green, red.
            s += static_cast<char>(c.b);
            s += static_cast<char>(c.g);
            s += static_cast<char>(c.r);
        }
        s.append(stride - w * 3, '\0');
    }
    return s;
}

// Linear blend from a toward b; b - a is computed as int, so a falling blend works, e.g. mix(192,
// 160, 0.5) = lround(192 - 16) = 176.
uint8_t mix(uint8_t a, uint8_t b, double t) {
    return static_cast<uint8_t>(std::lround(a + (b - a) * t));
}

// The look of one template set.
struct Style {
    Rgb face, light, dark, accent;
    uint32_t corner;  // radius of rounded corners, 0 for square ones
    // When set, a 4-pixel grey band is drawn along the right and bottom edges.
    bool shadow;
};

// Inside a rectangle of w x h with corners of radius r.
bool inside(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t r) {
    if (r == 0) return true;
    // Each coordinate is clamped to the centre of the nearest corner circle, so only corner pixels
    // get a nonzero distance, e.g. w = 64, r = 6, x = y = 0 gives a centre of (5.5, 5.5) and 60.5
    // > 36, which is outside.
    const double cx = x < r ? r - 0.5 : (x >= w - r ? w - r - 0.5 : x);
    const double cy = y < r ? r - 0.5 : (y >= h - r ? h - r - 0.5 : y);
    const double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= static_cast<double>(r) * r;
}

// Draws one template bitmap; the kind is taken from its name.
std::string drawElement(const std::string& name, const Style& st, uint32_t seed) {
    const Rgb key = {255, 0, 255};  // transparent colour of the templates
    // 64 x 24 is used for buttons and for any name without a listed prefix; rfind(p, 0) == 0 is a
    // prefix test.
    uint32_t w = 64, h = 24;
    if (name.rfind("main", 0) == 0 || name.rfind("background", 0) == 0) {
        // Body sizes vary with the global seed, e.g. seed 9 gives 160 + 4 * 16 = 224 by 120 + 0 *
        // 8 = 120.
        w = 160 + seed % 5 * 16;
        h = 120 + seed % 3 * 8;
    } else if (name.rfind("caption", 0) == 0 || name.rfind("status", 0) == 0 || name.rfind("frame", 0) == 0) {
        w = 128;
        h = 18;
    } else if (name.rfind("corner", 0) == 0 || name.rfind("close", 0) == 0 || name.rfind("check", 0) == 0 ||
               name.rfind("minimize", 0) == 0 || name.rfind("maximize", 0) == 0 || name.rfind("scroll", 0) == 0) {
        w = 16;
        h = 16;
    } else if (name.rfind("mask", 0) == 0 || name.rfind("shadow", 0) == 0 || name.rfind("edge", 0) == 0) {
        w = 96;
        h = 72;
    } else if (name.rfind("slider", 0) == 0) {
        w = 100;
        h = 12;
    }
    // Both tests look anywhere in the name, so "scroll_down.bmp" is drawn pressed and
    // "check_on.bmp" is drawn hot.
    const bool pressed = name.find("_down") != std::string::npos;
    const bool hot = name.find("_over") != std::string::npos || name.find("_on") != std::string::npos;
    return bitmap(w, h, [&](uint32_t x, uint32_t y) -> Rgb {
        // Corner cut-outs come first, so they apply to masks and shadows as well.
        if (!inside(x, y, w, h, st.corner)) return key;
        // White inside a radius-12 rounded rectangle and black outside it.
        if (name.rfind("mask", 0) == 0) return inside(x, y, w, h, 12) ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
        if (st.shadow && (x + 4 >= w || y + 4 >= h)) return Rgb{64, 64, 64};
        // Top and left edges are light and bottom and right edges are dark, which gives a raised
        // bevel; pressed swaps them. Because the top test runs first, the bottom-left and
        // top-right pixels take the top colour.
        const bool top = x == 0 || y == 0, bottom = x + 1 == w || y + 1 == h;
        if (top) return pressed ? st.dark : st.light;
        if (bottom) return pressed ? st.light : st.dark;
        // t runs from 0 at the top to just under 1 at the bottom, shading from face toward accent.
        const double t = static_cast<double>(y) / h;
        Rgb c = {mix(st.face.r, st.accent.r, t), mix(st.face.g, st.accent.g, t), mix(st.face.b, st.accent.b, t)};
        // Hot bitmaps are lightened a quarter of the way toward white.
        if (hot) c = {mix(c.r, 255, 0.25), mix(c.g, 255, 0.25), mix(c.b, 255, 0.25)};
        // A faint diagonal texture, different in every bitmap.
        if ((x + y + seed) % 7 == 0) c = {mix(c.r, st.dark.r, 0.2), mix(c.g, st.dark.g, 0.2), mix(c.b, st.dark.b, 0.2)};
        return c;
    });
}

struct TemplateSet {
    const char* folder;
    Style style;
    std::vector<const char*> names;  // in byte order
};

bool writeFile(const fs::path& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.close();
    // A failure to open, write or close leaves the stream failed, so one check covers all three.
    if (!out) std::fprintf(stderr, "lumivane-payload: cannot write %s\n", path.string().c_str());
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    // Exit status is 2 for a usage error and 1 for any failed write.
    if (argc != 3) {
        std::fprintf(stderr, "usage: lumivane-payload OUTDIR NAMES\n");
        return 2;
    }
    const std::vector<TemplateSet> sets = {
        {"Default",
         {{192, 192, 192}, {255, 255, 255}, {128, 128, 128}, {160, 160, 176}, 0, false},
         {"background.bmp", "button.bmp", "button_down.bmp", "button_over.bmp", "caption.bmp", "check.bmp",
          "check_on.bmp", "close.bmp", "frame.bmp", "main.bmp", "maximize.bmp", "minimize.bmp", "scroll_down.bmp",
          "scroll_up.bmp", "slider.bmp", "slider_thumb.bmp", "status.bmp"}},
        {"Full Transparent",
         {{224, 232, 240}, {255, 255, 255}, {96, 112, 128}, {176, 200, 224}, 0, false},
         {"background.bmp", "button.bmp", "button_down.bmp", "caption.bmp", "close.bmp", "main.bmp", "mask.bmp"}},
        {"Round Corner",
         {{200, 216, 200}, {240, 255, 240}, {80, 112, 80}, {144, 184, 144}, 6, false},
         {"button.bmp", "caption.bmp", "corner_bl.bmp", "corner_br.bmp", "corner_tl.bmp", "corner_tr.bmp",
          "main.bmp"}},
        {"Transparent 3D",
         {{208, 200, 184}, {255, 248, 232}, {104, 96, 80}, {176, 160, 128}, 0, true},
         {"background.bmp", "button.bmp", "button_down.bmp", "button_over.bmp", "caption.bmp", "close.bmp",
          "edge.bmp", "main.bmp", "mask.bmp", "shadow.bmp"}},
        {"Transparent Bitmap",
         {{184, 200, 224}, {240, 248, 255}, {64, 80, 112}, {120, 144, 200}, 3, false},
         {"background.bmp", "button.bmp", "button_down.bmp", "button_over.bmp", "caption.bmp", "check.bmp",
          "check_on.bmp", "close.bmp", "frame.bmp", "main.bmp", "mask.bmp", "minimize.bmp", "slider.bmp",
          "status.bmp"}},
    };

    const fs::path out = argv[1];
    std::error_code ec;
    // Errors here are ignored; a missing folder shows up as a failed writeFile.
    fs::create_directories(out, ec);
    std::string names = "readme.txt\ntemplate.txt\n";
    if (!writeFile(out / "readme.txt", crlf(readme().c_str())) || !writeFile(out / "template.txt", crlf(kTemplate)))
        return 1;
    // The seed keeps counting across every set, so each bitmap gets its own size and texture
    // phase.
    uint32_t seed = 0;
    for (const TemplateSet& set : sets) {
        const fs::path folder = out / "templates" / set.folder;
        fs::create_directories(folder, ec);
        for (const char* name : set.names) {
            if (!writeFile(folder / name, drawElement(name, set.style, seed++))) return 1;
            // Listed paths are relative to OUTDIR and always backslash-separated, in the order the
            // files are written.
            names += std::string("templates\\") + set.folder + "\\" + name + "\n";
        }
    }
    // NAMES is written only after everything else has succeeded, and it keeps LF line ends.
    return writeFile(argv[2], names) ? 0 : 1;
}
