#include "src/data/core/modSECModule.h"

#include <charconv>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/DateTime.h"
#include "src/common/Operation.h"
#include "src/data/core/kefDataModule.h"
#include "src/gen/crypt/KeyDefaults.h"
#include "vlkGen/kefCrypt.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefGlobal.h"
#include "vlkGen/zofStruc.h"

namespace vlkData::detail {

using vlk::common::Operation;
using vlkGen::detail::SecretKey;

namespace {

constexpr TextView kSecModuleName = u"modSECModule";

void appendDigits(Text& out, int value, int width) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (int pad = width - int(end - digits); pad > 0; --pad) out += u'0';
    for (const char* c = digits; c != end; ++c) out += char16_t(*c);
}

// Our clock moved onto the server's.
platform::Date serverNow() { return platform::Date(platform::Now().value() + double(data().serverTimeShift)); }

}  // namespace

Text HourStamp(const platform::Date& when) {
    const platform::DateParts p = platform::splitDate(when);
    Text stamp;
    appendDigits(stamp, p.year, 4);
    appendDigits(stamp, p.month, 2);
    appendDigits(stamp, p.day, 2);
    stamp += u' ';
    appendDigits(stamp, p.hour, 2);
    return stamp;
}

Text EncodeBlindLogin(const platform::Date& when) {
    Text token;
    Operation op{kSecModuleName, u"EncodeBlindLogin"};
    op.step([&] {
        token = data().crypt->Combine(vlkGen::detail::secretKey(SecretKey::BlindLoginKey), HourStamp(when), false);
    });
    return token;
}

Text BlindLogIn() {
    Text token;
    Operation op{kSecModuleName, u"BlindLogIn"};
    op.step([&] { token = EncodeBlindLogin(serverNow()); });
    return token;
}

bool CheckBlindLogin(const Text& token) {
    bool accepted = false;
    Operation op{kSecModuleName, u"CheckBlindLogin"};
    op.step([&] {
        // Two hours either way, so a token made just before a ten-hour
        // group ends still holds on the other side.
        const double now = serverNow().value();
        constexpr double twoHours = 1.0 / 12.0;
        platform::VArray accepted3(platform::VarType::Variant, {{0, 3}});
        accepted3[0] = platform::Variant(EncodeBlindLogin(platform::Date(now)));
        accepted3[1] = platform::Variant(EncodeBlindLogin(platform::Date(now + twoHours)));
        accepted3[2] = platform::Variant(EncodeBlindLogin(platform::Date(now - twoHours)));
        accepted = genGlobal()->IsIN(platform::Variant(token), accepted3);
    });
    return accepted;
}

void SetSECTimeShift(Text& serverTime) {
    DataModule& m = data();
    Operation op{kSecModuleName, u"SetSECTimeShift"};
    op.step([&] {
        if (!m.generic->IsStrucString(serverTime)) return;
        Text name = u"timestamp";
        Long start = 0, end = 0;
        serverTime = m.struc->ReadField(serverTime, name, start, end);
    });
    op.step([&] {
        if (!platform::IsDate(platform::Variant(serverTime))) return;
        m.serverTimeShift = platform::CSng(platform::CDate(platform::Variant(serverTime)).value() - platform::Now().value());
    });
}

Text AdminUID() { return vlkGen::detail::secretKey(SecretKey::AdminUID); }
Text AdminPWD() { return vlkGen::detail::secretKey(SecretKey::AdminPWD); }

}  // namespace vlkData::detail
