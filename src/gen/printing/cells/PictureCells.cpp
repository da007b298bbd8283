// Picture cells: a picture file, a metafile or a picture the host hands
// over, placed, sized and aligned in the cell, with one colour of it left
// transparent through a clipping region.
#include "src/gen/printing/cells/PictureCells.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/files/Files.h"
#include "platform/gdi/Gdi.h"
#include "platform/imaging/Imaging.h"
#include "platform/imaging/StdPicture.h"
#include "platform/win/windows/PictureBox.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/files/FilePaths.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/ports/WorkControls.h"
#include "src/gen/printing/PrinterEngine.h"
#include "src/gen/printing/PrinterModule.h"
#include "src/gen/printing/cells/CellDrawers.h"
#include "src/gen/printing/modules/CellRecord.h"
#include "src/gen/registry/LibrarySettings.h"
#include "src/gen/values/ValueConversions.h"
#include "vlkGen/PlugIn.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefRegistry.h"
#include "vlkGen/vlkClipRegion.h"

#ifdef VLK_TESTING
#include "src/gen/printing/TestHooks.h"
#endif

namespace vlkGen {

namespace gdi = platform::gdi;
namespace imaging = platform::imaging;
using detail::AddChecked;
using detail::SubChecked;
using platform::LCase;

namespace {

constexpr platform::TextView GraphicsFilterProgID = u"vlkGFLLead.kefGFLead";
constexpr Long GraphFilterOK = 0x1060000;
// The part of an enhanced metafile's header the size is read from.
constexpr unsigned EmfHeaderBytes = 100;

gdi::SIZEL sizeAt(const uint8_t* header, size_t offset) {
    gdi::SIZEL size;
    std::memcpy(&size.cx, header + offset, sizeof size.cx);
    std::memcpy(&size.cy, header + offset + sizeof size.cx, sizeof size.cy);
    return size;
}

bool startsWith(TextView text, TextView prefix) { return text.substr(0, prefix.size()) == prefix; }

// The cell's properties, numbers rounded to whole numbers.
struct PictureProperties {
    Text source;
    Long x1 = 0, y1 = 0, dx = 0, dy = 0;
    bool stretch = false, fixRatio = false;
    Long align = 0;
    Text transparent;

    explicit PictureProperties(const detail::RenderCell& record) {
        auto number = [&](TextView name) { return platform::CLng(CorrectDBL(record.property(name))); };
        source = LCase(record.property(u"source"));
        x1 = number(u"X1");
        y1 = number(u"Y1");
        dx = number(u"DX");
        dy = number(u"DY");
        stretch = CorrectBool(record.property(u"Stretch"));
        fixRatio = CorrectBool(record.property(u"FixRatio"));
        align = number(u"Align");
        transparent = record.property(u"TranspColor");
    }
};

// What a cell loaded: an enhanced metafile or a picture object; neither is
// the empty picture.
struct LoadedPicture {
    gdi::HENHMETAFILE emf = nullptr;
    ObjectRef picture;

    LoadedPicture() = default;
    LoadedPicture(const LoadedPicture&) = delete;
    LoadedPicture& operator=(const LoadedPicture&) = delete;
    ~LoadedPicture() {
        if (emf) gdi::DeleteEnhMetaFile(emf);
    }

    const imaging::StdPicture* stdPicture() const { return imaging::PictureOf(picture); }
    bool empty() const {
        if (emf) return false;
        const imaging::StdPicture* p = stdPicture();
        return p == nullptr || p->picture().empty();
    }
};

bool emptyPicture(const ObjectRef& picture) {
    try {
        const imaging::StdPicture* p = imaging::PictureOf(picture);
        return p == nullptr || p->picture().empty();
    } catch (const platform::Error&) {
        return true;
    }
}

// The system picture loader; Nothing for a file it cannot read.
ObjectRef systemPicture(const Text& path) {
    try {
        return imaging::MakePicture(imaging::LoadPicture(path));
    } catch (const platform::Error&) {
        return {};
    }
}

// Decoded pictures kept during a top-level call and between calls, in bytes
// of pixels. A file changed on disk has another size or modification time
// and is decoded anew; a picture loaded without the graphics filter is
// loaded again once the filter is there.
constexpr size_t PictureCacheBudget = size_t(64) << 20;
constexpr size_t PicturesKeptBetweenCalls = size_t(16) << 20;

ObjectRef cachedPicture(PrinterEngine& engine, const Text& path, const platform::files::FindData& file, bool filtered) {
    const int64_t modified = file.times.lastWrite.time_since_epoch().count();
    auto& cache = engine.pictureCache;
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->path != path || it->size != file.size || it->modified != modified || it->filtered != filtered)
            continue;
        // The most recently used goes last: the oldest are let go first.
        std::rotate(it, it + 1, cache.end());
        return cache.back().picture;
    }
    return {};
}

