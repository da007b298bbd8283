#include "src/gen/values/WordFunctions.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/base/conversion/Locale.h"
#include "platform/base/errors/Error.h"

using namespace platform;
using namespace vlkGen;

namespace {

TEST(GetWord, ReadsWordByWord) {
    Text s = u"  open  file.pld ";
    EXPECT_EQ(GetWord(s), u"open");
    EXPECT_EQ(s, u" file.pld");
    EXPECT_EQ(GetWord(s), u"file.pld");
    EXPECT_EQ(s, u"");
    EXPECT_EQ(GetWord(s), u"");
    EXPECT_EQ(s, u"");
}

TEST(GetWord, WithoutTruncateStillTrims) {
    Text s = u"  a b  ";
    EXPECT_EQ(GetWord(s, false), u"a");
    EXPECT_EQ(s, u"a b");
}

TEST(GetWord, QuotedArguments) {
    struct Case {
        Text in;
        bool withArgument;
        Text word, rest;
    } cases[] = {
        {u"\"two words\" next", true, u"two words", u"next"},
        {u"\"two words\" next", false, u"\"two", u"words\" next"},
        {u"name=\"a b\" more", true, u"name=\"a b\"", u"more"},  // quotes kept unless enclosing
        {u"\"open x", true, u"\"open", u"x"},                    // no closing quote
        {u"\"", true, u"\"", u""},
        {u"\"\"", true, u"", u""},
        {u"\"a b\"x rest", true, u"a b", u" rest"},  // the character after the quote is dropped
        {u"a \"b c\"", true, u"a", u"\"b c\""},      // a quote after the first word waits
    };
    for (const auto& c : cases) {
        Text s = c.in;
        EXPECT_EQ(GetWord(s, true, c.withArgument), c.word) << toUtf8(c.in);
        EXPECT_EQ(s, c.rest) << toUtf8(c.in);
    }
}

TEST(GetWordLCase, LowersOnlyTheWord) {
    Text s = u"ÖFFNE Datei";
    EXPECT_EQ(GetWordLCase(s), u"öffne");
    EXPECT_EQ(s, u"Datei");
    Text t = u"ĀBC";
    EXPECT_EQ(GetWordLCase(t), u"ābc");
}

TEST(GetWordX, AnyDelimiter) {
    Text s = u"a,,b";
    EXPECT_EQ(GetWordX(s, u","), u"a");
    EXPECT_EQ(GetWordX(s, u","), u"");
    EXPECT_EQ(GetWordX(s, u","), u"b");
    EXPECT_EQ(s, u"");

    Text multi = u" x:: y::z";
    EXPECT_EQ(GetWordX(multi, u"::"), u" x");  // nothing is trimmed
    EXPECT_EQ(multi, u" y::z");
    EXPECT_EQ(GetWordX(multi, u"::", false), u" y");
    EXPECT_EQ(multi, u" y::z");

    Text none = u"abc";
    EXPECT_EQ(GetWordX(none, u";"), u"abc");
    EXPECT_EQ(none, u"");

    Text empty = u"abc";
    EXPECT_EQ(GetWordX(empty, u""), u"");
    EXPECT_EQ(empty, u"abc");

    Text quoted = u"\"a;b\";c";
    EXPECT_EQ(GetWordX(quoted, u";", true, true), u"a;b");
    EXPECT_EQ(quoted, u"c");
}

TEST(GetWordRev, FromTheEnd) {
    struct Case {
        Text in;
        bool withArgument;
        Text word, rest;
    } cases[] = {
        {u"price 12 EUR", false, u"EUR", u"price 12"},
        {u"  price 12 EUR  ", false, u"EUR", u"price 12"},
        {u"single", false, u"single", u""},
        {u"", false, u"", u""},
        {u"cmd \"a b\"", true, u"a b", u"cmd"},
        {u"cmd \"a b\"", false, u"b\"", u"cmd \"a"},
    };
    for (const auto& c : cases) {
        Text s = c.in;
        EXPECT_EQ(GetWordRev(s, true, c.withArgument), c.word) << toUtf8(c.in);
        EXPECT_EQ(s, c.rest) << toUtf8(c.in);
    }
    Text keep = u" a b ";
    EXPECT_EQ(GetWordRev(keep, false), u"b");
    EXPECT_EQ(keep, u"a b");
}

TEST(GetWordXRev, AfterTheLastDelimiter) {
    Text s = u"c:\\dir\\file.txt";
    EXPECT_EQ(GetWordXRev(s, u"\\"), u"file.txt");
    EXPECT_EQ(s, u"c:\\dir");
    Text t = u"a--b--c";
    EXPECT_EQ(GetWordXRev(t, u"--"), u"c");
    EXPECT_EQ(t, u"a--b");
    Text none = u"abc";
    EXPECT_EQ(GetWordXRev(none, u";"), u"abc");
    EXPECT_EQ(none, u"");
    Text trailing = u"a;";
    EXPECT_EQ(GetWordXRev(trailing, u";"), u"");
    EXPECT_EQ(trailing, u"a");
}

TEST(ConCatWords, Patterns) {
    struct Case {
        Text w1, w2, sep;
        Long pattern;
        Text out;
    } cases[] = {
        {u"abc", u"", u" ", NoSpecialPattern, u"abc"},
        {u"", u"x", u", ", NoSpecialPattern, u"x"},
        {u"a", u"b", u", ", NoSpecialPattern, u"a, b"},
        {u"a", u"b", u"", NoSpecialPattern, u"ab"},
        {u"Acme", u"Soap", u"500 g", TradeMarkAndProductName, u"Acme Soap (500 g)"},
        {u"Acme", u"Soap", u" ", TradeMarkAndProductName, u"Acme Soap ( )"},
        {u"Acme", u"", u"", TradeMarkAndProductName, u"Acme"},
        {u"Acme", u"", u"1 l", TradeMarkAndProductName, u"Acme (1 l)"},
        {u"a", u"b", u" ", 7, u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConCatWords(c.w1, c.w2, c.sep, c.pattern), c.out) << toUtf8(c.w1) << "|" << toUtf8(c.w2);
    }
}

TEST(ConvertString, Modes) {
    struct Case {
        Text in;
        Long mode;
        Text out;
    } cases[] = {
        {u"Müller & Söhne: Logo.bmp", 37, u"mueller _ soehne_ logo.bmp"},
        {u"ABC", LeaveAsIs, u"abc"},
        {u"Äpfel Straße", LeaveAsIs, u"aepfel strasse"},
        {u"Crème Brûlée", LeaveAsIs, u"creme brulee"},
        {u"Ñandú Çà µg ÿÆØÐ", LeaveAsIs, u"nandu ca mg yaeoo"},
        {u"Äpfel", aIgnoreLocalCharset, u"äpfel"},
        {u"a b  c", ConvToPatternN, u"a*b*c"},
        {u"a-b c!", strip, u"abc"},
        {u"a-b c", ConvToWhiteSpace, u"a b c"},
        {u"a-b c", ConvToPattern1, u"a?b?c"},
        {u"a-b c", ConvToUnderScore, u"a_b_c"},
        {u"Über", strip | aIgnoreLocalCharset, u"ber"},  // accented letters left by the flag are special
        {u"a/b:c\\d*e", ConvToUnderScore | aAllowNonFilePathCritical, u"a/b:c\\d_e"},
        {u"a/b:c\\d*e", ConvToUnderScore | aAllowNonFileNameCritical, u"a_b_c_d_e"},
        {u"a<b>c\"d|e?f&g", strip | aAllowNonFileNameCritical, u"abcdefg"},
        {u"x€y", strip | aAllowNonFileNameCritical, u"xy"},  // ANSI 128
        {u"a-b", 6, u"a-b"},                                  // 6 and 7 act like 0
        {u"(a|b) @x!", ConvToWhiteSpace | aDoNotReplaceKeySigns, u"(a|b) @x!"},
        {u"[a]-b", ConvToWhiteSpace | aDoNotReplaceKeySigns, u"[a] b"},
        {u"a\tb\x01" u"c", ConvToWhiteSpace, u"a b c"},
        {u"", ConvToUnderScore, u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertString(c.in, c.mode), c.out) << toUtf8(c.in) << " mode " << c.mode;
    }
}

TEST(ConvertLicenseString, StoresTheResultAndKeepsKeySignsOnRequest) {
    Text s = u"Key (A)-B";
    EXPECT_EQ(ConvertLicenseString(s, ConvToWhiteSpace, true), u"key (a) b");
    EXPECT_EQ(s, u"key (a) b");
    Text t = u"Key (A)-B";
    EXPECT_EQ(ConvertLicenseString(t, ConvToWhiteSpace), u"key  a  b");
}

TEST(ExpandChars, BlanksAroundSpecialCharacters) {
    struct Case {
        Text in, chars, out;
    } cases[] = {
        {u"(a|b)", u"()|", u" ( a | b )"},
        {u"x(y)", u"()|", u"x ( y )"},
        {u"a ( b", u"()|", u"a ( b"},
        {u"a+b", u"+", u"a + b"},
        {u"", u"()|", u""},
        {u"abc", u"", u"abc"},
    };
    for (const auto& c : cases) {
        Text s = c.in;
        ExpandChars(s, c.chars);
        EXPECT_EQ(s, c.out) << toUtf8(c.in);
    }
}

TEST(SpaceBetweenCharsAndNumbers, SeparatesRuns) {
    struct Case {
        Text in, out;
    } cases[] = {
        {u"abc12x", u"abc 12 x"}, {u"12abc3", u"12 abc 3"}, {u"1,5kg", u"1,5 kg"}, {u"a 5", u"a  5"},
        {u"12 kg", u"12 kg"}, {u"", u""}, {u"7", u"7"}, {u"ab", u"ab"}, {u"1/2-3", u"1/2-3"},
    };
    for (const auto& c : cases) {
        Text s = c.in;
        SpaceBetweenCharsAndNumbers(s);
        EXPECT_EQ(s, c.out) << toUtf8(c.in);
    }
}

TEST(TruncateTailingChar, CutsOneOccurrence) {
    struct Case {
        Text in, ch, out;
    } cases[] = {
        {u"a,b,", u",", u"a,b"}, {u"a,,", u",", u"a,"}, {u"abc", u",", u"abc"},
        {u"abc", u"", u"abc"}, {u"a;;", u";;", u"a"}, {u"", u",", u""},
    };
    for (const auto& c : cases) {
        Text s = c.in;
        TruncateTailingChar(s, c.ch);
        EXPECT_EQ(s, c.out) << toUtf8(c.in);
    }
}

TEST(ByteArrays, ThroughTheCodePage) {
    const platform::Bytes ba = TXTBAfromUniCode(u"Aä€");
    EXPECT_EQ(ba, (platform::Bytes{0x41, 0xE4, 0x80}));
    EXPECT_TRUE(TXTBAfromUniCode(u"").empty());
    EXPECT_EQ(UniCodefromTXTBA(ba), u"Aä€");
    EXPECT_EQ(UniCodefromTXTBA({0x41, 0x00, 0x42}), u"A");
    EXPECT_EQ(UniCodefromTXTBA({0x41, 0x00, 0x42}, false), Text(u"A\0B", 3));
    EXPECT_EQ(UniCodefromTXTBA({0x00}), u"");
    try {
        UniCodefromTXTBA({});
        FAIL() << "no error for an empty array";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::SubscriptOutOfRange);
    }
}

