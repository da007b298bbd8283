#pragma once
// The picture gallery chooser of the editor's dialogs: the clip-art gallery
// when it can be made, else the gallery the user's settings name.
#include "vlkCellEd/Api.h"

namespace vlkCellEd {

// Lets the user pick a picture in a gallery, modally over iOwner. True when
// a gallery was reached: oPath then holds the chosen path, empty when the
// user chose nothing. False (oPath untouched) when no gallery could be made
// or the user left the error report.
bool ChooseGalleryPicture(Long iOwner, Text& oPath);

}  // namespace vlkCellEd
