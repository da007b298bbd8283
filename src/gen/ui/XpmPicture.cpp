#include "src/gen/ui/XpmPicture.h"

#include <cstdint>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/imaging/StdPicture.h"
#include "platform/imaging/Xpm.h"

namespace vlkGen::detail {

namespace gdi = platform::gdi;
using platform::ObjectRef;

ObjectRef pictureFromXpm(const char* const* xpm) {
    const platform::imaging::XpmImage image = platform::imaging::ReadXpm(xpm);
    // The bitmap takes 0x00RRGGBB; transparent pixels come out black.
    std::vector<std::uint32_t> bits(image.argb.size());
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = image.argb[i] & 0xFFFFFFu;
    gdi::HBITMAP bitmap = gdi::CreateBitmap(image.width, image.height, 1, 32, bits.data());
    return platform::imaging::MakePicture(gdi::PictureFromBitmap(bitmap));
}

}  // namespace vlkGen::detail
