// The trimmer reaches the picture object by name (hwnd, hDC, Image,
// Picture) so that any picture control will do; only a picture box's border
// is known well enough to be kept.
#include "src/celleditor/model/vlkPictureTrimmer.h"

#include <cstdint>

#include "platform/base/values/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/HandleNumbers.h"
#include "platform/imaging/StdPicture.h"
#include "platform/win/painting/Paint.h"
#include "platform/win/windows/Window.h"
#include "src/common/Operation.h"
#include "vlkGen/vlkClipRegion.h"

namespace vlkCellEd {

using namespace platform;
using vlk::common::Operation;
namespace gdi = platform::gdi;

namespace {

gdi::HDC dcOf(const ObjectRef& object) { return gdi::dcFromHandle(com::invoke(object, u"hDC", com::VbGet).toLong()); }

win::HWND windowOf(const ObjectRef& object) {
    return static_cast<win::HWND>(com::invoke(object, u"hWnd", com::VbGet).toLong());
}

Long longOf(const void* handle) { return static_cast<Long>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle))); }

gdi::HRGN regionOf(Long handle) {
    return reinterpret_cast<gdi::HRGN>(static_cast<uintptr_t>(static_cast<uint32_t>(handle)));
}

gdi::HBITMAP bitmapOf(const ObjectRef& picture) {
    const imaging::StdPicture* p = imaging::PictureOf(picture);
    return p ? reinterpret_cast<gdi::HBITMAP>(static_cast<uintptr_t>(static_cast<uint32_t>(p->Handle()))) : nullptr;
}

// The window's frame: its whole area less the client rectangle, which
// moves into window coordinates by the border a fixed single border adds.
gdi::HRGN borderRegion(const forms::PictureBox& box) {
    const win::HWND hwnd = box.hWnd();
    win::RECT window{}, client{};
    win::GetWindowRect(hwnd, &window);
    win::GetClientRect(hwnd, &client);
    if (box.BorderStyle() == 1) {
        const int grow = box.Appearance() == 0 ? 1 : 3;
        client.left += grow;
        client.top += grow;
    }
    client.right += 1;
    client.bottom += 1;
    gdi::HRGN whole = gdi::CreateRectRgn(0, 0, window.right - window.left, window.bottom - window.top);
    gdi::HRGN inner = gdi::CreateRectRgn(client.left, client.top, client.right, client.bottom);
    gdi::CombineRgn(whole, whole, inner, gdi::RGN_DIFF);
    gdi::DeleteObject(inner);
    return whole;
}

}  // namespace

void vlkPictureTrimmer::TrimPicture(const ObjectRef& iPicObject, Long iTransparenceColor, bool iKeepBorder) {
    Operation op{ClassName, u"TrimPicture"};
    ObjectRef image;
    op.step([&] {
        image = com::invoke(iPicObject, u"Image", com::VbGet).toObject();
        com::invoke(iPicObject, u"Picture", com::VbSet, {Variant(image)});
    });
    Long region = 0;
    op.step([&] {
        const auto* box = dynamic_cast<const forms::PictureBox*>(iPicObject.get());
        if (box && iKeepBorder) region = longOf(borderRegion(*box));
    });
    op.step([&] {
        vlkGen::vlkClipRegion service;
        service.GetClipRegionByColor(longOf(bitmapOf(image)), longOf(dcOf(iPicObject)), iTransparenceColor, 1, 1, 0,
                                     0, &region);
        // Nothing differs and no border is kept: the window shows nothing,
        // where no region at all would show every pixel.
        if (region == 0) region = longOf(gdi::CreateRectRgn(0, 0, 0, 0));
        if (win::SetWindowRgn(windowOf(iPicObject), regionOf(region), true) == 0) gdi::DeleteObject(regionOf(region));
    });
}

void vlkPictureTrimmer::UnTrimPicture(const ObjectRef& iPicObject) {
    Operation op{ClassName, u"UnTrimPicture"};
    op.step([&] { win::SetWindowRgn(windowOf(iPicObject), nullptr, true); });
}

Long vlkPictureTrimmer::ProbeColor(const ObjectRef& iPicBox, Long& iColor) {
    Operation op{ClassName, u"ProbeColor"};
    op.step([&] {
        vlkGen::vlkClipRegion service;
        service.ProbeColor(longOf(dcOf(iPicBox)), iColor);
    });
    return iColor;
}

Long vlkPictureTrimmer::GetBitmapPixels(const ObjectRef& iPicObject, BitmapPixels& oPixels, Long& iColor) {
    Operation op{ClassName, u"GetBitmapPixels"};
    Long bits = 0;
    op.step([&] {
        const ObjectRef image = com::invoke(iPicObject, u"Image", com::VbGet).toObject();
        const gdi::HBITMAP bitmap = bitmapOf(image);
        gdi::BITMAP info{};
        if (gdi::GetObject(bitmap, &info) == 0) return;
        bits = info.bmBitsPixel;
        oPixels.width = info.bmWidth;
        oPixels.height = info.bmHeight;
        oPixels.values.assign(size_t(info.bmWidth) * size_t(info.bmHeight), 0);
        if (bits == 32) {
            gdi::GetBitmapBits(bitmap, long(oPixels.values.size() * 4), oPixels.values.data());
            const auto c = static_cast<uint32_t>(iColor);
            iColor = static_cast<Long>(((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu));
            return;
        }
        const gdi::HDC dc = dcOf(iPicObject);
        for (Long row = 0; row < oPixels.height; ++row)
            for (Long column = 0; column < oPixels.width; ++column)
                oPixels.values[size_t(row) * size_t(oPixels.width) + size_t(column)] = gdi::GetPixel(dc, column, row);
        ProbeColor(iPicObject, iColor);
    });
    return bits;
}

}  // namespace vlkCellEd
