// Barcode cells and PrintCode: a symbol's module pattern spread over the
// area as bars, with its text scaled into the band below them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/Digits.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/gdi/Gdi.h"
#include "src/gen/crypt/BarcodePatterns.h"
#include "src/gen/printing/PrinterEngine.h"
#include "src/gen/printing/cells/CellDrawers.h"
#include "src/gen/printing/modules/CellRecord.h"
#include "src/gen/values/ValueConversions.h"

#ifdef VLK_TESTING
#include "src/gen/printing/TestHooks.h"
#endif

namespace vlkGen {

namespace gdi = platform::gdi;
using detail::AddChecked;
using detail::SubChecked;

namespace {

constexpr Long DefaultWidth = 140;
constexpr double DefaultHeightFactor = 0.694;
constexpr double DefaultBandFactor = 0.2;
constexpr float DefaultQuietZone = 0.1f;
constexpr float EanQuietZone = 11.0f / 113.0f;
constexpr double FramePenModules = 1.1;
constexpr Long MeasureHeight = 10;
constexpr platform::TextView BarcodeFace = u"Arial";

using platform::isDigits;

// The check digit of a GTIN whose last digit is weighted 3, counted from the
// right.
char16_t checkDigit(TextView digits) {
    int sum = 0;
    for (size_t i = 0; i < digits.size(); ++i) {
        const int digit = digits[digits.size() - 1 - i] - u'0';
        sum += i % 2 == 0 ? 3 * digit : digit;
    }
    return char16_t(u'0' + (10 - sum % 10) % 10);
}

// EAN-8 after GS1: guard, four digits in set A, centre guard, four digits
// in set C, guard: 67 modules. Seven digits get their check digit, eight
// must carry the right one; anything else empties the text and the pattern.
Text encodeEAN8(Text& text) {
    static constexpr std::array<const char16_t*, 10> SetA = {u"0001101", u"0011001", u"0010011", u"0111101",
                                                             u"0100011", u"0110001", u"0101111", u"0111011",
                                                             u"0110111", u"0001011"};
    const bool valid = isDigits(text) &&
                       (text.size() == 7 || (text.size() == 8 && text[7] == checkDigit(TextView(text).substr(0, 7))));
    if (!valid) {
        text.clear();
        return {};
    }
    if (text.size() == 7) text.push_back(checkDigit(text));
    Text pattern = u"101";
    for (size_t i = 0; i < 8; ++i) {
        if (i == 4) pattern += u"01010";
        Text digit = SetA[size_t(text[i] - u'0')];
        if (i >= 4) {
            for (char16_t& c : digit) c = c == u'1' ? u'0' : u'1';
        }
        pattern += digit;
    }
    pattern += u"101";
    return pattern;
}

// UPC-A is EAN-13 with a leading zero: eleven digits, or twelve whose last
// is their UPC check digit, are completed that way.
Text encodeUPC(Text& text) {
    if (isDigits(text) &&
        (text.size() == 11 || (text.size() == 12 && text[11] == checkDigit(TextView(text).substr(0, 11))))) {
        text = u"0" + text;
    }
    return detail::encodeEAN13(text);
}

// The modules of the text in the symbology; EAN-13 sets its own quiet zone.
Text modulesOf(Long type, Text& text, float& quietFraction) {
    switch (type) {
        case EAN13: quietFraction = EanQuietZone; return detail::encodeEAN13(text);
        case UPC12: return encodeUPC(text);
        case Code39: return detail::encodeCODE39(text);
        case Code93: return detail::encodeCODE93(text);
        case EAN8: return encodeEAN8(text);
        default: return {};
    }
}

// One axis of the context's mapping, unrounded: logical units to device
// pixels through its window and viewport.
struct AxisMapping {
    double windowOrigin = 0, viewportOrigin = 0, scale = 1;

