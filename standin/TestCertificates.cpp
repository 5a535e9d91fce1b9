/*
 * Makes a certificate authority and a server certificate signed by it with OpenSSL, and stores
 * them as PEM files or reads them back. `create` builds both in memory and `load` reads a folder
 * in the layout `saveTo` writes; either returns a finished object, or a null pointer with an error
 * text. The helpers signal failure with null, false or an empty string, and `create` and `load`
 * turn that into the text.
 */
#include "standin/TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace standin {
namespace {

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

// Reports the oldest entry of OpenSSL's error queue, usually the root cause, and clears the rest
// so that a later failure is not given a stale reason. With an empty queue the result is just
// `what`.
std::string lastOpenSslError(const char* what)
{
    const unsigned long code = ERR_get_error();
    char text[256] = {};
    if (code != 0)
        ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return std::string(what) + (code != 0 ? std::string(": ") + text : std::string());
}

EVP_PKEY* newKey()
{
    // P-256 keys are made in microseconds, unlike RSA, and every TLS stack accepts them.
    return EVP_EC_gen("P-256");
}

// The context gives OpenSSL the certificates some values are worked out from: "hash" digests the
// subject's public key, and "keyid:always" copies the issuer's key identifier. Both must already
// be set when this is called.
bool addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

bool setRandomSerial(X509* cert)
{
    BIGNUM* bn = BN_new();
    if (!bn)
        return false;
    // 120 bits fit in 15 bytes, within the 20 that X.509 allows for a serial number, and make a
    // clash between separate runs very unlikely.
    bool ok = BN_rand(bn, 120, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1;
    ASN1_INTEGER* serial = ok ? BN_to_ASN1_INTEGER(bn, nullptr) : nullptr;
    ok = serial && X509_set_serialNumber(cert, serial) == 1;
    ASN1_INTEGER_free(serial);
    BN_free(bn);
    return ok;
}

// Builds and signs one certificate, which the caller then owns; a null `issuer` makes it
// self-signed. Once a step fails, `ok` skips the later ones, and the exit at the end frees the
// half-built certificate.
X509* newCertificate(EVP_PKEY* subjectKey, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool isCa)
{
    X509* cert = X509_new();
    if (!cert)
        return nullptr;
    // Versions count from zero, so 2 means X.509 v3, which extensions need.
    bool ok = X509_set_version(cert, 2) == 1 && setRandomSerial(cert);
    // Valid from an hour ago, so a clock a little behind still accepts it.
    ok = ok && X509_gmtime_adj(X509_getm_notBefore(cert), -3600) && X509_gmtime_adj(X509_getm_notAfter(cert), 60L * 60 * 24 * 825);
    ok = ok && X509_set_pubkey(cert, subjectKey) == 1;
    X509_NAME* name = X509_get_subject_name(cert);
    ok = ok && X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Plinthway Stand-in"), -1, -1, 0) == 1;
    ok = ok && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0) == 1;
    // A self-signed certificate is its own issuer, so its subject name must be complete before it
    // is copied as the issuer name.
    X509* signer = issuer ? issuer : cert;
    ok = ok && X509_set_issuer_name(cert, X509_get_subject_name(signer)) == 1;
    if (isCa) {
        ok = ok && addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        ok = ok && addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        ok = ok && addExtension(cert, signer, NID_subject_key_identifier, "hash");
    } else {
        ok = ok && addExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        ok = ok && addExtension(cert, signer, NID_key_usage, "critical,digitalSignature,keyAgreement");
        ok = ok && addExtension(cert, signer, NID_ext_key_usage, "serverAuth");
        // TLS clients match the host they dialled against this list rather than the common name,
        // so both local forms are given.
        ok = ok && addExtension(cert, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        ok = ok && addExtension(cert, signer, NID_subject_key_identifier, "hash");
        // Taken from the CA's subject key identifier, which is why the CA branch sets one.
        ok = ok && addExtension(cert, signer, NID_authority_key_identifier, "keyid:always");
    }
    // Signing comes last because the signature covers everything set above. The call returns the
    // signature's length, hence the test for more than zero.
    ok = ok && X509_sign(cert, issuerKey, EVP_sha256()) > 0;
    if (!ok) {
        X509_free(cert);
        return nullptr;
    }
    return cert;
}

std::string toPem(X509* cert)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1)
        return {};
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::string keyToPem(EVP_PKEY* key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

// Creates missing parent folders and replaces the file's contents. A folder that cannot be made
// shows up as a failed open, which sets the error. O_NOFOLLOW refuses a symbolic link as the last
// part of the path.
bool writeFile(const std::filesystem::path& file, const std::string& text, bool ownerOnly, std::string* error)
{
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    // The key file is created owner-only, so it is never readable by others, not even briefly.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, ownerOnly ? 0600 : 0644);
    bool ok = fd >= 0;
    std::size_t written = 0;
    // A write may take only part of the text: if 600 of 1000 bytes are accepted, the next round
    // sends the other 400.
    while (ok && written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        ok = n > 0;
        if (ok)
            written += static_cast<std::size_t>(n);
    }
    if (fd >= 0 && ::close(fd) != 0)
        ok = false;
    if (!ok && error)
        *error = "cannot write " + file.string();
    return ok;
}

// A file that cannot be opened yields an empty string, which `load` then meets as a failed PEM
// parse.
std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TestCertificates::TestCertificates(X509Ptr ca, X509Ptr serverCert, KeyPtr serverKey)
    : ca_(std::move(ca)), serverCert_(std::move(serverCert)), serverKey_(std::move(serverKey))
{
}

TestCertificates::Result TestCertificates::create()
{
    KeyPtr caKey(newKey());
    KeyPtr serverKey(newKey());
    if (!caKey || !serverKey)
        return {nullptr, lastOpenSslError("cannot make a key")};
    // With no issuer and its own key, the CA signs itself. It must come first, since the server
    // certificate copies its name and key identifier.
    X509Ptr ca(newCertificate(caKey.get(), "Plinthway Stand-in Test CA", nullptr, caKey.get(), true));
    if (!ca)
        return {nullptr, lastOpenSslError("cannot make the CA certificate")};
    X509Ptr server(newCertificate(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), false));
    if (!server)
        return {nullptr, lastOpenSslError("cannot make the server certificate")};
    // The CA key is dropped here: nothing else can ever be signed by this CA.
    return {std::unique_ptr<TestCertificates>(new TestCertificates(std::move(ca), std::move(server), std::move(serverKey))), {}};
}

bool TestCertificates::existIn(const std::filesystem::path& folder)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(folder / kCaFileName, ec) && std::filesystem::is_regular_file(folder / kCertificateFileName, ec)
           && std::filesystem::is_regular_file(folder / kKeyFileName, ec);
}

