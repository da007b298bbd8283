#include "src/gen/ui/windows/frmControlContainer.h"

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/com/Dispatch.h"
#include "platform/forms/lists/ListBox.h"
#include "platform/imaging/StdPicture.h"
#include "platform/win/painting/Paint.h"
#include "platform/win/windows/Window.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/registry/LibrarySettings.h"
#include "src/gen/registry/vlkRegistry.h"
#include "src/gen/ui/XpmPicture.h"
#include "src/gen/ui/windows/Subclassing.h"
#include "vlkGen/PlugIn.h"
#include "vlkGen/kefSystem.h"

namespace vlkGen {

using namespace platform::win;
using platform::Long;
using platform::ObjectRef;
using platform::Variant;
namespace gdi = platform::gdi;

namespace {

#include "data/resources/watermarks/watermark_band.xpm"
#include "data/resources/watermarks/watermark_check.xpm"
#include "data/resources/watermarks/watermark_hatch.xpm"
#include "data/resources/watermarks/watermark_rings.xpm"

// Pale pictures: tiled with AND they only tint what lies below.
const char* const* const WatermarkImages[frmControlContainer::WatermarkCount] = {
    xpm_watermark_band, xpm_watermark_check, xpm_watermark_rings, xpm_watermark_hatch, xpm_watermark_band};

constexpr Long WM_POWERBROADCAST_ID = 536;
constexpr Long ControlArrayElementMissing = 340;

Long readLogoSetting() {
    auto& registry = LibrarySettings();
    return registry.ValueLong(u"logo", 0, vlk::kStdKeyPath);
}

}  // namespace

// The form answers its power messages after the window's own procedure, so
// the system object's clients have the last word on the result.
struct frmControlContainer::PowerRelay : ISubclass {
    PowerRelay() { ISubclass::MsgResponse(emrPreprocess); }
    EMsgResponse MsgResponse() override { return emrPreprocess; }
    void MsgResponse(EMsgResponse) override {}
    LRESULT WindowProc(Long, Long iMsg, WPARAM wParam, LPARAM lParam) override {
        if (iMsg != WM_POWERBROADCAST_ID) return 0;
        Long result = 0;
        if (auto& system = shared().System) {
            Long kind = ACPIPowerMessage;
            Long w = static_cast<Long>(wParam);
            Long l = static_cast<Long>(lParam);
            system->FireSystemEvent(kind, w, l, result);
        }
        return result;
    }
};

frmControlContainer::frmControlContainer() : Form(u"frmControlContainer") {
    Width(7215);
    Height(4200);
    ScaleMode(platform::forms::vbPixels);
    AutoRedraw(true);
    ShowInTaskbar(false);
}

frmControlContainer::~frmControlContainer() {
    // Made at the thread's end: the subclassing's tables may be gone
    // already, and the bookkeeping goes with the window anyway.
    ending_ = true;
    if (loaded()) {
        try {
            Form::Unload();
        } catch (...) {  // ending anyway
        }
    }
}

void frmControlContainer::Load() {
    if (loaded()) return;
    // Checked first, so a bad setting leaves no half-made form behind.
    const Long index = readLogoSetting();
    if (index < 0 || index >= WatermarkCount) platform::raise(ControlArrayElementMissing);
    watermarkIndex_ = index;
    Form::Load();
}

void frmControlContainer::Form_Load() {
    const HWND self = Form::hWnd();
    for (int i = 0; i < WatermarkCount; ++i) {
        auto& mark = watermarks_[static_cast<std::size_t>(i)];
        mark = PictureBox::Create(self, 0, 0, 1, 1, false);
        mark->BackColor(0);
        mark->ScaleMode(vbPixels);
        mark->BorderStyle(0);
        mark->AutoRedraw(true);
        mark->AutoSize(true);
        mark->Picture(detail::pictureFromXpm(WatermarkImages[i]));
    }
    WaterMarkIndex(watermarkIndex_);
    relay_ = MakeSubclassClient<PowerRelay>();
    detail::AttachWindowMessage(relay_, self, WM_POWERBROADCAST_ID);
}

void frmControlContainer::Form_Unload(platform::Integer&) {
    if (relay_ && !ending_) detail::DetachWindowMessage(relay_, Form::hWnd(), WM_POWERBROADCAST_ID);
    relay_.reset();
    lstTemp_.reset();
    listForm_.reset();
    picture1_.reset();
    picture2_.reset();
    for (auto& mark : watermarks_) mark.reset();
    captureBox1_.reset();
    captureBox2_.reset();
}

HWND frmControlContainer::hWnd() {
    Load();
    return Form::hWnd();
}

std::shared_ptr<platform::forms::ListBox> frmControlContainer::lstTemp() {
    Load();
    if (!lstTemp_) {
        // The list only sorts and is never shown, so its form is never
        // loaded and has no window.
        listForm_ = std::make_shared<platform::forms::Form>(u"frmControlContainer");
        auto& list = listForm_->add<platform::forms::ListBox>(u"lstTemp");
        list.Sorted(true);
        lstTemp_ = std::shared_ptr<platform::forms::ListBox>(listForm_, &list);
    }
    return lstTemp_;
}

std::shared_ptr<PictureBox> frmControlContainer::Picture1() { return box(picture1_, true); }
std::shared_ptr<PictureBox> frmControlContainer::Picture2() { return box(picture2_, true); }

std::shared_ptr<PictureBox> frmControlContainer::WorkBox(int number) {
    if (!SurfacesHeld()) return number == 2 ? Picture2() : Picture1();
    std::shared_ptr<PictureBox> own;
    return box(own, true);
}

std::shared_ptr<PictureBox> frmControlContainer::watermarks(Long index) {
    Load();
    if (index < 0 || index >= WatermarkCount) platform::raise(ControlArrayElementMissing);
    return watermarks_[static_cast<std::size_t>(index)];
}

// A hidden borderless box with a persistent image, made on first use: the
// picture boxes size themselves to their picture, the screen-grab boxes are
// black and measured in pixels.
std::shared_ptr<PictureBox> frmControlContainer::box(std::shared_ptr<PictureBox>& slot, bool sizedToPicture) {
    Load();
    if (!slot) {
        slot = PictureBox::Create(Form::hWnd(), 0, 0, 1, 1, false);
        if (!sizedToPicture) slot->BackColor(0);
        slot->BorderStyle(0);
        if (!sizedToPicture) slot->ScaleMode(vbPixels);
        slot->AutoRedraw(true);
        if (sizedToPicture) slot->AutoSize(true);
    }
    return slot;
}

std::shared_ptr<PictureBox> frmControlContainer::ScreenCaptureBox1() { return box(captureBox1_, false); }
std::shared_ptr<PictureBox> frmControlContainer::ScreenCaptureBox2() { return box(captureBox2_, false); }

void frmControlContainer::WaterMarkIndex(Long index) {
    auto mark = watermarks(index);
    watermarkIndex_ = index;
    tileWidth_ = platform::CLng(static_cast<double>(mark->ScaleWidth()));
    tileHeight_ = platform::CLng(static_cast<double>(mark->ScaleHeight()));
    rowShift_ = platform::CLng(tileWidth_ / 1.5);
}

void frmControlContainer::WaterMark(const ObjectRef& pControl, Long pFlag) {
    using platform::com::invoke;
    using platform::com::VbGet;
    Load();
    const HWND target = pFlag > 30 ? static_cast<HWND>(pFlag)
                                   : static_cast<HWND>(invoke(pControl, u"hWnd", VbGet).toLong());
    HDC dc = GetDC(target);
    try {
        if (tileWidth_ > 0 && tileHeight_ > 0) {
            const Long w = platform::CLng(invoke(pControl, u"Width", VbGet));
            const Long h = platform::CLng(invoke(pControl, u"Height", VbGet));
            const Long right = platform::CLng(w * 1.1);
            HDC tile = watermarks_[static_cast<std::size_t>(watermarkIndex_)]->hDC();
            bool shifted = false;
            for (Long y = 0; y <= h; y += tileHeight_) {
                shifted = !shifted;
                for (Long x = 0; x <= right; x += tileWidth_)
                    gdi::BitBlt(dc, shifted ? x - rowShift_ : x, y, tileWidth_, tileHeight_, tile, 0, 0, gdi::SRCAND);
            }
        }
    } catch (...) {
        ReleaseDC(target, dc);
        throw;
    }
    ReleaseDC(target, dc);
}

}  // namespace vlkGen
