// The string builder: in-place overwrites, the mid counts, the two searches
// against std::search, case and order, and the file record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/files/FileNumbers.h"
#include "tests/support/ErrorNumber.h"
#include "tests/support/TempFolder.h"
#include "vlkGen/skefCString.h"

namespace {

using platform::Long;
using platform::Text;
using vlkGen::skefCString;

skefCString of(const Text& text) {
    skefCString s;
    s.Value(text);
    return s;
}

TEST(skefCString, NewObjectAndExactGrowth) {
    skefCString s;
    EXPECT_EQ(s.Value(), u"");
    EXPECT_EQ(s.Asc(), -1);
    EXPECT_EQ(s.Length(), 0);
    EXPECT_EQ(s.Capacity(), 256);
    s.Append(Text(300, u'x'));
    EXPECT_EQ(s.Capacity(), 300);  // exactly the needed length, no doubling
    EXPECT_EQ(s.Length(), 300);
    s.Clear();
    EXPECT_EQ(s.Capacity(), 300);  // never shrinks
}

TEST(skefCString, LengthGrowsWithBlanksAndShorteningKeepsTheBytes) {
    skefCString s = of(u"abc");
    s.Length(6);
    EXPECT_EQ(s.Value(), u"abc   ");
    s.Length(1);
    EXPECT_EQ(s.Value(), u"a");
    s.Length(2);  // the bytes stayed in the buffer... and growing blanks them
    EXPECT_EQ(s.Value(), u"a ");
    EXPECT_EQ(errorOf([&] { s.Length(-1); }), 5);
    EXPECT_EQ(s.Value(), u"a ");
}

TEST(skefCString, OverwritesKeepTheLength) {
    struct Case {
        const char* name;
        void (*apply)(skefCString&);
        const char16_t* expected;
    };
    const Case cases[] = {
        {"Right let 3 xy", [](skefCString& s) { s.Right(3, Text(u"xy")); }, u"abcdxy"},
        {"Left let 10 XYZ", [](skefCString& s) { s.Left(10, Text(u"XYZ")); }, u"XYZdef"},
        {"Left set from a builder", [](skefCString& s) { s.Left(2, of(u"QRST")); }, u"QRcdef"},
        {"Right set from a builder", [](skefCString& s) { s.Right(9, of(u"12")); }, u"abcd12"},
        {"mid let 2 without count", [](skefCString& s) { s.mid(2, std::nullopt, Text(u"XY")); }, u"aXYdef"},
        {"mid let 5 count 9", [](skefCString& s) { s.mid(5, 9, Text(u"1234")); }, u"abcd12"},
        {"mid let beyond", [](skefCString& s) { s.mid(7, 1, Text(u"Z")); }, u"abcdef"},
        {"mid set count 1", [](skefCString& s) { s.mid(3, 1, of(u"zz")); }, u"abzdef"},
        {"Left let 0", [](skefCString& s) { s.Left(0, Text(u"Z")); }, u"abcdef"},
        {"Char let outside", [](skefCString& s) { s.Char(7, 'Z'); s.Char(0, 'Z'); }, u"abcdef"},
        {"Char let 1", [](skefCString& s) { s.Char(1, 'Z'); }, u"Zbcdef"},
    };
    for (const Case& c : cases) {
        skefCString s = of(u"abcdef");
        c.apply(s);
        EXPECT_EQ(s.Value(), c.expected) << c.name;
        EXPECT_EQ(s.Length(), 6) << c.name;
    }
}

TEST(skefCString, MidCountsAndTheirErrors) {
    const skefCString s = of(u"abcdef");
    EXPECT_EQ(s.mid(3)->Value(), u"cdef");
    EXPECT_EQ(s.mid(5, 9)->Value(), u"ef");
    EXPECT_EQ(s.mid(7)->Value(), u"");
    EXPECT_EQ(s.mid(2, 0)->Value(), u"");
    EXPECT_EQ(s.Left(2)->Value(), u"ab");
    EXPECT_EQ(s.Right(10)->Value(), u"abcdef");
    // 0x7FFFFFFF as count must not wrap the end position.
    EXPECT_EQ(s.mid(2, 0x7FFFFFFF)->Value(), u"bcdef");

    try {
        s.mid(0);
        FAIL();
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), 5);
        EXPECT_EQ(e.source(), u"skefCString");
        EXPECT_EQ(e.description(), u"Invalid starting position");
    }
    EXPECT_EQ(errorOf([&] { s.mid(1, -1); }), 5);
    EXPECT_EQ(errorOf([&] { s.Left(-1); }), 5);
    EXPECT_EQ(errorOf([&] { s.Right(-1); }), 5);

    skefCString self = of(u"abcdef");
    self.MidSelf(2, 3);
    EXPECT_EQ(self.Value(), u"bcd");
    self.MidSelf(9);
    EXPECT_EQ(self.Value(), u"bcd");
}

