// Centring the dialog and the progress pane's geometry.
#include "dialog_layout.h"

#include <gtest/gtest.h>

namespace {

using torvinst::centredOrigin;
using torvinst::layoutProgressPane;

// The origin is (desktop size - dialog size) / 2 in integer division, which truncates toward zero.
// For example, 1280 - 337 = 943 gives 471. A dialog larger than the desktop gets a negative
// origin: 300 - 501 = -201 gives -100, not -101.
TEST(DialogLayoutTest, CentresOnTheDesktopTruncatingTowardZero) {
    const struct {
        int desktopWidth, desktopHeight, width, height, x, y;
    } cases[] = {
        {1024, 768, 336, 213, 344, 277},
        {1280, 1024, 337, 214, 471, 405},  // odd differences lose their half pixel
        {300, 200, 501, 301, -100, -50},   // larger than the desktop: -201 / 2 is -100
    };
    for (const auto& c : cases) {
        const torvinst::PixelPoint origin = centredOrigin(c.desktopWidth, c.desktopHeight, c.width, c.height);
        EXPECT_EQ(origin.x, c.x) << c.width;
        EXPECT_EQ(origin.y, c.y) << c.width;
    }
}

// For a 281 by 33 client, the bar spans the full width from y 15 to 25. Its inside is inset by 2
// pixels on each side (x 2..279, y 17..23). The text starts at x 4 with its bottom at 13, above
// the bar.
TEST(DialogLayoutTest, ProgressBarSpansTheClientAboveItsBottom) {
    const auto layout = layoutProgressPane(281, 33, 0, 0);
    EXPECT_EQ(layout.bar.left, 0);
    EXPECT_EQ(layout.bar.top, 15);
    EXPECT_EQ(layout.bar.right, 281);
    EXPECT_EQ(layout.bar.bottom, 25);
    EXPECT_EQ(layout.inside.left, 2);
    EXPECT_EQ(layout.inside.top, 17);
    EXPECT_EQ(layout.inside.right, 279);
    EXPECT_EQ(layout.inside.bottom, 23);
    EXPECT_EQ(layout.textX, 4);
    EXPECT_EQ(layout.textBottom, 13);
}

// The filled width is the inside width 277 times progress over size, truncated. A size of 0 gives
// 0 instead of dividing. In the last row, 277 * 4000000000 does not fit in 32 bits, so the
// expected 263 needs the product computed without 32-bit overflow.
TEST(DialogLayoutTest, FilledWidthIsInsideWidthTimesProgressOverSize) {
    const struct {
        uint32_t progress, size;
        int filled;
    } cases[] = {
        {0, 0, 0},                    // size not known yet: empty
        {0, 84991, 0},
        {42495, 84991, 138},          // 277 * 42495 / 84991 = 138.49...
        {84991, 84991, 277},          // full after the last member
        {4000000000u, 4200000000u, 263},  // no 32-bit overflow: 277 * 0.952...
    };
    for (const auto& c : cases) {
        EXPECT_EQ(layoutProgressPane(281, 33, c.progress, c.size).filledWidth, c.filled) << c.progress;
    }
}

}  // namespace
