#include "vlkGen/kefImageList.h"

#include <memory>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/com/Dispatch.h"
#include "platform/imaging/ImageList.h"
#include "platform/imaging/Imaging.h"
#include "platform/imaging/StdPicture.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/printing/modules/Coordinates.h"
#include "src/gen/ui/LateBound.h"
#include "vlkR0000/kefResource.h"

namespace vlkGen {

using namespace platform::com;
using namespace platform::gdi;
namespace img = platform::imaging;

namespace {

// List handles come from the registry's 32-bit range, like device contexts.
img::HIMAGELIST listOf(Long h) {
    return reinterpret_cast<img::HIMAGELIST>(static_cast<uintptr_t>(static_cast<uint32_t>(h)));
}
Long longOf(img::HIMAGELIST h) {
    return static_cast<Long>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)));
}

bool flag(const Variant& v) { return !v.isMissing() && !v.isEmpty() && v.toBool(); }

// -1 asks for no mask colour; system colours are resolved first.
COLORREF maskColour(Long back) {
    if (back == -1) return img::CLR_NONE;
    COLORREF c = 0;
    return OleTranslateColor(static_cast<OLE_COLOR>(back), nullptr, &c) == 0 ? c : static_cast<COLORREF>(back);
}

vlkR0000::kefResource& resources() { return ResourceCoder(); }

}  // namespace

__kefImageList::~__kefImageList() = default;

kefImageList::~kefImageList() {
    // The list itself stays for whoever holds hIml; only our work
    // contexts go.
    freeWork(mono_);
    freeWork(colour_);
}

bool kefImageList::makeWork(Work& w, HDC like, int width, int height) {
    w.dc = CreateCompatibleDC(like);
    // 32-bit even for the "monochrome" bands: they only ever hold black and
    // white, and raster operations between colour bitmaps need no colour
    // mapping through the contexts' text and background colours.
    w.bm = CreateBitmap(width, height, 1, 32, nullptr);
    if (!w.dc || !w.bm) {
        freeWork(w);
        return false;
    }
    w.old = SelectObject(w.dc, w.bm);
    return true;
}

void kefImageList::freeWork(Work& w) {
    if (w.dc && w.old) SelectObject(w.dc, w.old);
    if (w.bm) DeleteObject(w.bm);
    if (w.dc) DeleteDC(w.dc);
    w = Work{};
}

bool kefImageList::Create(Long hDC, eilIconSize imgSize) {
    Destroy();
    const int size = static_cast<int>(imgSize);
    img::HIMAGELIST list = img::ImageList_Create(size, size, img::ILC_MASK, 4, 4);
    if (!list) return false;
    hIml_ = longOf(list);
    size_ = size;
    makeWork(mono_, nullptr, size, 3 * size);
    makeWork(colour_, dcFromHandle(hDC), size, 2 * size);
    return false;
}

void kefImageList::Destroy() {
    if (hIml_ == 0) return;
    img::ImageList_Destroy(listOf(hIml_));
    freeWork(mono_);
    freeWork(colour_);
    hIml_ = 0;
    size_ = 0;
}

Integer kefImageList::IconSize() const {
    int cx = 0, cy = 0;
    img::ImageList_GetIconSize(listOf(hIml_), &cx, &cy);
    return static_cast<Integer>(cx);
}

Integer kefImageList::ImageCount() const {
    return static_cast<Integer>(img::ImageList_GetImageCount(listOf(hIml_)));
}

void kefImageList::RemoveImage(Integer index) { img::ImageList_Remove(listOf(hIml_), index); }

void kefImageList::Clear() { img::ImageList_Remove(listOf(hIml_), -1); }

Long kefImageList::addBitmapOrIcon(void* handle, ImageTypes type, Long backColor) {
    if (!handle) return -1;
    Long index = 0;
    if (type == IMAGE_BITMAP) {
        index = img::ImageList_AddMasked(listOf(hIml_), static_cast<HBITMAP>(handle), maskColour(backColor));
        DeleteObject(static_cast<HBITMAP>(handle));
    } else {
        index = img::ImageList_ReplaceIcon(listOf(hIml_), -1, static_cast<HICON>(handle));
        DestroyIcon(static_cast<HICON>(handle));
    }
    return index;
}

