#include "src/gen/crypt/KeyDefaults.h"

#include <iterator>

#include "platform/settings/Registry.h"

namespace vlkGen::detail {

const char16_t* const kSecretKeyPath = u"Software\\Veltmark\\Brindlet";

namespace {

struct Entry {
    const char16_t* settingName;
    const char16_t* defaultValue;  // Windows-1252 characters only
};

constexpr Entry kEntries[] = {
    {u"CryptKeyDefault", u"Vm7#qL2!xR9@kT4$hB6s"},
    {u"CryptKeyRegistry", u"r3G*pW8&zN1^cJ5d"},
    {u"SimpleCryptKey", u"Tq2Wm9Hv4Rc\u00A7/ku\u00E4X\u00FCiLNbyz3gE !%TY[]57ek63%)wHp=Gn"},
    {u"HashKey", u"tulgaw"},
    {u"BlindLoginKey", u"wqzrhnfkpd"},
    {u"AdminUID", u""},
    {u"AdminPWD", u""},
};
static_assert(std::size(kEntries) == std::size(kAllSecretKeys));

const Entry& entry(SecretKey key) { return kEntries[static_cast<int>(key)]; }

}  // namespace

const char16_t* secretKeySettingName(SecretKey key) { return entry(key).settingName; }

platform::Text secretKeyDefault(SecretKey key) { return entry(key).defaultValue; }

platform::Text secretKey(SecretKey key) {
    namespace reg = platform::settings;
    platform::Text value;
    if (reg::readText(reg::HKEY_CURRENT_USER, kSecretKeyPath, secretKeySettingName(key), value) ==
            reg::ERROR_SUCCESS &&
        !value.empty())
        return value;
    return secretKeyDefault(key);
}

}  // namespace vlkGen::detail
