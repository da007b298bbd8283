// Galleries are made only through the object model, which loads component
// libraries from its own library folders: an identifier read from the
// settings picks a registered class, never a file.
#include "src/celleditor/dialogs/parts/GalleryChooser.h"

#include "platform/base/errors/Error.h"
#include "platform/com/Factory.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "src/gen/registry/vlkRegistry.h"
#include "vlkGen/PlugIn.h"

namespace vlkCellEd {

namespace {

constexpr char16_t GalleryKey[] = u".\\GraphicGallery";
constexpr char16_t AllPictures[] = u"[alle]";

std::shared_ptr<vlkGen::IStdGraphFilter> galleryObject(platform::TextView identifier) {
    return AsGallery(platform::com::CreateObject(identifier));
}

}  // namespace

std::shared_ptr<vlkGen::IStdGraphFilter> AsGallery(const ObjectRef& object) {
    auto filter = std::dynamic_pointer_cast<vlkGen::IStdGraphFilter>(object);
    if (!filter) platform::raise(platform::err::TypeMismatch, u"vlkCellEd");
    return filter;
}

Text LoadGalleryPicture(vlkGen::IStdGraphFilter& gallery, Long iOwner) {
    Text path = AllPictures;
    Long owner = iOwner;
    gallery.LoadPicture(path, &owner);
    return path;
}

bool ChooseGalleryPicture(Long iOwner, Text& oPath) {
    std::shared_ptr<vlkGen::IStdGraphFilter> gallery;
    bool reached = false;
    vlk::common::Operation op{u"modGallery", u"ChooseGalleryPicture"};
    op.step([&] { gallery = galleryObject(ClipArtGalleryClass); });
    op.step([&] {
        if (gallery) return;
        const auto registry = GenRegistry();
        Text name = registry->Value(u"ClipArtGallery", {}, CellEdKey);
        if (name.empty()) name = registry->Value({}, {}, GalleryKey);
        if (name.empty()) return;
        const Text identifier = registry->Value(name, {}, GalleryKey);
        if (!identifier.empty()) gallery = galleryObject(identifier);
    });
    op.step([&] {
        if (!gallery) return;
        oPath = LoadGalleryPicture(*gallery, iOwner);
        reached = true;
    });
    return reached;
}

}  // namespace vlkCellEd
