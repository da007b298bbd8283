#pragma once
// What a layout keeps per paragraph, shared by laying out and drawing.
#include <pango/pango.h>

#include <memory>
#include <vector>

#include "platform/richtext/Layout.h"

namespace platform::richtext {

struct GObjectUnref {
    void operator()(void* p) const { g_object_unref(p); }
};
using PangoLayoutPtr = std::unique_ptr<PangoLayout, GObjectUnref>;

// The Pango context of this thread: sizes in twips, unhinted metrics,
// unrounded glyph positions.
PangoContext* twipsContext();
// The face is a font of its own, not a fallback standing in for it.
bool faceResolves(const Text& face);
// True for the maker's symbol face when it is not there, whose "e" is the
// euro sign: the "e" is then shown as "€" in the fallback.
bool euroStandIn(const Text& face);

// Made once and never changed after, so that layouts of like paragraphs
// share it.
struct ParagraphLayout {
    int width = 0;
    Text text;  // as shown: stand-in euro signs, control characters as blanks
    struct Span {
        Long start, end;
        CharFormat format;
    };
    std::vector<Span> spans;
    std::vector<int> byteOf;  // UTF-16 index -> UTF-8 byte index, one past the end included
    PangoLayoutPtr layout;
    struct Line {
        Long start, end;  // within the paragraph
        double top, height, baseline;  // twips from the paragraph's top
        double left, width;
    };
    std::vector<Line> lines;
    double height = 0;

    Long unitOf(int byte) const;  // the UTF-16 index of a byte index
    PangoLayoutLine* pangoLine(size_t index) const;
};

struct Layout::Impl {
    int width = 0;
    std::vector<std::shared_ptr<const ParagraphLayout>> paragraphs;
    std::vector<uint64_t> stamps;  // the stamp of each paragraph laid out
    std::vector<Long> starts;    // position of each paragraph
    std::vector<double> tops;    // twips
    std::vector<int> firstLine;  // index of each paragraph's first line
    int lines = 0;
    double height = 0;
    Long length = 0;

    // The paragraph and its line of a line index.
    std::pair<size_t, size_t> locateLine(int index) const;
};

}  // namespace platform::richtext
