// System colours, OLE colours and the edges drawn in them.
#include <gtest/gtest.h>

#include "Canvas.h"

namespace platform::gdi::test {

TEST(SysColours, ClassicValuesAndStockBrushes) {
    struct Case {
        int index;
        COLORREF want;
    } cases[] = {
        {COLOR_INACTIVECAPTION, RGB(128, 128, 128)},
        {COLOR_MENU, RGB(192, 192, 192)},
        {COLOR_WINDOW, RGB(255, 255, 255)},
        {COLOR_MENUTEXT, RGB(0, 0, 0)},
        {COLOR_HIGHLIGHT, RGB(0, 0, 128)},
        {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
        {COLOR_BTNFACE, RGB(192, 192, 192)},
        {COLOR_BTNSHADOW, RGB(128, 128, 128)},
        {COLOR_BTNTEXT, RGB(0, 0, 0)},
        {COLOR_INACTIVECAPTIONTEXT, RGB(192, 192, 192)},
        {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
        {COLOR_INFOBK, RGB(255, 255, 225)},
        {COLOR_MENUBAR, RGB(192, 192, 192)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetSysColor(c.index), c.want) << "index " << c.index;
        HBRUSH b = GetSysColorBrush(c.index);
        LOGBRUSH lb;
        ASSERT_EQ(GetObject(b, &lb), int(sizeof(LOGBRUSH))) << "index " << c.index;
        EXPECT_EQ(lb.lbColor, c.want) << "index " << c.index;
        DeleteObject(b);  // stock: stays
        EXPECT_EQ(GetSysColorBrush(c.index), b);
        EXPECT_EQ(GetObjectType(b), int(OBJ_BRUSH));
    }
    for (int bad : {-1, 31}) {
        EXPECT_EQ(GetSysColor(bad), 0u) << bad;
        EXPECT_EQ(GetSysColorBrush(bad), nullptr) << bad;
    }
}

TEST(SysColours, OleTranslateColorReadsSystemColourIndexes) {
    struct Case {
        OLE_COLOR in;
        HRESULT result;
        COLORREF out;
    } cases[] = {
        {0x8000000F, S_OK, RGB(192, 192, 192)},  // button face
        {0x80000014, S_OK, RGB(255, 255, 255)},  // button highlight
        {0x80000010, S_OK, RGB(128, 128, 128)},  // button shadow
        {0x80000000, S_OK, RGB(192, 192, 192)},  // scroll bar
        {0x00563412, S_OK, 0x00563412},          // a plain colour
        {0x8000001F, E_INVALIDARG, 7},           // past the last index
        {0x80010005, E_INVALIDARG, 7},
        {0x01000003, E_INVALIDARG, 7},           // a palette index
        {0x02123456, E_INVALIDARG, 7},           // palette-relative
        {0xFFFFFFFF, E_INVALIDARG, 7},
    };
    for (const auto& c : cases) {
        COLORREF out = 7;
        EXPECT_EQ(OleTranslateColor(c.in, nullptr, &out), c.result) << std::hex << c.in;
        EXPECT_EQ(out, c.out) << std::hex << c.in;
    }
}

TEST(SysColours, SoftEdgesTradeTheTopLeftColoursOfTheirTwoBorders) {
    const COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT), light = GetSysColor(COLOR_3DLIGHT),
                   shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW),
                   white = RGB(255, 255, 255);
    struct Case {
        const char* name;
        UINT edge, flags;
        COLORREF outerTL, innerTL, outerBR, innerBR;
    } cases[] = {
        {"bump", EDGE_BUMP, 0, light, dark, dark, light},
        {"soft bump", EDGE_BUMP, BF_SOFT, hi, shadow, dark, light},
        {"etched", EDGE_ETCHED, 0, shadow, hi, hi, shadow},
        {"soft etched", EDGE_ETCHED, BF_SOFT, dark, light, hi, shadow},
        {"soft raised", EDGE_RAISED, BF_SOFT, hi, light, dark, shadow},
        {"soft sunken", EDGE_SUNKEN, BF_SOFT, dark, shadow, hi, light},
        {"soft mono: one black border", EDGE_BUMP, BF_SOFT | BF_MONO, 0, white, 0, white},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas cv(6, 6);
        RECT r{0, 0, 6, 6};
        ASSERT_TRUE(DrawEdge(cv.dc, &r, c.edge, BF_RECT | c.flags));
        // Each border by a pixel away from the corners; the corners where
        // the top-left and bottom-right colours meet take the bottom-right.
        EXPECT_EQ(cv.at(2, 0), c.outerTL);
        EXPECT_EQ(cv.at(0, 2), c.outerTL);
        EXPECT_EQ(cv.at(0, 0), c.outerTL);
        EXPECT_EQ(cv.at(2, 1), c.innerTL);
        EXPECT_EQ(cv.at(1, 2), c.innerTL);
        EXPECT_EQ(cv.at(3, 5), c.outerBR);
        EXPECT_EQ(cv.at(5, 3), c.outerBR);
        EXPECT_EQ(cv.at(5, 0), c.outerBR);
        EXPECT_EQ(cv.at(0, 5), c.outerBR);
        EXPECT_EQ(cv.at(3, 4), c.innerBR);
        EXPECT_EQ(cv.at(4, 3), c.innerBR);
        EXPECT_EQ(cv.at(3, 3), white);
    }
}

}  // namespace platform::gdi::test
