// Page units to device units and back: the MM_LOMETRIC mapping of the
// context, the shared zoom and the bitmap factors, and the context's own
// mapping mode left as it was.
#include <gtest/gtest.h>

#include "platform/base/errors/Error.h"
#include "platform/gdi/Gdi.h"
#include "src/gen/printing/modules/Coordinates.h"

namespace {

namespace gdi = platform::gdi;
using platform::Currency;
using platform::Long;
using vlkGen::detail::DeviceMapping;

struct Context {
    explicit Context(int dpi) : dc(gdi::CreateRecordingDC(16, 16, dpi)) {}
    ~Context() { gdi::DeleteDC(dc); }
    gdi::HDC dc;
};

Currency zoom(double value) { return Currency::fromDouble(value); }

TEST(CoordinatesTest, LogicalToDeviceFollowsResolutionZoomAndBitmapFactors) {
    struct Case {
        int dpi;
        Long x, y;  // page units, y already negated
        DeviceMapping mapping;
        Long dx, dy;
    };
    const Case cases[] = {
        // 0: A4 at 300 dpi: 2100 x 2970 tenths of a millimetre
        {300, 2100, -2970, {}, 2480, 3508},
        // 1: the zoom doubles every coordinate
        {300, 2100, -2970, {zoom(2), false, 1, 1}, 4960, 7016},
        // 2: a zoom product of x.5 goes to the even neighbour (3 * 1.5 = 4.5)
        {254, 3, -3, {zoom(1.5), false, 1, 1}, 4, 4},
        // 3: 5 * 1.5 = 7.5 -> 8
        {254, 5, -5, {zoom(1.5), false, 1, 1}, 8, 8},
        // 4: bitmap factors apply only with the bitmap flag
        {254, 100, -100, {zoom(1), false, 0.5, 2}, 100, 100},
        {254, 100, -100, {zoom(1), true, 0.5, 2}, 50, 200},
        // 6: 96 dpi, 5 mm: 50 * 96 / 254 = 18.9
        {96, 50, -50, {}, 19, 19},
        // 7: positive page y is above the origin
        {300, 0, 100, {}, 0, -118},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Context ctx(c.dpi);
        Long x = c.x, y = c.y;
        vlkGen::detail::LogicalToDevice(ctx.dc, x, y, c.mapping);
        EXPECT_EQ(x, c.dx) << "row " << i;
        EXPECT_EQ(y, c.dy) << "row " << i;
    }
}

TEST(CoordinatesTest, DeviceToLogicalIgnoresTheZoomAndDividesByTheFactors) {
    Context ctx(300);
    Long x = 2480, y = 3508;
    vlkGen::detail::DeviceToLogical(ctx.dc, x, y, DeviceMapping{zoom(2), false, 1, 1});
    EXPECT_EQ(x, 2100);
    EXPECT_EQ(y, -2970);

    x = 500;
    y = 500;
    vlkGen::detail::DeviceToLogical(ctx.dc, x, y, DeviceMapping{zoom(1), true, 0.5, 4});
    EXPECT_EQ(x, 846) << "423 / 0.5";
    EXPECT_EQ(y, -106) << "-423 / 4";
}

TEST(CoordinatesTest, TheContextKeepsItsMappingMode) {
    for (int mode : {gdi::MM_TEXT, gdi::MM_LOMETRIC, gdi::MM_TWIPS}) {
        Context ctx(300);
        gdi::SetMapMode(ctx.dc, mode);
        Long x = 254, y = -254;
        vlkGen::detail::LogicalToDevice(ctx.dc, x, y, DeviceMapping{});
        EXPECT_EQ(x, 300) << "mode " << mode;
        EXPECT_EQ(gdi::GetMapMode(ctx.dc), mode);
        vlkGen::detail::DeviceToLogical(ctx.dc, x, y, DeviceMapping{});
        EXPECT_EQ(x, 254) << "mode " << mode;
        EXPECT_EQ(gdi::GetMapMode(ctx.dc), mode);
    }
}

TEST(CoordinatesTest, ResultsBeyondTheLongRangeOverflow) {
    Context ctx(254);
    Long x = 2000000000, y = 0;
    try {
        vlkGen::detail::LogicalToDevice(ctx.dc, x, y, DeviceMapping{zoom(2), false, 1, 1});
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), platform::err::Overflow);
    }
    EXPECT_THROW(vlkGen::detail::AddChecked(INT32_MAX, 1), platform::Error);
    EXPECT_THROW(vlkGen::detail::NegChecked(INT32_MIN), platform::Error);
    EXPECT_EQ(vlkGen::detail::SubChecked(-5, 7), -12);
}

TEST(CoordinatesTest, DeviceContextHandlesRoundTripThroughLong) {
    Context ctx(96);
    EXPECT_EQ(gdi::dcFromHandle(vlkGen::detail::LongFromDc(ctx.dc)), ctx.dc);
    EXPECT_EQ(gdi::dcFromHandle(0), nullptr);
}

}  // namespace
