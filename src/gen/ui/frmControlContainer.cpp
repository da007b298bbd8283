#include "src/gen/ui/frmControlContainer.h"

#include "platform/forms/ListBox.h"
#include "platform/win/PictureBox.h"
#include "platform/win/Window.h"
#include "src/gen/core/modGeneric.h"
#include "vlkGen/kefSystem.h"

namespace vlkGen {

using namespace platform::win;

namespace {

constexpr platform::TextView ContainerClass = u"vlkGenControlContainer";

LRESULT containerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_POWERBROADCAST) {
        Long result = 0;
        if (auto& system = gen().System) {
            Long kind = ACPIPowerMessage;
            Long w = static_cast<Long>(wParam);
            Long l = static_cast<Long>(lParam);
            system->FireSystemEvent(kind, w, l, result);
        }
        return result;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

frmControlContainer::~frmControlContainer() {
    if (hwnd_ != 0 && IsWindow(hwnd_)) {
        DestroyWindow(hwnd_);
    }
}

void frmControlContainer::Load() {
    if (hwnd_ != 0) {
        return;
    }
    WNDCLASS wc;
    wc.lpfnWndProc = &containerProc;
    wc.lpszClassName = platform::Text(ContainerClass);
    WNDCLASS existing;
    if (!GetClassInfo(wc.lpszClassName, &existing)) {
        RegisterClass(wc);
    }
    logo_ = ReadSettingText(u"logo", platform::Text());
    hwnd_ = CreateWindowEx(0, wc.lpszClassName, u"frmControlContainer", WS_POPUP, 0, 0, 0, 0, 0, 0);
}

void frmControlContainer::Unload() {
    lstTemp_.reset();
    listForm_.reset();
    picture1_.reset();
    if (hwnd_ != 0) {
        DestroyWindow(hwnd_);
        hwnd_ = 0;
    }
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

std::shared_ptr<PictureBox> frmControlContainer::Picture1() {
    Load();
    if (!picture1_) {
        picture1_ = PictureBox::Create(hwnd_, 0, 0, 1, 1, false);
        picture1_->BorderStyle(0);
        picture1_->AutoRedraw(true);
        picture1_->AutoSize(true);
    }
    return picture1_;
}

HWND frmControlContainer::hWnd() {
    Load();
    return hwnd_;
}

}  // namespace vlkGen