TestCertificates::Result TestCertificates::load(const std::filesystem::path& folder)
{
    auto readCert = [](const std::filesystem::path& file) {
        const std::string pem = readFile(file);
        // The BIO reads straight from `pem` without copying it, so the string is declared first
        // and outlives it.
        BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
        return X509Ptr(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    };
    X509Ptr ca = readCert(folder / kCaFileName);
    X509Ptr server = readCert(folder / kCertificateFileName);
    const std::string keyPem = readFile(folder / kKeyFileName);
    BioPtr keyBio(BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size())));
    KeyPtr key(keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!ca || !server || !key)
        return {nullptr, lastOpenSslError(("cannot read the certificates in " + folder.string()).c_str())};
    // Catches a key and a certificate from different sets before a TLS handshake would.
    if (X509_check_private_key(server.get(), key.get()) != 1)
        return {nullptr, "the server key in " + folder.string() + " does not match its certificate"};
    return {std::unique_ptr<TestCertificates>(new TestCertificates(std::move(ca), std::move(server), std::move(key))), {}};
}

// Stops at the first file that fails, so `error` names that one; files already written stay.
bool TestCertificates::saveTo(const std::filesystem::path& folder, std::string* error) const
{
    return writeFile(folder / kCaFileName, caPem(), false, error)
           && writeFile(folder / kCertificateFileName, serverCertificatePem(), false, error)
           && writeFile(folder / kKeyFileName, keyToPem(serverKey_.get()), true, error);
}

bool TestCertificates::writeCaFile(const std::filesystem::path& file, std::string* error) const
{
    return writeFile(file, caPem(), false, error);
}

std::string TestCertificates::caPem() const
{
    return toPem(ca_.get());
}

std::string TestCertificates::serverCertificatePem() const
{
    return toPem(serverCert_.get());
}

} // namespace standin
