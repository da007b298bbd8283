#pragma once
// The library's hidden form: it lends work controls to the rest of the
// library (the sorted list box, the picture box the rendering engine loads
// pictures into, the screen-grab picture boxes), tiles a pale
// watermark over other windows, and relays the system's power messages to
// the shared system object, whose clients may answer them.
#include <array>
#include <memory>

#include "platform/base/text/Text.h"
#include "platform/forms/Forms.h"
#include "platform/win/Types.h"
#include "platform/win/windows/PictureBox.h"
#include "src/gen/ports/WorkControls.h"

namespace platform::forms {
class ListBox;
}  // namespace platform::forms

namespace vlkGen {

class frmControlContainer : public platform::forms::Form, public WorkControls {
public:
    static constexpr int WatermarkCount = 5;

    frmControlContainer();
    ~frmControlContainer() override;

    // Loads the form on first use. A "logo" setting outside 0 to 4 raises
    // 340 and leaves the form unloaded.
    void Load();
    bool Loaded() const { return loaded(); }
    // The form's window (loads the form).
    platform::win::HWND hWnd();
    // The hidden sorted list box (loads the form).
    std::shared_ptr<platform::forms::ListBox> lstTemp() override;
    // The hidden picture boxes (load the form): persistent image, sizing
    // themselves to their picture. Picture cells load pictures into
    // Picture1, so that its image is the picture's bitmap; effect-text cells
    // draw off screen on Picture1 and keep their mask in Picture2.
    std::shared_ptr<platform::win::PictureBox> Picture1();
    std::shared_ptr<platform::win::PictureBox> Picture2();

    std::shared_ptr<platform::win::PictureBox> WorkBox(int number) override;
    // Element 0 to 4 of the watermark picture boxes (340 outside).
    std::shared_ptr<platform::win::PictureBox> watermarks(platform::Long index);
    std::shared_ptr<platform::win::PictureBox> ScreenCaptureBox1();
    std::shared_ptr<platform::win::PictureBox> ScreenCaptureBox2();

    void WaterMarkIndex(platform::Long index);
    platform::Long WaterMarkIndex() const { return watermarkIndex_; }
    // Tiles the current watermark over pControl's window, or over the window
    // pFlag names when it is above 30; pControl's Width and Height bound the
    // tiles either way.
    void WaterMark(const platform::ObjectRef& pControl, platform::Long pFlag);

    void Form_Load() override;
    void Form_Unload(platform::Integer& Cancel) override;

private:
    struct PowerRelay;
    std::shared_ptr<platform::win::PictureBox> box(std::shared_ptr<platform::win::PictureBox>& slot,
                                                   bool sizedToPicture);

    std::shared_ptr<platform::forms::Form> listForm_;
    std::shared_ptr<platform::forms::ListBox> lstTemp_;
    std::array<std::shared_ptr<platform::win::PictureBox>, WatermarkCount> watermarks_;
    std::shared_ptr<platform::win::PictureBox> picture1_, picture2_;
    std::shared_ptr<platform::win::PictureBox> captureBox1_, captureBox2_;
    std::shared_ptr<PowerRelay> relay_;
    platform::Long watermarkIndex_ = 0;
    platform::Long tileWidth_ = 0;
    platform::Long tileHeight_ = 0;
    platform::Long rowShift_ = 0;
    bool ending_ = false;
};

}  // namespace vlkGen
