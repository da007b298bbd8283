// The codec's typed readers: the value conversions of the generic library
// over a field's value or a property.
#include <gtest/gtest.h>

#include "tests/gen/struc/StrucTestSupport.h"
#include "vlkGen/zofStruc.h"

namespace {

using platform::Long;
using platform::Text;

TEST(zofStruc, TypedReaders) {
    vlkGen::zofStruc codec;
    Text xml = u"<n CODE=\"L\" a=\"ja\" b=\"2,5\" c=\"3.5\" d=\"12,34567\" e=\"nein\">1.234,5</n>";
    const auto prop = [&](auto member, const char16_t* property) {
        Text name = u"n";
        Long start = 0, end = 0;
        return (codec.*member)(xml, name, property, start, end);
    };
    EXPECT_EQ(platform::toUtf8(prop(&vlkGen::zofStruc::ReadPropertyBool, u"a")), "True");
    EXPECT_EQ(platform::toUtf8(prop(&vlkGen::zofStruc::ReadPropertyBool, u"missing")), "False");
    EXPECT_EQ(platform::toUtf8(prop(&vlkGen::zofStruc::ReadPropertyBool, u"e")), "False");
    EXPECT_TRUE(prop(&vlkGen::zofStruc::ReadPropertyBool2, u"a"));
    EXPECT_EQ(prop(&vlkGen::zofStruc::ReadPropertyLng, u"b"), 2);  // halves to even
    EXPECT_EQ(prop(&vlkGen::zofStruc::ReadPropertyLng, u"c"), 4);
    EXPECT_DOUBLE_EQ(prop(&vlkGen::zofStruc::ReadPropertyDBL, u"b"), 2.5);
    EXPECT_EQ(platform::toUtf8(prop(&vlkGen::zofStruc::ReadPropertyValue, u"b")), "2.5");
    EXPECT_EQ(prop(&vlkGen::zofStruc::ReadPropertyCur, u"d").raw(), 123457);
    EXPECT_EQ(prop(&vlkGen::zofStruc::ReadPropertyLng, u"missing"), 0);

    Text name = u"missing";
    Long start = 0, end = 0;
    EXPECT_FALSE(codec.ReadFieldBoolean(xml, name, start, end));
    name = u"missing";
    EXPECT_EQ(platform::toUtf8(codec.ReadFieldValue(xml, name, start, end)), "0");

    Text set = vlkGen::test::sep(
        u"<FLDS CODE=\"L\" >EAN|NameOfTradeMark|NameOfProduct1|</FLDS>"
        u"<RS CODE=\"L\" >4006381333931||Soap|#</RS>");
    EXPECT_EQ(platform::toUtf8(codec.reccombine(set, u"NameOfTradeMark NameOfProduct1")), "Soap");
}

}  // namespace
