// Effect-text cells: the engine sized and aligned to the cell, a shadow
// pass, pictures behind and in front, and the off-screen composition modes.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/base/values/Variant.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/windows/PictureBox.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/WorkControls.h"
#include "src/gen/printing/PrinterEngine.h"
#include "src/gen/printing/PrinterModule.h"
#include "src/gen/printing/cells/CellDrawers.h"
#include "src/gen/printing/modules/CellRecord.h"
#include "src/gen/printing/modules/TextOutline.h"
#include "src/gen/registry/LibrarySettings.h"
#include "src/gen/struc/StrucText.h"
#include "src/gen/values/ValueConversions.h"

namespace vlkGen {

namespace gdi = platform::gdi;
using detail::OutlineTextItem;
using detail::privTextOutlineEx;
using platform::CLng;
using platform::Currency;

namespace {

Text property(const detail::RenderCell& record, platform::TextView name) { return record.property(name); }

Long longProperty(const detail::RenderCell& record, platform::TextView name) {
    const Text v = property(record, name);
    return v.empty() ? 0 : CLng(platform::Variant(v));
}

bool boolProperty(const detail::RenderCell& record, platform::TextView name) {
    return CorrectBool(property(record, name));
}

Currency currencyProperty(const detail::RenderCell& record, platform::TextView name) {
    return CorrectCur(property(record, name));
}

bool isNumeric(const Text& text) {
    platform::NumberText parsed;
    return !text.empty() && platform::parseNumberText(text, parsed);
}

Text subStructure(const detail::RenderCell& record, const Text& name) {
    Text n = name;
    Long start = 0, end = 0;
    return detail::ReadStruc(record.text(), n, start, end);
}

// Four decimals for every size and factor; quotients in double precision.
Currency quotient(double a, double b) { return Currency::fromDouble(a / b); }

Currency limitSize(Currency size) {
    const Currency low = Currency::fromLong(4), high = Currency::fromLong(2000);
    return size < low ? low : size > high ? high : size;
}

void setSizeIgnoringErrors(gdi::StdFont& font, Currency size) {
    try {
        font.Size(size);
    } catch (const platform::Error&) {
    }
}

struct DcDeleter {
    void operator()(gdi::HDC dc) const { gdi::DeleteDC(dc); }
};
struct BitmapDeleter {
    void operator()(gdi::HBITMAP bitmap) const { gdi::DeleteObject(bitmap); }
};
using Bitmap = std::unique_ptr<std::remove_pointer_t<gdi::HBITMAP>, BitmapDeleter>;

// The off-screen surfaces of a cell: the control container's picture boxes
// Picture1 (drawn on) and Picture2 (the mask), flat, borderless, in pixels,
// with a persistent image of the cell's size in screen pixels, cleared to
// their background colour, which is also their GDI background colour.
class Surfaces {
public:
    Surfaces(Long width, Long height, gdi::COLORREF background)
        : container_(workControls()),
          drawing_(prepare(container_->WorkBox(1), width, height, background)),
          mask_(prepare(container_->WorkBox(2), width, height, gdi::RGB(255, 255, 255))),
          hold_(*container_) {}

    gdi::HDC drawing() const { return drawing_->hDC(); }
    gdi::HDC mask() const { return mask_->hDC(); }
    gdi::HBITMAP drawingBitmap() const {
        return static_cast<gdi::HBITMAP>(gdi::GetCurrentObject(drawing_->hDC(), gdi::OBJ_BITMAP));
    }

private:
    static std::shared_ptr<platform::win::PictureBox> prepare(std::shared_ptr<platform::win::PictureBox> box,
                                                              Long width, Long height, gdi::COLORREF background) {
        // A picture left in the box by a picture cell would show through.
        box->Picture(platform::ObjectRef());
        box->Appearance(0);
        box->BorderStyle(0);
        box->ScaleMode(platform::win::vbPixels);
        box->AutoRedraw(true);
        box->Move(0, 0, platform::Single(width > 0 ? width : 1), platform::Single(height > 0 ? height : 1));
        box->BackColor(background & 0xFFFFFF);
        gdi::SetBkColor(box->hDC(), background & 0xFFFFFF);
        box->Cls();
        return box;
    }

