#pragma once
// The metafile objects behind the drawing layer's metafile handles, and the
// player (in the imaging layer) that the play calls hand them to.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Metafile.h"

namespace platform::gdi::detail {

struct MetaFile : Object {
    MetaFile() : Object(Kind::MetaFile) {}
    std::vector<uint8_t> bits;  // the Windows metafile, header first
    std::optional<RECT> bounds;  // a placeable file's bounding box
};

// An enhanced metafile, or a Windows metafile turned into one: then its
// records stay as they are and the header is made up from its window (or
// the size it was given), so that it plays mapped onto a rectangle.
struct EnhMetaFile : Object {
    EnhMetaFile() : Object(Kind::EnhMetaFile) {}
    std::vector<uint8_t> bits;
    ENHMETAHEADER header;
    bool fromWmf = false;
};

// The whole file through the files layer (Windows or native path); false
// when it is missing, unreadable or larger than a picture can be (512 MB).
bool readWholeFile(const Text& path, std::vector<uint8_t>& out);

// The length of the metafile the bytes start with (its own size field), or
// 0 when they do not start with one or it claims more than they hold.
size_t windowsMetafileLength(std::span<const uint8_t> bytes);
size_t enhancedMetafileLength(std::span<const uint8_t> bytes);
// The first window origin and extent a Windows metafile sets; false when it
// sets no extent.
bool metafileWindow(std::span<const uint8_t> wmf, RECT* window);

// The player. fit (device pixels of dc) maps the metafile's window onto it;
// without it the records work in the context's own mapping.
BOOL playWindowsMetafile(HDC dc, std::span<const uint8_t> wmf, const RECT* fit, const RECT* window);
BOOL playEnhancedMetafile(HDC dc, const EnhMetaFile& emf, const RECT& deviceRect);
void setPlayReport(int played, int skipped);

}  // namespace platform::gdi::detail
