// The picture object and its members by name.
#include "platform/imaging/StdPicture.h"

#include "platform/base/values/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/gdi/HandleNumbers.h"

namespace platform::imaging {

StdPicture::StdPicture(Picture picture) : picture_(picture) {}

StdPicture::~StdPicture() { DeletePicture(picture_); }

Long StdPicture::Handle() const { return picture_.empty() ? 0 : Long(uint32_t(picture_.handle)); }
Integer StdPicture::Type() const { return picture_.handle ? Integer(picture_.kind) : Integer(0); }
Long StdPicture::Width() const { return picture_.width; }
Long StdPicture::Height() const { return picture_.height; }

void StdPicture::Render(gdi::HDC dc, Long x, Long y, Long cx, Long cy) const {
    RenderPicture(dc, picture_, x, y, cx, cy);
}

Text StdPicture::typeName() const { return u"Picture"; }

const com::DispatchTable* StdPicture::dispatchTable() const noexcept {
    using namespace com;
    using C = StdPicture;
    static const DispatchTable table = dispatchTableOf<C>(u"Picture", {
        {u"Handle", VbGet, [](C& c) { return c.Handle(); }},
        {u"Type", VbGet, [](C& c) { return c.Type(); }},
        {u"Width", VbGet, [](C& c) { return c.Width(); }},
        {u"Height", VbGet, [](C& c) { return c.Height(); }},
        {u"Render", VbMethod, [](C& c, Args a) {
             c.Render(gdi::dcFromHandle(a[0].toLong()), a[1].toLong(), a[2].toLong(),
                      a[3].toLong(), a[4].toLong());
         }, 5},
    });
    return &table;
}

std::shared_ptr<StdPicture> MakePicture(Picture picture) { return std::make_shared<StdPicture>(picture); }

const StdPicture* PictureOf(const ObjectRef& ref) {
    if (!ref) return nullptr;
    auto* p = dynamic_cast<const StdPicture*>(ref.get());
    if (!p) raise(err::TypeMismatch);
    return p;
}

}  // namespace platform::imaging
