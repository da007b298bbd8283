#include <cairo.h>

#include <cstdlib>
#include <string>

#include "FormFixture.h"
#include "platform/forms/ComboBox.h"
#include "platform/win/Paint.h"

namespace formtest {

using namespace platform::win;

namespace {

struct Client {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB
};

Client clientPixels(HWND h) {
    auto all = win::testing::CaptureWindow(h);
    RECT window, client;
    GetWindowRect(h, &window);
    GetClientRect(h, &client);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    Client out{client.right, client.bottom, {}};
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            gdi::COLORREF c = all.at(origin.x - window.left + x, origin.y - window.top + y);
            out.pixels.push_back(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
        }
    return out;
}

// Compares a client area with the picture reviewed once under that name in
// the fixtures; VLK_REGENERATE writes it again.
void expectAsReviewed(const Client& c, const std::string& name) {
    const std::string golden = std::string(std::getenv("VLK_FIXTURES")) + "/forms/" + name;
    if (std::getenv("VLK_REGENERATE")) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, c.width, c.height);
        auto* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                reinterpret_cast<uint32_t*>(data + y * stride)[x] = c.pixels[size_t(y * c.width + x)];
        cairo_surface_mark_dirty(s);
        cairo_surface_write_to_png(s, golden.c_str());
        cairo_surface_destroy(s);
        GTEST_SKIP() << "wrote " << golden;
    }
    cairo_surface_t* png = cairo_image_surface_create_from_png(golden.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << golden;
    ASSERT_EQ(cairo_image_surface_get_width(png), c.width);
    ASSERT_EQ(cairo_image_surface_get_height(png), c.height);
    cairo_surface_flush(png);
    const unsigned char* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    // Glyph antialiasing may differ by a few levels between library builds;
    // a misplaced control or caption changes far more than the tolerance.
    int off = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            uint32_t theirs = reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
            uint32_t mine = c.pixels[size_t(y * c.width + x)];
            int worst = 0;
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(int((theirs >> shift) & 0xFF) - int((mine >> shift) & 0xFF)));
            off += worst > 48;
        }
    cairo_surface_destroy(png);
    EXPECT_LE(off, c.width * c.height / 500) << off << " pixels differ from " << name;
}

}  // namespace

// The client area of a small form (frame, label, check box, buttons) as
// reviewed once.
TEST_F(FormTest, SmallFormPaintsAsReviewed) {
    auto f = std::make_shared<LogForm>(u"frmLook");
    f->BorderStyle(vbFixedDialog);
    f->check->Value(vbChecked);
    f->optB->Value(true);
    f->ok->Default(true);
    f->Show();
    f->optC->SetFocus();
    pump();
    Client c = clientPixels(f->hWnd());
    ASSERT_GT(c.width, 200);
    expectAsReviewed(c, "small-form.png");
}

namespace {

// Combo boxes whose list drops, at the height forms give them.
struct ComboLookForm : Form {
    forms::ComboBox* edit;
    forms::ComboBox* list;
    ComboLookForm() : Form(u"frmCombos") {
        ScaleMode(vbPixels);
        Move(0, 0, 180 * 15, 90 * 15);
        edit = &add<forms::ComboBox>(u"cmbEdit");
        edit->Style(vbComboDropdown);
        edit->Move(8, 8, 150, 21);
        list = &add<forms::ComboBox>(u"cmbList");
        list->Style(vbComboDropdownList);
        list->Move(8, 40, 150, 21);
        for (forms::ComboBox* c : {edit, list}) {
            c->AddItem(u"Berlin");
            c->AddItem(u"Oslo");
            c->ListIndex(1);
        }
    }
};

}  // namespace

// A combo box whose list drops is one sunken field with its button over its
// whole height: nothing of the list shows under the field until it drops.
TEST_F(FormTest, DropDownComboBoxesAreOneSunkenFieldAsReviewed) {
    auto f = std::make_shared<ComboLookForm>();
    f->BorderStyle(vbFixedDialog);
    f->Show();
    pump();
    Client c = clientPixels(f->hWnd());
    // The field's sunken edge closes the window's last rows, where the
    // field's white used to show as a strip under a shorter field.
    const uint32_t white = 0xFFFFFF;
    for (int top : {8, 40}) {
        EXPECT_NE(c.pixels[size_t((top + 21 - 2) * c.width + 60)], white) << "the edge's inner line, at " << top;
        EXPECT_NE(c.pixels[size_t((top + 21 - 2) * c.width + 150)], white) << "under the button, at " << top;
    }
    expectAsReviewed(c, "dropdown-combos.png");
}

}  // namespace formtest
