#include "src/gen/ui/XpmPicture.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/base/Error.h"
#include "platform/gdi/Gdi.h"
#include "platform/imaging/StdPicture.h"

namespace vlkGen::detail {

namespace gdi = platform::gdi;
using platform::ObjectRef;

namespace {

template <class T>
bool readNumber(const char*& p, T& value, int base = 10) {
    while (*p == ' ') ++p;
    const auto [end, ec] = std::from_chars(p, p + std::strlen(p), value, base);
    if (ec != std::errc()) return false;
    p = end;
    return true;
}

}  // namespace

ObjectRef pictureFromXpm(const char* const* xpm) {
    int width = 0, height = 0, colours = 0, perPixel = 0;
    const char* header = xpm[0];
    if (!readNumber(header, width) || !readNumber(header, height) || !readNumber(header, colours) ||
        !readNumber(header, perPixel) || perPixel != 1)
        platform::raise(platform::err::InvalidFileFormat);
    std::uint32_t palette[256] = {};
    for (int i = 1; i <= colours; ++i) {
        const char* hex = std::strstr(xpm[i] + 1, " c #");
        unsigned rgb = 0;
        if (!hex) platform::raise(platform::err::InvalidFileFormat);
        hex += 4;
        readNumber(hex, rgb, 16);
        palette[static_cast<unsigned char>(xpm[i][0])] = rgb;
    }
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const char* row = xpm[1 + colours + y];
        for (int x = 0; x < width; ++x)
            bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                palette[static_cast<unsigned char>(row[x])];
    }
    gdi::HBITMAP bitmap = gdi::CreateBitmap(width, height, 1, 32, bits.data());
    return platform::imaging::MakePicture(gdi::PictureFromBitmap(bitmap));
}

}  // namespace vlkGen::detail