TEST(RNDStr, LengthAndAlphabet) {
    EXPECT_EQ(RNDStr(0), u"");
    const Text any = RNDStr(50);
    EXPECT_EQ(any.size(), 50u);
    // Drawn from the whole code page: in 4000 characters nearly all 256
    // codes turn up, the upper half among them.
    const Text many = RNDStr(4000);
    const std::set<char16_t> distinct(many.begin(), many.end());
    EXPECT_GT(distinct.size(), 200u);
    EXPECT_GT(*distinct.rbegin(), u'\x7F');

    const Text digits = RNDStr(200, false, true);
    ASSERT_EQ(digits.size(), 200u);
    for (char16_t c : digits) EXPECT_TRUE(c >= u'0' && c <= u'9') << static_cast<int>(c);

    const Text printable = RNDStr(64, true);
    ASSERT_EQ(printable.size(), 64u);
    const Text alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (char16_t c : printable) EXPECT_NE(alphabet.find(c), Text::npos) << static_cast<int>(c);

    try {
        RNDStr(-1);
        FAIL() << "no error for a negative length";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::InvalidProcedureCall);
    }
}

TEST(Bytes, SizesForPeople) {
    struct Case {
        Long bytes;
        Text english, german;
    } cases[] = {
        {900, u"900 Byte", u"900 Byte"},
        {901, u"0.88 kByte", u"0,88 kByte"},
        {1536, u"1.50 kByte", u"1,50 kByte"},
        {3000000, u"2.86 MByte", u"2,86 MByte"},
        {0, u"0 Byte", u"0 Byte"},
        {-5, u"-5 Byte", u"-5 Byte"},
        {2147483647, u"2.00 GByte", u"2,00 GByte"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vlkGen::ByteCountText(c.bytes), c.german) << c.bytes;  // the German default
        ScopedLocale en(Locale::english());
        EXPECT_EQ(vlkGen::ByteCountText(c.bytes), c.english) << c.bytes;
    }
}

}  // namespace
