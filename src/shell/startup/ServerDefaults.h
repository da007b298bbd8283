#pragma once
// The maker's hosts: the portal server, its test server and the web site,
// machine values under "Software\Veltmark\JUX" read without write-back. The
// defaults lie under ".invalid", so that an installation that sets none
// reaches no one; the paths on each host are the program's own.
namespace JUX::servers {

inline constexpr char16_t kPortalServerName[] = u"PortalServer";
inline constexpr char16_t kPortalServerDefault[] = u"portal.veltmark.invalid";
inline constexpr char16_t kTestServerName[] = u"TestServer";
inline constexpr char16_t kTestServerDefault[] = u"test.veltmark.invalid";
inline constexpr char16_t kWebSiteName[] = u"WebSite";
inline constexpr char16_t kWebSiteDefault[] = u"www.veltmark.invalid";
inline constexpr char16_t kMakerDomainName[] = u"MakerDomain";
inline constexpr char16_t kMakerDomainDefault[] = u"veltmark.invalid";

// The portal and its test server are reached over TLS; the server chooser's
// local entry is the plain web server of this computer.
inline constexpr char16_t kPortalScheme[] = u"https://";
inline constexpr char16_t kLocalPortal[] = u"http://localhost/wayglass/";

}  // namespace JUX::servers