void trimPictures(std::vector<PrinterEngine::CachedPicture>& cache, size_t budget) {
    size_t held = 0;
    for (const PrinterEngine::CachedPicture& entry : cache) held += entry.bytes;
    size_t gone = 0;
    while (held > budget && gone < cache.size()) held -= cache[gone++].bytes;
    cache.erase(cache.begin(), cache.begin() + std::ptrdiff_t(gone));
}

void rememberPicture(PrinterEngine& engine, const Text& path, const platform::files::FindData& file, bool filtered,
                     const ObjectRef& picture) {
    const imaging::StdPicture* p = imaging::PictureOf(picture);
    const gdi::SIZE pixels = imaging::PictureSizeInPixels(p->picture());
    const size_t bytes = size_t(std::max(pixels.cx, 1)) * size_t(std::max(pixels.cy, 1)) * 4;
    if (bytes > PictureCacheBudget) return;
    auto& cache = engine.pictureCache;
    // An older decoding of the same path (its file since changed) goes.
    std::erase_if(cache, [&](const PrinterEngine::CachedPicture& entry) { return entry.path == path; });
    trimPictures(cache, PictureCacheBudget - bytes);
    cache.push_back({path, file.size, file.times.lastWrite.time_since_epoch().count(), filtered, bytes, picture});
}

// A Windows metafile as an enhanced one, sized against the target.
gdi::HENHMETAFILE enhancedFrom(gdi::HMETAFILE mf, gdi::HDC reference) {
    const gdi::UINT size = gdi::GetMetaFileBitsEx(mf, 0, nullptr);
    std::vector<uint8_t> bits(size);
    gdi::GetMetaFileBitsEx(mf, size, bits.data());
    gdi::HENHMETAFILE emf = gdi::SetWinMetaFileBits(size, bits.data(), reference, nullptr);
    gdi::DeleteMetaFile(mf);
    return emf;
}

// Looks for the file's name below the search folder, or below the folder of
// it that continues the path after the marker ("\xrdata\"); true when found.
bool searchBelow(Text& name, const Text& searchFolder, TextView marker) {
    Text folder = searchFolder;
    if (!marker.empty()) {
        Text path = LCase(name);
        for (char16_t& c : path) {
            if (c == u'/') c = u'\\';
        }
        const size_t at = path.find(marker);
        if (at == Text::npos) return false;
        const size_t from = at + marker.size();
        const size_t last = detail::lastPathSeparator(name);
        if (last != Text::npos && last > from) {
            Text rest = name.substr(from, last - from);
            const char16_t separator = detail::joinSeparator(searchFolder);
            for (char16_t& c : rest) {
                if (detail::isPathSeparator(c)) c = separator;
            }
            folder = detail::PathName(searchFolder, rest);
        }
    }
    const Text found = FilesOrNew()->FileSearch(folder, detail::OnlyName(name), true);
    if (found.empty()) return false;
    name = found;
    return true;
}

void searchPicture(Text& name, const Text& searchFolder) {
    std::shared_ptr<kefFiles> f = FilesOrNew();
    if (!f->FileExist(name) && searchBelow(name, searchFolder, u"\\xrdata\\")) return;
    if (!f->FileExist(name) && searchBelow(name, searchFolder, u"\\kefdata\\")) return;
    if (!f->FileExist(name)) searchBelow(name, searchFolder, {});
}

// The picture a host's picture box or imaging control shows.
ObjectRef pictureOfControl(const ObjectRef& control) {
    if (!control) return {};
    const Text kind = LCase(control->typeName());
    if (kind == u"picturebox") return platform::com::invoke(control, u"Picture", platform::com::VbGet).toObject();
    if (kind == u"lead") return platform::com::invoke(control, u"GetPicture", platform::com::VbMethod).toObject();
    return {};
}

