#pragma once
// Line breaking and positions of a document in twips, with unhinted font
// metrics, so that breaks never depend on the device or the zoom it is shown at.
#include <memory>

#include "platform/base/Api.h"
#include "platform/gdi/Gdi.h"
#include "platform/richtext/Document.h"

PLATFORM_API_BEGIN

namespace platform::richtext {

constexpr int kTwipsPerInch = 1440;
constexpr int kTabStep = 720;  // twips between tab stops

struct LineInfo {
    Long start = 0, end = 0;  // positions; end excludes the paragraph break
    int top = 0, height = 0;  // twips from the document's top
    int baseline = 0;         // twips from the document's top
    int left = 0;             // where the line starts after alignment
    int width = 0;            // without trailing blanks
};

struct CaretBox {
    int x = 0, top = 0, bottom = 0;  // twips
};

struct DrawRequest {
    int x = 0, y = 0;       // where the document's top-left goes, in the context's logical units
    int height = 0x7FFFFFFF;  // twips; only lines that fit whole are drawn
    Long from = 0;          // drawing starts with the line holding this position
    Long to = -1;           // lines starting at or after this position are left out; -1: none
    int zoom = 100;         // percent
    bool paint = true;      // false only measures what would be drawn
};

// One Pango layout per paragraph, kept until its paragraph is edited. A
// layout belongs to the thread that made it, like the Pango objects in it.
class Layout {
public:
    explicit Layout(int width = 0);  // twips; 0: lines never wrap
    ~Layout();
    Layout(Layout&&) noexcept;
    Layout& operator=(Layout&&) noexcept;

    void setWidth(int twips);
    int width() const;
    // Lays out the paragraphs that changed since the last update and
    // answers how many that were (one shown alike lately, in this or another
    // layout of the thread, is taken as it was laid out then).
    int update(const Document& document);

    int height() const;
    int lineCount() const;
    int lineOf(Long pos) const;  // a position at a wrap belongs to the line it starts
    LineInfo line(int index) const;
    Long positionAt(int x, int y) const;  // twips; points outside go to the nearest line
    CaretBox caretBox(Long pos) const;

    // Draws the lines from request.from on, as many as fit whole into the
    // height (and start before request.to), and answers the first position
    // not drawn (the document's length + 1 once everything is drawn).
    Long draw(gdi::HDC dc, const DrawRequest& request) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The font a run is drawn with on a device of the given resolution.
gdi::LOGFONT logFontFor(const CharFormat& format, int dpiY, int zoom = 100);

}  // namespace platform::richtext

PLATFORM_API_END
