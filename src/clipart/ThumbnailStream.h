#pragma once
// The thumbnail kept in a picture's stream "PCache.<w>.<h>": a header of
// ours, then the cell's picture as a 24-bit bottom-up BMP of exactly w by h
// pixels. The header ties the thumbnail to the picture's size and
// modification time, so a changed picture is thumbnailed anew.
//
// Header (little-endian): "VTHC", version 1 (16 bits), 0 (16 bits), the
// picture's size (64 bits), its modification time in seconds (64 bits,
// signed) and nanoseconds (32 bits), the thumbnail's length (32 bits).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vlkClprt/Api.h"

namespace vlkClprt {

struct PictureStamp {
    uint64_t size = 0;
    int64_t seconds = 0;
    uint32_t nanoseconds = 0;
};

constexpr size_t ThumbnailHeaderSize = 32;

// Bytes of a BMP of w by h pixels at 24 bits, and of the whole stream: what
// a reader may take at most. 0 for a size no cell has.
VLKCLPRT_API size_t ThumbnailBmpSize(int width, int height);
VLKCLPRT_API size_t ThumbnailStreamLimit(int width, int height);

// The BMP of a stream whose header matches the picture and whose BMP is
// well formed at exactly that size; nothing otherwise.
VLKCLPRT_API std::optional<std::string_view> ThumbnailFromStream(std::string_view stream, int width, int height,
                                                                 const PictureStamp& picture);
// The stream for a BMP made by EncodeThumbnailBmp.
VLKCLPRT_API std::string MakeThumbnailStream(std::string_view bmp, const PictureStamp& picture);
// A 24-bit bottom-up BMP of top-down 0x00RRGGBB pixels; empty for a size
// no cell has or too few pixels.
VLKCLPRT_API std::string EncodeThumbnailBmp(const uint32_t* pixels, size_t count, int width, int height);

}  // namespace vlkClprt
