// The thumbnail stream's header and its strict BMP check: a stream may come
// from anyone who can write the folder, so nothing in it is trusted beyond
// what is checked here.
#include "src/clipart/ThumbnailStream.h"

#include <cstring>

namespace vlkClprt {

namespace {

constexpr char Magic[4] = {'V', 'T', 'H', 'C'};
constexpr uint16_t Version = 1;
constexpr size_t BmpHeaders = 14 + 40;
// Cells are small; the bound keeps every size computation far from overflow.
constexpr int MaxSide = 4096;

void put(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

uint64_t get(std::string_view in, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uint8_t(in[at + size_t(i)]);
    return v;
}

size_t rowBytes(int width) { return (size_t(width) * 3 + 3) & ~size_t(3); }

bool validSize(int width, int height) { return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide; }

}  // namespace

size_t ThumbnailBmpSize(int width, int height) {
    return validSize(width, height) ? BmpHeaders + rowBytes(width) * size_t(height) : 0;
}

size_t ThumbnailStreamLimit(int width, int height) {
    const size_t bmp = ThumbnailBmpSize(width, height);
    return bmp ? ThumbnailHeaderSize + bmp : 0;
}

std::optional<std::string_view> ThumbnailFromStream(std::string_view stream, int width, int height,
                                                    const PictureStamp& picture) {
    const size_t bmpSize = ThumbnailBmpSize(width, height);
    if (bmpSize == 0 || stream.size() != ThumbnailHeaderSize + bmpSize) return std::nullopt;
    if (std::memcmp(stream.data(), Magic, sizeof Magic) != 0 || get(stream, 4, 2) != Version || get(stream, 6, 2) != 0)
        return std::nullopt;
    if (get(stream, 8, 8) != picture.size || int64_t(get(stream, 16, 8)) != picture.seconds ||
        get(stream, 24, 4) != picture.nanoseconds || get(stream, 28, 4) != bmpSize)
        return std::nullopt;
    const std::string_view bmp = stream.substr(ThumbnailHeaderSize);
    // BITMAPFILEHEADER and BITMAPINFOHEADER of exactly the cell's picture.
    if (bmp[0] != 'B' || bmp[1] != 'M' || get(bmp, 2, 4) != bmpSize || get(bmp, 10, 4) != BmpHeaders ||
        get(bmp, 14, 4) != 40 || int32_t(get(bmp, 18, 4)) != width || int32_t(get(bmp, 22, 4)) != height ||
        get(bmp, 26, 2) != 1 || get(bmp, 28, 2) != 24 || get(bmp, 30, 4) != 0)
        return std::nullopt;
    return bmp;
}

std::string MakeThumbnailStream(std::string_view bmp, const PictureStamp& picture) {
    std::string out(Magic, sizeof Magic);
    put(out, Version, 2);
    put(out, 0, 2);
    put(out, picture.size, 8);
    put(out, uint64_t(picture.seconds), 8);
    put(out, picture.nanoseconds, 4);
    put(out, bmp.size(), 4);
    out.append(bmp);
    return out;
}

std::string EncodeThumbnailBmp(const uint32_t* pixels, size_t count, int width, int height) {
    const size_t total = ThumbnailBmpSize(width, height);
    if (total == 0 || count < size_t(width) * size_t(height)) return {};
    std::string out;
    out.reserve(total);
    out += "BM";
    put(out, total, 4);
    put(out, 0, 4);
    put(out, BmpHeaders, 4);
    put(out, 40, 4);
    put(out, uint32_t(width), 4);
    put(out, uint32_t(height), 4);
    put(out, 1, 2);
    put(out, 24, 2);
    put(out, 0, 4);
    put(out, rowBytes(width) * size_t(height), 4);
    put(out, 3780, 4);  // 96 dots per inch
    put(out, 3780, 4);
    put(out, 0, 4);
    put(out, 0, 4);
    const size_t pad = rowBytes(width) - size_t(width) * 3;
    for (int y = height - 1; y >= 0; --y) {
        const uint32_t* row = pixels + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            out.push_back(char(row[x] & 0xFF));
            out.push_back(char((row[x] >> 8) & 0xFF));
            out.push_back(char((row[x] >> 16) & 0xFF));
        }
        out.append(pad, '\0');
    }
    return out;
}

}  // namespace vlkClprt
