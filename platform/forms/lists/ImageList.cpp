#include "platform/forms/lists/ImageList.h"

#include "platform/base/errors/Error.h"
#include "platform/com/Dispatch.h"
#include "platform/forms/FormsInternal.h"
#include "platform/gdi/HandleNumbers.h"
#include "platform/imaging/ImageList.h"
#include "platform/imaging/StdPicture.h"

namespace platform::forms {

using namespace platform::com;
namespace img = platform::imaging;

namespace {

constexpr Long kIndexOutOfBounds = 35600, kElementNotFound = 35601, kKeyNotUnique = 35602,
               kSizeLocked = 35611;

// An image side changes only while the list holds no pictures.
void setSize(Long& side, Long value, bool holdsPictures) {
    if (value == side) return;
    if (holdsPictures) raise(kSizeLocked);
    if (value <= 0 || value > 4096) raise(err::InvalidPropertyValue);
    side = value;
}

}  // namespace

// ---- ListImage --------------------------------------------------------------

ListImage::ListImage(std::weak_ptr<ImageListControl> owner, ObjectRef picture, Text key, Variant tag)
    : owner_(std::move(owner)), picture_(std::move(picture)), key_(std::move(key)), tag_(std::move(tag)) {}

void ListImage::Key(const Text& key) {
    if (auto owner = owner_.lock(); owner && !key.empty()) {
        const long at = owner->find(Variant(key));
        if (at >= 0 && owner->items_[size_t(at)].get() != this) raise(kKeyNotUnique);
    }
    key_ = key;
}

Long ListImage::Index() const {
    auto owner = owner_.lock();
    if (!owner) return 0;
    for (size_t i = 0; i < owner->items_.size(); ++i)
        if (owner->items_[i].get() == this) return Long(i + 1);
    return 0;
}

void ListImage::Draw(Long hDC, Long x, Long y) const {
    auto owner = owner_.lock();
    const Long index = Index();
    if (!owner || index == 0 || hDC == 0) return;
    auto dc = gdi::dcFromHandle(hDC);
    img::ImageList_Draw(owner->list_, int(index - 1), dc, int(x), int(y), img::ILD_TRANSPARENT);
}

const DispatchTable* ListImage::dispatchTable() const noexcept {
    using C = ListImage;
    static const DispatchTable table = dispatchTableOf<C>(u"ListImage", {
        {u"Picture", VbGet, [](C& c) { return c.Picture(); }},
        {u"Key", VbGet, [](C& c) { return c.Key(); }},
        {u"Key", VbLet, [](C& c, Args a) { c.Key(a[0].toText()); }, 1},
        {u"Tag", VbGet, [](C& c) { return c.Tag(); }},
        {u"Tag", VbLet, [](C& c, Args a) { c.Tag(a[0]); }, 1},
        {u"Index", VbGet, [](C& c) { return c.Index(); }},
        {u"Draw", VbMethod, [](C& c, Args a) { c.Draw(a[0].toLong(), a[1].toLong(), a[2].toLong()); }, 3,
         {Variant::missing()}},
    });
    return &table;
}

// ---- ListImages -------------------------------------------------------------

Long ListImages::Count() const {
    auto owner = owner_.lock();
    return owner ? Long(owner->items_.size()) : 0;
}

std::shared_ptr<ListImage> ListImages::Add(const Variant& index, const Variant& key, const ObjectRef& picture) {
    auto owner = owner_.lock();
    if (!owner) raise(err::InvalidProcedureCall);
    if (!index.isMissing() && !index.isEmpty() && index.toLong() != Long(owner->items_.size()) + 1)
        raise(kIndexOutOfBounds);
    const Text keyText = key.isMissing() || key.isEmpty() ? Text() : key.toText();
    if (!keyText.empty() && owner->find(Variant(keyText)) >= 0) raise(kKeyNotUnique);
    const img::StdPicture* pic = img::PictureOf(picture);
    if (!pic || pic->picture().empty()) raise(err::TypeMismatch);
    const gdi::Picture& p = pic->picture();
    if (p.kind != gdi::PictureKind::Bitmap && p.kind != gdi::PictureKind::Icon) raise(err::TypeMismatch);

    owner->ensureList();
    int added = -1;
    if (p.kind == gdi::PictureKind::Bitmap) {
        gdi::COLORREF mask = img::CLR_NONE;
        if (owner->useMask_ && gdi::OleTranslateColor(owner->mask_, nullptr, &mask) != 0) mask = img::CLR_NONE;
        // One picture, one image: only the first column of a wider bitmap.
        const int before = img::ImageList_GetImageCount(owner->list_);
        added = img::ImageList_AddMasked(owner->list_, reinterpret_cast<gdi::HBITMAP>(p.handle), mask);
        while (added >= 0 && img::ImageList_GetImageCount(owner->list_) > before + 1)
            img::ImageList_Remove(owner->list_, before + 1);
    } else {
        added = img::ImageList_ReplaceIcon(owner->list_, -1, reinterpret_cast<gdi::HICON>(p.handle));
    }
    if (added < 0) raise(err::InvalidProcedureCall);
    auto item = std::make_shared<ListImage>(owner_, picture, keyText, Variant());
    owner->items_.push_back(item);
    return item;
}

std::shared_ptr<ListImage> ListImages::Item(const Variant& indexOrKey) const {
    auto owner = owner_.lock();
    const long at = owner ? owner->find(indexOrKey) : -1;
    if (at < 0) raise(kElementNotFound);
    return owner->items_[size_t(at)];
}

void ListImages::Remove(const Variant& indexOrKey) {
    auto owner = owner_.lock();
    const long at = owner ? owner->find(indexOrKey) : -1;
    if (at < 0) raise(kElementNotFound);
    img::ImageList_Remove(owner->list_, int(at));
    owner->items_.erase(owner->items_.begin() + at);
}

void ListImages::Clear() {
    auto owner = owner_.lock();
    if (!owner) return;
    img::ImageList_Remove(owner->list_, -1);
    owner->items_.clear();
}

const DispatchTable* ListImages::dispatchTable() const noexcept {
    using C = ListImages;
    static const DispatchTable table = dispatchTableOf<C>(u"ListImages", {
        {u"Count", VbGet, [](C& c) { return c.Count(); }},
        {u"Add", VbMethod, [](C& c, Args a) { return ObjectRef(c.Add(a[0], a[1], a[2].toObject())); }, 0,
         {Variant::missing(), Variant::missing(), Variant::missing()}},
        {u"Item", VbMethod, [](C& c, Args a) { return ObjectRef(c.Item(a[0])); }, 1},
        {u"Item", VbGet, [](C& c, Args a) { return ObjectRef(c.Item(a[0])); }, 1},
        {u"Remove", VbMethod, [](C& c, Args a) { c.Remove(a[0]); }, 1},
        {u"Clear", VbMethod, [](C& c) { c.Clear(); }},
    });
    return &table;
}

// ---- ImageListControl -------------------------------------------------------

std::shared_ptr<ImageListControl> ImageListControl::Create() {
    return std::make_shared<ImageListControl>(nullptr, Text(u"ImageList1"), -1);
}

ImageListControl::ImageListControl(Form* form, Text name, Integer index)
    : Control(Kind::ImageList, form, std::move(name), index) {
    tabStop_ = false;
    // The size it has on a form at design time (an icon's).
    Control::width_ = Control::height_ = 480;
}

std::shared_ptr<ListImages> ImageListControl::listImages() const {
    if (!images_) {
        auto self = std::const_pointer_cast<ImageListControl>(
            std::static_pointer_cast<const ImageListControl>(shared_from_this()));
        images_ = std::make_shared<ListImages>(self);
    }
    return images_;
}

ImageListControl::~ImageListControl() {
    if (list_) img::ImageList_Destroy(list_);
}

void ImageListControl::ImageWidth(Long value) { setSize(imageWidth_, value, !items_.empty()); }

void ImageListControl::ImageHeight(Long value) { setSize(imageHeight_, value, !items_.empty()); }

Long ImageListControl::hImageList() const {
    return static_cast<Long>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(list_)));
}

