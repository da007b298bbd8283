#pragma once
// The library's hidden container window. It relays the system's power
// messages to the shared system object, whose clients may answer them, and
// holds the sorted list box the plug-in list reader sorts with and the
// picture box the rendering engine loads pictures into.
#include <memory>

#include "platform/base/Text.h"
#include "platform/win/Types.h"

namespace platform::forms {
class Form;
class ListBox;
class PictureBox;
}  // namespace platform::forms

namespace vlkGen {

class frmControlContainer {
public:
    frmControlContainer() = default;
    ~frmControlContainer();
    frmControlContainer(const frmControlContainer&) = delete;
    frmControlContainer& operator=(const frmControlContainer&) = delete;

    // Creates the hidden window on first use and reads the library's logo
    // setting.
    void Load();
    void Unload();
    bool Loaded() const { return hwnd_ != 0; }
    platform::win::HWND hWnd();
    const platform::Text& Logo() const { return logo_; }
    // The hidden sorted list box (loads the window). The reference keeps
    // the list's form alive after the container has gone.
    std::shared_ptr<platform::forms::ListBox> lstTemp();
    // The hidden picture box (loads the window): persistent image, sizing
    // itself to its picture, no border, so its image is the picture's bitmap.
    std::shared_ptr<platform::forms::PictureBox> Picture1();

private:
    platform::win::HWND hwnd_ = 0;
    platform::Text logo_;
    std::shared_ptr<platform::forms::Form> listForm_;
    std::shared_ptr<platform::forms::ListBox> lstTemp_;
    std::shared_ptr<platform::forms::PictureBox> picture1_;
};

}  // namespace vlkGen
