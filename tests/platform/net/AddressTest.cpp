// The one address splitter: where the authority ends, what counts as a
// host, a port and a control character.
#include "platform/net/Address.h"

#include <gtest/gtest.h>

namespace platform::net {
namespace {

TEST(AddressTest, TheAuthorityEndsWhereABrowserEndsIt) {
    const struct Case {
        const char16_t* address;
        bool valid;
        const char16_t* scheme;
        const char16_t* host;
        long port;
        const char16_t* target;
    } cases[] = {
        {u"https://portal.example/Wayglass/a?sid=1#x", true, u"https", u"portal.example", 443, u"/Wayglass/a?sid=1"},  // 0
        {u"HTTP://Portal.Example:8080", true, u"http", u"portal.example", 8080, u"/"},                               // 1
        // 2: "\" ends the authority: the host is the one before it, the
        // rest is the path ("/" for "\"), never another host.
        {u"https://127.0.0.1:4443\\@127.0.0.1:5555/steal", true, u"https", u"127.0.0.1", 4443, u"/@127.0.0.1:5555/steal"},
        {u"https://portal.example#@evil.example/", true, u"https", u"portal.example", 443, u"/"},         // 3: "#" too
        {u"https://portal.example?@evil.example/", true, u"https", u"portal.example", 443, u"/?@evil.example/"},  // 4
        {u"https://user:pw@portal.example/x", true, u"https", u"portal.example", 443, u"/x"},             // 5: user info
        {u"https://a@b@portal.example/x", true, u"https", u"portal.example", 443, u"/x"},                 // 6: the last "@"
        {u"http://[::1]:81/x", true, u"http", u"[::1]", 81, u"/x"},                                        // 7
        {u"ftp://h/x", true, u"ftp", u"h", -1, u"/x"},                                                     // 8: no default
        {u"http://h:/x", true, u"http", u"h", 80, u"/x"},                                                  // 9: empty port
        {u"https://por\ntal.example/", false, u"", u"", -1, u""},       // 10: a browser would drop the line end
        {u"https://portal.example/\t", false, u"", u"", -1, u""},       // 11: a control anywhere
        {u"https://portal.example\u0085/", false, u"", u"", -1, u""},   // 12: C1 controls too
        {u"https://portal%2eexample/", false, u"", u"", -1, u""},       // 13: escapes in the host
        {u"https:///evil.example/", false, u"", u"", -1, u""},          // 14: empty host
        {u"https://h:99999/", false, u"", u"", -1, u""},                // 15
        {u"https://h:80a/", false, u"", u"", -1, u""},                  // 16
        {u"https://h:1:2/", false, u"", u"", -1, u""},                  // 17
        {u"portal.example/x", false, u"", u"", -1, u""},                // 18: no "://"
        {u"1http://h/", false, u"", u"", -1, u""},                      // 19: no scheme
        {u"https://[::1/", false, u"", u"", -1, u""},                   // 20
        {u"https://p\u00f6rtal.example/", false, u"", u"", -1, u""},    // 21: no ASCII name
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const AddressParts parts = splitAddress(c.address);
        EXPECT_EQ(parts.valid, c.valid) << "case " << i;
        if (!c.valid) continue;
        EXPECT_EQ(toUtf8(parts.scheme), toUtf8(c.scheme)) << "case " << i;
        EXPECT_EQ(toUtf8(parts.host), toUtf8(c.host)) << "case " << i;
        EXPECT_EQ(parts.port, c.port) << "case " << i;
        EXPECT_EQ(toUtf8(parts.target()), toUtf8(c.target)) << "case " << i;
    }
}

}  // namespace
}  // namespace platform::net
