#pragma once
// The library's shared HTML message window: not modal, at its default
// position and size. It keeps the caption and the HTML text it shows; the
// page itself is drawn by the browser control once that exists.
#include "platform/base/Text.h"
#include "platform/win/Types.h"

namespace vlkGen {

class frmHTML {
public:
    frmHTML() = default;
    ~frmHTML();
    frmHTML(const frmHTML&) = delete;
    frmHTML& operator=(const frmHTML&) = delete;

    // When true, closing the window unloads it; otherwise closing hides it.
    bool Finish = false;

    void Display(const platform::Text& html, const platform::Text& caption);
    void Close();
    void Unload();
    bool Loaded() const { return hwnd_ != 0; }
    platform::win::HWND hWnd() const { return hwnd_; }
    const platform::Text& Caption() const { return caption_; }
    const platform::Text& HTML() const { return html_; }

private:
    void Load();

    platform::win::HWND hwnd_ = 0;
    platform::Text caption_;
    platform::Text html_;
};

}  // namespace vlkGen
