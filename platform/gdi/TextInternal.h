#pragma once
// What the text files of the drawing layer share: one-line Pango layouts of
// a text as a context draws it, and their widths. Not a public header.
#include <memory>

#include "platform/gdi/GdiObjects.h"

typedef struct _PangoLayout PangoLayout;

namespace platform::gdi::detail {

struct LayoutRelease {
    void operator()(PangoLayout* p) const noexcept;
};
using LayoutHandle = std::unique_ptr<PangoLayout, LayoutRelease>;

// The text on one line in the font as the context draws it (underline,
// strike-out and character spacing included).
LayoutHandle makeLayout(Dc& dc, Font& font, FontInstance& fi, const Text& text);
// The logical width of a layout in Pango units, before the font's width scale.
int layoutWidth(PangoLayout* layout);
// The device width of a layout that wide: the advance TextOut moves by.
int deviceWidthOf(const FontInstance& fi, double pangoWidth);
int deviceWidth(Dc& dc, Font& font, FontInstance& fi, const Text& text);
// Device distances as logical ones, as the measuring calls give them.
int toLogicalX(const Dc& dc, double device);
int toLogicalY(const Dc& dc, double device);

}  // namespace platform::gdi::detail
