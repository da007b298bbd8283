#include "src/localportal/Certificate.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vlk::localportal {

namespace {

namespace fs = std::filesystem;

constexpr char kKey[] = "key.pem";
// Two years; a certificate with less than a month left is made again.
constexpr long kValidDays = 730;
constexpr long kRenewBeforeSeconds = 30L * 24 * 3600;
// The password's letters: no 0, 1, l or o, which read alike.
constexpr std::string_view kPasswordLetters = "abcdefghijkmnpqrstuvwxyz23456789";
constexpr size_t kPasswordGroups = 4, kGroupLetters = 4;
// How long the look at a listener may take.
constexpr int kProbeSeconds = 3;

struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
    void operator()(BIGNUM* p) const { BN_free(p); }
    void operator()(SSL_CTX* p) const { SSL_CTX_free(p); }
    void operator()(SSL* p) const { SSL_free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Free>;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("portal certificate: " + what); }

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Written aside with the mode given and renamed into place.
void writeFile(const fs::path& path, const std::string& text, mode_t mode) {
    const fs::path part = path.string() + ".part";
    ::unlink(part.c_str());
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) fail("cannot write " + part.string());
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    const bool ok = done == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(part.c_str(), path.c_str()) != 0) fail("cannot write " + path.string());
}

std::string pemOf(X509* certificate) {
    Owned<BIO> bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), certificate) != 1) fail("cannot write the certificate");
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, size_t(n));
}

std::string pemOf(EVP_PKEY* key) {
    Owned<BIO> bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        fail("cannot write the key");
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, size_t(n));
}

void addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    Owned<X509_EXTENSION> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    if (!extension || X509_add_ext(certificate, extension.get(), -1) != 1) fail("cannot add an extension");
}

// A certificate and key that belong together, for 127.0.0.1, good for
// more than a month yet.
bool stillGood(const std::string& certificatePem, const std::string& keyPem) {
    Owned<BIO> certBio(BIO_new_mem_buf(certificatePem.data(), int(certificatePem.size())));
    Owned<BIO> keyBio(BIO_new_mem_buf(keyPem.data(), int(keyPem.size())));
    if (!certBio || !keyBio) return false;
    Owned<X509> certificate(PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr));
    Owned<EVP_PKEY> key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    if (!certificate || !key || X509_check_private_key(certificate.get(), key.get()) != 1) return false;
    if (X509_check_ip_asc(certificate.get(), "127.0.0.1", 0) != 1) return false;
    time_t soon = std::time(nullptr) + kRenewBeforeSeconds;
    return X509_cmp_time(X509_get0_notAfter(certificate.get()), &soon) > 0;
}

portalserver::TlsIdentity make() {
    Owned<EVP_PKEY> key(EVP_EC_gen("P-256"));
    if (!key) fail("cannot make a key");
    Owned<X509> certificate(X509_new());
    if (!certificate) fail("cannot make a certificate");
    X509_set_version(certificate.get(), 2);
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) fail("no random serial");
    serial[0] &= 0x7F;
    Owned<BIGNUM> number(BN_bin2bn(serial, sizeof serial, nullptr));
    if (!number || !BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(certificate.get())))
        fail("cannot set the serial");
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValidDays * 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Veltmark Demo-Portal"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(certificate.get(), name);
    // Its own authority as well, so that a client may take the file as the
    // one certificate it trusts.
    addExtension(certificate.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    addExtension(certificate.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(certificate.get(), NID_ext_key_usage, "serverAuth");
    addExtension(certificate.get(), NID_subject_alt_name, "IP:127.0.0.1");
    addExtension(certificate.get(), NID_subject_key_identifier, "hash");
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) <= 0) fail("cannot sign the certificate");
    return {pemOf(certificate.get()), pemOf(key.get())};
}

bool wellFormedPassword(std::string_view text) {
    if (text.size() != kPasswordGroups * (kGroupLetters + 1) - 1) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i % (kGroupLetters + 1) == kGroupLetters;
        if (dash ? text[i] != '-' : kPasswordLetters.find(text[i]) == std::string_view::npos) return false;
    }
    return true;
}

std::string newPassword() {
    unsigned char bytes[kPasswordGroups * kGroupLetters];
    if (RAND_bytes(bytes, sizeof bytes) != 1) fail("no random bytes for the password");
    std::string password;
    for (size_t i = 0; i < sizeof bytes; ++i) {
        if (i > 0 && i % kGroupLetters == 0) password += '-';
        // 32 letters: five bits of each byte, without bias.
        password += kPasswordLetters[bytes[i] % kPasswordLetters.size()];
    }
    return password;
}

// A pending SIGPIPE of a write to a closed connection is taken here
// instead of ending the process.
class NoBrokenPipe {
public:
    NoBrokenPipe() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
    }
    ~NoBrokenPipe() {
        const timespec none{0, 0};
        while (sigtimedwait(&pipe_, nullptr, &none) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    NoBrokenPipe(const NoBrokenPipe&) = delete;
    NoBrokenPipe& operator=(const NoBrokenPipe&) = delete;

private:
    sigset_t pipe_, saved_;
};

}  // namespace

std::string installationPassword(const fs::path& folder) {
    const fs::path file = folder / kPasswordFile;
    struct stat info {};
    if (::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & 077) == 0) {
        std::string text = readFile(file);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (wellFormedPassword(text)) return text;
    }
    fs::create_directories(folder);
    const std::string password = newPassword();
    writeFile(file, password + "\n", 0600);
    return password;
}

bool presentsCertificate(uint16_t port, const fs::path& certificateFile) {
    const std::string pem = readFile(certificateFile);
    Owned<BIO> bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
    Owned<X509> expected(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!expected || port == 0) return false;
    const NoBrokenPipe noBrokenPipe;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const timeval limit{kProbeSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool same = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        // No chain to check: the handshake shows that the server holds the
        // certificate's key, and the certificate must be the file's.
        Owned<SSL_CTX> context(SSL_CTX_new(TLS_client_method()));
        Owned<SSL> tls(context ? SSL_new(context.get()) : nullptr);
        if (tls && SSL_set_fd(tls.get(), fd) == 1 && SSL_connect(tls.get()) == 1) {
            Owned<X509> presented(SSL_get1_peer_certificate(tls.get()));
            same = presented && X509_cmp(presented.get(), expected.get()) == 0;
        }
    }
    ::close(fd);
    return same;
}

Identity portalIdentity(const fs::path& folder) {
    fs::create_directories(folder);
    Identity identity;
    identity.certificateFile = folder / kCertificateFile;
    const fs::path keyFile = folder / kKey;
    identity.pem = {readFile(identity.certificateFile), readFile(keyFile)};
    if (!stillGood(identity.pem.certificate, identity.pem.key)) {
        identity.pem = make();
        writeFile(keyFile, identity.pem.key, 0600);
        writeFile(identity.certificateFile, identity.pem.certificate, 0644);
        identity.made = true;
    }
    return identity;
}

}  // namespace vlk::localportal