std::shared_ptr<platform::win::PictureBox> pictureBox(std::shared_ptr<WorkControls>& container) {
    container = workControls();
    auto box = container->WorkBox(1);
    box->ScaleMode(platform::win::vbPixels);
    box->AutoSize(true);
    return box;
}

// The filter draws the picture through the region of the pixels that are
// not of the transparent colour; true when the filter reports it drawn.
bool drawTransparent(IStdGraphFilter& filter, Long dc, const ObjectRef& picture, Long colour, Long x, Long y,
                     Long width, Long height) {
    std::shared_ptr<WorkControls> container;
    auto box = pictureBox(container);
    box->Picture(picture);
    box->Picture(box->Image());
    const imaging::StdPicture* bitmap = imaging::PictureOf(box->Picture());
    const float boxWidth = box->ScaleWidth(), boxHeight = box->ScaleHeight();
    Long region = 0;
    vlkClipRegion clip;
    clip.GetClipRegionByColor(bitmap ? bitmap->Handle() : 0, detail::LongFromDc(box->hDC()), colour,
                              static_cast<float>(width) / boxWidth, static_cast<float>(height) / boxHeight, x, y,
                              &region);
    // Nothing but the transparent colour: there is nothing to draw, and no
    // region must not mean no clipping.
    if (region == 0) return true;
    // The clipping ends and the region goes also when the filter raises.
    struct Clipped {
        gdi::HDC dc;
        gdi::HRGN rgn;
        ~Clipped() {
            gdi::SelectClipRgn(dc, nullptr);
            gdi::DeleteObject(rgn);
        }
    } clipped{gdi::dcFromHandle(dc), detail::HandleFromLong<gdi::HRGN>(region)};
    gdi::SelectClipRgn(clipped.dc, clipped.rgn);
    return filter.PrintToDC(dc, x, y, width, height, picture) == GraphFilterOK;
}

// Without a filter that drew it: the picture box's image stretched onto the
// target.
void drawThroughBox(Long dc, const ObjectRef& picture, Long x, Long y, Long width, Long height) {
    std::shared_ptr<WorkControls> container;
    auto box = pictureBox(container);
    box->Picture(picture);
    if (emptyPicture(picture)) return;
    const int sourceWidth = static_cast<int>(box->ScaleWidth()), sourceHeight = static_cast<int>(box->ScaleHeight());
    gdi::StretchBlt(gdi::dcFromHandle(dc), x, y, width, height, box->hDC(), 0, 0, sourceWidth, sourceHeight,
                    gdi::SRCCOPY);
}

}  // namespace

namespace detail {

IStdGraphFilter* EnsureGraphicsFilter() {
    PrinterModule& module = printers();
    if (!module.graphicsFilter) {
        try {
            // Asked for again on every picture while it is missing.
            if (const ObjectRef filter = platform::com::CreateObjectIfAvailable(GraphicsFilterProgID))
                module.graphicsFilter = platform::com::queryInterface<IStdGraphFilter>(filter);
        } catch (const platform::Error&) {
            // No imaging library: picture files load without the filter.
        }
    }
    return module.graphicsFilter.get();
}

gdi::HMETAFILE LoadPlaceableMetafile(const Text& path, Long& width, Long& height) {
    int w = 0, h = 0;
    gdi::HMETAFILE mf = gdi::ReadPlaceableMetaFile(path, &w, &h);
    if (mf) {
        width = w;
        height = h;
    }
    return mf;
}

void KeepPicturesBetweenCalls(PrinterEngine& engine) { trimPictures(engine.pictureCache, PicturesKeptBetweenCalls); }

void ResolvePictureName(Text& name) {
    const Text lower = LCase(name);
    if (platform::Like(lower, u"\\\\*\\*") || platform::Like(lower, u"?:\\*") || platform::Like(lower, u"*://*.*/*") ||
        startsWith(lower, u"/")) {
        return;
    }
    const Text trimmed = platform::Trim(lower);
    const Text word = trimmed.substr(0, trimmed.find(u' '));
    if (word != u"dealerlogo") return;
    Text folder = RegistryOrNew()->GetMyValue(u"UserLogos");
    const Text found = FilesOrNew()->FileSearch(folder, u"logo.*", false);
    if (!found.empty()) name = found;
}

}  // namespace detail

