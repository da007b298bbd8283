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
    std::vector<std::string> want{"SetTextColor(0xff)", "MoveToEx(0, 0)", "LineTo(5, 0)", "FillRect({1,2,3,4})",
                                  "DrawText(\"Hi\", {1,2,3,4}, 0x420)"};
    EXPECT_EQ(GetRecordedCalls(dc), want);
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
