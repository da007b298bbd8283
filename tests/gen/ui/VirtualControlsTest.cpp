// Virtual tabs and buttons: outlines, rim painting and region hit-tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "src/gen/ui/TabShape.h"
#include "vlkGen/kefVirtualControls.h"

namespace {

namespace gdi = platform::gdi;
using platform::Long;
using vlkGen::kefVirtualControls;

template <typename Handle>
Long toLong(Handle h) {
    return static_cast<Long>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(h)));
}

TEST(TabShapePoints, OutlinesAndTextAreas) {
    using namespace vlkGen;
    struct Case {
        const char* name;
        Long x1, style, status;
        std::vector<gdi::POINT> points;
        gdi::RECT text;
    };
    constexpr Long Inner = detail::InnerOutline;
    const Case cases[] = {
        {"trapezoid", 10, SimpleTab, 0, {{10, 25}, {13, 5}, {47, 5}, {50, 25}, {10, 25}}, {10, 5, 50, 25}},
        {"trapezoid upside down", 10, SimpleTab | UpSideDown, 0,
         {{10, 5}, {13, 24}, {47, 24}, {50, 5}, {10, 5}}, {10, 5, 50, 24}},
        {"trapezoid 3d inner", 10, SimpleTab | Draw3d, Inner,
         {{12, 24}, {15, 7}, {46, 7}, {49, 24}, {12, 24}}, {12, 7, 49, 24}},
        {"trapezoid flat inner keeps the left", 10, SimpleTab, Inner,
         {{10, 24}, {13, 5}, {46, 5}, {49, 24}, {10, 24}}, {10, 5, 49, 24}},
        {"rounded lowered", 10, Rounded, 0,
         {{10, 25}, {10, 9}, {12, 7}, {48, 7}, {50, 9}, {50, 25}, {10, 25}}, {12, 7, 48, 25}},
        {"rounded pressed widens, not below 0", 1, Rounded, Pressed,
         {{0, 25}, {0, 7}, {2, 5}, {50, 5}, {52, 7}, {52, 25}, {0, 25}}, {2, 5, 50, 25}},
        {"rounded upside down", 10, Rounded | UpSideDown, 0,
         {{10, 5}, {10, 20}, {12, 22}, {48, 22}, {50, 20}, {50, 5}, {10, 5}}, {12, 5, 48, 22}},
        {"rounded upside down pressed", 10, Rounded | UpSideDown, Pressed,
         {{8, 5}, {8, 22}, {10, 24}, {50, 24}, {52, 22}, {52, 5}, {8, 5}}, {10, 5, 50, 24}},
        {"rounded 3d pressed inner", 10, Rounded | Draw3d, Pressed | Inner,
         {{10, 24}, {10, 9}, {12, 7}, {49, 7}, {51, 9}, {51, 24}, {10, 24}}, {12, 7, 49, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const detail::TabShape shape = detail::tabShapePoints(c.x1, 5, 50, 25, c.style, c.status);
        EXPECT_EQ(shape.points, c.points);
        EXPECT_EQ(shape.textArea, c.text);
    }
}

// A 32-bit memory bitmap to read pixels back from.
class Canvas {
public:
    Canvas() : dc_(gdi::CreateCompatibleDC(nullptr)), bitmap_(gdi::CreateBitmap(24, 24, 1, 32, nullptr)) {
        old_ = gdi::SelectObject(dc_, bitmap_);
        gdi::RECT all{0, 0, 24, 24};
        gdi::HBRUSH white = gdi::CreateSolidBrush(0xFFFFFF);
        gdi::FillRect(dc_, &all, white);
        gdi::DeleteObject(white);
    }
    ~Canvas() {
        gdi::SelectObject(dc_, old_);
        gdi::DeleteObject(bitmap_);
        gdi::DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    gdi::HDC dc() const { return dc_; }

private:
    gdi::HDC dc_;
    gdi::HBITMAP bitmap_;
    gdi::HGDIOBJ old_ = nullptr;
};

TEST(VirtualControls, PaintObjectRimsAroundBlackAndRegionComesBack) {
    Canvas canvas;
    gdi::HRGN rgn = gdi::CreateRectRgn(6, 6, 16, 16);
    kefVirtualControls controls;
    controls.PaintObject(toLong(canvas.dc()), toLong(rgn), 0, true);
    const gdi::COLORREF light = gdi::RGB(63, 63, 63);
    struct Case {
        const char* name;
        int x, y;
        gdi::COLORREF colour;
    };
    const Case cases[] = {
        {"light above left", 4, 4, light},   {"light below left", 4, 17, light},
        {"light above right", 17, 4, light}, {"dark right", 17, 16, 0},
        {"dark below", 6, 16, 0},            {"fill", 10, 10, 0},
        {"outside", 1, 1, 0xFFFFFF},         {"beyond the rims", 19, 19, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gdi::GetPixel(canvas.dc(), c.x, c.y), c.colour);
    }
    gdi::RECT box;
    gdi::GetRgnBox(rgn, &box);
    EXPECT_EQ(box, (gdi::RECT{6, 6, 16, 16}));
    gdi::DeleteObject(rgn);
}

TEST(VirtualControls, PaintObjectFlatAndLimitedChannels) {
    Canvas canvas;
    gdi::HRGN rgn = gdi::CreateRectRgn(6, 6, 16, 16);
    kefVirtualControls controls;
    controls.PaintObject(toLong(canvas.dc()), toLong(rgn), 0x0000FF, false);
    EXPECT_EQ(gdi::GetPixel(canvas.dc(), 10, 10), 0x0000FFu);
    EXPECT_EQ(gdi::GetPixel(canvas.dc(), 4, 4), 0xFFFFFFu);
    // Channels above 192 count as 192 for the rims.
    controls.PaintObject(toLong(canvas.dc()), toLong(rgn), gdi::RGB(255, 100, 30), true);
    EXPECT_EQ(gdi::GetPixel(canvas.dc(), 4, 4), gdi::RGB(255, 163, 93));
    EXPECT_EQ(gdi::GetPixel(canvas.dc(), 17, 16), gdi::RGB(129, 37, 0));
    gdi::DeleteObject(rgn);
}

TEST(VirtualControls, HitTestLeavesOutRightAndBottomEdges) {
    gdi::HRGN rgn = gdi::CreateRectRgn(10, 20, 30, 40);
    vlkGen::VirtualButton button;
    button.Region = toLong(rgn);
    kefVirtualControls controls;
    EXPECT_NE(controls.HitTest(button, 10, 20), 0);
    EXPECT_NE(controls.HitTest(button, 29, 39), 0);
    EXPECT_EQ(controls.HitTest(button, 30, 25), 0);
    EXPECT_EQ(controls.HitTest(button, 15, 40), 0);
    gdi::DeleteObject(rgn);
}

}  // namespace
