// Where the install dialog goes on the desktop and what its progress pane
// draws, in pixels, computed without a window.
#pragma once
#include <cstdint>

namespace torvinst {

struct PixelPoint {
    int x;
    int y;
};

struct PixelRect {
    int left;
    int top;
    int right;
    int bottom;
};

// Top-left corner that centres a window of the given size on the desktop
// (integer halves, truncated toward zero).
PixelPoint centredOrigin(int desktopWidth, int desktopHeight, int width, int height);

// The progress pane of a client area `width` x `height` while installing.
struct ProgressPaneLayout {
    PixelRect bar;     // the sunken edge: the client width, its bottom 8 pixels above the client's
    PixelRect inside;  // the bar shrunk by 2 on every side
    int filledWidth;   // highlighted part of `inside`, from its left
    int textX;         // the member name: x, and the y its bottom edge sits on
    int textBottom;
};

ProgressPaneLayout layoutProgressPane(int width, int height, uint32_t progressBytes, uint32_t packageSize);

}  // namespace torvinst
