// A small HTTP/1.1 server on 127.0.0.1 for the internet client's tests: one thread, one
// connection at a time, answers chosen by the test, every request kept for inspection.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct SeenRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;

  // The value of a header (name without case), or "" when it was not sent.
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
};

struct Reply {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // A server that keeps the client waiting: before any answer byte, or after the head and
  // the first bodyBeforeStall bytes. A stall ends early when the server stops.
  int stallBeforeHeadMs = 0;
  int stallAfterHeadMs = 0;
  size_t bodyBeforeStall = 0;
  // Announce a longer body than is sent, then close: a cut answer.
  size_t extraAnnounced = 0;
};

class LoopbackHttpServer {
 public:
  using Handler = std::function<Reply(const SeenRequest&)>;

  explicit LoopbackHttpServer(Handler handler);
  ~LoopbackHttpServer();

  // Listens on 127.0.0.1 on a free port and starts serving; false when the socket failed.
  bool Start();
  void Stop();

  uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by path.
  std::string Base() const;
  std::u16string Url(const std::string& path) const;

  std::vector<SeenRequest> Requests() const;

 private:
  void Run();
  void Serve(int fd);
  bool ReadRequest(int fd, SeenRequest* request);
  bool SendAll(int fd, const char* data, size_t size);
  // Waits up to ms; true when the server was asked to stop meanwhile.
  bool WaitForStop(int ms);

  Handler handler_;
  int listenFd_ = -1;
  int stopPipe_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::thread thread_;
  mutable std::mutex lock_;
  std::vector<SeenRequest> requests_;
};

// A port on 127.0.0.1 where nothing listens (taken from the system, then released).
uint16_t UnusedLoopbackPort();

// Unsets the proxy variables of the environment, so that requests to 127.0.0.1 go direct.
void ClearProxyEnvironment();

// UTF-8 to the wide text that the client takes.
std::u16string Wide(const std::string& text);