    std::shared_ptr<WorkControls> container_;
    std::shared_ptr<platform::win::PictureBox> drawing_, mask_;
    WorkControls::SurfaceHold hold_;
};

// The surfaces are the cell's size: a cell larger than the page it is drawn
// on (a printer's paper, the bitmap or window drawn into), and than the
// screen, would ask for memory that no page shows. It raises 7 before any is
// taken.
void checkSurfaceSize(gdi::HDC target, Long width, Long height) {
    const gdi::HDC screen = gdi::GetDC(nullptr);
    const Long limitX = std::max(gdi::GetDeviceCaps(target, gdi::PHYSICALWIDTH), gdi::GetDeviceCaps(screen, gdi::HORZRES));
    const Long limitY = std::max(gdi::GetDeviceCaps(target, gdi::PHYSICALHEIGHT), gdi::GetDeviceCaps(screen, gdi::VERTRES));
    gdi::ReleaseDC(nullptr, screen);
    if (width > limitX || height > limitY) platform::raise(platform::err::OutOfMemory);
}

// A picture behind or in front of the text, its record read once for its
// extent and its drawing; none for an empty record.
struct EffectPicture {
    std::optional<detail::RenderPage> page;
    // The picture's size against the text's; 1 when the record says none.
    Currency extend = Currency::fromLong(1);

