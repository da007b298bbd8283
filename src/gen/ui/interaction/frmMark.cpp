#include "src/gen/ui/interaction/frmMark.h"

#include <memory>

#include "platform/com/ThreadModule.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Constants.h"
#include "platform/win/painting/Paint.h"
#include "platform/win/windows/Window.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/SharedObjects.h"
#include "vlkGen/kefGeneric.h"

namespace vlkGen {

using namespace platform::win;
namespace gdi = platform::gdi;

namespace {

struct MarkModule {
    std::shared_ptr<frmMark> form;
};

MarkModule& markModule() { return platform::com::threadModule<MarkModule>("vlkGen.frmMark"); }

}  // namespace

frmMark::frmMark() : Form(u"frmMark") {
    BorderStyle(platform::forms::vbBSNone);
    ControlBox(false);
    ShowInTaskbar(false);
    AutoRedraw(true);
    BackColor(0x0000FF);
}

frmMark::~frmMark() {
    if (loaded()) {
        try {
            Form::Unload();
        } catch (...) {  // ending anyway
        }
    }
}

void frmMark::CutRing(const RECT& target) {
    Load();
    const int width = target.right - target.left;
    const int height = target.bottom - target.top;
    gdi::HRGN ring = gdi::CreateEllipticRgn(0, 0, width, height);
    gdi::HRGN hole = gdi::CreateEllipticRgn(5, 5, width - 5, height - 5);
    gdi::CombineRgn(ring, ring, hole, gdi::RGN_DIFF);
    gdi::DeleteObject(hole);
    if (!SetWindowRgn(hWnd(), ring, true)) gdi::DeleteObject(ring);
    Hide();
    SetWindowPos(hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void frmMark::MoveIn(POINT start, const RECT& target) {
    const int width = target.right - target.left;
    const int height = target.bottom - target.top;
    const double stepX = (target.left - start.x) / 100.0;
    const double stepY = (target.top - start.y) / 100.0;
    MoveWindow(hWnd(), start.x, start.y, width, height, false);
    Show();
    std::shared_ptr<kefGeneric> generic = GenericOrNew();
    for (int k = 0; k <= 90; k += 10) {
        MoveWindow(hWnd(), static_cast<int>(start.x + k * stepX), static_cast<int>(start.y + k * stepY), width,
                   height, true);
        generic->wait(0.05f, true);
    }
    MoveWindow(hWnd(), target.left, target.top, width, height, true);
    Refresh();
}

namespace detail {

frmMark& MarkForm() {
    auto& form = markModule().form;
    if (!form) form = std::make_shared<frmMark>();
    return *form;
}

frmMark* ExistingMarkForm() {
    if (!platform::com::hasThreadModule("vlkGen.frmMark")) return nullptr;
    return markModule().form.get();
}

}  // namespace detail

}  // namespace vlkGen
