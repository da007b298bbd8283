#pragma once
// The local portal's TLS identity: a self-signed certificate for the
// address 127.0.0.1 and its key, made with OpenSSL at the first start and
// kept in the portal's data folder ("certificate.pem", "key.pem", the key
// readable by its owner only). A later start uses them while they are
// still good for a month.
#include <filesystem>

#include "src/portalserver/HttpServer.h"

namespace vlk::localportal {

struct Identity {
    portalserver::TlsIdentity pem;
    std::filesystem::path certificateFile;
    bool made = false;  // made by this call
};

// Throws std::runtime_error when no identity can be read or made.
Identity portalIdentity(const std::filesystem::path& folder);

}  // namespace vlk::localportal
