#pragma once
// The local portal's secrets: its TLS identity, a self-signed certificate
// for the address 127.0.0.1 and its key, made with OpenSSL at the first
// start and kept in the portal's data folder ("certificate.pem", "key.pem",
// the key readable by its owner only), used again while they are still
// good for a month; and the demo user's password of the installation.
#include <cstdint>
#include <filesystem>
#include <string>

#include "src/portalserver/HttpServer.h"

namespace vlk::localportal {

struct Identity {
    portalserver::TlsIdentity pem;
    std::filesystem::path certificateFile;
    bool made = false;  // made by this call
};

// Throws std::runtime_error when no identity can be read or made.
inline constexpr char kCertificateFile[] = "certificate.pem";
Identity portalIdentity(const std::filesystem::path& folder);

// The demo user's password of this installation, kept in the portal's data
// folder ("password", readable by its owner only) and made at the first
// start: four groups of four letters and digits, 80 random bits. Throws
// std::runtime_error when it can be neither read nor made.
std::string installationPassword(const std::filesystem::path& folder);
inline constexpr char kPasswordFile[] = "password";

// Whether the server listening on 127.0.0.1:port presents the certificate
// of that file (PEM), within a few seconds; anything else that listens
// there (another user's server, a server of another certificate) does not.
bool presentsCertificate(uint16_t port, const std::filesystem::path& certificateFile);

}  // namespace vlk::localportal
