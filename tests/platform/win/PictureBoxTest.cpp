#include <gtest/gtest.h>

#include "platform/base/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/imaging/StdPicture.h"
#include "platform/win/Message.h"
#include "platform/win/PictureBox.h"
#include "platform/win/Testing.h"
#include "platform/win/Window.h"
#include "tests/platform/imaging/ImagingTestSupport.h"

namespace {

using namespace platform;
using namespace platform::win;
using namespace imagingtest;
namespace gdi = platform::gdi;

class PictureBoxTest : public ::testing::Test {
protected:
    void SetUp() override { platform::win::testing::ResetWindowSystem(); }
    void TearDown() override { platform::win::testing::ResetWindowSystem(); }

    static ObjectRef picture(const char* file) {
        return imaging::MakePicture(imaging::LoadImageFile(fixtureText(file)));
    }
    static std::vector<uint32_t> imageOf(PictureBox& box) {
        ObjectRef image = box.Image();
        return pixels(reinterpret_cast<gdi::HBITMAP>(imaging::PictureOf(image)->picture().handle));
    }
};

constexpr uint32_t red = 0xFF0000, white = 0xFFFFFF, black = 0;

// As the rendering engine sets up its work area: pixel scale, sizing itself,
// persistent drawing, no border.
TEST_F(PictureBoxTest, HoldsAPictureAtItsSizeAndShowsItInItsImage) {
    auto box = PictureBox::Create(0, 0, 0, 50, 40, false);
    box->ScaleMode(vbPixels);
    box->BorderStyle(0);
    box->AutoRedraw(true);
    box->AutoSize(true);
    ObjectRef pic = picture("bmp24.bmp");
    box->Picture(pic);
    EXPECT_TRUE(com::sameObject(box->Picture(), pic));
    EXPECT_EQ(box->Width(), 4);
    EXPECT_EQ(box->Height(), 3);
    EXPECT_EQ(box->ScaleWidth(), 4.0f);
    EXPECT_EQ(box->ScaleHeight(), 3.0f);
    auto image = imageOf(*box);
    ASSERT_EQ(image.size(), 12u);
    EXPECT_EQ(image[0], red);
    EXPECT_EQ(image[3], white);
    // The image is a picture of its own: the box's picture can become it.
    ObjectRef snapshot = box->Image();
    box->Picture(snapshot);
    EXPECT_EQ(imageOf(*box), image);
    // Nothing takes the picture away; the box's picture is then empty.
    box->Picture(nullptr);
    EXPECT_EQ(com::invoke(box->Picture(), u"Handle", com::VbGet).toLong(), 0);
}

TEST_F(PictureBoxTest, DrawingPersistsUntilClsWhichRestoresThePicture) {
    auto box = PictureBox::Create(0, 0, 0, 10, 10, false);
    box->BorderStyle(0);
    box->AutoRedraw(true);
    box->BackColor(gdi::RGB(0, 0, 255));
    box->Picture(picture("bmp24.bmp"));
    gdi::HDC dc = box->hDC();
    ASSERT_EQ(dc, box->hDC());  // one context for as long as AutoRedraw stays
    RECT all{0, 0, 10, 10};
    gdi::FillRect(dc, &all, static_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::BLACK_BRUSH)));
    EXPECT_EQ(imageOf(*box)[0], black);
    box->Cls();
    auto image = imageOf(*box);
    EXPECT_EQ(image[0], red);                 // the picture again
    EXPECT_EQ(image[9 * 10 + 9], 0x0000FFu);  // the background colour around it
}

