#include "src/gen/records/struc/ValueCodings.h"

#include "platform/base/Error.h"
#include "src/resources/base64/Base64.h"

namespace vlk::gen::struc::detail {

namespace {

const base64::RadixTable& table() {
    static const base64::RadixTable t = base64::RadixTable::standard();
    return t;
}

[[noreturn]] void notYet(const char16_t* what) {
    platform::raise(platform::err::NotImplemented, u"zofStruc", what);
}

// Interim light coding until the coding library joins the build.
constexpr TextView kLightEntities[] = {u"&#038;", u"&#060;", u"&#062;", u"&#039;"};
constexpr char16_t kLightChars[] = {u'&', u'<', u'>', u'\''};

}  // namespace

Text encodeEntities(TextView value, bool full) {
    if (full) notYet(u"full entity coding");
    Text out;
    out.reserve(value.size() + 16);
    for (char16_t c : value) {
        int k = -1;
        for (int i = 0; i < 4; ++i)
            if (c == kLightChars[i]) k = i;
        if (k < 0)
            out += c;
        else
            out += kLightEntities[k];
    }
    return out;
}

Text decodeEntities(TextView stored, bool full) {
    if (full) notYet(u"full entity coding");
    Text out;
    out.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == u'&' && i + 5 < stored.size() + 0 && stored[i + 1] == u'#') {
            unsigned n = 0;
            for (size_t d = i + 2; d < i + 5; ++d) {
                if (stored[d] < u'0' || stored[d] > u'9') platform::raise(platform::err::TypeMismatch);
                n = n * 10 + (stored[d] - u'0');
            }
            if (n > 255) platform::raise(platform::err::InvalidProcedureCall);
            out += platform::ansiToChar(static_cast<platform::Byte>(n));
            i += 5;
        } else {
            out += stored[i];
        }
    }
    return out;
}

Text encodeBase64Text(TextView value) {
    const Bytes bytes = base64::textBytes(value, base64::Unmapped::Zero);
    return base64::encodeText(table(), bytes);
}

Text decodeBase64Text(TextView coded) {
    auto bytes = base64::decodeText(table(), coded, base64::Unmapped::Zero);
    return bytes ? platform::fromAnsiBytes(*bytes) : Text();
}

Text decodeBase64TextInPlace(TextView coded) {
    if (coded.empty()) return Text();
    auto bytes = base64::decodeText(table(), coded, base64::Unmapped::QuestionMark);
    return bytes ? platform::fromAnsiBytes(*bytes) : Text(coded);
}

Text encodeBase64Bytes(Bytes& bytes) { return base64::encodeBytesInPlace(table(), bytes); }

std::optional<Bytes> decodeBase64Bytes(TextView coded) {
    Bytes out;
    if (!base64::decodeBytes(table(), coded, base64::Unmapped::Zero, out)) return std::nullopt;
    return out;
}

Text compressText(TextView) { notYet(u"compression container"); }
Text decompressText(TextView) { notYet(u"compression container"); }
void compressBytes(Bytes&) { notYet(u"compression container"); }
void decompressBytes(Bytes&) { notYet(u"compression container"); }
Text encipherText(TextView, TextView) { notYet(u"crypt block"); }
Text decipherText(TextView, TextView) { notYet(u"crypt block"); }
Bytes encipherBytes(const Bytes&, TextView) { notYet(u"crypt block"); }
Bytes decipherBytes(Bytes&, TextView) { notYet(u"crypt block"); }
Text md5Digest(TextView) { notYet(u"MD5 digest"); }

}  // namespace vlk::gen::struc::detail
