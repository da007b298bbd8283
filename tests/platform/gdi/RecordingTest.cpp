#include <gtest/gtest.h>

#include "Canvas.h"

namespace platform::gdi::test {

TEST(Recording, CallsWithArgumentsAndPixels) {
    HDC dc = CreateRecordingDC(20, 10);
    SetTextColor(dc, RGB(255, 0, 0));
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 5, 0);
    RECT r{1, 2, 3, 4};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DrawText(dc, T("Hi"), &r, DT_SINGLELINE | DT_CALCRECT);
    TextOut(dc, 3, 4, T("x"));
    BitBlt(dc, 0, 0, 2, 2, dc, 1, 1, SRCCOPY);
    std::vector<std::string> want{"SetTextColor(0xff)", "MoveToEx(0, 0)", "LineTo(5, 0)", "FillRect({1,2,3,4})",
                                  "DrawText(\"Hi\", {1,2,3,4}, 0x420)", "TextOut(3, 4, \"x\")"};
    auto calls = GetRecordedCalls(dc);
    ASSERT_EQ(calls.size(), want.size() + 1);
    EXPECT_EQ(calls.back().rfind("BitBlt(0, 0, 2, 2, #", 0), 0u) << calls.back();
    calls.pop_back();
    EXPECT_EQ(calls, want);
    EXPECT_EQ(GetPixel(dc, 4, 0), 0u);
    EXPECT_EQ(GetPixel(dc, 5, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 1, 2), 0u);
    EXPECT_EQ(SelectObject(dc, CreateBitmap(2, 2, 1, 32, nullptr)), nullptr) << "its bitmap stays";
    ClearRecordedCalls(dc);
    EXPECT_TRUE(GetRecordedCalls(dc).empty());
    DeleteDC(dc);
}

TEST(Recording, OrdinaryContextsRecordNothing) {
    Canvas cv(2, 2);
    LineTo(cv.dc, 1, 1);
    EXPECT_TRUE(GetRecordedCalls(cv.dc).empty());
}

}  // namespace platform::gdi::test

#include <cairo.h>

namespace platform::gdi::test {

// A target without pixels, as a printer page is: drawing still works, with
// bitwise modes painted plainly, and nothing reads pixels back.
TEST(Targets, SurfaceWithoutPixels) {
    struct Vector : Target {
        cairo_surface_t* s = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, nullptr);
        ~Vector() override { cairo_surface_destroy(s); }
        cairo_surface_t* surface() override { return s; }
        int width() const override { return 200; }
        int height() const override { return 100; }
        int dpiX() const override { return 600; }
        int dpiY() const override { return 600; }
        bool isPrinter() const override { return true; }
    };
    auto target = std::make_shared<Vector>();
    HDC dc = CreateTargetDC(target);
    ASSERT_NE(dc, nullptr);
    SetMapMode(dc, MM_LOMETRIC);
    SetROP2(dc, R2_XORPEN);
    EXPECT_TRUE(Rectangle(dc, 0, 0, 50, -30));
    EXPECT_TRUE(TextOut(dc, 5, -5, T("Print")));
    RECT r{0, 0, 80, -40};
    EXPECT_TRUE(InvertRect(dc, &r));
    EXPECT_EQ(GetPixel(dc, 1, -1), CLR_INVALID);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bm = CreateCompatibleBitmap(dc, 10, 10);
    BITMAP info;
    GetObject(bm, &info);
    EXPECT_EQ(info.bmBitsPixel, 32);
    HGDIOBJ old = SelectObject(mem, bm);
    EXPECT_TRUE(BitBlt(dc, 0, 0, 20, -20, mem, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(mem, 0, 0, 10, 10, dc, 0, 0, SRCCOPY)) << "no pixels to copy from";
    double x0, y0, w, h;
    cairo_recording_surface_ink_extents(target->s, &x0, &y0, &w, &h);
    EXPECT_GT(w, 100);  // 80 tenths of a millimetre at 600 dpi are 189 pixels
    SelectObject(mem, old);
    DeleteObject(bm);
    DeleteDC(mem);
    DeleteDC(dc);
}

}  // namespace platform::gdi::test