    double toDevice(double logical) const { return (logical - windowOrigin) * scale + viewportOrigin; }
    // Every edge rounds its halves the same way up, so that a bar or space
    // between two edges is never a whole pixel off.
    Long pixelEdge(double logical) const { return platform::CLng(std::floor(toDevice(logical) + 0.5)); }
    bool unitScale() const { return std::abs(scale) == 1.0; }
    // Exact when the scale is 1 or -1 (the origins are whole numbers).
    Long toLogical(Long device) const {
        return platform::CLng((double(device) - viewportOrigin) / scale + windowOrigin);
    }
};

struct ContextMapping {
    AxisMapping x, y;
};

ContextMapping mappingOf(gdi::HDC dc) {
    gdi::POINT windowOrigin{}, viewportOrigin{};
    gdi::SIZE windowExtent{1, 1}, viewportExtent{1, 1};
    gdi::GetWindowOrgEx(dc, &windowOrigin);
    gdi::GetViewportOrgEx(dc, &viewportOrigin);
    gdi::GetWindowExtEx(dc, &windowExtent);
    gdi::GetViewportExtEx(dc, &viewportExtent);
    const auto axis = [](Long window, Long viewport, Long windowExt, Long viewportExt) {
        return AxisMapping{double(window), double(viewport),
                           windowExt != 0 ? double(viewportExt) / double(windowExt) : 1.0};
    };
    return {axis(windowOrigin.x, viewportOrigin.x, windowExtent.cx, viewportExtent.cx),
            axis(windowOrigin.y, viewportOrigin.y, windowExtent.cy, viewportExtent.cy)};
}

// Each run of dark modules is one black rectangle whose edges lie on whole
// pixels of the device: module k's left edge is left + k × module width in
// the context's units, taken to device pixels and rounded there. Rounding
// once per edge keeps every bar and space within a pixel of its nominal
// width and the symbol within half a pixel of its place, whatever the
// resolution or the mapping mode.
void drawBars(gdi::HDC dc, const Text& pattern, double left, double moduleWidth, Long top, Long bottom) {
    const ContextMapping map = mappingOf(dc);
    const Long deviceTop = map.y.pixelEdge(top), deviceBottom = map.y.pixelEdge(bottom);
    std::vector<gdi::RECT> bars;
    for (size_t k = 0; k < pattern.size();) {
        if (pattern[k] != u'1') {
            ++k;
            continue;
        }
        size_t end = k;
        while (end < pattern.size() && pattern[end] == u'1') ++end;
        bars.push_back({map.x.pixelEdge(left + moduleWidth * double(k)), std::min(deviceTop, deviceBottom),
                        map.x.pixelEdge(left + moduleWidth * double(end)), std::max(deviceTop, deviceBottom)});
        k = end;
    }
    const auto black = static_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::BLACK_BRUSH));
    if (map.x.unitScale() && map.y.unitScale()) {
        for (const gdi::RECT& bar : bars) {
            const gdi::RECT logical{map.x.toLogical(bar.left), map.y.toLogical(bar.top), map.x.toLogical(bar.right),
                                    map.y.toLogical(bar.bottom)};
            gdi::FillRect(dc, &logical, black);
        }
        return;
    }
    // A scaled mapping cannot name every device pixel in logical units: the
    // bars are filled in device units, the context's mapping put back after.
    const int saved = gdi::SaveDC(dc);
    gdi::SetMapMode(dc, gdi::MM_TEXT);
    gdi::SetWindowOrgEx(dc, 0, 0, nullptr);
    gdi::SetViewportOrgEx(dc, 0, 0, nullptr);
    for (const gdi::RECT& bar : bars) gdi::FillRect(dc, &bar, black);
    gdi::RestoreDC(dc, saved);
}

gdi::HFONT barcodeFont(Long height) {
    return gdi::CreateFont(height, 0, 0, 0, gdi::FW_NORMAL, 0, 0, 0, gdi::DEFAULT_CHARSET, 4 /* OUT_TT_PRECIS */,
                           0x10 /* CLIP_LH_ANGLES */, gdi::PROOF_QUALITY, 4, Text(BarcodeFace));
}

gdi::SIZE measure(gdi::HDC dc, gdi::HFONT font, const Text& text) {
    const gdi::HGDIOBJ old = gdi::SelectObject(dc, font);
    gdi::SIZE size{};
    gdi::GetTextExtentPoint32(dc, text, &size);
    gdi::SelectObject(dc, old);
    return size;
}

}  // namespace

void DrawBarcodeCell(CellDrawing& d) {
    const Long type = detail::BarcodeType(d.record.property(u"BCode"));
    const double fontSpace = CorrectDBL(d.record.property(u"FontSpace"));
    Long band = fontSpace > 0 ? platform::CLng(fontSpace) : -1;
    float quiet = DefaultQuietZone;
    const gdi::RECT r = d.rect;
    d.printer.PrintCode(d.text, type, mmWidth, SubChecked(r.right, r.left), SubChecked(r.bottom, r.top), r.left,
                        r.top, &quiet, false, &d.dc, false, 0, &band, false);
}

