#pragma once
// What the text files of the drawing layer share: one-line Pango layouts of
// a text as a context draws it, and their widths. Not a public header.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/GdiObjects.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoContext PangoContext;
typedef struct _PangoItem PangoItem;
typedef struct _PangoGlyphString PangoGlyphString;

namespace platform::gdi::detail {

struct LayoutRelease {
    void operator()(PangoLayout* p) const noexcept;
};
using LayoutHandle = std::unique_ptr<PangoLayout, LayoutRelease>;

// Latin letters, figures, punctuation and symbols that shape alone, as one
// cluster in their font's first face: no marks, invisible characters,
// controls or the soft hyphen (drawn only at a break).
bool shapesAlone(char16_t c);
// Whether a text in the font is drawn without underline, strike-out or
// character spacing.
bool plainText(const Dc& dc, const Font& font);
// The thread's Pango context the context draws the font with (antialiased
// or not).
PangoContext* pangoContext(const Dc& dc, const Font& font);
// The text on one line in the font as the context draws it (underline,
// strike-out and character spacing included).
LayoutHandle makeLayout(Dc& dc, Font& font, FontInstance& fi, const Text& text);
// The logical width of a layout in Pango units, before the font's width scale.
int layoutWidth(PangoLayout* layout);
// The device width of a layout that wide: the advance TextOut moves by.
int deviceWidthOf(const FontInstance& fi, double pangoWidth);
int deviceWidth(Dc& dc, Font& font, FontInstance& fi, const Text& text);
// A plain text (no underline, strike-out or character spacing) shaped in a
// font instance, kept for drawing it again, with its logical width in Pango
// units. Shaped either as a one-line layout (printers, paths, texts at
// given advances) or as the glyph strings of its items in visual order,
// which are what that layout's one line holds, without its line breaking.
// A draw at given advances moves the layout's glyphs for that one call and
// puts their widths back before it returns.
struct GlyphRun {
    PangoItem* item;
    PangoGlyphString* glyphs;
};
struct ShapedText {
    PangoLayout* layout = nullptr;  // or else
    std::vector<GlyphRun> runs;
    int width = 0;
};
void releaseShaped(ShapedText& shaped) noexcept;
// The item a one-line layout makes of a whole plain text of Latin letters,
// figures and common signs that the font's first face draws (FittingTexts.cpp),
// bytes long in UTF-8; nullptr for any other text.
PangoItem* itemAlone(const Dc& dc, const Font& font, const FontInstance& fi, const Text& text, int bytes);
// The kept text of an instance's serial, or nullptr; finding it makes it
// the latest drawn. Valid until the next text is kept on the thread.
const ShapedText* findShaped(uint64_t serial, const Text& text);
// Keeps a text, taking over what it was shaped into (a text kept already
// gets the new shaping); the least recently drawn go when there are too many.
const ShapedText& keepShaped(uint64_t serial, const Text& text, ShapedText&& shaped);
// Device distances as logical ones, as the measuring calls give them.
int toLogicalX(const Dc& dc, double device);
int toLogicalY(const Dc& dc, double device);

}  // namespace platform::gdi::detail
