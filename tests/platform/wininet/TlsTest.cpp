/*
 * Checks that an HTTPS request to a peer with a self-signed certificate fails with the certificate
 * error. The server's constructor builds key, certificate and TLS context in memory, Start listens
 * and hands one connection to a thread, and the destructor joins that thread before it frees what
 * the thread uses. When the OpenSSL headers are not available, a test of the same name reports
 * itself as skipped.
 */
#include <gtest/gtest.h>

#include <string>

#include "ClientHelpers.h"
#include "LoopbackHttpServer.h"

#if ORVANE_TEST_HAVE_OPENSSL

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// A TLS server on 127.0.0.1 with a fresh self-signed certificate for that address: a peer
// that no trusted authority vouches for. It takes one connection and tries the handshake.
class SelfSignedServer {
 public:
  SelfSignedServer() {
    key_ = EVP_EC_gen("P-256");
    cert_ = X509_new();
    // Versions count from 0, so 2 is X.509 version 3, the one that allows the extension added
    // below.
    X509_set_version(cert_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
    // Valid from an hour ago until a day ahead, so the dates give no reason for a refusal.
    X509_gmtime_adj(X509_getm_notBefore(cert_), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert_), 24 * 3600);
    X509_set_pubkey(cert_, key_);
    X509_NAME* name = X509_get_subject_name(cert_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer and subject are the same name, which makes the certificate self-signed.
    X509_set_issuer_name(cert_, name);
    // The certificate names the very address the client asks for, which leaves the missing
    // authority as the reason to refuse it.
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, "IP:127.0.0.1");
    X509_add_ext(cert_, san, -1);
    X509_EXTENSION_free(san);
    // Signing comes last because the signature covers all the fields set above.
    X509_sign(cert_, key_, EVP_sha256());
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx_, cert_);
    SSL_CTX_use_PrivateKey(ctx_, key_);
  }

  ~SelfSignedServer() {
    // If no client ever connects, this waits until the 10 second poll in ServeOne runs out.
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    SSL_CTX_free(ctx_);
    X509_free(cert_);
    EVP_PKEY_free(key_);
  }

  bool Start() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 4) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      return false;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { ServeOne(); });
    return true;
  }

  uint16_t port() const { return port_; }
  bool sawHandshake() const { return sawHandshake_; }

 private:
  void ServeOne() {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) return;
    int client = accept(fd_, nullptr, nullptr);
    if (client < 0) return;
    unsigned char first = 0;
    pollfd c{client, POLLIN, 0};
    // MSG_PEEK leaves the byte in the socket for SSL_accept, which needs the whole record. 0x16 is
    // the TLS record type of a handshake.
    if (poll(&c, 1, 10000) > 0 && recv(client, &first, 1, MSG_PEEK) == 1) sawHandshake_ = first == 0x16;
    SSL* ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, client);
    SSL_accept(ssl);
    SSL_free(ssl);
    close(client);
  }

  EVP_PKEY* key_ = nullptr;
  X509* cert_ = nullptr;
  SSL_CTX* ctx_ = nullptr;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  // Atomic because the test may read it while the server's thread is still running.
  std::atomic<bool> sawHandshake_{false};
};

TEST(Tls, PeerWithoutTrustedCertificateIsRefused) {
  ClearProxyEnvironment();
  SelfSignedServer server;
  ASSERT_TRUE(server.Start());
  HINTERNET session = OpenGameSession();
  ASSERT_TRUE(SetBounds(session, 5000, 10000));
  std::u16string url = Wide("https://127.0.0.1:" + std::to_string(server.port()) + "/?action=set_user");
  EXPECT_EQ(InternetOpenUrlW(session, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0), nullptr);
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INTERNET_SEC_INVALID_CERT));
  InternetCloseHandle(session);
  // Shows that the client really began TLS. The flag is set before SSL_accept sends the
  // certificate, so it is settled by the time the client can refuse it.
  EXPECT_TRUE(server.sawHandshake());
}

}  // namespace

#else

TEST(Tls, PeerWithoutTrustedCertificateIsRefused) { GTEST_SKIP() << "built without the OpenSSL headers"; }

#endif
