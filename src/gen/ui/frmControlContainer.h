#pragma once
// The library's hidden container window. It relays the system's power
// messages to the shared system object, whose clients may answer them.
#include "platform/base/Text.h"
#include "platform/win/Types.h"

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

private:
    platform::win::HWND hwnd_ = 0;
    platform::Text logo_;
};

}  // namespace vlkGen
