// The two delivered libraries, loaded as their callers load them.
#include <gtest/gtest.h>

#include "platform/base/Error.h"
#include "src/language/LanguageObjects.h"

using namespace vlkLng;

TEST(LanguageLibraries, EnglishFallsBackToTheGermanLibrary) {
    const auto en = createLanguageObject(u"vlkLngEN");
    Long id = 1895;
    EXPECT_EQ(en->GetString(id), u"Price");
    id = 3491;
    EXPECT_EQ(en->GetString(id), u"kein unterst\u00fctztes Kodierungs-Format");
    id = 4772;
    EXPECT_EQ(en->GetString(id), u"Preis 1");
    id = 99999;
    EXPECT_EQ(en->GetString(id), u"");
    EXPECT_EQ(en->TranslateString(u"W\u00e4hrung 2 ([*])", u"vlkLngDE"), u"Currency 2 ([*])");
}

TEST(LanguageLibraries, GermanLibrary) {
    const auto de = createLanguageObject(u"VLKLNGDE");
    Long id = 1895;
    EXPECT_EQ(de->GetString(id), u"Preis");
    id = 99999;
    EXPECT_EQ(de->GetString(id), u"");
    EXPECT_EQ(de->TranslateString(u"Price", u"vlkLngEN"), u"Preis");
}

TEST(LanguageLibraries, UndeliveredLibraryCannotBeCreated) {
    try {
        createLanguageObject(u"vlklngnl");
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), 429);
    }
}