TEST(skefCString, SearchesFromAStartPosition) {
    skefCString s = of(u"abcabc");
    EXPECT_EQ(s.Find(u"bc"), 2);
    EXPECT_EQ(s.Find(u"bc", 3), 5);
    EXPECT_EQ(s.Find(u"abcabcd"), 0);
    EXPECT_EQ(s.Instr(u"ca"), 3);
    EXPECT_EQ(s.Instr(of(u"cab")), 3);
    EXPECT_EQ(s.Instr(u"", 4), 4);
    EXPECT_EQ(s.Instr(u"c", 7), 0);
    EXPECT_EQ(errorOf([&] { s.Find(u""); }), 9);
    EXPECT_EQ(errorOf([&] { s.Find(u"a", 0); }), 9);
    EXPECT_EQ(errorOf([&] { s.Instr(u"a", 0); }), 9);
}

// Find and Instr agree with each other and with std::search on random text
// over a small alphabet (many partial matches), with the skip table reused
// and rebuilt between calls.
TEST(skefCString, FindAgreesWithInstrOnRandomData) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 200; ++round) {
        const int length = std::uniform_int_distribution<int>(0, 400)(random);
        Text text;
        for (int i = 0; i < length; ++i) text += static_cast<char16_t>(u'a' + random() % 3);
        skefCString s = of(text);
        for (int q = 0; q < 10; ++q) {
            const int m = std::uniform_int_distribution<int>(1, 6)(random);
            Text needle;
            for (int i = 0; i < m; ++i) needle += static_cast<char16_t>(u'a' + random() % 3);
            const Long start = std::uniform_int_distribution<Long>(1, length + 2)(random);
            const auto from = text.begin() + std::min<size_t>(start - 1, text.size());
            const auto hit = std::search(from, text.end(), needle.begin(), needle.end());
            const Long expected = hit == text.end() ? 0 : static_cast<Long>(hit - text.begin()) + 1;
            ASSERT_EQ(s.Find(needle, start), expected) << "text " << round << " needle " << q;
            ASSERT_EQ(s.Instr(needle, start), expected) << "text " << round << " needle " << q;
        }
    }
}

TEST(skefCString, CaseAndOrderWorkInPlaceOnAsciiOnly) {
    skefCString s = of(u"aZ\u00e4\u00c4!");
    EXPECT_EQ(&s.UCase(), &s);
    EXPECT_EQ(s.Value(), u"AZ\u00e4\u00c4!");  // bytes above 127 keep their case
    EXPECT_EQ(s.LCase().ReverseStr().Value(), u"!\u00c4\u00e4za");
}

TEST(skefCString, AppendsTextOtherBuildersAndItself) {
    skefCString s = of(u"ab");
    s.Append(of(u"cd")).Append(u"").Append(u"\u20ac");
    EXPECT_EQ(s.Value(), u"abcd\u20ac");
    EXPECT_EQ(s.Char(5), 0x80);  // the euro sign's ANSI byte
    EXPECT_EQ(s.Char(6), 0);
    s.SetBufferSize(5);  // full: appending itself must grow before copying
    s.Append(s);
    EXPECT_EQ(s.Value(), u"abcd\u20acabcd\u20ac");
}

TEST(skefCString, BufferSizeAndTrimToNull) {
    skefCString s = of(u"abcdef");
    s.SetBufferSize(3);
    EXPECT_EQ(s.Value(), u"abc");  // the text is cut to the buffer
    s.SetBufferSize(10, true);     // not empty: kept
    EXPECT_EQ(s.Value(), u"abc");
    EXPECT_EQ(errorOf([&] { s.SetBufferSize(-1); }), 5);

    platform::Byte* p = s.StrPtr();
    EXPECT_EQ(p[3], 0);
    std::memcpy(p, "xy\0z", 4);
    EXPECT_EQ(s.TrimToNull(), 2);
    EXPECT_EQ(s.Value(), u"xy");

    skefCString full;
    full.SetBufferSize(2);
    std::memcpy(full.StrPtr(), "pqr", 3);  // no zero anywhere in the buffer
    EXPECT_EQ(full.TrimToNull(), 2);
}

