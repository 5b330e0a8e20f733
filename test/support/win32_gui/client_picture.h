// A picture of a window's client area: WM_PRINTCLIENT draws it into a
// 32-bit bitmap, so what the window paints can be read pixel by pixel
// whatever the display's depth.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace win32_gui {

// The bounding box of the dark pixels (text) in some rows.
struct Ink {
    int left = 100000, top = 100000, right = -1, bottom = -1;
    bool any() const { return right >= 0; }
};

class ClientPicture {
public:
    // `drawing`: the PRF_ flags of WM_PRINTCLIENT; add PRF_ERASEBKGND where
    // the window's background is erased rather than painted.
    explicit ClientPicture(HWND window, LPARAM drawing = PRF_CLIENT) {
        RECT client;
        GetClientRect(window, &client);
        width_ = client.right;
        height_ = client.bottom;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -height_;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
        SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), drawing);
        GdiFlush();
    }
    ~ClientPicture() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    ClientPicture(const ClientPicture&) = delete;
    ClientPicture& operator=(const ClientPicture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // The pixel as a COLORREF (0x00BBGGRR).
    COLORREF at(int x, int y) const {
        const uint32_t p = bits_[y * width_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Pixels of `colour` in row y.
    int countInRow(int y, COLORREF colour) const {
        int n = 0;
        for (int x = 0; x < width_; ++x) n += at(x, y) == colour ? 1 : 0;
        return n;
    }
    // Pixels darker than `level` on average over red, green and blue, within
    // rows [top, bottom).
    Ink InkIn(int top, int bottom, int level = 128) const {
        Ink ink;
        for (int y = std::max(top, 0); y < bottom && y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const COLORREF pixel = at(x, y);
                if (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 3 * level) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
            }
        }
        return ink;
    }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace win32_gui