void kefPrinter::PrintCode(Text& pText, Long pType, Long /*pScaleMode*/, Long pDX, Long pDY, Long x1, Long y1,
                           float* pQuietX, bool pBorder, Long* pDC, bool pExternal, Long pTopBorder,
                           Long* pBottomBorder, bool /*pPrintText*/) {
    if (pText.empty()) return;
    Long dcValue = engine_->contextFor(pDC);
    if (dcValue == 0)
        platform::raise(0, Text(ClassName),
                        u"I was not able to determine the DC to print to. Please open the PrinterDC first or "
                        u"specify an Object / DC.");
    const gdi::HDC dc = gdi::dcFromHandle(dcValue);
    float quietFraction = pQuietX != nullptr ? *pQuietX : DefaultQuietZone;
    Long band = pBottomBorder != nullptr ? *pBottomBorder : -1;

    const Text pattern = modulesOf(pType, pText, quietFraction);
    if (pQuietX != nullptr) *pQuietX = quietFraction;

    Long width = pDX, height = pDY;
    if (pExternal) {
        detail::DeviceMapping corner = engine_->mapping();
        corner.factorX = corner.factorY = 1.0;
        y1 = detail::NegChecked(y1);
        detail::LogicalToDevice(dc, x1, y1, corner);
        height = detail::NegChecked(height);
        engine_->logicalToDevice(dc, width, height);
    }
    if (width == -1) width = DefaultWidth;
    if (height == -1) height = platform::CLng(width * DefaultHeightFactor);
    if (band == -1) band = platform::CLng(height * DefaultBandFactor);
    if (pBottomBorder != nullptr) *pBottomBorder = band;

    const Long quiet = platform::CLng(double(quietFraction) * width);
    const size_t modules = pattern.size();
    // A text the symbology cannot carry has no modules: the area, the frame
    // and the text are drawn without bars.
    const float moduleWidth = modules > 0 ? float(SubChecked(width, AddChecked(quiet, quiet))) / float(modules) : 0.0f;

    // The frame keeps its stroke of 1.1 modules; the bars are filled.
    const gdi::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, platform::CLng(moduleWidth * FramePenModules), 0);
    const gdi::HGDIOBJ oldPen = gdi::SelectObject(dc, pen);
    struct PenBack {
        gdi::HDC dc;
        gdi::HGDIOBJ old;
        gdi::HPEN pen;
        ~PenBack() {
            gdi::SelectObject(dc, old);
            gdi::DeleteObject(pen);
        }
    } penBack{dc, oldPen, pen};

    const gdi::RECT area{x1, y1, AddChecked(x1, width), AddChecked(y1, height)};
    gdi::FillRect(dc, &area, static_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
    if (pBorder) gdi::Rectangle(dc, x1, y1, AddChecked(area.right, 1), area.bottom);

    const Long bandTop = SubChecked(SubChecked(area.bottom, pTopBorder), band);
    const Long bandHeight = AddChecked(pTopBorder, band);
    const gdi::HFONT measuring = barcodeFont(-MeasureHeight);
    const gdi::SIZE measured = measure(dc, measuring, pText);
    gdi::DeleteObject(measuring);
    if (measured.cx <= 0 || measured.cy <= 0) return;

    const double factor = std::min(double(width) / measured.cx, double(bandHeight) / measured.cy);
    const gdi::HFONT font = barcodeFont(platform::CLng(factor * -MeasureHeight));
    const Long textWidth = measure(dc, font, pText).cx;
    const gdi::HGDIOBJ oldFont = gdi::SelectObject(dc, font);
    gdi::TextOut(dc, AddChecked(x1, platform::CLng((double(width) - textWidth) / 2)), bandTop, pText);
    gdi::SelectObject(dc, oldFont);
    gdi::DeleteObject(font);

    drawBars(dc, pattern, double(x1) + quiet, double(moduleWidth), AddChecked(y1, pTopBorder), bandTop);
}

#ifdef VLK_TESTING
Text testhooks::barcodeModules(Long type, Text& text) {
    float quietFraction = DefaultQuietZone;
    return modulesOf(type, text, quietFraction);
}
#endif

}  // namespace vlkGen
