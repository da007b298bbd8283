// The text control's printing: the document laid out at the page's width
// less its margins and drawn into the print device, placed from the paper's
// edge as printers count, whatever the context's own mapping.
#include <algorithm>
#include <cmath>

#include "platform/base/errors/Error.h"
#include "platform/gdi/Gdi.h"
#include "platform/richtext/TextControl.h"

namespace platform::richtext {

namespace {

constexpr Long kMaxTwips = 32767;
constexpr char16_t kPrintSource[] = u"TextControl";

Long checkedTwips(Long twips) {
    if (twips < 0 || twips > kMaxTwips) raise(err::InvalidPropertyValue, kPrintSource);
    return twips;
}

}  // namespace

void TextControl::setFormatWidth(Long twips) { formatWidth_ = checkedTwips(twips); }
void TextControl::setFormatHeight(Long twips) { formatHeight_ = checkedTwips(twips); }
void TextControl::setPageMargin(Edge edge, Long twips) { margins_[edge] = checkedTwips(twips); }

Long TextControl::cutPosition(Long widthTwips, Long heightTwips) const {
    if (widthTwips <= 0 || heightTwips < 0) return -1;
    Layout layout{int(widthTwips)};
    layout.update(doc_);
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    DrawRequest request;
    request.height = int(heightTwips);
    request.paint = false;
    const Long next = layout.draw(dc, request);
    gdi::DeleteDC(dc);
    return next <= doc_.length() ? next : -1;
}

void TextControl::printPage(Long page) {
    if (page != 1) raise(err::InvalidPropertyValue, kPrintSource);
    gdi::HDC dc = printDevice_;
    const int dpiX = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSX), dpiY = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY);
    if (!dc || dpiX <= 0 || dpiY <= 0) raise(err::InvalidProcedureCall, kPrintSource);
    const int width = int(formatWidth_ - margins_[Left] - margins_[Right]);
    const int height = int(formatHeight_ - margins_[Top] - margins_[Bottom]);
    if (width <= 0 || height <= 0) return;
    Layout layout(width);
    layout.update(doc_);
    // Margins count from the paper's edge; the device's pixels from its
    // printable area.
    gdi::POINT at{int(std::lround(double(margins_[Left]) * dpiX / kTwipsPerInch)) -
                      gdi::GetDeviceCaps(dc, gdi::PHYSICALOFFSETX),
                  int(std::lround(double(margins_[Top]) * dpiY / kTwipsPerInch)) -
                      gdi::GetDeviceCaps(dc, gdi::PHYSICALOFFSETY)};
    gdi::DPtoLP(dc, &at, 1);
    DrawRequest request;
    request.x = at.x;
    request.y = at.y;
    request.height = height;
    layout.draw(dc, request);
}

}  // namespace platform::richtext