Long kefImageList::AddFromFile(const Text& sFileName, ImageTypes iType, bool bMapSysColors, Long lBackColor) {
    if (iType == IMAGE_CURSOR) {
        // Cursors never go into the list, but an unreadable file still
        // answers as every other failed load does.
        try {
            platform::gdi::Picture pic = img::LoadPicture(sFileName);
            const bool loaded = !pic.empty();
            img::DeletePicture(pic);
            return loaded ? 0 : -1;
        } catch (const platform::Error&) {
            return -1;
        }
    }
    if (iType != IMAGE_BITMAP && iType != IMAGE_ICON) return -1;
    const UINT flags = img::LR_LOADFROMFILE | (bMapSysColors ? img::LR_LOADMAP3DCOLORS : 0);
    return addBitmapOrIcon(img::LoadImage(0, sFileName, static_cast<UINT>(iType), 0, 0, flags), iType,
                           lBackColor);
}

Long kefImageList::AddFromKEFResource(Long lKEFResID, ImageTypes iType, Long lBackColor) {
    auto id = static_cast<vlkR0000::zozideICONS>(lKEFResID);
    // A number the resource library does not hold raises to the caller.
    platform::gdi::Picture pic = resources().LoadResPic(id, static_cast<Long>(iType));
    if (pic.handle == 0) return -1;
    if (iType == IMAGE_CURSOR) {
        img::DeletePicture(pic);
        return 0;
    }
    const bool matches = (iType == IMAGE_BITMAP && pic.kind == PictureKind::Bitmap) ||
                         (iType == IMAGE_ICON && pic.kind == PictureKind::Icon);
    if (!matches) {
        img::DeletePicture(pic);
        return -1;
    }
    return addBitmapOrIcon(reinterpret_cast<void*>(pic.handle), iType, lBackColor);
}

Long kefImageList::AddFromPictureBox(Long hDC, const ObjectRef& pic, Long LeftPixels, Long TopPixels,
                                     Long lBackColor) {
    const int s = IconSize();
    HDC source = dcFromHandle(hDC);
    HDC mem = CreateCompatibleDC(source);
    HBITMAP bm = mem && s > 0 ? CreateCompatibleBitmap(source, s, s) : nullptr;
    if (!mem || !bm) {
        if (mem) DeleteDC(mem);
        return 0;
    }
    HGDIOBJ old = SelectObject(mem, bm);
    COLORREF mask = 0;
    if (lBackColor == -1) {
        const Long boxDc = platform::CLng(detail::getMember(pic, u"hDC"));
        mask = GetPixel(dcFromHandle(boxDc), 0, 0);
    } else if (OleTranslateColor(static_cast<OLE_COLOR>(lBackColor), nullptr, &mask) != 0) {
        mask = 0xC0C0C0;
    }
    HBRUSH brush = CreateSolidBrush(mask);
    RECT all{0, 0, s, s};
    FillRect(mem, &all, brush);
    DeleteObject(brush);

    // The picture's own bitmap gives the size; a box without a picture
    // raises to the caller, as its Picture would.
    const Variant picture = detail::getMember(pic, u"Picture");
    const Long handle = platform::CLng(detail::getMember(picture.toObject(), u"Handle"));
    BITMAP info{};
    GetObject(reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(static_cast<uint32_t>(handle))), &info);
    const Long width = info.bmWidth < LeftPixels + 16 ? info.bmWidth - LeftPixels : 16;
    const Long height = info.bmHeight < TopPixels + 16 ? info.bmHeight - TopPixels : 16;
    if (width > 0 && height > 0) BitBlt(mem, 0, 0, width, height, source, LeftPixels, TopPixels, SRCCOPY);

    SelectObject(mem, old);
    const Long index = img::ImageList_AddMasked(listOf(hIml_), bm, mask);
    DeleteObject(bm);
    DeleteDC(mem);
    return index;
}

void kefImageList::DrawImage(Long iImgIndex, Long hDC, Integer xPixels, Integer yPixels, Variant bSelected,
                             Variant bCut, Variant bDisabled, Long hExternalIml) {
    img::HIMAGELIST list = listOf(hExternalIml != 0 ? hExternalIml : hIml_);
    HDC dc = dcFromHandle(hDC);
    const bool selected = flag(bSelected), cut = flag(bCut), disabledLook = flag(bDisabled);
    const UINT style = img::ILD_TRANSPARENT | (selected || cut ? img::ILD_BLEND50 : 0);
    if (cut) {
        img::ImageList_DrawEx(list, iImgIndex, dc, xPixels, yPixels, 0, 0, img::CLR_NONE,
                              GetSysColor(COLOR_WINDOW), style);
    } else if (!disabledLook) {
        img::ImageList_Draw(list, iImgIndex, dc, xPixels, yPixels, style);
    } else {
        drawDisabled(list, iImgIndex, dc, xPixels, yPixels);
    }
}

