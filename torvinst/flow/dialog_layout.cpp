#include "dialog_layout.h"

namespace torvinst {

namespace {
constexpr int kBarBottomGap = 8;  // client bottom to bar bottom
constexpr int kBarHeight = 10;
constexpr int kBarEdge = 2;       // the sunken edge's width
constexpr int kTextX = 4;
constexpr int kTextGap = 4;       // text bottom to the top of the bar's inside
}  // namespace

PixelPoint centredOrigin(int desktopWidth, int desktopHeight, int width, int height) {
    return {(desktopWidth - width) / 2, (desktopHeight - height) / 2};
}

ProgressPaneLayout layoutProgressPane(int width, int height, uint32_t progressBytes, uint32_t packageSize) {
    ProgressPaneLayout layout;
    layout.bar = {0, height - kBarBottomGap - kBarHeight, width, height - kBarBottomGap};
    layout.inside = {layout.bar.left + kBarEdge, layout.bar.top + kBarEdge, layout.bar.right - kBarEdge,
                     layout.bar.bottom - kBarEdge};
    // Inner width times bytes in 64 bits: packages of more than about 16 MB
    // would overflow 32. Empty while the package size is 0 (not known yet).
    const int64_t insideWidth = layout.inside.right - layout.inside.left;
    int64_t filled = 0;
    if (packageSize != 0 && insideWidth > 0) {
        const uint64_t bytes = progressBytes < packageSize ? progressBytes : packageSize;
        filled = insideWidth * static_cast<int64_t>(bytes) / static_cast<int64_t>(packageSize);
    }
    layout.filledWidth = static_cast<int>(filled);
    layout.textX = kTextX;
    layout.textBottom = layout.inside.top - kTextGap;
    return layout;
}

}  // namespace torvinst
