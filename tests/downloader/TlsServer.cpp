#include "TlsServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>

namespace test {

namespace {

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};

bool WriteSelfSigned(const std::string& certPath, const std::string& keyPath) {
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_RSA_gen(2048));
    std::unique_ptr<X509, CertFree> cert(X509_new());
    if (!key || !cert) {
        return false;
    }
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
        return false;
    }
    std::unique_ptr<FILE, FileCloser> certFile(fopen(certPath.c_str(), "w"));
    std::unique_ptr<FILE, FileCloser> keyFile(fopen(keyPath.c_str(), "w"));
    return certFile && keyFile && PEM_write_X509(certFile.get(), cert.get()) == 1 &&
           PEM_write_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
}

}  // namespace

TlsServer::TlsServer(const std::string& dir) {
    const std::string cert = dir + "/cert.pem";
    const std::string key = dir + "/key.pem";
    if (!WriteSelfSigned(cert, key)) {
        return;
    }
    m_server = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    if (!m_server->is_valid()) {
        return;
    }
    m_server->Get("/file", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("secret", "text/plain");
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
}

TlsServer::~TlsServer() {
    if (m_server) {
        m_server->stop();
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

std::string TlsServer::Url() const {
    return "https://127.0.0.1:" + std::to_string(m_port) + "/file";
}

}  // namespace test
