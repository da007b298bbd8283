#include "src/gen/ui/XpmPicture.h"

#include "platform/imaging/XpmPicture.h"

namespace vlkGen::detail {

platform::ObjectRef pictureFromXpm(const char* const* xpm) { return platform::imaging::PictureFromXpm(xpm); }

}  // namespace vlkGen::detail
