#pragma once
// The picture object: what the late-bound world passes as a picture (the
// picture box's Picture and Image, the graphics filter's LoadPicture). It
// holds a Picture, owns its handle and answers Handle, Type, Width and
// Height by name.
#include "platform/base/Api.h"

#include <memory>

#include "platform/com/Object.h"
#include "platform/imaging/Imaging.h"

PLATFORM_API_BEGIN

namespace platform::imaging {

class StdPicture : public com::Object {
public:
    // Takes the picture's handle over; an empty picture is the empty object.
    explicit StdPicture(Picture picture = {});
    ~StdPicture() override;
    StdPicture(const StdPicture&) = delete;
    StdPicture& operator=(const StdPicture&) = delete;

    const Picture& picture() const { return picture_; }

    Long Handle() const;   // 0 for an empty picture
    Integer Type() const;  // 0 none, 1 bitmap, 2 metafile, 3 icon, 4 enhanced metafile
    Long Width() const;    // HIMETRIC
    Long Height() const;
    // Draws the picture into the rectangle of dc (logical units), scaled.
    void Render(gdi::HDC dc, Long x, Long y, Long cx, Long cy) const;

    const com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override;

private:
    Picture picture_;
};

// A picture object owning the picture.
std::shared_ptr<StdPicture> MakePicture(Picture picture);
// The picture a reference holds: null for Nothing; 13 for an object that is
// no picture.
const StdPicture* PictureOf(const ObjectRef& ref);

}  // namespace platform::imaging

PLATFORM_API_END