void DrawPictureCell(CellDrawing& d) {
    Text& name = d.text;
    if (name.empty()) return;
    const Text ending = LCase(name.size() >= 4 ? name.substr(name.size() - 4) : name);
    bool metafile = ending == u".wmf" || ending == u".emf";
    PictureProperties p(d.record);
    if (p.source == u"file" && (startsWith(name, u"http:") || startsWith(name, u"https:"))) p.source = u"event";

    const Long dc = d.dc;
    const gdi::HDC target = gdi::dcFromHandle(dc);
    LoadedPicture loaded;
    // The filter as the picture file was loaded, asked once per cell.
    std::optional<IStdGraphFilter*> loadingFilter;
    if (p.source == u"file") {
        detail::ResolvePictureName(name);
        name = GenericOrNew()->RelativePathToRealPath(name, true);
        const Text& searchFolder = d.engine.dataPath;
        if (ReadSettingBool(u"search for unknown pictures", false) && !searchFolder.empty())
            searchPicture(name, searchFolder);
        if (!FilesOrNew()->FileExist(name)) return;

        if (metafile) {
            loaded.emf = gdi::GetEnhMetaFile(name);
            if (!loaded.emf) {
                gdi::HMETAFILE mf = gdi::GetMetaFile(name);
                if (!mf) {
                    Long width = 0, height = 0;
                    mf = detail::LoadPlaceableMetafile(name, width, height);
                    if (mf && !ReadSettingBool(u"DontUseAPMHeader", false) && (p.dx < 1 || p.dy < 1)) {
                        p.dx = width == 0 ? -1 : width;
                        p.dy = height == 0 ? -1 : height;
                    }
                }
                if (mf) loaded.emf = enhancedFrom(mf, target);
            }
        } else {
            platform::files::FindData file;
            const bool known = platform::files::findFirstFile(name, file);
            IStdGraphFilter* filter = detail::EnsureGraphicsFilter();
            loadingFilter = filter;
            if (known) loaded.picture = cachedPicture(d.engine, name, file, filter != nullptr);
            if (!loaded.picture) {
                if (filter) {
                    Text path = name;
                    try {
                        loaded.picture = filter->LoadPicture(path, nullptr);
                    } catch (const platform::Error&) {
                        loaded.picture = {};
                    }
                }
                if (emptyPicture(loaded.picture)) loaded.picture = systemPicture(name);
                if (known && !emptyPicture(loaded.picture))
                    rememberPicture(d.engine, name, file, filter != nullptr, loaded.picture);
            }
        }
        if (loaded.empty()) {
            metafile = false;
            if (loaded.emf) {
                gdi::DeleteEnhMetaFile(loaded.emf);
                loaded.emf = nullptr;
            }
            loaded.picture = systemPicture(name);
            if (emptyPicture(loaded.picture)) return;
        }
    } else if (p.source == u"event") {
        ObjectRef control;
        d.printer.events().raise(&__kefPrinter::GetPictureBox, name, control);
        loaded.picture = pictureOfControl(control);
        if (emptyPicture(loaded.picture)) return;
    }

    // Position, in device units of the target.
    Long x = d.rect.left, y = d.rect.top;
    const Long x2 = d.rect.right, y2 = d.rect.bottom;
    if (p.x1 > 1) {
        Long dx = p.x1, dy = 0;
        d.engine.logicalToDevice(target, dx, dy);
        x = AddChecked(x, dx);
    }
    if (p.y1 > 1) {
        Long dx = 0, dy = detail::NegChecked(p.y1);
        d.engine.logicalToDevice(target, dx, dy);
        y = AddChecked(y, dy);
    }

    // Size.
    Long width = 1, height = 1;
    if (p.dx < 1 || p.dy < 1) {
        if (loaded.emf) {
            uint8_t bytes[EmfHeaderBytes] = {};
            if (gdi::GetEnhMetaFileHeader(loaded.emf, EmfHeaderBytes, bytes) < EmfHeaderBytes) {
                gdi::DeleteEnhMetaFile(loaded.emf);
                loaded.emf = nullptr;
            } else {
                const gdi::SIZEL millimetres = sizeAt(bytes, offsetof(gdi::ENHMETAHEADER, szlMillimeters));
                const gdi::SIZEL pixels = sizeAt(bytes, offsetof(gdi::ENHMETAHEADER, szlDevice));
                if (millimetres.cx > 0 && millimetres.cy > 0) {
                    width = millimetres.cx;
                    height = millimetres.cy;
                } else if (pixels.cx > 0 && pixels.cy > 0) {
                    width = pixels.cx;
                    height = pixels.cy;
                }
            }
        } else if (const imaging::StdPicture* picture = loaded.stdPicture()) {
            if (picture->Width() > 0 && picture->Height() > 0) {
                width = picture->Width();
                height = picture->Height();
            }
        }
    } else {
        while (p.dx > 10000 || p.dy > 10000) {
            p.dx /= 10;
            p.dy /= 10;
        }
        width = p.dx;
        height = p.dy;
        d.engine.logicalToDevice(target, width, height);
        height = std::abs(height);
    }

    if (p.stretch) {
        const Long roomX = SubChecked(x2, x), roomY = SubChecked(y2, y);
        if (!p.fixRatio) {
            width = roomX;
            height = roomY;
        } else if (roomX > 0 && roomY > 0) {
            const double ratio = std::min(static_cast<double>(roomX) / width, static_cast<double>(roomY) / height);
            width = platform::CLng(width * ratio);
            height = platform::CLng(height * ratio);
        }
    }

    if (p.align != 0) {
        switch (p.align & hcaMask) {
        case hcaRight: x = SubChecked(x2, width); break;
        case hcaCenter: x = AddChecked(x, SubChecked(SubChecked(x2, x), width) / 2); break;
        default: break;
        }
        switch (p.align & vcaMask) {
        case vcaBottom: y = SubChecked(y2, height); break;
        case vcaCenter: y = AddChecked(y, SubChecked(SubChecked(y2, y), height) / 2); break;
        default: break;
        }
    }

    const Long right = AddChecked(x, width), bottom = AddChecked(y, height);
    if (loaded.emf) {
        const gdi::RECT frame{x, y, right, bottom};
        gdi::PlayEnhMetaFile(target, loaded.emf, &frame);
    } else {
        IStdGraphFilter* filter = loadingFilter.value_or(nullptr);
        if (!loadingFilter) {
            try {
                filter = detail::EnsureGraphicsFilter();
            } catch (...) {
            }
        }
        bool drawn = false;
        if (filter) {
            if (!p.transparent.empty()) {
                const Long colour = platform::CLng(CorrectDBL(p.transparent));
                drawn = drawTransparent(*filter, dc, loaded.picture, colour, x, y, width, height);
            } else {
                drawn = filter->PrintToDC(dc, x, y, width, height, loaded.picture) == GraphFilterOK;
            }
        }
        if (!drawn) drawThroughBox(dc, loaded.picture, x, y, width, height);
    }

    Long left = x, top = y, rightEdge = right, bottomEdge = bottom;
    d.engine.deviceToLogical(target, left, top);
    d.engine.deviceToLogical(target, rightEdge, bottomEdge);
    d.engine.lastEffectivePrintRect = {left, top, rightEdge, bottomEdge};
}

#ifdef VLK_TESTING
void testhooks::drawPictureCell(kefPrinter& printer, const Text& record, Text& name, gdi::RECT rect, Long dc,
                                gdi::RECT& effective) {
    PrinterEngine engine(printer);
    engine.dataPath = gen().XRDataPath;
    engine.lastEffectivePrintRect = effective;
    const detail::RenderPage page(record);
    CellDrawing drawing{printer, engine, page.top(), name, rect, dc, rect};
    DrawPictureCell(drawing);
    effective = engine.lastEffectivePrintRect;
}

void testhooks::resolvePictureName(Text& name) { detail::ResolvePictureName(name); }

bool testhooks::loadPlaceableMetafile(const Text& path, Long& width, Long& height) {
    gdi::HMETAFILE mf = detail::LoadPlaceableMetafile(path, width, height);
    if (mf) gdi::DeleteMetaFile(mf);
    return mf != nullptr;
}
#endif  // VLK_TESTING

}  // namespace vlkGen
