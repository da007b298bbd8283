#include <gtest/gtest.h>

#include <cstring>

#include "ImagingTestSupport.h"
#include "platform/base/Error.h"
#include "platform/gdi/Metafile.h"
#include "platform/imaging/Imaging.h"

namespace {

using namespace platform::gdi;
using namespace platform::imaging;
using namespace imagingtest;

// The reference images come from Debian's converters through rsvg-convert
// (make_fixtures.py). Edges differ by a pixel: the converters antialias and
// outline every fill, the layer draws the classic aliased pixels. So a pixel
// agrees when the reference has its colour within one pixel of it.
constexpr int kTolerance = 64;
constexpr double kAllowed = 0.01;

std::vector<uint32_t> reference(const char* file, int* w, int* h) {
    return readPngWithCairo(fixturePath(file), w, h);
}

TEST(MetafilePlayback, EnhancedMetafileMatchesItsReference) {
    int w, h;
    auto want = reference("scene_emf_reference.png", &w, &h);
    HENHMETAFILE emf = GetEnhMetaFile(fixtureText("scene.emf"));
    ASSERT_NE(emf, nullptr);
    Canvas cv(w, h);
    RECT r{0, 0, w, h};
    ASSERT_TRUE(PlayEnhMetaFile(cv.dc, emf, &r));
    EXPECT_LT(mismatch(cv.all(), want, kTolerance, w, 1), kAllowed);
    EXPECT_EQ(LastMetafilePlayReport().skipped, 0);
    DeleteEnhMetaFile(emf);
}

TEST(MetafilePlayback, WindowsMetafileMatchesItsReferenceOnEveryRoad) {
    int w, h;
    auto want = reference("scene_wmf_reference.png", &w, &h);
    // The picture of a placeable file, drawn into its size.
    {
        Picture p = LoadPicture(fixtureText("scene_placeable.wmf"));
        ASSERT_EQ(p.kind, PictureKind::Metafile);
        EXPECT_EQ(PictureSizeInPixels(p), (SIZE{w, h}));
        Canvas cv(w, h);
        ASSERT_TRUE(RenderPicture(cv.dc, p, 0, 0, w, h));
        EXPECT_LT(mismatch(cv.all(), want, kTolerance, w, 1), kAllowed);
        DeletePicture(p);
    }
    // A bare file turned into an enhanced metafile against a reference
    // context, the way picture cells draw Windows metafiles.
    {
        HMETAFILE mf = GetMetaFile(fixtureText("scene.wmf"));
        ASSERT_NE(mf, nullptr);
        std::vector<uint8_t> bits(GetMetaFileBitsEx(mf, 0, nullptr));
        ASSERT_EQ(GetMetaFileBitsEx(mf, UINT(bits.size()), bits.data()), bits.size());
        Canvas cv(w, h);
        HENHMETAFILE emf = SetWinMetaFileBits(UINT(bits.size()), bits.data(), cv.dc, nullptr);
        ASSERT_NE(emf, nullptr);
        DeleteMetaFile(mf);
        RECT r{0, 0, w, h};
        ASSERT_TRUE(PlayEnhMetaFile(cv.dc, emf, &r));
        EXPECT_LT(mismatch(cv.all(), want, kTolerance, w, 1), kAllowed);
        DeleteEnhMetaFile(emf);
    }
}

// A small enhanced metafile of the test's own records, 100 x 100 reference
// pixels, to show one behaviour at a time.
struct Emf {
    std::vector<uint8_t> bytes;
    int records = 0;
    void rec(uint32_t type, std::vector<int32_t> fields) {
        const size_t at = bytes.size();
        put(type);
        put(uint32_t(8 + 4 * fields.size()));
        for (int32_t f : fields) put(uint32_t(f));
        (void)at;
        ++records;
    }
    void put(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void putFloat(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        put(v);
    }
    std::vector<uint8_t> finish() {
        rec(14, {0, 16, 16});
        ENHMETAHEADER h;
        h.rclBounds = RECTL{0, 0, 99, 99};
        h.rclFrame = RECTL{0, 0, 2646, 2646};  // 100 pixels at 96 dpi
        h.szlDevice = SIZEL{960, 960};
        h.szlMillimeters = SIZEL{254, 254};
        h.nHandles = 8;
        h.nRecords = uint32_t(records + 1);
        h.nBytes = uint32_t(sizeof h + bytes.size());
        std::vector<uint8_t> out(sizeof h);
        std::memcpy(out.data(), &h, sizeof h);
        out.insert(out.end(), bytes.begin(), bytes.end());
        return out;
    }
    // A red brush in slot 1, selected, and the null pen.
    void redFill() {
        rec(39, {1, 0, 0x0000FF, 0});
        rec(37, {1});
        rec(37, {int32_t(0x80000000u | NULL_PEN)});
    }
};

TEST(MetafilePlayback, RecordsDrawWhereTheirStateSays) {
    struct Case {
        const char* what;
        void (*build)(Emf&);
        std::vector<std::pair<POINT, uint32_t>> probes;
    } cases[] = {
        {"rectangle in reference pixels",
         [](Emf& e) { e.redFill(); e.rec(43, {10, 10, 50, 50}); },
         {{{20, 20}, 0xFF0000}, {{60, 20}, 0xFFFFFF}}},
        {"intersected clip keeps the fill inside",
         [](Emf& e) { e.redFill(); e.rec(30, {0, 0, 30, 30}); e.rec(43, {0, 0, 100, 100}); },
         {{{10, 10}, 0xFF0000}, {{50, 50}, 0xFFFFFF}}},
        {"excluded clip keeps it out",
         [](Emf& e) { e.redFill(); e.rec(29, {0, 0, 50, 100}); e.rec(43, {0, 0, 100, 100}); },
         {{{10, 10}, 0xFFFFFF}, {{80, 50}, 0xFF0000}}},
        {"restoring a saved state drops the clip",
         [](Emf& e) {
             e.redFill();
             e.rec(33, {});
             e.rec(30, {0, 0, 10, 10});
             e.rec(34, {-1});
             e.rec(43, {0, 0, 100, 100});
         },
         {{{50, 50}, 0xFF0000}}},
        {"world transform doubles",
         [](Emf& e) {
             e.redFill();
             e.bytes.insert(e.bytes.end(), {35, 0, 0, 0, 32, 0, 0, 0});
             e.putFloat(2); e.putFloat(0); e.putFloat(0); e.putFloat(2); e.putFloat(0); e.putFloat(0);
             ++e.records;
             e.rec(43, {10, 10, 20, 20});
         },
         {{{30, 30}, 0xFF0000}, {{45, 30}, 0xFFFFFF}, {{15, 15}, 0xFFFFFF}}},
        {"anisotropic mapping of window onto viewport",
         [](Emf& e) {
             e.redFill();
             e.rec(17, {MM_ANISOTROPIC});
             e.rec(9, {10, 10});    // window extent
             e.rec(11, {100, 100});  // viewport extent
             e.rec(43, {0, 0, 5, 5});
         },
         {{{40, 40}, 0xFF0000}, {{60, 60}, 0xFFFFFF}}},
        {"a path filled",
         [](Emf& e) {
             e.redFill();
             e.rec(59, {});
             e.rec(43, {20, 20, 80, 80});
             e.rec(60, {});
             e.rec(62, {0, 0, 100, 100});
         },
         {{{50, 50}, 0xFF0000}, {{10, 10}, 0xFFFFFF}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Emf e;
        c.build(e);
        auto bytes = e.finish();
        HENHMETAFILE emf = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
        ASSERT_NE(emf, nullptr);
        Canvas cv(100, 100);
        RECT r{0, 0, 100, 100};
        ASSERT_TRUE(PlayEnhMetaFile(cv.dc, emf, &r));
        for (auto [p, colour] : c.probes) EXPECT_EQ(cv.at(p.x, p.y), colour) << p.x << "," << p.y;
        EXPECT_EQ(LastMetafilePlayReport().skipped, 0);
        DeleteEnhMetaFile(emf);
    }
}

TEST(MetafilePlayback, UnknownRecordsAreSkippedAndCounted) {
    Emf e;
    e.redFill();
    e.rec(120, {1, 2, 3});  // not a record the player knows
    e.rec(43, {10, 10, 50, 50});
    auto bytes = e.finish();
    HENHMETAFILE emf = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
    Canvas cv(100, 100);
    RECT r{0, 0, 100, 100};
    PlayEnhMetaFile(cv.dc, emf, &r);
    EXPECT_EQ(LastMetafilePlayReport().skipped, 1);
    EXPECT_EQ(LastMetafilePlayReport().played, 6);  // header, brush, 2 selections, rectangle, end
    EXPECT_EQ(cv.at(20, 20), 0xFF0000u);
    DeleteEnhMetaFile(emf);
}

TEST(MetafilePlayback, TheTargetKeepsItsOwnState) {
    Emf e;
    e.redFill();
    e.rec(17, {MM_ANISOTROPIC});
    e.rec(30, {0, 0, 10, 10});
    e.rec(43, {0, 0, 100, 100});
    auto bytes = e.finish();
    HENHMETAFILE emf = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
    Canvas cv(200, 200);
    SetMapMode(cv.dc, MM_LOMETRIC);
    HGDIOBJ brush = SelectObject(cv.dc, GetStockObject(GRAY_BRUSH));
    // In tenths of a millimetre, y up: the rectangle lands where it maps to.
    RECT r{0, 0, 254, -254};  // one inch: 96 pixels
    ASSERT_TRUE(PlayEnhMetaFile(cv.dc, emf, &r));
    EXPECT_EQ(GetMapMode(cv.dc), MM_LOMETRIC);
    EXPECT_EQ(GetCurrentObject(cv.dc, OBJ_BRUSH), GetStockObject(GRAY_BRUSH));
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(cv.dc, clip), 0);
    DeleteObject(clip);
    SetMapMode(cv.dc, MM_TEXT);
    EXPECT_EQ(cv.at(5, 5), 0xFF0000u);
    EXPECT_EQ(cv.at(50, 50), 0xFFFFFFu);
    SelectObject(cv.dc, brush);
    DeleteEnhMetaFile(emf);
}

}  // namespace
