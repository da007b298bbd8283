#pragma once
// The picture box: a window class of the window core that shows a picture
// and keeps a persistent image to draw on (AutoRedraw), with the members the
// rendering engine and the generic services use, by name too. Positions
// and sizes of the box are pixels of its container.
#include "platform/base/Api.h"

#include <memory>
#include <optional>

#include "platform/com/Object.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Types.h"

PLATFORM_API_BEGIN

namespace platform::win {

constexpr Integer vbUser = 0, vbTwips = 1, vbPixels = 3;

class PictureBox : public com::Object {
public:
    // A new box with its own window: a child of parent, or a top-level popup
    // window when parent is 0 (an off-screen work area). Its window goes with
    // the object.
    static std::shared_ptr<PictureBox> Create(HWND parent, int x, int y, int width, int height,
                                              bool visible = true);
    ~PictureBox() override;
    PictureBox(const PictureBox&) = delete;
    PictureBox& operator=(const PictureBox&) = delete;

    HWND hWnd() const;
    // With AutoRedraw the memory context on the persistent image (the same
    // one for as long as AutoRedraw stays on); without, the window's own
    // kept context. Drawing on it outlives the call.
    gdi::HDC hDC();

    // The picture shown behind everything drawn, at its own size from the
    // top-left corner; Nothing removes it. Anything but a picture raises 13.
    ObjectRef Picture() const;
    void Picture(const ObjectRef& picture);
    // A new bitmap picture of the persistent image.
    ObjectRef Image();

    bool AutoSize() const;
    void AutoSize(bool autoSize);  // the box takes its picture's size
    bool AutoRedraw() const;
    void AutoRedraw(bool autoRedraw);
    // vbTwips (1) or vbPixels (3); other modes raise 380.
    Integer ScaleMode() const;
    void ScaleMode(Integer mode);
    Single ScaleWidth() const;   // the client area in scale units
    Single ScaleHeight() const;

    Long Left() const;
    Long Top() const;
    Long Width() const;
    Long Height() const;
    void Left(Long v);
    void Top(Long v);
    void Width(Long v);
    void Height(Long v);
    gdi::OLE_COLOR BackColor() const;
    void BackColor(gdi::OLE_COLOR color);  // raises 380 for a value that is no colour
    Integer BorderStyle() const;           // 0 none, 1 fixed single
    void BorderStyle(Integer style);
    Integer Appearance() const;  // 0 flat, 1 3D (a sunken border)
    void Appearance(Integer appearance);

    // Clears the persistent image to the background colour and draws the
    // picture on it again.
    void Cls();
    // Shows the persistent image (or the picture) in the window now.
    void Refresh();
    // Draws a picture into the box (scale units; a missing size is the
    // picture's own).
    void PaintPicture(const ObjectRef& picture, Single x, Single y, std::optional<Single> width = std::nullopt,
                      std::optional<Single> height = std::nullopt);

    const com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override;

    struct State;

private:
    explicit PictureBox(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace platform::win

PLATFORM_API_END
