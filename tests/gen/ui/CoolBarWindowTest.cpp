// The button bar on a real picture box: setup, members, mouse scripts,
// what it paints and what a move repaints.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Conversions.h"
#include "platform/base/Error.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/PictureBox.h"
#include "platform/imaging/StdPicture.h"
#include "platform/win/Testing.h"
#include "src/gen/ui/UiTestHooks.h"
#include "tests/platform/forms/FormFixture.h"
#include "vlkGen/kefCoolBar.h"

namespace {

using namespace platform;
using platform::forms::PictureBox;
using vlkGen::kefCoolBar;

constexpr gdi::COLORREF Red = 0x0000FF, Grey = 0xC0C0C0, Light = 0xE0E0E0;

// 16 x 16 in the mask colour with a solid 8 x 8 square in the middle.
ObjectRef iconPicture(gdi::COLORREF colour) {
    const uint32_t rgb = (uint32_t(gdi::GetRValue(colour)) << 16) | (uint32_t(gdi::GetGValue(colour)) << 8) |
                         uint32_t(gdi::GetBValue(colour));
    std::vector<uint32_t> px(16 * 16, 0xC0C0C0);
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) px[size_t(y) * 16 + x] = rgb;
    return imaging::MakePicture(gdi::PictureFromBitmap(gdi::CreateBitmap(16, 16, 1, 32, px.data())));
}

struct BarForm : forms::Form {
    PictureBox* bar;
    PictureBox* logo;
    BarForm() : Form(u"frmBar") {
        BorderStyle(0);
        ScaleMode(forms::vbPixels);
        Move(0, 0, 400 * 15, 200 * 15);
        bar = &add<PictureBox>(u"picBar");
        bar->Move(0, 0, 400, 30);
        logo = &add<PictureBox>(u"picLogo");
        logo->Move(0, 120, 40, 20);
        logo->BackColor(0x00FF00);
    }
};

struct Owner : vlkGen::kefCoolBarEvents {
    std::vector<std::string> log;
    void note(const char* what, Long i, Long s, const Text& c) {
        log.push_back(std::string(what) + " " + std::to_string(i) + " " + std::to_string(s) + " " + toUtf8(c));
    }
    void ButtonClick(Long& i, Long& s, Text& c) override { note("click", i, s, c); }
    void DropClick(Long& i, Long& s, Text& c) override { note("drop", i, s, c); }
    void MouseOverButton(Long& i, Long& s, Text& c) override { note("over", i, s, c); }
    void MouseOverDrop(Long& i, Long& s, Text& c) override { note("overdrop", i, s, c); }
};

class CoolBarWindowTest : public formtest::FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        form = std::make_shared<BarForm>();
        form->Show();
        pump();
        bar = std::make_shared<kefCoolBar>();
        bar->events().connect(owner);
    }
    void TearDown() override {
        bar.reset();
        form.reset();
        FormTest::TearDown();
    }
    ObjectRef box() { return form->bar->shared_from_this(); }
    win::HWND hwnd() const { return form->bar->hWnd(); }
    // An image list whose images give the buttons' captions (tag) and commands (key).
    ObjectRef images(const std::vector<std::pair<Text, Text>>& buttons) {
        auto list = forms::ImageListControl::Create();
        for (const auto& [caption, key] : buttons) {
            auto image = list->listImages()->Add(Variant::missing(), Variant(key), iconPicture(Red));
            image->Tag(Variant(caption));
        }
        return list;
    }
    gdi::RECT outline(Long i) const {
        gdi::RECT r{};
        bar->SetElementRECT(Variant(i), r.left, r.top, r.right, r.bottom);
        return r;
    }
    // Bar coordinates along and across; a standing bar exchanges them.
    void mouse(win::UINT message, Long x, Long y) {
        win::POINT at{x, y};
        if (bar->Orientation == vlkGen::Portrait) at = win::POINT{y, x};
        win::ClientToScreen(hwnd(), &at);
        win::PostMouseInput(message, at);
        pump();
    }
    void clickAt(Long x, Long y) {
        mouse(win::WM_MOUSEMOVE, x, y);
        mouse(win::WM_LBUTTONDOWN, x, y);
        mouse(win::WM_LBUTTONUP, x, y);
    }
    void click(Long i) {
        const gdi::RECT r = outline(i);
        clickAt(r.left + 3, (r.top + r.bottom) / 2);
    }
    win::testing::WindowPixels pixels() const { return win::testing::CaptureWindow(hwnd()); }
    std::vector<std::string> takeLog() { return std::exchange(owner->log, {}); }

    std::shared_ptr<BarForm> form;
    std::shared_ptr<kefCoolBar> bar;
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
};

TEST_F(CoolBarWindowTest, SetupTakesButtonsFromTheTagOrTheImageList) {
    form->bar->Tag(u"Neu~<Offnen~Ende");
    bar->Setup(box());
    EXPECT_EQ(bar->ButtonCaption(Variant(Long(2))), u"<Offnen");
    EXPECT_EQ(bar->ButtonCaption(Variant(Long(3))), u"Ende");
    EXPECT_EQ(bar->ButtonCaption(Variant(Long(4))), u"") << "exactly three buttons";
    EXPECT_EQ(bar->ButtonStatus(Variant(Long(4))), -1);
    EXPECT_EQ(bar->ButtonCommand(Variant(Long(1))), u"");
    EXPECT_EQ(form->bar->AutoRedraw(), true);
    EXPECT_EQ(form->bar->BorderStyle(), 0);

    form->bar->Tag(u"");
    bar->Setup(box());
    EXPECT_EQ(bar->ButtonStatus(Variant(Long(1))), -1) << "an empty tag gives no buttons";

    // The content height only grows, so the icons need a bar of their own.
    bar = std::make_shared<kefCoolBar>();
    bar->Setup(box(), images({{u"Neu", u"new"}, {u"!Raster", u"grid"}}));
    EXPECT_EQ(bar->ButtonCaption(Variant(Text(u"grid"))), u"!Raster");
    EXPECT_EQ(bar->ButtonCommand(Variant(Long(1))), u"new");
    gdi::RECT all{}, last = outline(2);
    bar->SetElementRECT(Variant(Text(u"*")), all.left, all.top, all.right, all.bottom);
    EXPECT_EQ(all.left, 0);
    EXPECT_EQ(all.top, 0);
    EXPECT_EQ(all.right, last.right);
    EXPECT_EQ(all.bottom, last.bottom);
    EXPECT_GT(last.right, outline(1).right);
    gdi::RECT client{};
    win::GetClientRect(hwnd(), &client);
    EXPECT_EQ(client.bottom, 16 + 12) << "16-pixel icons make a bar 28 pixels thick";
    EXPECT_EQ(client.right, 400);
}

}  // namespace