    explicit EffectPicture(Text record) {
        if (record.empty()) return;
        page.emplace(std::move(record));
        const Currency e = CorrectCur(page->top().property(u"Extend"));
        if (e != Currency()) extend = e;
    }
};

void drawPicture(CellDrawing& d, const detail::RenderPage& page, const detail::OutlineRect& r, Long& dc) {
    Text name = page.top().value();
    gdi::RECT rect{r.left, r.top, r.right, r.bottom};
    CellDrawing picture{d.printer, d.engine, page.top(), name, rect, dc, rect};
    DrawPictureCell(picture);
}

Long extendPercent(Currency extend) { return CLng((extend - Currency::fromLong(1)).toDouble() * 100.0); }

}  // namespace

// The black-and-white copy of source: white where it has its GDI
// background colour, black elsewhere (the other way round with invert).
void MakeMask(gdi::HDC source, gdi::HDC mask, Long width, Long height, bool invert) {
    std::unique_ptr<std::remove_pointer_t<gdi::HDC>, DcDeleter> memory(gdi::CreateCompatibleDC(source));
    Bitmap mono(gdi::CreateBitmap(width, height, 1, 1, nullptr));
    const gdi::HGDIOBJ old = gdi::SelectObject(memory.get(), mono.get());
    gdi::BitBlt(memory.get(), 0, 0, width, height, source, 0, 0, gdi::SRCCOPY);
    gdi::BitBlt(mask, 0, 0, width, height, memory.get(), 0, 0, gdi::SRCCOPY);
    if (invert) gdi::BitBlt(mask, 0, 0, width, height, mask, 0, 0, gdi::DSTINVERT);
    gdi::SelectObject(memory.get(), old);
}

void DrawTextOutlineCell(CellDrawing& d) {
    const detail::RenderCell& record = d.record;
    Long x1 = d.rect.left, y1 = d.rect.top, x2 = d.rect.right, y2 = d.rect.bottom;
    const Long mode = CLng(CorrectDBL(ReadSettingText(u"PrintAlternativeDC", u"0")));
    const gdi::HDC finalTarget = gdi::dcFromHandle(d.dc);
    const Long cornerX = x1, cornerY = y1;
    const Long width = detail::SubChecked(x2, x1), height = detail::SubChecked(y2, y1);
    std::unique_ptr<Surfaces> surfaces;
    Long dcValue = d.dc;
    if (mode != 0) {
        x1 = y1 = 0;
        x2 = width;
        y2 = height;
        checkSurfaceSize(finalTarget, width, height);
        const gdi::COLORREF back =
            mode == 3 ? gdi::COLORREF(longProperty(record, u"BackColor3")) : gdi::RGB(255, 255, 255);
        surfaces = std::make_unique<Surfaces>(width, height, back);
        dcValue = detail::LongFromDc(surfaces->drawing());
    }
    const gdi::HDC target = gdi::dcFromHandle(dcValue);
    gdi::SelectClipRgn(target, nullptr);

    GenModule& module = gen();
    privTextOutlineEx engine(module.sine, module.cosine);
    engine.hdc(target);
    detail::DeviceMapping mapping = d.engine.mapping();
    engine.mapping(mapping);
    mapping.bitmap = false;
    auto toDevice = [&](Long& x, Long& y) { detail::LogicalToDevice(target, x, y, mapping); };

    Long fillMode = longProperty(record, u"FillMode");
    if (fillMode == 0) fillMode = 2;
    const Long pen = longProperty(record, u"PenWidth");

    const Currency scale = printers().printerScaleFactor;
    const Text sizeText = property(record, u"SIZE");
    Currency size = currencyProperty(record, u"SIZE") * scale;
    Currency factor;
    if (!sizeText.empty() && sizeText.back() == u'%') {
        factor = CorrectCur(sizeText.substr(0, sizeText.size() - 1)) / Currency::fromLong(100);
        size = Currency();
    }

    engine.ScaleFactorTokenValues(scale);
    engine.Filled(boolProperty(record, u"Filled"));
    engine.Outlined(boolProperty(record, u"Outlined"));
    engine.OutlineBehind(boolProperty(record, u"OutlineBehind"));
    engine.Angle(float(CorrectDBL(property(record, u"Angle"))));
    engine.FontWidth(float(CorrectDBL(property(record, u"FontWidth"))));
    engine.PenWidth(pen);

    gdi::StdFont& font = *engine.Font();
    font.Italic(boolProperty(record, u"Italic"));
    if (const Text name = property(record, u"Name"); !name.empty()) font.Name(name);
    setSizeIgnoringErrors(font, size);
    font.Strikethrough(boolProperty(record, u"Strikethrough"));
    font.Underline(boolProperty(record, u"Underline"));
    if (const Text weight = property(record, u"FontWeight"); !weight.empty()) {
        font.Weight(platform::CInt(platform::Variant(weight)));
    } else {
        font.Bold(boolProperty(record, u"Bold"));
    }

    const EffectPicture front(subStructure(record, u"FrontPicture"));
    const EffectPicture back(subStructure(record, u"BackGroundPicture"));

    OutlineTextItem item;
    item.text = d.text;
    item.x1 = x1;
    item.y1 = y1;
    item.x2 = x2;
    item.y2 = y2;
    item.fillMode = fillMode;
    const OutlineTextItem unchanged = item;

    const bool shadow = boolProperty(record, u"Shadow");
    Currency shadowExtend;
    Long sdx = 0, sdy = 0, shadowPen = 0;
    if (shadow) {
        shadowExtend = currencyProperty(record, u"ShadowExtend");
        sdx = longProperty(record, u"ShadowDX");
        sdy = longProperty(record, u"ShadowDY");
        toDevice(sdx, sdy);
        shadowPen = longProperty(record, u"ShadowPenWidth");
    }
    Long penX = detail::AddChecked(pen, pen), penY = penX;
    toDevice(penX, penY);

    if (size < Currency::fromLong(1)) {
        if (factor == Currency()) {
            factor = currencyProperty(record, u"SizeFactor");
            if (factor == Currency()) factor = Currency::fromLong(1);
            if (factor < front.extend) factor = quotient(1, front.extend.toDouble()) - Currency::fromDouble(0.05);
            if (factor < back.extend) factor = quotient(1, back.extend.toDouble()) - Currency::fromDouble(0.05);
        }
        const Long halfPenX = CLng(std::abs(double(penX)) / 2), halfPenY = CLng(std::abs(double(penY)) / 2);
        const Long aw = x2 - x1 - halfPenX, ah = y2 - y1 - halfPenY;
        size = limitSize(quotient(72.0 * ah, gdi::GetDeviceCaps(target, gdi::LOGPIXELSY)));
        font.Size(size);
        engine.MeasureOutlineItem(item, 0);
        privTextOutlineEx::ReleasePartFonts(item);
        if (item.layout.height > 0) size = quotient(double(ah), item.layout.height) * size;
        size = limitSize(size);
        font.Size(size);
        item.layout.valid = false;
        engine.MeasureOutlineItem(item, 0);
        privTextOutlineEx::ReleasePartFonts(item);
        const Long w = item.layout.width + halfPenX;
        if (w > aw && w != 0) size = limitSize(size - Currency::fromDouble(size.toDouble() * (w - aw) / w));
        size = size * factor;
        font.Size(size);
        item = unchanged;
    }

    const Text alignText = property(record, u"Align");
    if (isNumeric(alignText)) {
        Long a = CLng(platform::Variant(alignText));
        if (a != 0 && a != 15) {
            engine.MeasureOutlineItem(item, 0);
            privTextOutlineEx::ReleasePartFonts(item);
            item.layout.valid = false;
            const Long w = item.layout.width, h = item.layout.height;
            if ((a & 3) == 3) a &= ~3;
            if ((a & 12) == 12) a &= ~12;
            if (a & 4) item.y2 = y1 + h - penY / 2;
            if (a & 8) item.y1 = y2 - h + penY / 2;
            if (a & 1) item.x2 = x1 + w + penX / 2;
            if (a & 2) item.x1 = x2 - w - penX / 2;
        }
    }

    if (back.page) drawPicture(d, *back.page, engine.MeasureOutlineItem(item, extendPercent(back.extend)), dcValue);

    if (shadow) {
        engine.FillColor(longProperty(record, u"ShadowFillColor"));
        engine.OutlineColor(longProperty(record, u"ShadowOutlineColor"));
        engine.PenWidth(shadowPen);
        if (shadowExtend != Currency()) {
            OutlineTextItem copy = item;
            copy.layout = {};
            const Currency kept = font.Size();
            setSizeIgnoringErrors(font, size * (shadowExtend + Currency::fromLong(100)) / Currency::fromLong(100));
            engine.DrawOutlineItem(copy, 1, sdx, sdy);
            privTextOutlineEx::ReleasePartFonts(copy);
            setSizeIgnoringErrors(font, kept);
        } else {
            engine.DrawOutlineItem(item, 1, sdx, sdy);
        }
    }

    engine.PenWidth(pen);
    engine.FillColor(longProperty(record, u"FillColor"));
    engine.OutlineColor(longProperty(record, u"OutlineColor"));
    engine.DrawOutlineItem(item, 0, 0, 0);

    // In the off-screen modes the layout is relative to the surface: the
    // recorded rectangle is moved to the cell's place on the page.
    const Long offX = mode != 0 ? cornerX : 0, offY = mode != 0 ? cornerY : 0;
    Long left = item.layout.left + offX, top = item.layout.top + offY;
    Long right = left + item.layout.width, bottom = top + item.layout.height;
    const gdi::HDC recordDc = mode != 0 ? finalTarget : target;
    d.engine.deviceToLogical(recordDc, left, top);
    d.engine.deviceToLogical(recordDc, right, bottom);
    d.engine.lastEffectivePrintRect = {left, top, right, bottom};

    if (front.page) drawPicture(d, *front.page, engine.MeasureOutlineItem(item, extendPercent(front.extend)), dcValue);

    privTextOutlineEx::ReleasePartFonts(item);
    engine.hdc(nullptr);

    if (mode == 0) return;
    const gdi::HDC surface = surfaces->drawing();
    const gdi::HDC mask = surfaces->mask();
    if ((mode == 1 || mode == 2) && gdi::GetDeviceCaps(finalTarget, gdi::TECHNOLOGY) == gdi::DT_RASPRINTER) {
        // A printer page has no pixels to combine with, so the drawing's
        // own pixels are copied through a clip made of them: the same result.
        gdi::HRGN shape = gdi::CreateRegionFromBitmap(surfaces->drawingBitmap(), gdi::RGB(255, 255, 255));
        gdi::OffsetRgn(shape, cornerX, cornerY);
        gdi::SelectClipRgn(finalTarget, shape);
        gdi::BitBlt(finalTarget, cornerX, cornerY, width, height, surface, 0, 0, gdi::SRCCOPY);
        gdi::SelectClipRgn(finalTarget, nullptr);
        gdi::DeleteObject(shape);
    } else if (mode == 1 || mode == 2) {
        if (mode == 1) {
            MakeMask(surface, mask, width, height, false);
            gdi::BitBlt(finalTarget, cornerX, cornerY, width, height, surface, 0, 0, gdi::SRCINVERT);
            gdi::BitBlt(finalTarget, cornerX, cornerY, width, height, mask, 0, 0, gdi::SRCAND);
            gdi::BitBlt(finalTarget, cornerX, cornerY, width, height, surface, 0, 0, gdi::SRCINVERT);
        } else {
            MakeMask(surface, mask, width, height, false);
            gdi::BitBlt(finalTarget, cornerX, cornerY, width, height, mask, 0, 0, gdi::SRCAND);
            MakeMask(surface, mask, width, height, true);
            gdi::BitBlt(surface, 0, 0, width, height, mask, 0, 0, gdi::SRCAND);
            gdi::BitBlt(finalTarget, cornerX, cornerY, width, height, surface, 0, 0, gdi::SRCPAINT);
        }
    } else if (mode == 3) {
        gdi::BitBlt(finalTarget, cornerX, cornerY, width, height, surface, 0, 0, gdi::SRCCOPY);
    }
}

}  // namespace vlkGen