// The image's shape in the button-shadow colour with a white edge one pixel
// right and down, built in the work bitmaps so that only the shape touches
// the destination.
void kefImageList::drawDisabled(void* listHandle, Long index, HDC dc, int x, int y) {
    const int c = size_;
    if (c <= 0 || !mono_.dc || !colour_.dc) return;
    auto list = static_cast<img::HIMAGELIST>(listHandle);
    PatBlt(mono_.dc, 0, 0, c, 3 * c, WHITENESS);
    img::ImageList_Draw(list, index, mono_.dc, 0, c, img::ILD_MASK);
    BitBlt(mono_.dc, 0, 2 * c, c, c, mono_.dc, 0, c, SRCINVERT);
    BitBlt(colour_.dc, 0, 0, c, c, mono_.dc, 0, 2 * c, SRCCOPY);
    HBRUSH shadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    RECT band{0, c, c, 2 * c};
    FillRect(colour_.dc, &band, shadow);
    DeleteObject(shadow);
    BitBlt(colour_.dc, 0, c, c, c, mono_.dc, 0, 2 * c, SRCAND);
    BitBlt(colour_.dc, 0, c, c, c, mono_.dc, 0, c, SRCPAINT);
    BitBlt(dc, x + 1, y + 1, c - 1, c - 1, colour_.dc, 0, 0, SRCPAINT);
    BitBlt(dc, x, y, c, c, colour_.dc, 0, 0, SRCPAINT);
    BitBlt(dc, x, y, c, c, colour_.dc, 0, c, SRCAND);
}

const DispatchTable* kefImageList::dispatchTable() const noexcept {
    using C = kefImageList;
    static const DispatchTable table = dispatchTableOf<C>(ClassName, {
        {u"Creator", VbGet, [](C& c) { return c.Creator(); }},
        {u"Creator", VbLet, [](C& c, Args a) { c.Creator(a[0].toText()); }, 1},
        {u"Create", VbMethod, [](C& c, Args a) {
             return c.Create(a[0].toLong(), static_cast<eilIconSize>(a[1].toLong()));
         }, 2},
        {u"Destroy", VbMethod, [](C& c) { c.Destroy(); }},
        {u"DrawImage", VbMethod, [](C& c, Args a) {
             c.DrawImage(a[0].toLong(), a[1].toLong(), platform::CInt(a[2]), platform::CInt(a[3]), a[4], a[5], a[6],
                         a[7].toLong());
         }, 4, {Variant::missing(), Variant::missing(), Variant::missing(), Long(0)}},
        {u"IconSize", VbGet, [](C& c) { return c.IconSize(); }},
        {u"ImageCount", VbGet, [](C& c) { return c.ImageCount(); }},
        {u"RemoveImage", VbMethod, [](C& c, Args a) { c.RemoveImage(platform::CInt(a[0])); }, 1},
        {u"Clear", VbMethod, [](C& c) { c.Clear(); }},
        {u"AddFromFile", VbMethod, [](C& c, Args a) {
             return c.AddFromFile(a[0].toText(), static_cast<ImageTypes>(a[1].toLong()), a[2].toBool(),
                                  a[3].toLong());
         }, 2, {false, Long(-1)}},
        {u"AddFromKEFResource", VbMethod, [](C& c, Args a) {
             return c.AddFromKEFResource(a[0].toLong(), static_cast<ImageTypes>(a[1].toLong()), a[2].toLong());
         }, 2, {Long(-1)}},
        {u"AddFromPictureBox", VbMethod, [](C& c, Args a) {
             return c.AddFromPictureBox(a[0].toLong(), a[1].toObject(), a[2].toLong(), a[3].toLong(),
                                        a[4].toLong());
         }, 2, {Long(0), Long(0), Long(-1)}},
        {u"hIml", VbGet, [](C& c) { return c.hIml(); }},
    });
    return &table;
}

}  // namespace vlkGen
