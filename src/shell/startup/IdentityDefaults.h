#pragma once
// The defaults of the shell's identity settings, machine values under
// "Software\Veltmark\JUX". Every program that produces or checks the
// computer identity with the portal must use the same values. They are
// never written to any log.
#include <cstdint>

namespace JUX::identity {

inline constexpr char16_t kSettingsKey[] = u"Software\\Veltmark\\JUX";

inline constexpr char16_t kPortalSaltName[] = u"PortalSalt";
inline constexpr char16_t kPortalSaltDefault[] = u"lindoral";
inline constexpr char16_t kInstallSaltName[] = u"InstallSalt";
inline constexpr char16_t kInstallSaltDefault[] = u"271828182845904523536";
inline constexpr char16_t kIdentityCheckName[] = u"IdentityCheck";
inline constexpr uint32_t kIdentityCheckDefault = 0x2F6B91C3;

}  // namespace JUX::identity
