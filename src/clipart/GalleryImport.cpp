// The gallery's import filter and copy targets.
#include "src/clipart/GalleryImport.h"

namespace vlkClprt {

using namespace platform;

Text ImportFilter(const std::function<Text(Long)>& text) {
    const Text nul(1, u'\0');
    Text f = text(3736) + u"     (" + Text(ImportMask) + u")" + nul + Text(ImportMask) + nul;
    const char16_t* patterns[] = {u"*.wmf", u"*.tif", u"*.bmp", u"*.jp*", u"*.png", u"*.*"};
    for (Long i = 0; i < 6; ++i) f += text(3737 + i) + nul + patterns[i] + nul;
    return f + nul;
}

std::optional<Text> ImportTarget(const Text& folder, const Text& chosenPath) {
    // A native path's name follows its last "/"; a Windows path's its last "\".
    const bool native = chosenPath.starts_with(u'/');
    const size_t cut = chosenPath.rfind(native ? u'/' : u'\\');
    const Text name = cut == Text::npos ? chosenPath : chosenPath.substr(cut + 1);
    if (folder.empty() || name.empty() || name == u"." || name == u".." ||
        name.find_first_of(u"/\\") != Text::npos)
        return std::nullopt;
    const bool nativeFolder = folder.starts_with(u'/');
    const char16_t sep = nativeFolder ? u'/' : u'\\';
    return (folder.back() == sep ? folder : folder + sep) + name;
}

}  // namespace vlkClprt
