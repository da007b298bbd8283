// Protected and hashed fields: the road of a field through the compression
// container, the crypt block and Base64, its key name, the integrity hash,
// and byte-array fields.
#include <gtest/gtest.h>

#include "src/gen/crypt/Base64Bridge.h"
#include "src/gen/crypt/CryptBlock.h"
#include "src/gen/struc/StrucText.h"
#include "tests/gen/struc/StrucTestSupport.h"

namespace vlkGen::detail {
namespace {

using platform::Bytes;
using platform::Text;
using test::show;

TEST(StrucProtection, WrittenTexts) {
    struct Case {
        const char16_t* value;
        Long crypt;
        Long code;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"a<b c", 0, 6, u"<v CODE=\"X\" >a&lt;b&#032;c</v>"},
        {u"", 8, 1, u"<v CRYPT=\"E\" CODE=\"B\" >"},  // a prefix: the container follows
        {u"", 7, 1, u"<v CRYPT=\"F\" CODE=\"B\" >"},
        {u"", 8, 7, u"<v CRYPT=\"E\" CODE=\"L\" >"},
    };
    const CodecSettings codec;
    for (const auto& c : cases) {
        Text text;
        WriteField(codec, text, u"v", c.value, c.crypt, c.code);
        EXPECT_EQ(show(text.substr(0, Text(c.expected).size())), show(c.expected)) << show(text);
    }
}

TEST(StrucProtection, RoadOfAProtectedField) {
    // Container, crypt block, Base64 in this order; read back in reverse.
    const CodecSettings codec;
    const Text value = u"Price 12,50 \u20AC & more";
    Text text;
    WriteField(codec, text, u"content", value, 7, 1);
    const Text stored = resourceBase64Code(Crypt(value, false, u"", deflate));
    EXPECT_EQ(show(text), show(u"<content CRYPT=\"F\" CODE=\"B\" >" + stored + u"</content>"));
    EXPECT_TRUE(ReadField(codec, text, u"content") == value);
}

TEST(StrucProtection, KeyNameOfTheCodec) {
    InitPassWD(u"a shop's own password", u"shop");
    const CodecSettings shop{7, 0, u"shop"};
    const CodecSettings standard;
    Text text;
    WriteField(shop, text, u"v", u"secret", 7, 1);
    EXPECT_EQ(show(ReadField(shop, text, u"v")), "secret");
    EXPECT_EQ(show(ReadField(standard, text, u"v")), "");
}

TEST(StrucProtection, IntegrityHash) {
    const CodecSettings codec;
    Text text = u"<n CODE=\"L\" >v</n><m CODE=\"L\" >w</m>";
    Text name = u"n";
    EXPECT_EQ(HashIsIntact(codec, text, name), TriState1::tsUnknown);
    SetHashIsIntact(codec, text, name, TriState1::tsTrue);
    EXPECT_EQ(show(text), "<n CODE=\"L\"  KEFHashCode=\"TAAAeaTaRv5ZbVNcY1vRkBSXqA\">v</n><m CODE=\"L\" >w</m>");
    name = u"n";
    EXPECT_EQ(HashIsIntact(codec, text, name), TriState1::tsTrue);
    // The property survives a rewrite of the value, which it no longer fits.
    WriteField(codec, text, u"n", u"changed");
    EXPECT_EQ(show(text), "<n CODE=\"L\" KEFHashCode=\"TAAAeaTaRv5ZbVNcY1vRkBSXqA\">changed</n><m CODE=\"L\" >w</m>");
    name = u"n";
    EXPECT_EQ(HashIsIntact(codec, text, name), TriState1::tsFalse);
    name = u"n";
    SetHashIsIntact(codec, text, name, TriState1::tsFalse);
    name = u"n";
    EXPECT_EQ(HashIsIntact(codec, text, name), TriState1::tsUnknown);
    EXPECT_EQ(show(text), "<n CODE=\"L\" KEFHashCode=\"\">changed</n><m CODE=\"L\" >w</m>");
    // A field inside another, and a missing field.
    text = u"<P ><n CODE=\"L\" >Price &#038; Tax</n></P>";
    name = u"P\\n";
    SetHashIsIntact(codec, text, name, TriState1::tsTrue);
    EXPECT_EQ(show(text), "<P ><n CODE=\"L\"  KEFHashCode=\"TAAAyVEW+8O/151GitgJAPFo1B\">Price &#038; Tax</n></P>");
    name = u"P\\n";
    EXPECT_EQ(HashIsIntact(codec, text, name), TriState1::tsTrue);
    const Text before = text;
    name = u"Missing";
    SetHashIsIntact(codec, text, name, TriState1::tsTrue);
    EXPECT_TRUE(text == before);
}

TEST(StrucProtection, ByteArrayFields) {
    // Mended: protection 7 enciphers (F); E only compresses.
    struct Case {
        Long crypt;
        const char16_t* tag;
    };
    const Case cases[] = {
        {0, u"<bin CODE=\"B\" >"},
        {8, u"<bin CRYPT=\"E\" CODE=\"B\" >"},
        {7, u"<bin CRYPT=\"F\" CODE=\"B\" >"},
    };
    const CodecSettings codec;
    Bytes original;
    for (int i = 0; i < 600; ++i) original.push_back(static_cast<platform::Byte>(i * 7 % 256));
    for (const auto& c : cases) {
        Text text = u"<bin x=\"1\">old</bin><after >a</after>";
        Text name = u"bin";
        Long s = 0, e = 0, crypt = c.crypt;
        Bytes bytes = original;
        WriteFieldBA(codec, text, name, bytes, s, e, crypt);
        const Text tag = Text(c.tag).substr(0, Text(c.tag).size() - 1) + u"x=\"1\">";
        EXPECT_EQ(show(text.substr(0, tag.size())), show(tag)) << c.crypt;
        name = u"bin";
        s = e = 0;
        const auto back = ReadFieldBA(codec, text, name, s, e);
        ASSERT_TRUE(back.has_value()) << c.crypt;
        EXPECT_EQ(*back, original) << c.crypt;
        if (c.crypt == 7) {
            // Only a codec with the same key name reads it.
            InitPassWD(u"another password", u"other");
            name = u"bin";
            s = e = 0;
            const auto wrongKey = ReadFieldBA(CodecSettings{7, 0, u"other"}, text, name, s, e);
            ASSERT_TRUE(wrongKey.has_value());
            EXPECT_NE(*wrongKey, original);
        }
    }
}

}  // namespace
}  // namespace vlkGen::detail