class skefCStringFile : public ::testing::Test {
protected:
    void SetUp() override { folder_ = makeTempFolder("skefcstring"); }
    void TearDown() override {
        platform::files::Reset();
        removeTempFolder(folder_);
    }
    Text path() const { return platform::fromUtf8((folder_ / "record.bin").string()); }
    std::string bytes() const {
        std::ifstream in(folder_ / "record.bin", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path folder_;
};

TEST_F(skefCStringFile, PrefixedRecordRoundTrip) {
    namespace files = platform::files;
    const platform::Integer n = files::FreeFile();
    files::OpenBinary(n, path());
    skefCString s = of(u"abcdef");
    s.Length(3);  // "def" stays behind in the buffer
    s.WriteToFile(n, true);
    s.Value(u"\u00e4");
    s.WriteToFile(n, true);
    EXPECT_EQ(files::Seek(n), (4 + 3 + 1) + (4 + 1 + 1) + 1);
    files::Close(n);
    const std::string written = bytes();
    ASSERT_EQ(written.size(), 14u);
    EXPECT_EQ(written.substr(0, 7), std::string("\x03\0\0\0abc", 7));
    EXPECT_EQ(written.substr(8, 5), std::string("\x01\0\0\0\xe4", 5));

    files::OpenBinary(n, path());
    skefCString back;
    back.ReadFromFile(n, true);
    EXPECT_EQ(back.Value(), u"abc");
    back.ReadFromFile(n, true);
    EXPECT_EQ(back.Value(), u"\u00e4");
    // Past the end: a prefix that promises more than the file holds.
    EXPECT_EQ(errorOf([&] { back.ReadFromFile(n, true); }), 62);
    EXPECT_EQ(back.Value(), u"\u00e4");
    files::Close(n);
}

TEST_F(skefCStringFile, ReadWithoutPrefixUsesTheLengthAndDamagedPrefixesAreRefused) {
    namespace files = platform::files;
    {
        std::ofstream out(folder_ / "record.bin", std::ios::binary);
        out.write("\xff\xff\xff\x7f" "xyz", 7);  // a prefix of 2 GB before three bytes
    }
    files::OpenBinary(1, path());
    skefCString s;
    EXPECT_EQ(errorOf([&] { s.ReadFromFile(1, true); }), 62);
    EXPECT_EQ(files::Seek(1), 1);  // the position stays before the record
    EXPECT_EQ(s.Capacity(), 256);
    s.Length(2);
    s.ReadFromFile(1);  // Length + 1 bytes
    EXPECT_EQ(s.Value(), u"\u00ff\u00ff");
    EXPECT_EQ(files::Seek(1), 4);
    files::Close(1);
    EXPECT_EQ(errorOf([&] { s.WriteToFile(1); }), 52);
    EXPECT_EQ(errorOf([&] { s.ReadFromFile(300); }), 52);
}

TEST(skefCStringByName, ChainsAndRefusesTheAddress) {
    platform::ObjectRef object = platform::com::CreateObject(u"vlkGen.skefCString");
    using platform::Variant;
    using platform::com::invoke;
    using platform::com::VbGet;
    using platform::com::VbLet;
    using platform::com::VbMethod;
    invoke(object, u"Value", VbLet, {Variant(u"abc")});
    Variant chained = invoke(object, u"UCase", VbMethod, {});
    EXPECT_TRUE(platform::com::sameObject(chained.toObject(), object));
    invoke(object, u"Append", VbMethod, {Variant(object)});
    EXPECT_EQ(invoke(object, u"Value", VbGet, {}).toText(), u"ABCABC");
    invoke(object, u"mid", VbLet, {Variant(Long(2)), Variant(u"xy")});
    EXPECT_EQ(invoke(object, u"Value", VbGet, {}).toText(), u"AxyABC");
    Variant part = invoke(object, u"mid", VbGet, {Variant(Long(3)), Variant(Long(2))});
    EXPECT_EQ(invoke(part.toObject(), u"Value", VbGet, {}).toText(), u"yA");
    EXPECT_EQ(invoke(object, u"Instr", VbMethod, {part}).toLong(), 3);
    EXPECT_EQ(errorOf([&] { invoke(object, u"StrPtr", VbMethod, {}); }), 5);
}

}  // namespace
