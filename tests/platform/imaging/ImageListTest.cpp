#include <gtest/gtest.h>

#include <vector>

#include "ImagingTestSupport.h"
#include "platform/imaging/ImageList.h"

namespace {

using namespace platform::gdi;
using namespace platform::imaging;
using imagingtest::Canvas;

constexpr uint32_t kKey = 0xFF00FF;  // magenta as 0x00RRGGBB: the mask colour

// w x h of one colour with an opaque red square of side sq in the top-left.
HBITMAP squareBitmap(int w, int h, int sq, uint32_t colour = 0xFF0000) {
    std::vector<uint32_t> px(size_t(w) * h, kKey);
    for (int y = 0; y < sq; ++y)
        for (int x = 0; x < sq; ++x) px[size_t(y) * w + x] = colour;
    return CreateBitmap(w, h, 1, 32, px.data());
}

struct ListHandle {
    HIMAGELIST h;
    explicit ListHandle(int size) : h(ImageList_Create(size, size, ILC_MASK, 4, 4)) {}
    ~ListHandle() { ImageList_Destroy(h); }
};

TEST(ImageList, HandlesAreNeverReusedAndStaleOnesFail) {
    HIMAGELIST a = ImageList_Create(16, 16, ILC_MASK, 4, 4);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(ImageList_Destroy(a));
    HIMAGELIST b = ImageList_Create(16, 16, ILC_MASK, 4, 4);
    EXPECT_NE(a, b);
    HBITMAP bm = squareBitmap(16, 16, 4);
    for (HIMAGELIST bad : {a, HIMAGELIST(nullptr), reinterpret_cast<HIMAGELIST>(uintptr_t(0x1234))}) {
        EXPECT_EQ(ImageList_AddMasked(bad, bm, RGB(255, 0, 255)), -1);
        EXPECT_EQ(ImageList_GetImageCount(bad), 0);
        int cx = 0, cy = 0;
        EXPECT_FALSE(ImageList_GetIconSize(bad, &cx, &cy));
        EXPECT_FALSE(ImageList_Destroy(bad));
    }
    EXPECT_EQ(ImageList_Create(0, 16, ILC_MASK, 4, 4), nullptr);
    DeleteObject(bm);
    ImageList_Destroy(b);
}

TEST(ImageList, WideBitmapAddsOneImagePerColumnAndRemoveWorks) {
    ListHandle list(16);
    HBITMAP one = squareBitmap(16, 16, 4), three = squareBitmap(50, 16, 4);
    EXPECT_EQ(ImageList_AddMasked(list.h, one, RGB(255, 0, 255)), 0);
    EXPECT_EQ(ImageList_AddMasked(list.h, three, RGB(255, 0, 255)), 1);  // 50 / 16: three columns
    EXPECT_EQ(ImageList_GetImageCount(list.h), 4);
    EXPECT_TRUE(ImageList_Remove(list.h, 1));
    EXPECT_EQ(ImageList_GetImageCount(list.h), 3);
    EXPECT_FALSE(ImageList_Remove(list.h, 3));
    EXPECT_TRUE(ImageList_Remove(list.h, -1));
    EXPECT_EQ(ImageList_GetImageCount(list.h), 0);
    DeleteObject(one);
    DeleteObject(three);
}

TEST(ImageList, DrawsByStyle) {
    ListHandle list(16);
    HBITMAP bm = squareBitmap(16, 16, 4, 0xFF0000);
    ASSERT_EQ(ImageList_AddMasked(list.h, bm, RGB(255, 0, 255)), 0);
    DeleteObject(bm);
    const uint32_t highlight = [] {
        COLORREF c = GetSysColor(COLOR_HIGHLIGHT);
        return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | uint32_t(GetBValue(c));
    }();
    auto mix = [](uint32_t a, uint32_t b, int pct) {
        uint32_t out = 0;
        for (int s : {0, 8, 16})
            out |= uint32_t((int((a >> s) & 0xFF) * (100 - pct) + int((b >> s) & 0xFF) * pct + 50) / 100) << s;
        return out;
    };
    struct Case {
        const char* name;
        UINT style;
        COLORREF bk, fg;
        uint32_t inside, outside;  // at (1,1) and (10,10) of the image
    } cases[] = {
        {"transparent", ILD_TRANSPARENT, CLR_DEFAULT, CLR_DEFAULT, 0xFF0000, 0xFFFFFF},
        {"normal, no background", ILD_NORMAL, CLR_DEFAULT, CLR_DEFAULT, 0xFF0000, 0xFFFFFF},
        {"normal on green", ILD_NORMAL, RGB(0, 255, 0), CLR_DEFAULT, 0xFF0000, 0x00FF00},
        {"mask", ILD_MASK, CLR_DEFAULT, CLR_DEFAULT, 0x000000, 0xFFFFFF},
        {"blend 50 highlight", ILD_TRANSPARENT | ILD_BLEND50, CLR_NONE, CLR_DEFAULT,
         mix(0xFF0000, highlight, 50), 0xFFFFFF},
        {"blend 25 blue", ILD_TRANSPARENT | ILD_BLEND25, CLR_NONE, RGB(0, 0, 255), mix(0xFF0000, 0x0000FF, 25),
         0xFFFFFF},
    };
    for (const auto& c : cases) {
        Canvas canvas(30, 30);
        ASSERT_TRUE(ImageList_DrawEx(list.h, 0, canvas.dc, 5, 5, 0, 0, c.bk, c.fg, c.style)) << c.name;
        EXPECT_EQ(canvas.at(6, 6), c.inside) << c.name;
        EXPECT_EQ(canvas.at(15, 15), c.outside) << c.name;
        EXPECT_EQ(canvas.at(4, 4), 0xFFFFFFu) << c.name;    // outside the image untouched
        EXPECT_EQ(canvas.at(21, 21), 0xFFFFFFu) << c.name;
    }
    Canvas canvas(30, 30);
    EXPECT_FALSE(ImageList_Draw(list.h, 1, canvas.dc, 0, 0, ILD_NORMAL));
}

TEST(ImageList, IconsAreScaledToTheListAndComeBackOut) {
    HICON icon = static_cast<HICON>(
        LoadImage(0, imagingtest::fixtureText("two_sizes.ico"), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    GetObject(info.hbmColor, &bm);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    ListHandle list(bm.bmWidth == 16 ? 32 : 16);  // always another size
    EXPECT_EQ(ImageList_ReplaceIcon(list.h, -1, icon), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(list.h, -1, icon), 1);
    EXPECT_EQ(ImageList_ReplaceIcon(list.h, 0, icon), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(list.h, 5, icon), -1);
    EXPECT_EQ(ImageList_GetImageCount(list.h), 2);
    HICON back = ImageList_GetIcon(list.h, 1, 0);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(GetIconInfo(back, &info));
    GetObject(info.hbmColor, &bm);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list.h, &cx, &cy);
    EXPECT_EQ(bm.bmWidth, cx);
    EXPECT_EQ(bm.bmHeight, cy);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(back);
    DestroyIcon(icon);
}

TEST(LoadImage, ByTypeAndFlags) {
    struct Case {
        const char* name;
        const char* file;
        UINT type, flags;
        bool gives;
    } cases[] = {
        {"bitmap", "bmp24.bmp", IMAGE_BITMAP, LR_LOADFROMFILE, true},
        {"icon", "two_sizes.ico", IMAGE_ICON, LR_LOADFROMFILE, true},
        {"cursor type", "pointer.cur", IMAGE_CURSOR, LR_LOADFROMFILE, false},
        {"icon asked as bitmap", "two_sizes.ico", IMAGE_BITMAP, LR_LOADFROMFILE, false},
        {"missing file", "nothing-here.bmp", IMAGE_BITMAP, LR_LOADFROMFILE, false},
        {"damaged file", "make_fixtures.py", IMAGE_BITMAP, LR_LOADFROMFILE, false},
        {"not from a file", "bmp24.bmp", IMAGE_BITMAP, 0, false},
    };
    for (const auto& c : cases) {
        void* h = LoadImage(0, imagingtest::fixtureText(c.file), c.type, 0, 0, c.flags);
        EXPECT_EQ(h != nullptr, c.gives) << c.name;
        if (h && c.type == IMAGE_BITMAP) DeleteObject(static_cast<HBITMAP>(h));
        if (h && c.type == IMAGE_ICON) DestroyIcon(static_cast<HICON>(h));
    }
}

TEST(LoadImage, Map3DColorsReplacesTheThreeGreys) {
    const std::vector<uint32_t> px = {0x808080, 0xC0C0C0, 0xDFDFDF, 0x123456};
    HBITMAP src = CreateBitmap(4, 1, 1, 32, px.data());
    const std::string path = imagingtest::tempPath("greys.bmp");
    ASSERT_TRUE(SaveBitmapAsBmp(src, platform::fromUtf8(path)));
    DeleteObject(src);
    auto h = static_cast<HBITMAP>(
        LoadImage(0, platform::fromUtf8(path), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_LOADMAP3DCOLORS));
    ASSERT_NE(h, nullptr);
    auto got = imagingtest::pixels(h);
    DeleteObject(h);
    auto rgb = [](int index) {
        COLORREF c = GetSysColor(index);
        return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | uint32_t(GetBValue(c));
    };
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], rgb(COLOR_3DSHADOW));
    EXPECT_EQ(got[1], rgb(COLOR_3DFACE));
    EXPECT_EQ(got[2], rgb(COLOR_3DLIGHT));
    EXPECT_EQ(got[3], 0x123456u);
}

TEST(DrawState, DisabledIconIsEmbossed) {
    ListHandle list(16);
    HBITMAP bm = squareBitmap(16, 16, 4);
    ImageList_AddMasked(list.h, bm, RGB(255, 0, 255));
    DeleteObject(bm);
    HICON icon = ImageList_GetIcon(list.h, 0, 0);
    Canvas canvas(20, 20);
    EXPECT_TRUE(DrawState(canvas.dc, nullptr, icon, 0, 0, 0, 0, DST_ICON | DSS_DISABLED));
    auto rgb = [](int index) {
        COLORREF c = GetSysColor(index);
        return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | uint32_t(GetBValue(c));
    };
    EXPECT_EQ(canvas.at(1, 1), rgb(COLOR_3DSHADOW));
    EXPECT_EQ(canvas.at(4, 2), rgb(COLOR_3DHIGHLIGHT));
    EXPECT_EQ(canvas.at(6, 6), 0xFFFFFFu);
    DestroyIcon(icon);
}

}  // namespace
