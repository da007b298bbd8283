// Device-independent bitmaps (BMP files, the DIBs inside icons and
// metafiles) at every depth, with RLE and bit-field pixels, and the icon and
// cursor files built on them.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/imaging/ImagingInternal.h"

namespace platform::imaging::detail {
namespace {

constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5,
                   BI_ALPHABITFIELDS = 6;

// One channel of a bit-field pixel, scaled to eight bits.
struct Field {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Field(uint32_t m = 0) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
    }
    uint32_t get(uint32_t p) const {
        if (!mask) return 0;
        uint32_t v = (p & mask) >> shift;
        if (bits >= 8) return v >> (bits - 8);
        // Full scale stays full scale: 5 bits of 31 give 255.
        const uint32_t top = (1u << bits) - 1;
        return (v * 255 + top / 2) / top;
    }
};

struct Header {
    int width = 0, height = 0, bitCount = 0;
    bool topDown = false;
    uint32_t compression = BI_RGB;
    uint32_t headerSize = 0;
    uint32_t colorsUsed = 0;
    uint32_t masks[4] = {0, 0, 0, 0};
    bool hasMasks = false;
    size_t paletteOffset = 0;
    int paletteEntrySize = 4;
};

Header readHeader(const Reader& r) {
    Header h;
    h.headerSize = r.u32(0);
    if (h.headerSize == 12) {
        h.width = r.u16(4);
        h.height = r.s16(6);
        h.bitCount = r.u16(10);
        h.paletteEntrySize = 3;
    } else if (h.headerSize >= 40 && h.headerSize <= 0x10000) {
        r.slice(0, h.headerSize);
        h.width = r.s32(4);
        h.height = r.s32(8);
        h.bitCount = r.u16(14);
        h.compression = r.u32(16);
        h.colorsUsed = r.u32(32);
        if (h.headerSize >= 52) {
            for (int i = 0; i < 3; ++i) h.masks[i] = r.u32(40 + 4 * i);
            h.hasMasks = true;
        }
        if (h.headerSize >= 56) h.masks[3] = r.u32(52);
    } else {
        bad();
    }
    h.paletteOffset = h.headerSize;
    if (h.headerSize == 40 && (h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS)) {
        int n = h.compression == BI_ALPHABITFIELDS ? 4 : 3;
        for (int i = 0; i < n; ++i) h.masks[i] = r.u32(40 + 4 * size_t(i));
        h.hasMasks = true;
        h.paletteOffset += 4 * size_t(n);
    }
    if (h.height < 0) {
        if (h.height == INT32_MIN) bad();
        h.topDown = true;
        h.height = -h.height;
    }
    return h;
}

std::vector<uint32_t> readPalette(const Reader& r, const Header& h) {
    std::vector<uint32_t> palette;
    if (h.bitCount > 8) return palette;
    size_t max = size_t(1) << h.bitCount;
    size_t n = h.colorsUsed ? std::min<size_t>(h.colorsUsed, max) : max;
    if (h.headerSize == 12) n = max;
    palette.assign(max, 0);
    for (size_t i = 0; i < n; ++i) {
        size_t o = h.paletteOffset + i * size_t(h.paletteEntrySize);
        if (!r.has(o, 3)) {
            // A palette cut short: what is there counts, the rest is black.
            if (i == 0) bad();
            break;
        }
        palette[i] = uint32_t(r.u8(o + 2)) << 16 | uint32_t(r.u8(o + 1)) << 8 | r.u8(o);
    }
    return palette;
}

size_t paletteBytes(const Header& h) {
    if (h.headerSize == 12) return h.bitCount <= 8 ? (size_t(3) << h.bitCount) : 0;
    size_t n = h.colorsUsed;
    if (h.bitCount <= 8 && (n == 0 || n > (size_t(1) << h.bitCount))) n = size_t(1) << h.bitCount;
    return std::min<size_t>(n, 1 << 16) * 4;
}

// Run-length pixels: pairs of count and index, escapes for end of line,
// end of picture, a jump and literal runs. Rows grow upwards.
void decodeRle(const Reader& bits, const Header& h, const std::vector<uint32_t>& palette, Raster& out) {
    const bool four = h.compression == BI_RLE4;
    for (int y = 0; y < out.height(); ++y) std::fill_n(out.row(y), out.width(), palette[0]);
    int x = 0, y = 0;
    size_t i = 0;
    auto put = [&](int index) {
        if (x < h.width && y < h.height) out.row(h.height - 1 - y)[x] = palette[size_t(index) % palette.size()];
        ++x;
    };
    while (bits.has(i, 2)) {
        int count = bits.u8(i), value = bits.u8(i + 1);
        i += 2;
        if (count > 0) {
            for (int k = 0; k < count; ++k) put(four ? (k & 1 ? value & 0xF : value >> 4) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            break;
        } else if (value == 2) {  // jump
            x += bits.u8(i);
            y += bits.u8(i + 1);
            i += 2;
        } else {  // a literal run, padded to a 16-bit boundary
            size_t bytes = four ? (size_t(value) + 1) / 2 : size_t(value);
            Bytes run = bits.slice(i, bytes);
            for (int k = 0; k < value; ++k) put(four ? (k & 1 ? run[size_t(k) / 2] & 0xF : run[size_t(k) / 2] >> 4) : run[size_t(k)]);
            i += (bytes + 1) & ~size_t(1);
        }
        if (y >= h.height) break;
    }
}

void decodeRows(Bytes data, const Header& h, const std::vector<uint32_t>& palette, Raster& out,
                bool iconAlpha) {
    const size_t stride = (size_t(h.width) * h.bitCount + 31) / 32 * 4;
    if (data.size() / stride < size_t(out.height())) bad();
    Field f[4];
    if (h.bitCount == 16 || h.bitCount == 32) {
        uint32_t m[4];
        if (h.hasMasks && (h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS)) {
            std::copy(h.masks, h.masks + 4, m);
        } else if (h.bitCount == 16) {
            m[0] = 0x7C00; m[1] = 0x03E0; m[2] = 0x001F; m[3] = 0;
        } else {
            m[0] = 0xFF0000; m[1] = 0xFF00; m[2] = 0xFF; m[3] = iconAlpha ? 0xFF000000 : 0;
        }
        // The classic loader takes no alpha from a bitmap file.
        if (!iconAlpha && h.compression != BI_ALPHABITFIELDS) m[3] = 0;
        for (int i = 0; i < 4; ++i) f[i] = Field(m[i]);
    }
    bool anyAlpha = false;
    for (int y = 0; y < out.height(); ++y) {
        const uint8_t* src = data.data() + size_t(h.topDown ? y : out.height() - 1 - y) * stride;
        uint32_t* dst = out.row(y);
        for (int x = 0; x < h.width; ++x) {
            switch (h.bitCount) {
            case 1: dst[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 2: dst[x] = palette[(src[x >> 2] >> (6 - 2 * (x & 3))) & 3]; break;
            case 4: dst[x] = palette[(src[x >> 1] >> (x & 1 ? 0 : 4)) & 0xF]; break;
            case 8: dst[x] = palette[src[x]]; break;
            case 24: dst[x] = uint32_t(src[3 * x + 2]) << 16 | uint32_t(src[3 * x + 1]) << 8 | src[3 * x]; break;
            case 16:
            case 32: {
                uint32_t p = h.bitCount == 16 ? uint32_t(src[2 * x] | src[2 * x + 1] << 8)
                                              : uint32_t(src[4 * x]) | uint32_t(src[4 * x + 1]) << 8 |
                                                    uint32_t(src[4 * x + 2]) << 16 | uint32_t(src[4 * x + 3]) << 24;
                dst[x] = f[0].get(p) << 16 | f[1].get(p) << 8 | f[2].get(p);
                if (f[3].mask) {
                    uint8_t a = uint8_t(f[3].get(p));
                    if (a) anyAlpha = true;
                    out.alphaRow(y)[x] = a;
                }
                break;
            }
            default: bad();
            }
        }
    }
    // An alpha channel of zeros is a 32-bit picture without alpha.
    if (f[3].mask && !anyAlpha)
        for (int y = 0; y < out.height(); ++y) std::fill_n(out.alphaRow(y), out.width(), 255);
}

bool validDepth(const Header& h) {
    switch (h.compression) {
    case BI_RGB: return h.bitCount == 1 || h.bitCount == 2 || h.bitCount == 4 || h.bitCount == 8 ||
                        h.bitCount == 16 || h.bitCount == 24 || h.bitCount == 32;
    case BI_RLE8: return h.bitCount == 8 && !h.topDown;
    case BI_RLE4: return h.bitCount == 4 && !h.topDown;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS: return h.bitCount == 16 || h.bitCount == 32;
    case BI_JPEG:
    case BI_PNG: return true;
    default: return false;
    }
}

}  // namespace

Raster decodeDib(Bytes dib, bool iconHeight, size_t bitsOffset, Bytes separateBits) {
    Reader r(dib);
    Header h = readHeader(r);
    if (iconHeight) {
        if (h.topDown) bad();
        h.height /= 2;
    }
    if (h.width <= 0 || h.height <= 0 || !validDepth(h)) bad();
    if (!bitsOffset) bitsOffset = h.paletteOffset + paletteBytes(h);
    Bytes bits = separateBits.empty() ? r.from(bitsOffset) : separateBits;
    if (h.compression == BI_JPEG) return decodeJpeg(bits);
    if (h.compression == BI_PNG) return decodePng(bits);
    auto palette = readPalette(r, h);
    if (h.bitCount <= 8 && palette.empty()) bad();
    const size_t stride = (size_t(h.width) * h.bitCount + 31) / 32 * 4;
    // Uncompressed pixels must all be there before anything is allocated.
    if (h.compression != BI_RLE4 && h.compression != BI_RLE8 && bits.size() / stride < size_t(h.height)) bad();
    Raster out(h.width, h.height);
    if (h.compression == BI_RLE4 || h.compression == BI_RLE8) {
        decodeRle(Reader(bits), h, palette, out);
    } else {
        decodeRows(bits, h, palette, out, iconHeight);
    }
    if (iconHeight && !out.hasAlpha()) {
        // The AND mask follows the colours: set bits show the background.
        const size_t maskStride = (size_t(h.width) + 31) / 32 * 4;
        const size_t colourBytes = stride * size_t(h.height);
        if (bits.size() >= colourBytes && (bits.size() - colourBytes) / maskStride >= size_t(h.height)) {
            const uint8_t* mask = bits.data() + colourBytes;
            for (int y = 0; y < h.height; ++y) {
                const uint8_t* m = mask + size_t(h.height - 1 - y) * maskStride;
                for (int x = 0; x < h.width; ++x)
                    if ((m[x >> 3] >> (7 - (x & 7))) & 1) out.alphaRow(y)[x] = 0;
            }
        }
    }
    return out;
}

Raster decodeBmp(Bytes file) {
    Reader r(file);
    if (r.u16(0) != 0x4D42) bad();  // "BM"
    const uint32_t offBits = r.u32(10);
    Bytes dib = r.from(14);
    // The file header's offset counts from the file's start; a broken one
    // (0, or inside the headers) falls back to right after the palette.
    size_t bitsOffset = offBits > 14 && offBits <= file.size() ? offBits - 14 : 0;
    if (bitsOffset && bitsOffset < Reader(dib).u32(0)) bitsOffset = 0;
    return decodeDib(dib, false, bitsOffset);
}

namespace {

struct IconEntry {
    int width = 0, height = 0, bitCount = 0;
    int hotX = 0, hotY = 0;
    Bytes image;
};

// The image whose size is nearest to the asked one; an exact size wins,
// then the larger of two equally near, then the deeper colours.
const IconEntry& chooseIcon(const std::vector<IconEntry>& entries, int cx, int cy) {
    const IconEntry* best = nullptr;
    long bestScore = 0;
    for (const auto& e : entries) {
        long score = long(std::abs(e.width - cx) + std::abs(e.height - cy)) * 4096;
        if (e.width < cx || e.height < cy) score += 1024;
        score -= e.bitCount;
        if (!best || score < bestScore) {
            best = &e;
            bestScore = score;
        }
    }
    return *best;
}

}  // namespace

Picture loadIconFile(Bytes file, int cx, int cy) {
    Reader r(file);
    const uint16_t type = r.u16(2);
    const uint16_t count = r.u16(4);
    if (r.u16(0) != 0 || (type != 1 && type != 2) || count == 0) bad();
    std::vector<IconEntry> entries;
    for (size_t i = 0; i < count; ++i) {
        const size_t o = 6 + 16 * i;
        IconEntry e;
        e.width = r.u8(o) ? r.u8(o) : 256;
        e.height = r.u8(o + 1) ? r.u8(o + 1) : 256;
        if (type == 2) {
            e.hotX = r.u16(o + 4);
            e.hotY = r.u16(o + 6);
        } else {
            e.bitCount = r.u16(o + 6);
        }
        const uint32_t bytes = r.u32(o + 8), offset = r.u32(o + 12);
        if (!r.has(offset, bytes) || bytes < 8) continue;  // an entry past the end is passed over
        e.image = r.slice(offset, bytes);
        entries.push_back(e);
    }
    if (entries.empty()) bad();
    const IconEntry& e = chooseIcon(entries, cx > 0 ? cx : 32, cy > 0 ? cy : 32);
    static constexpr uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Raster image = std::equal(pngSignature, pngSignature + 8, e.image.begin()) ? decodePng(e.image)
                                                                               : decodeDib(e.image, true);
    image.alphaRow(0);  // an icon always has its mask
    const auto& alpha = image.alpha();
    // Where the mask shows the background the colour bitmap is black, so the
    // classic mask-then-XOR drawing leaves the background as it was.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (alpha[size_t(y) * image.width() + x] < 128) image.row(y)[x] = 0;
    image.finish();
    gdi::HBITMAP mask = maskFromAlpha(alpha, image.width(), image.height());
    auto colour = reinterpret_cast<gdi::HBITMAP>(gdi::detail::insertObject(image.bitmap()));
    gdi::ICONINFO info;
    info.fIcon = type == 1;
    info.xHotspot = gdi::DWORD(e.hotX);
    info.yHotspot = gdi::DWORD(e.hotY);
    info.hbmMask = mask;
    info.hbmColor = colour;
    gdi::HICON icon = gdi::CreateIconIndirect(&info);
    gdi::DeleteObject(mask);
    gdi::DeleteObject(colour);
    if (!icon) bad();
    return gdi::PictureFromIcon(icon);
}

}  // namespace platform::imaging::detail