TEST_F(PictureBoxTest, ScalesAPictureAndReportsScaleUnits) {
    auto box = PictureBox::Create(0, 0, 0, 8, 6, false);
    box->BorderStyle(0);
    box->AutoRedraw(true);
    EXPECT_EQ(box->ScaleMode(), vbTwips);
    EXPECT_EQ(box->ScaleWidth(), 8.0f * 15);
    box->ScaleMode(vbPixels);
    box->PaintPicture(picture("bmp24.bmp"), 0, 0, 8.0f, 6.0f);
    auto image = imageOf(*box);
    EXPECT_EQ(image[0], red);
    EXPECT_EQ(image[1 * 8 + 1], red);  // each pixel doubled
    EXPECT_EQ(image[2], 0x00FF00u);
    try {
        box->ScaleMode(2);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::InvalidPropertyValue);
    }
}

// The off-screen surfaces must be flat and borderless so that their scale
// size is the cell's size; a new box is 3D with a sunken border.
TEST_F(PictureBoxTest, BorderAndAppearanceDecideTheClientArea) {
    struct Case {
        const char* name;
        Integer appearance, border;
        float scaleWidth;
    } cases[] = {{"3D border", 1, 1, 26}, {"flat border", 0, 1, 28}, {"3D no border", 1, 0, 30},
                 {"flat no border", 0, 0, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = PictureBox::Create(0, 0, 0, 30, 20, false);
        box->ScaleMode(vbPixels);
        EXPECT_EQ(box->Appearance(), 1);
        EXPECT_EQ(box->ScaleWidth(), 26.0f);
        box->Appearance(c.appearance);
        box->BorderStyle(c.border);
        EXPECT_EQ(box->ScaleWidth(), c.scaleWidth);
        EXPECT_EQ(box->Width(), 30);
    }
    auto box = PictureBox::Create(0, 0, 0, 30, 20, false);
    EXPECT_THROW(box->Appearance(2), Error);
}

TEST_F(PictureBoxTest, TheWindowShowsThePersistentImage) {
    auto box = PictureBox::Create(0, 20, 20, 6, 5, true);
    box->BorderStyle(0);
    box->AutoRedraw(true);
    box->Picture(picture("bmp24.bmp"));
    box->Refresh();
    auto shown = platform::win::testing::CaptureWindow(box->hWnd());
    ASSERT_EQ(shown.width, 6);
    EXPECT_EQ(shown.at(0, 0), gdi::RGB(255, 0, 0));
    EXPECT_EQ(shown.at(3, 0), gdi::RGB(255, 255, 255));
}

TEST_F(PictureBoxTest, MembersAnswerByName) {
    ObjectRef box = PictureBox::Create(0, 0, 0, 30, 20, false);
    EXPECT_EQ(box->typeName(), u"PictureBox");
    com::invoke(box, u"ScaleMode", com::VbLet, {Integer(3)});
    com::invoke(box, u"AutoRedraw", com::VbLet, {true});
    com::invoke(box, u"AutoSize", com::VbLet, {true});
    ObjectRef pic = picture("bmp8.bmp");
    com::invoke(box, u"Picture", com::VbSet, {Variant(pic)});
    ObjectRef held = com::invoke(box, u"picture", com::VbGet).toObject();
    EXPECT_EQ(com::invoke(held, u"Handle", com::VbGet).toLong(),
              Long(imaging::PictureOf(pic)->picture().handle));
    EXPECT_NE(com::invoke(box, u"hDC", com::VbGet).toLong(), 0);
    EXPECT_NE(com::invoke(box, u"hWnd", com::VbGet).toLong(), 0);
    EXPECT_EQ(com::invoke(box, u"ScaleWidth", com::VbGet).toSingle(), 4.0f);
    com::invoke(box, u"Cls", com::VbMethod);
    com::invoke(box, u"Refresh", com::VbMethod);
}

TEST_F(PictureBoxTest, TheWindowGoesWithTheObject) {
    HWND h;
    {
        auto box = PictureBox::Create(0, 0, 0, 10, 10, false);
        h = box->hWnd();
        EXPECT_TRUE(IsWindow(h));
    }
    EXPECT_FALSE(IsWindow(h));
}

}  // namespace
