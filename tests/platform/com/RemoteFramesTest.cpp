// The bodies of the frames between processes: every value kind and arrays
// with their bounds come back as they went, objects do not travel, and a
// body that is cut short, too long or lies about its counts is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/com/RemoteFrames.h"

namespace {

using namespace platform;
namespace remote = platform::com::remote;

Long framesErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

VArray twoByThree() {
    VArray a(VarType::Variant, {{-1, 2}, {5, 3}});
    a.at({-1, 5}) = Variant(Long(1));
    a.at({0, 5}) = Variant(u"zwei");
    a.at({-1, 6}) = Variant(Currency::fromRaw(-12345));
    a.at({0, 6}) = Variant::null();
    a.at({-1, 7}) = Variant(Date(46371.75));
    a.at({0, 7}) = Variant(VArray(VarType::Byte, {{0, 2}}));
    return a;
}

TEST(RemoteFramesTest, EveryKindComesBackUnchanged) {
    const std::vector<Variant> values = {
        Variant(), Variant::null(), Variant(Integer(-32768)), Variant(Long(-2147483647 - 1)),
        Variant(Single(1.5f)), Variant(std::numeric_limits<Double>::quiet_NaN()), Variant(Double(-0.0)),
        Variant(Currency::max()), Variant(Date(-657434.5)), Variant(Text(u"a\0b\xD800", 4)), Variant(u""),
        Variant::error(13), Variant::missing(), Variant(true), Variant(false), Variant(Byte(255)),
        Variant(ObjectRef()), Variant(twoByThree()), Variant(VArray(VarType::String, {})),
        Variant(VArray(VarType::Object, {{1, 3}})),
    };
    for (const Variant& value : values) {
        SCOPED_TRACE(toUtf8(TypeName(value)));
        const std::string bytes = remote::encodeValue(value);
        const Variant back = remote::decodeValue(bytes);
        EXPECT_EQ(back.type(), value.type());
        EXPECT_EQ(remote::encodeValue(back), bytes);
    }
    const Variant array = remote::decodeValue(remote::encodeValue(Variant(twoByThree())));
    const VArray& a = array.array();
    ASSERT_EQ(a.dimensions(), 2);
    EXPECT_EQ(a.lbound(1), -1);
    EXPECT_EQ(a.ubound(1), 0);
    EXPECT_EQ(a.lbound(2), 5);
    EXPECT_EQ(a.ubound(2), 7);
    EXPECT_EQ(a.at({0, 5}).toText(), u"zwei");
    EXPECT_EQ(a.at({-1, 6}).toCurrency().raw(), -12345);
    EXPECT_TRUE(a.at({0, 6}).isNull());
    EXPECT_EQ(a.at({-1, 7}).type(), VarType::Date);
    EXPECT_EQ(a.at({0, 7}).array().elementType(), VarType::Byte);
    EXPECT_TRUE(remote::decodeValue(remote::encodeValue(Variant::missing())).isMissing());
    EXPECT_TRUE(std::signbit(remote::decodeValue(remote::encodeValue(Variant(-0.0))).toDouble()));
}

TEST(RemoteFramesTest, ObjectsDoNotTravel) {
    auto object = std::make_shared<com::Object>();
    EXPECT_EQ(framesErrorOf([&] { remote::encodeValue(Variant(ObjectRef(object))); }), err::TypeMismatch);
    VArray holder(VarType::Variant, {{0, 2}});
    holder[1] = Variant(ObjectRef(object));
    EXPECT_EQ(framesErrorOf([&] { remote::encodeValue(Variant(holder)); }), err::TypeMismatch);
    std::vector<Variant> args = {Variant(u"x"), Variant(ObjectRef(object))};
    EXPECT_EQ(framesErrorOf([&] { remote::encodeInvoke(1, u"Take", com::VbMethod, args); }), err::TypeMismatch);
}

TEST(RemoteFramesTest, RequestsAndAnswersRoundTrip) {
    std::vector<Variant> args = {Variant(u"a"), Variant(Long(2))};
    const auto request = remote::decodeInvoke(remote::encodeInvoke(77, u"Swap", com::VbLet, args));
    EXPECT_EQ(request.object, 77u);
    EXPECT_EQ(request.name, u"Swap");
    EXPECT_EQ(request.kind, com::VbLet);
    ASSERT_EQ(request.args.size(), 2u);
    EXPECT_EQ(request.args[1].toLong(), 2);
    EXPECT_EQ(remote::decodeCreate(remote::encodeCreate(u"vlkWayglass.vlkJUXCMD")), u"vlkWayglass.vlkJUXCMD");
    EXPECT_EQ(remote::decodeRelease(remote::encodeRelease(~uint64_t(0))), ~uint64_t(0));

    const auto created = remote::decodeAnswer(remote::kKindCreate, remote::encodeCreated(5, u"vlkJUXCMD"));
    EXPECT_FALSE(created.failed);
    EXPECT_EQ(created.object, 5u);
    EXPECT_EQ(created.className, u"vlkJUXCMD");
    const auto invoked = remote::decodeAnswer(remote::kKindInvoke, remote::encodeInvoked(Variant(u"r"), args));
    EXPECT_EQ(invoked.result.toText(), u"r");
    EXPECT_EQ(invoked.args.size(), 2u);
    EXPECT_FALSE(remote::decodeAnswer(remote::kKindRelease, remote::encodeReleased()).failed);
    const auto failed = remote::decodeAnswer(remote::kKindInvoke,
                                             remote::encodeFailure({-2147221504 + 513, u"src", u"desc"}));
    EXPECT_TRUE(failed.failed);
    EXPECT_EQ(failed.failure.number, -2147221504 + 513);
    EXPECT_EQ(failed.failure.source, u"src");
    EXPECT_EQ(failed.failure.description, u"desc");
}

TEST(RemoteFramesTest, MalformedBodiesAreRefused) {
    std::vector<Variant> args = {Variant(twoByThree()), Variant(u"text")};
    const std::string good = remote::encodeInvoke(3, u"Echo", com::VbMethod, args);
    // Every body cut short, and one with a byte too many.
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_EQ(framesErrorOf([&] { remote::decodeInvoke(good.substr(0, size)); }), remote::kBadData) << size;
    EXPECT_EQ(framesErrorOf([&] { remote::decodeInvoke(good + "x"); }), remote::kBadData);

    struct Case {
        const char* what;
        std::string bytes;
    };
    auto u16 = [](uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    const Case cases[] = {
        {"boolean 2", u16(11) + "\2"},
        {"unknown kind", u16(99)},
        {"object array count beyond the limit", u16(0x2009) + "\1" + u32(0) + u32(0x7FFFFFFF)},
        {"array count beyond the body", u16(0x2011) + "\1" + u32(0) + u32(1000) + "abc"},
        {"array of an unknown element kind", u16(0x2000 | 99) + "\1" + u32(0) + u32(0)},
        {"negative count", u16(0x2003) + "\1" + u32(0) + u32(0xFFFFFFFF)},
        {"text longer than the body", u16(8) + u32(0x40000000) + "ab"},
        {"date out of range", u16(7) + std::string("\0\0\0\0\0\0\xF0\x7F", 8)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(framesErrorOf([&] { remote::decodeValue(c.bytes); }), remote::kBadData) << c.what;
    std::string deep;
    for (int i = 0; i <= remote::kMaxNesting; ++i) deep += u16(0x200C) + "\1" + u32(0) + u32(1);
    EXPECT_EQ(framesErrorOf([&] { remote::decodeValue(deep + u16(0)); }), remote::kBadData);
    // A call kind that is none, and an answer of a status that is none.
    std::string badKind = remote::encodeInvoke(1, u"X", com::VbMethod, {});
    badKind[8 + 4 + 2] = 3;
    EXPECT_EQ(framesErrorOf([&] { remote::decodeInvoke(badKind); }), remote::kBadData);
    EXPECT_EQ(framesErrorOf([&] { remote::decodeAnswer(remote::kKindRelease, "\2"); }), remote::kBadData);
}

}  // namespace