void ImageListControl::ensureList() {
    // A size set while empty takes effect with the next picture.
    int cx = 0, cy = 0;
    if (list_ && img::ImageList_GetIconSize(list_, &cx, &cy) && cx == imageWidth_ && cy == imageHeight_) return;
    if (list_) img::ImageList_Destroy(list_);
    list_ = img::ImageList_Create(int(imageWidth_), int(imageHeight_), img::ILC_MASK, 4, 4);
    if (!list_) raise(err::InvalidProcedureCall);
}

long ImageListControl::find(const Variant& indexOrKey) const {
    if (indexOrKey.type() == VarType::String) {
        const Text key = indexOrKey.toText();
        for (size_t i = 0; i < items_.size(); ++i)
            if (!key.empty() && items_[i]->Key() == key) return long(i);
        return -1;
    }
    if (!indexOrKey.isNumeric()) return -1;
    const Long index = indexOrKey.toLong();
    return index >= 1 && index <= Long(items_.size()) ? long(index - 1) : -1;
}

const DispatchTable* ImageListControl::dispatchTable() const noexcept {
    using C = ImageListControl;
    static const DispatchTable table = [] {
        std::vector<MemberInfo> all = detail::commonMembers();
        const std::initializer_list<Member<C>> own = {
        {u"ImageWidth", VbGet, [](C& c) { return c.ImageWidth(); }},
        {u"ImageWidth", VbLet, [](C& c, Args a) { c.ImageWidth(a[0].toLong()); }, 1},
        {u"ImageHeight", VbGet, [](C& c) { return c.ImageHeight(); }},
        {u"ImageHeight", VbLet, [](C& c, Args a) { c.ImageHeight(a[0].toLong()); }, 1},
        {u"MaskColor", VbGet, [](C& c) { return Long(c.MaskColor()); }},
        {u"MaskColor", VbLet, [](C& c, Args a) { c.MaskColor(gdi::OLE_COLOR(a[0].toLong())); }, 1},
        {u"UseMaskColor", VbGet, [](C& c) { return c.UseMaskColor(); }},
        {u"UseMaskColor", VbLet, [](C& c, Args a) { c.UseMaskColor(a[0].toBool()); }, 1},
        {u"hImageList", VbGet, [](C& c) { return c.hImageList(); }},
        {u"ListImages", VbGet, [](C& c) { return ObjectRef(c.listImages()); }},
        };
        all.insert(all.end(), own.begin(), own.end());
        return DispatchTable(u"ImageList", std::move(all));
    }();
    return &table;
}

}  // namespace platform::forms
