#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/files/Files.h"
#include "platform/forms/Forms.h"
#include "platform/forms/controls/ImagingControl.h"
#include "platform/gdi/HandleNumbers.h"
#include "platform/gdi/bitmaps/SaveImage.h"
#include "platform/win/Testing.h"
#include "tests/platform/imaging/ImagingTestSupport.h"
#include "tests/support/ErrorNumber.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace platform;
using namespace platform::forms;
using platform::gdi::HBITMAP;

struct ImagingForm : Form {
    ImagingControl* lead1;
    ImagingControl* lead2;
    ImagingForm() : Form(u"frmImaging") {
        ScaleMode(vbPixels);
        lead1 = &add<ImagingControl>(u"LEAD1");
        lead2 = &add<ImagingControl>(u"LEAD2");
    }
};

class ImagingControlTest : public ::testing::Test {
protected:
    void SetUp() override { win::testing::ResetWindowSystem(); }
    void TearDown() override {
        form.reset();
        win::testing::ResetWindowSystem();
    }
    std::shared_ptr<ImagingForm> form = std::make_shared<ImagingForm>();
};

TEST_F(ImagingControlTest, BuildsTheExportPictureByName) {
    ObjectRef lead1(form, form->lead1), lead2(form, form->lead2);
    EXPECT_EQ(form->lead1->typeName(), u"LEAD");
    using com::invoke;
    invoke(lead1, u"ScaleMode", com::VbLet, {Integer(vbPixels)});
    invoke(lead1, u"Move", com::VbMethod, {Single(0), Single(0), Single(218), Single(109)});
    invoke(lead1, u"BorderStyle", com::VbLet, {Integer(0)});
    EXPECT_EQ(invoke(lead1, u"ScaleWidth", com::VbGet, {}).toLong(), 218);
    invoke(lead1, u"CreateBitmap", com::VbMethod, {Long(218), Long(109), Integer(24)});
    invoke(lead1, u"Fill", com::VbMethod, {Long(0xFFFFFF)});
    // Drawing through the lent context lands in the bitmap.
    auto dc = gdi::dcFromHandle(invoke(lead1, u"GetBitmapDC", com::VbMethod, {}).toLong());
    gdi::SetPixel(dc, 0, 0, gdi::RGB(255, 0, 0));
    invoke(lead1, u"ReleaseBitmapDC", com::VbMethod, {});
    invoke(lead1, u"DisplaySetting", com::VbLet, {Integer(154), Integer(3)});
    EXPECT_EQ(invoke(lead1, u"DisplaySetting", com::VbGet, {Integer(154)}).toLong(), 3);

    // Canvas 16:9, picture centred, the canvas taken back.
    invoke(lead2, u"CreateBitmap", com::VbMethod, {Long(218), Long(123), Integer(24)});
    invoke(lead2, u"Fill", com::VbMethod, {Long(0)});
    invoke(lead2, u"Paste", com::VbMethod,
           {Long(0), Long(7), Long(218), Long(109), invoke(lead1, u"Bitmap", com::VbGet, {}), Long(0), Long(0),
            Long(800)});
    invoke(lead1, u"Bitmap", com::VbLet, {invoke(lead2, u"Bitmap", com::VbGet, {})});
    EXPECT_NE(form->lead1->Bitmap(), form->lead2->Bitmap());  // a copy of its own
    form->lead2->Fill(0x00FF00);                               // leaves LEAD1's copy alone
    auto px = imagingtest::pixels(form->lead1->Bitmap());
    ASSERT_EQ(px.size(), size_t(218) * 123);
    EXPECT_EQ(px[0], 0u);
    EXPECT_EQ(px[size_t(7) * 218], 0xFF0000u);
    EXPECT_EQ(px[size_t(7) * 218 + 1], 0xFFFFFFu);

    invoke(lead1, u"Rotate", com::VbMethod, {Long(9000), true, Long(0)});
    EXPECT_EQ(invoke(lead1, u"BitmapWidth", com::VbGet, {}).toLong(), 123);
    EXPECT_EQ(invoke(lead1, u"BitmapHeight", com::VbGet, {}).toLong(), 218);
    // The marked pixel, row 7 from the top at the left, is column 7 from the right.
    EXPECT_EQ(imagingtest::pixels(form->lead1->Bitmap())[123 - 1 - 7], 0xFF0000u);
    invoke(lead1, u"Size", com::VbMethod, {Long(192), Long(108), Integer(1)});
    EXPECT_EQ(form->lead1->BitmapWidth(), 192);
    EXPECT_EQ(form->lead1->BitmapHeight(), 108);
    invoke(lead1, u"ForceRepaint", com::VbMethod, {});
}

