#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/imaging/BitmapEdit.h"
#include "tests/platform/imaging/ImagingTestSupport.h"

namespace {

using namespace platform;
using namespace platform::gdi;
using namespace platform::imaging;

// A bitmap of the given top-down 0x00RRGGBB pixels, deleted with the object.
struct EditBitmap {
    HBITMAP h;
    int w, ht;
    EditBitmap(int width, int height, const std::vector<uint32_t>& px)
        : h(CreateBitmap(width, height, 1, 32, px.data())), w(width), ht(height) {}
    explicit EditBitmap(HBITMAP bm) : h(bm), w(0), ht(0) {
        BITMAP info{};
        GetObject(h, &info);
        w = info.bmWidth;
        ht = info.bmHeight;
    }
    ~EditBitmap() { DeleteObject(h); }
    EditBitmap(const EditBitmap&) = delete;
    EditBitmap& operator=(const EditBitmap&) = delete;
    std::vector<uint32_t> all() const { return imagingtest::pixels(h); }
};

uint32_t grey(uint32_t v) { return v << 16 | v << 8 | v; }

TEST(BitmapEdit, PastesCentredIntoBlackAndWhiteCanvases) {
    // A 2:1 label picture on a 16:9 canvas: 2180 x 1226, the picture from row 68.
    std::vector<uint32_t> px(size_t(2180) * 1090, 0x3060C0);
    px[0] = 0xFF0000;                       // top-left marked
    px[size_t(1089) * 2180 + 2179] = 0x00FF00;  // bottom-right marked
    EditBitmap picture(2180, 1090, px);
    for (COLORREF canvasColour : {RGB(0, 0, 0), RGB(255, 255, 255)}) {
        EditBitmap canvas(NewBitmap(2180, 1226));
        ASSERT_TRUE(FillBitmap(canvas.h, canvasColour));
        ASSERT_TRUE(PasteBitmap(canvas.h, (2180 - 2180) / 2, (1226 - 1090) / 2, 2180, 1090, picture.h, 0, 0));
        const auto out = canvas.all();
        const uint32_t bg = canvasColour ? 0xFFFFFFu : 0u;
        auto at = [&](int x, int y) { return out[size_t(y) * 2180 + x]; };
        EXPECT_EQ(at(0, 67), bg);
        EXPECT_EQ(at(0, 68), 0xFF0000u);
        EXPECT_EQ(at(1, 68), 0x3060C0u);
        EXPECT_EQ(at(2179, 1157), 0x00FF00u);
        EXPECT_EQ(at(2179, 1158), bg);
        EXPECT_EQ(at(1000, 1225), bg);
    }
}

TEST(BitmapEdit, PasteScalesAndCutsAtTheEdges) {
    EditBitmap source(2, 1, {grey(0), grey(200)});
    EditBitmap target(NewBitmap(4, 2));
    ASSERT_TRUE(FillBitmap(target.h, RGB(9, 9, 9)));
    // Source from its second pixel, stretched to 2 x 2 with its left half
    // outside the target.
    ASSERT_TRUE(PasteBitmap(target.h, -1, 0, 2, 2, source.h, 1, 0));
    EXPECT_EQ(target.all(), (std::vector<uint32_t>{grey(200), grey(9), grey(9), grey(9),   //
                                                   grey(200), grey(9), grey(9), grey(9)}));
    EXPECT_FALSE(PasteBitmap(target.h, 0, 0, 1, 1, source.h, 2, 0));  // corner outside the source
    EXPECT_FALSE(PasteBitmap(target.h, 0, 0, 0, 1, source.h, 0, 0));
    EXPECT_FALSE(PasteBitmap(target.h, 0, 0, 1, 1, nullptr, 0, 0));
}

TEST(BitmapEdit, QuarterTurnClockwiseSwapsTheSize) {
    // Every pixel distinct: (x, y) must land on (H - 1 - y, x).
    const int w = 5, h = 3;
    std::vector<uint32_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.push_back(uint32_t(y * 16 + x));
    EditBitmap source(w, h, px);
    EditBitmap turned(RotateBitmapClockwise(source.h));
    ASSERT_EQ(turned.w, h);
    ASSERT_EQ(turned.ht, w);
    const auto out = turned.all();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) EXPECT_EQ(out[size_t(x) * h + (h - 1 - y)], px[size_t(y) * w + x]) << x << "," << y;
    // The top-left corner goes to the top right.
    EXPECT_EQ(out[h - 1], 0u);

