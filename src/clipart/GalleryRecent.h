#pragma once
// The gallery's list of recently chosen pictures: values "recent0" (the
// newest) to "recent<maxRecent>" under the library settings' sub-key
// "ClipartGallery", shown as the children of the tree's node "recent".
#include "src/clipart/GalleryTree.h"

namespace vlk {
class vlkRegistry;
}

namespace vlkClprt {

// The settings' sub-key of the gallery, relative to the library settings.
inline constexpr platform::TextView GallerySettingsKey = u".\\ClipartGallery";
inline constexpr platform::TextView RecentRootKey = u"recent";

// Writes a text value below the gallery's sub-key.
VLKCLPRT_API void StoreGalleryText(vlk::vlkRegistry& settings, const Text& name, const Text& value);

// maxRecent, 0 or missing counting as 5.
VLKCLPRT_API Long RecentLength(vlk::vlkRegistry& settings);

// Adds the node "recent" (text recentText, images 1 and 2) at the end of the
// top level and a picture child for every stored path that names an
// existing file (files service: FileExist, OnlyName); empty values, missing
// files and keys already present are skipped. "recent" ends selected and
// expanded.
VLKCLPRT_API void InitRecent(platform::forms::TreeView& tree, vlk::vlkRegistry& settings, const ObjectRef& files,
                             const Text& recentText, const ChangeTextToAdd& changeText);

// Stores the chosen path as "recent0" and the children of "recent" after it,
// in their order, leaving an empty value where a child is the chosen path;
// writes maxRecent 5 when it was 0 or missing.
VLKCLPRT_API void SaveRecent(platform::forms::TreeView& tree, vlk::vlkRegistry& settings, const Text& chosen);

}  // namespace vlkClprt
