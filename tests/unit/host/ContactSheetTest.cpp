// The contact sheet of a scripted run: every screenshot shrunk into a grid, in order, with its name.

#include <gtest/gtest.h>

#include "host/desktop/ContactSheet.h"

using host::desktop::ContactSheet;

namespace {

engine::RawImage solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    engine::RawImage img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = r;
        img.rgba[i + 1] = g;
        img.rgba[i + 2] = b;
        img.rgba[i + 3] = 255;
    }
    return img;
}

const std::uint8_t* at(const engine::RawImage& img, int x, int y) {
    return &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
}

// Pixels of the caption strip under a thumbnail that are much brighter than the sheet's background.
int bright(const engine::RawImage& sheet, int left, int top, int width, int height) {
    int n = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            if (at(sheet, x, y)[0] > 150) ++n;
    return n;
}

TEST(ContactSheetTest, ShotsLieInOrderInAGridOfFourWithTheirNames) {
    ContactSheet sheet;
    EXPECT_TRUE(sheet.compose().empty());
    sheet.add("ignored", engine::RawImage());
    const std::uint8_t colours[5][3] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {200, 200, 0}, {0, 200, 200}};
    for (int i = 0; i < 5; ++i)
        sheet.add("shot-" + std::to_string(i), solid(960, 640, colours[i][0], colours[i][1], colours[i][2]));
    ASSERT_EQ(sheet.size(), 5u);
    const engine::RawImage img = sheet.compose();
    const int g = ContactSheet::kGap, w = ContactSheet::kThumbWidth, thumbH = 640 * w / 960;
    const int cellH = thumbH + ContactSheet::kCaptionHeight;
    EXPECT_EQ(img.width, g + 4 * (w + g));
    EXPECT_EQ(img.height, g + 2 * (cellH + g));
    for (int i = 0; i < 5; ++i) {
        const int left = g + (i % 4) * (w + g), top = g + (i / 4) * (cellH + g);
        const std::uint8_t* centre = at(img, left + w / 2, top + thumbH / 2);
        EXPECT_EQ(centre[0], colours[i][0]) << i;
        EXPECT_EQ(centre[1], colours[i][1]) << i;
        EXPECT_EQ(centre[2], colours[i][2]) << i;
        // The name is written in the strip under the picture.
        EXPECT_GT(bright(img, left, top + thumbH, w, ContactSheet::kCaptionHeight), 20) << i;
    }
    // The sixth place of the grid stays empty.
    const int left = g + 1 * (w + g), top = g + cellH + g;
    EXPECT_EQ(bright(img, left, top, w, cellH), 0);
}

}  // namespace