    // Larger than one tile of the turn, with a marked corner.
    std::vector<uint32_t> big(size_t(300) * 130, 0);
    big[0] = 0xABCDEF;
    EditBitmap wide(300, 130, big);
    EditBitmap tall(RotateBitmapClockwise(wide.h));
    ASSERT_EQ(tall.w, 130);
    ASSERT_EQ(tall.ht, 300);
    EXPECT_EQ(tall.all()[129], 0xABCDEFu);
}

TEST(BitmapEdit, ResamplesToKnownAverages) {
    struct Case {
        const char* name;
        int sw, sh;
        std::vector<uint32_t> in;
        int dw, dh;
        std::vector<uint32_t> want;
    } cases[] = {
        // Three pixels to two: each output covers one and a half inputs.
        {"shrink 3 to 2", 3, 1, {grey(0), grey(90), grey(180)}, 2, 1, {grey(30), grey(150)}},
        // 127.5 rounds up.
        {"2x2 to 1x1", 2, 2, {grey(0), grey(255), grey(255), grey(0)}, 1, 1, {grey(128)}},
        {"channels apart", 2, 1, {0xFF0000, 0x0000FF}, 1, 1, {0x800080}},
        // Enlarging: linear between the pixel centres, the ends held.
        {"enlarge 2 to 4", 2, 1, {grey(0), grey(255)}, 4, 1, {grey(0), grey(64), grey(191), grey(255)}},
        {"enlarge down", 1, 2, {grey(0), grey(255)}, 1, 4, {grey(0), grey(64), grey(191), grey(255)}},
        {"same size copies", 2, 1, {0x123456, 0x654321}, 2, 1, {0x123456, 0x654321}},
    };
    for (const auto& c : cases) {
        EditBitmap source(c.sw, c.sh, c.in);
        EditBitmap out(ResampleBitmap(source.h, c.dw, c.dh));
        ASSERT_TRUE(out.h) << c.name;
        EXPECT_EQ(out.all(), c.want) << c.name;
    }
}

TEST(BitmapEdit, ResamplesLabelPicturesToExactSizes) {
    // Left half black, right half white: averages known at every size.
    const int w = 2180, h = 1226;
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = x < w / 2 ? 0 : 0xFFFFFF;
    EditBitmap source(w, h, px);
    struct Size {
        int w, h;
    } sizes[] = {{1938, 1090}, {1920, 1080}, {1, 1}, {2, 1}, {4000, 2000}};
    for (auto s : sizes) {
        EditBitmap out(ResampleBitmap(source.h, s.w, s.h));
        ASSERT_EQ(out.w, s.w);
        ASSERT_EQ(out.ht, s.h);
        const auto all = out.all();
        // Far from the edge every pixel is pure; the middle column of an odd
        // split is the covered share.
        EXPECT_EQ(all[0], s.w == 1 ? grey(128) : 0u) << s.w;
        EXPECT_EQ(all[size_t(s.w) - 1], s.w == 1 ? grey(128) : 0xFFFFFFu) << s.w;
        EXPECT_EQ(all[size_t(s.h - 1) * s.w], s.w == 1 ? grey(128) : 0u) << s.w;
    }
    // Black up to column 1000: output column 880 of 1920 covers source
    // 999.1667 .. 1000.3021, a share of 0.2661 white: 67.84.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = x < 1000 ? 0 : 0xFFFFFF;
    EditBitmap split(w, h, px);
    EditBitmap out(ResampleBitmap(split.h, 1920, 1080));
    const auto all = out.all();
    EXPECT_EQ(all[879], 0u);
    EXPECT_EQ(all[880], grey(68));
    EXPECT_EQ(all[size_t(1079) * 1920 + 880], grey(68));
    EXPECT_EQ(all[881], 0xFFFFFFu);
    EXPECT_EQ(ResampleBitmap(source.h, 0, 5), nullptr);
    EXPECT_EQ(ResampleBitmap(nullptr, 5, 5), nullptr);
}

TEST(BitmapEdit, FillsEveryPixel) {
    EditBitmap bm(NewBitmap(7, 3));
    EXPECT_EQ(bm.all(), std::vector<uint32_t>(21, 0u));  // new bitmaps are black
    ASSERT_TRUE(FillBitmap(bm.h, RGB(255, 128, 1)));
    EXPECT_EQ(bm.all(), std::vector<uint32_t>(21, 0xFF8001u));
    EXPECT_FALSE(FillBitmap(nullptr, 0));
    // Drawing sees the filled pixels.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm.h);
    EXPECT_EQ(GetPixel(dc, 6, 2), RGB(255, 128, 1));
    SelectObject(dc, old);
    DeleteDC(dc);
}

}  // namespace
