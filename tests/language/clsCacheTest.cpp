#include "src/language/clsCache.h"

#include <gtest/gtest.h>

#include <string>

using vlkLng::clsCache;
using platform::Text;

namespace {

Text nth(int i) { return u"text " + platform::fromUtf8(std::to_string(i)); }

}  // namespace

TEST(clsCache, EmptyCacheFindsNothing) {
    clsCache cache;
    bool found = true;
    EXPECT_EQ(cache.TranslatedString(u"Preis", u"vlkLngDE", found), u"Preis");
    EXPECT_FALSE(found);
    EXPECT_EQ(cache.nextPosition(), -1);
}

TEST(clsCache, HitIgnoresCaseOfTextAndLanguage) {
    clsCache cache;
    cache.AddString(u"Preis", u"vlkLngDE", u"Price");
    bool found = false;
    EXPECT_EQ(cache.TranslatedString(u"PREIS", u"VLKLNGDE", found), u"Price");
    EXPECT_TRUE(found);
    EXPECT_EQ(cache.TranslatedString(u"Preis", u"vlkLngEN", found), u"Preis");
    EXPECT_FALSE(found);
}

TEST(clsCache, TwentyFirstEntryOverwritesSlotZero) {
    clsCache cache;
    for (int i = 0; i < 20; ++i) cache.AddString(nth(i), u"vlkLngDE", nth(i) + u" en");
    EXPECT_EQ(cache.nextPosition(), 0);
    cache.AddString(nth(20), u"vlkLngDE", nth(20) + u" en");
    EXPECT_EQ(cache.slot(0).text, nth(20));
    EXPECT_EQ(cache.slot(1).text, nth(1));
    EXPECT_EQ(cache.nextPosition(), 1);
    bool found = true;
    cache.TranslatedString(nth(0), u"vlkLngDE", found);
    EXPECT_FALSE(found) << "the oldest translation is gone";
}

TEST(clsCache, HitMovesTheWritePositionBehindIt) {
    clsCache cache;
    for (int i = 0; i < 20; ++i) cache.AddString(nth(i), u"vlkLngDE", nth(i) + u" en");
    bool found = false;
    EXPECT_EQ(cache.TranslatedString(nth(5), u"vlkLngDE", found), nth(5) + u" en");
    ASSERT_TRUE(found);
    EXPECT_EQ(cache.nextPosition(), 6);
    cache.AddString(u"new", u"vlkLngDE", u"neu");
    EXPECT_EQ(cache.slot(6).text, u"new");
    EXPECT_EQ(cache.slot(5).text, nth(5));
    // A hit on the last slot wraps the position to 0.
    cache.TranslatedString(nth(19), u"vlkLngDE", found);
    EXPECT_EQ(cache.nextPosition(), 0);
}
