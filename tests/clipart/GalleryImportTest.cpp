// The gallery's import filter (with its NULs and the German padding) and the
// copy targets, which never leave the user's folder.
#include "src/clipart/GalleryImport.h"

#include <gtest/gtest.h>

#include <map>

using platform::Long;
using platform::Text;

TEST(GalleryImportTest, TheFilterPairsDescriptionsAndPatternsEndedByNuls) {
    const std::map<Long, Text> german = {
        {3736, u"Grafiken"},
        {3737, u"WMF-Datei    (*.wmf)"},
        {3738, u"TIFF-Datei   (*.tif)"},
        {3739, u"Bitmapdatei  (*.bmp)"},
        {3740, u"JPEG-Datei   (*.jp*)"},
        {3741, u"PNG-Datei    (*.png)"},
        {3742, u"alle Dateien (*.*)"},
    };
    const Text f = vlkClprt::ImportFilter([&](Long id) { return german.at(id); });
    const Text z(1, u'\0');
    EXPECT_EQ(f, u"Grafiken     (*.wmf;*.tif;*.bmp;*.jp*;*.png)" + z + u"*.wmf;*.tif;*.bmp;*.jp*;*.png" + z +
                     u"WMF-Datei    (*.wmf)" + z + u"*.wmf" + z + u"TIFF-Datei   (*.tif)" + z + u"*.tif" + z +
                     u"Bitmapdatei  (*.bmp)" + z + u"*.bmp" + z + u"JPEG-Datei   (*.jp*)" + z + u"*.jp*" + z +
                     u"PNG-Datei    (*.png)" + z + u"*.png" + z + u"alle Dateien (*.*)" + z + u"*.*" + z + z);
}

TEST(GalleryImportTest, TargetsKeepTheNameAndNeverLeaveTheFolder) {
    struct Case {
        Text folder, chosen;
        std::optional<Text> target;
    } cases[] = {
        {u"/home/u/ClipArt", u"/tmp/in/Logo.png", u"/home/u/ClipArt/Logo.png"},
        {u"/home/u/ClipArt/", u"/tmp/in/Logo.png", u"/home/u/ClipArt/Logo.png"},
        {u"C:\\Art", u"D:\\in\\Logo.png", u"C:\\Art\\Logo.png"},
        {u"/home/u/ClipArt", u"/tmp/in/a\\..\\..\\x.png", std::nullopt},  // a backslash in a native name
        {u"C:\\Art", u"D:\\in/../x.png", std::nullopt},
        {u"/home/u/ClipArt", u"/tmp/in/..", std::nullopt},
        {u"/home/u/ClipArt", u"/tmp/in/", std::nullopt},
        {u"", u"/tmp/in/Logo.png", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(vlkClprt::ImportTarget(c.folder, c.chosen), c.target);
}