TEST_F(ImagingControlTest, RefusesWhatItCannotDo) {
    ImagingControl& c = *form->lead1;
    struct Case {
        const char* name;
        Long want;
        std::function<void()> call;
    } cases[] = {
        {"fill without a bitmap", 5, [&] { c.Fill(0); }},
        {"save without a bitmap", 5, [&] { c.Save(u"/tmp/none.jpg", 10, 24, 2, 0); }},
        {"side 0", 380, [&] { c.CreateBitmap(0, 10, 24); }},
        {"side past 16384", 380, [&] { c.CreateBitmap(16385, 1, 24); }},
        {"8 bits", 380, [&] { c.CreateBitmap(10, 10, 8); }},
        {"largest side", 0, [&] { c.CreateBitmap(16384, 1, 24); }},
        {"small", 0, [&] { c.CreateBitmap(4, 3, 24); }},
        {"half turn", 380, [&] { c.Rotate(18000, true, 0); }},
        {"turn keeping the size", 380, [&] { c.Rotate(9000, false, 0); }},
        {"size 0", 380, [&] { c.Size(0, 5, 1); }},
        {"other paste flags", 380, [&] { c.Paste(0, 0, 1, 1, c.Bitmap(), 0, 0, 1); }},
        {"paste from nothing", 380, [&] { c.Paste(0, 0, 1, 1, nullptr, 0, 0, 800); }},
        {"bmp format", 380, [&] { c.Save(u"/tmp/none.bmp", 1, 24, 2, 0); }},
        {"8-bit JPEG", 380, [&] { c.Save(u"/tmp/none.jpg", 10, 8, 2, 0); }},
    };
    for (const auto& k : cases) EXPECT_EQ(errorOf(k.call), k.want) << k.name;
    EXPECT_EQ(c.BitmapWidth(), 4);
    c.Bitmap(nullptr);
    EXPECT_EQ(c.BitmapWidth(), 0);
}

TEST_F(ImagingControlTest, SaveAnswersErrorsAndKeepsTheOldFile) {
    auto folder = makeTempFolder("vlk-leadsave");
    ASSERT_FALSE(folder.empty());
    const Text target = fromUtf8((folder / "p.jpg").string());
    ImagingControl& c = *form->lead1;
    c.CreateBitmap(64, 48, 24);
    c.Fill(0x336699);
    ASSERT_EQ(c.Save(target, 10, 24, 2, 0), 0);
    const auto good = std::filesystem::file_size(folder / "p.jpg");

    files::simulateRefusal(fromUtf8(folder.string()), 5);
    EXPECT_EQ(c.Save(target, 10, 24, 2, 0), 70);
    files::clearSimulatedRefusals();
    gdi::failNextImageWriteAfter(100);
    EXPECT_EQ(c.Save(target, 10, 24, 2, 0), 61);
    files::setFileAttributes(target, files::FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(c.Save(target, 10, 24, 2, 0), 70);
    files::setFileAttributes(target, 0);
    EXPECT_EQ(c.Save(fromUtf8((folder / "missing" / "p.jpg").string()), 10, 24, 2, 0), 76);
    EXPECT_EQ(std::filesystem::file_size(folder / "p.jpg"), good);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    removeTempFolder(folder);
}

TEST_F(ImagingControlTest, SideBeyondTheLimitIsRefusedFromTheHeader) {
    // 20,000 x 400 pixels: within what the loaders take, beyond the
    // control's side; refused before its 32 MB of pixels exist.
    const auto folder = makeTempFolder("vlk-imagingcontrol-wide");
    const auto path = folder / "wide.png";
    {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 20000, 400);
        ASSERT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(s);
    }
    ImagingControl& c = *form->lead1;
    Long error = 0;
    const auto peak = vlk::testsupport::peakHeapOf([&] { error = errorOf([&] { c.LoadFile(fromUtf8(path.string())); }); });
    EXPECT_EQ(error, 481);
    EXPECT_EQ(c.BitmapWidth(), 0);
    if (peak) {
        EXPECT_LT(*peak, 16u << 20);
    }
    // The limit held for that load only: the system loader still reads it.
    imaging::Picture picture = imaging::LoadImageFile(fromUtf8(path.string()));
    EXPECT_EQ(imaging::PictureSizeInPixels(picture).cx, 20000);
    imaging::DeletePicture(picture);
    removeTempFolder(folder);
}

TEST_F(ImagingControlTest, LoadedBitmapIsThePictureOnWhite) {
    // Opaque pictures become the control's bitmap as decoded, transparent
    // ones are drawn onto white: both must equal the picture drawn onto a
    // white bitmap of its size.
    ImagingControl& c = *form->lead1;
    for (const char* name : {"blocks.jpg", "rgb16.png", "bmp24.bmp", "rgb.tif", "alpha.png", "transparent.gif"}) {
        const Text path = imagingtest::fixtureText(name);
        c.LoadFile(path);
        imaging::Picture picture = imaging::LoadImageFile(path);
        gdi::HBITMAP onWhite = imaging::PictureToBitmap(picture);
        EXPECT_EQ(imagingtest::pixels(c.Bitmap()), imagingtest::pixels(onWhite)) << name;
        gdi::DeleteObject(onWhite);
        imaging::DeletePicture(picture);
        // The bitmap is the control's own: resizing and releasing it leave
        // nothing behind.
        c.Size(7, 5, 1);
        EXPECT_EQ(c.BitmapWidth(), 7) << name;
    }
    c.Bitmap(nullptr);
    EXPECT_EQ(c.BitmapWidth(), 0);
}

}  // namespace
