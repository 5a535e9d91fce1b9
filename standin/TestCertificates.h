#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace standin {

// A private certificate authority and a server certificate it signed for
// 127.0.0.1 and localhost, so the TLS listener can be trusted by a client that
// is given the CA file and nothing else.
class TestCertificates final {
public:
    struct Result;

    TestCertificates(TestCertificates&&) noexcept = default;
    TestCertificates& operator=(TestCertificates&&) noexcept = default;
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;
    ~TestCertificates() = default;

    static Result create();
    // Reads "ca.pem", "server.pem" and "server-key.pem" from a folder.
    static Result load(const std::filesystem::path& folder);
    static bool existIn(const std::filesystem::path& folder);

    // Writes the three files `load` reads; the key file is readable by the owner only.
    bool saveTo(const std::filesystem::path& folder, std::string* error = nullptr) const;
    bool writeCaFile(const std::filesystem::path& file, std::string* error = nullptr) const;

    std::string caPem() const;
    std::string serverCertificatePem() const;

    X509* serverCertificate() const { return serverCert_.get(); }
    EVP_PKEY* serverKey() const { return serverKey_.get(); }

    static constexpr const char* kCaFileName = "ca.pem";
    static constexpr const char* kCertificateFileName = "server.pem";
    static constexpr const char* kKeyFileName = "server-key.pem";

private:
    struct X509Free {
        void operator()(X509* x) const { X509_free(x); }
    };
    struct KeyFree {
        void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    };
    using X509Ptr = std::unique_ptr<X509, X509Free>;
    using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

    TestCertificates(X509Ptr ca, X509Ptr serverCert, KeyPtr serverKey);

    X509Ptr ca_;
    X509Ptr serverCert_;
    KeyPtr serverKey_;
};

struct TestCertificates::Result {
    std::unique_ptr<TestCertificates> certificates;  // null on failure
    std::string error;
};

} // namespace standin
