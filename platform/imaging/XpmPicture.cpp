#include "platform/imaging/XpmPicture.h"

#include <cstdint>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/imaging/StdPicture.h"
#include "platform/imaging/Xpm.h"

namespace platform::imaging {

ObjectRef PictureFromXpm(const char* const* xpm) {
    const XpmImage image = ReadXpm(xpm);
    // The bitmap takes 0x00RRGGBB.
    std::vector<std::uint32_t> bits(image.argb.size());
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = image.argb[i] & 0xFFFFFFu;
    gdi::HBITMAP bitmap = gdi::CreateBitmap(image.width, image.height, 1, 32, bits.data());
    return MakePicture(gdi::PictureFromBitmap(bitmap));
}

}  // namespace platform::imaging
