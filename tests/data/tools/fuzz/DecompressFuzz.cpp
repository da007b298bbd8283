// Compressed data comes from servers and files: the decompressor must take
// any bytes as gzip, tagged or plain zlib input, refuse lengths above its
// limit, and hand back only data that really unpacked to the stated length.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>

#include "src/data/tools/vlkCompGZIP.h"

using namespace vlkData;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

// The first byte picks the reading: even, the data as it stands (gzip or
// tagged); odd, a plain zlib stream whose length is the next two bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    vlkCompGZIP gz;
    Bytes in;
    Long originalSize = -1;
    if (data[0] % 2 == 0) {
        in.assign(data + 1, data + size);
    } else {
        if (size < 3) return 0;
        originalSize = data[1] | Long(data[2]) << 8;
        in.assign(data + 3, data + size);
    }
    const Bytes given = in;
    Bytes out;
    Long error = 0;
    const bool ok = gz.ZDecompressByteArray(in, out, error, originalSize);
    check(ok == (error == 0));
    if (!ok || given.empty()) return 0;
    check(out.size() <= size_t(vlkCompGZIP::MaxOriginalSize));
    const bool gzip = given.size() > 2 && given[0] == 0x1F && given[1] == 0x8B;
    if (originalSize >= 0 && !gzip) check(out.size() == size_t(originalSize));
    if (gzip) {
        const Byte* trailer = given.data() + given.size() - 8;
        const uint32_t crc = trailer[0] | uint32_t(trailer[1]) << 8 | uint32_t(trailer[2]) << 16 | uint32_t(trailer[3]) << 24;
        check(crc32(0, out.data(), static_cast<uInt>(out.size())) == crc);
    }
    // What came out goes back in and out again unchanged.
    Bytes packed, back;
    bool asGzip = gzip;
    check(gz.ZCompressByteArray(out, packed, 1, error, !asGzip, asGzip) || out.empty());
    if (!out.empty()) {
        check(gz.ZDecompressByteArray(packed, back, error));
        check(back == out);
    }
    return 0;
}
