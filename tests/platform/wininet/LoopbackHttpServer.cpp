/*
 * Plays a web server for client tests: it records each request and sends back whatever answer the
 * test's handler chose, with optional stalls or a cut body. Start opens the listener and a worker
 * thread, which takes one connection at a time, reads its head, stores it, calls the handler,
 * answers and closes. Each poll on that thread also watches the stop pipe, so a single byte from
 * Stop ends any wait. The request list is shared with the test's thread under the lock, while the
 * handler runs outside it.
 */
#include "LoopbackHttpServer.h"

#include "win32/Win32File.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kLongestHead = 64 * 1024;

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

std::string Trim(const std::string& text) {
  size_t a = text.find_first_not_of(" \t");
  size_t b = text.find_last_not_of(" \t\r");
  // For " abc " a is 1 and b is 3, so 3 characters are kept. Text of blanks alone leaves a at
  // npos, and substr would throw on that.
  return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

}  // namespace

std::string SeenRequest::Header(const std::string& name) const {
  for (const auto& h : headers) {
    // When a header was sent twice, the first one wins.
    if (strcasecmp(h.first.c_str(), name.c_str()) == 0) return h.second;
  }
  return std::string();
}

// Tells a header sent with an empty value from one not sent, which Header cannot.
bool SeenRequest::HasHeader(const std::string& name) const {
  for (const auto& h : headers) {
    if (strcasecmp(h.first.c_str(), name.c_str()) == 0) return true;
  }
  return false;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {}

LoopbackHttpServer::~LoopbackHttpServer() { Stop(); }

bool LoopbackHttpServer::Start() {
  // A failure here or below returns with the descriptors still open; Stop, which the destructor
  // calls, closes them.
  if (pipe2(stopPipe_, O_CLOEXEC) != 0) return false;
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return false;
  int one = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, and getsockname below reads back which one it was.
  addr.sin_port = 0;
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
  if (listen(listenFd_, 16) != 0) return false;
  socklen_t len = sizeof addr;
  if (getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return false;
  port_ = ntohs(addr.sin_port);
  // The thread starts last, because Run uses the listener and the pipe. A client may connect as
  // soon as Start returns: the listen queue holds it until the thread accepts.
  thread_ = std::thread([this] { Run(); });
  return true;
}

void LoopbackHttpServer::Stop() {
  if (thread_.joinable()) {
    char c = 1;
    // Nothing reads this byte, so the pipe stays readable and later polls on the thread see the
    // stop as well.
    ssize_t ignored = write(stopPipe_[1], &c, 1);
    (void)ignored;
    // Join before closing, as the thread still polls these descriptors until it returns.
    thread_.join();
  }
  if (listenFd_ >= 0) close(listenFd_);
  for (int& fd : stopPipe_) {
    if (fd >= 0) close(fd);
    // With the descriptors back at -1, a second Stop, such as the destructor's after an explicit
    // one, does nothing.
    fd = -1;
  }
  listenFd_ = -1;
}

std::string LoopbackHttpServer::Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::u16string LoopbackHttpServer::Url(const std::string& path) const { return Wide(Base() + path); }

std::vector<SeenRequest> LoopbackHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(lock_);
  return requests_;
}

bool LoopbackHttpServer::WaitForStop(int ms) {
  pollfd p{stopPipe_[0], POLLIN, 0};
  return poll(&p, 1, ms) > 0;
}

void LoopbackHttpServer::Run() {
  for (;;) {
    pollfd p[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[1].revents) return;
    if (!(p[0].revents & POLLIN)) continue;
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // A blocking recv or send could hold the thread where the stop pipe cannot wake it.
    SetNonBlocking(fd);
    Serve(fd);
    close(fd);
  }
}

bool LoopbackHttpServer::ReadRequest(int fd, SeenRequest* request) {
  std::string head;
  using Clock = std::chrono::steady_clock;
  // One deadline covers the whole head. The poll below wakes at least once a second, so a silent
  // client is dropped soon after it passes.
  auto giveUp = Clock::now() + std::chrono::seconds(20);
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (head.size() > kLongestHead || Clock::now() > giveUp) return false;
    pollfd p[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (poll(p, 2, 1000) <= 0) continue;
    if (p[1].revents) return false;
    char buf[4096];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return false;
    }
    head.append(buf, size_t(n));
  }
  // Keeps the line break of the last header and drops the blank line and anything after it. Every
  // header line then ends in a break, so the find in the loop below succeeds.
  head.resize(head.find("\r\n\r\n") + 2);
  size_t lineEnd = head.find("\r\n");
  std::string first = head.substr(0, lineEnd);
  size_t s1 = first.find(' ');
  size_t s2 = first.rfind(' ');
  // In "GET /a HTTP/1.1" the spaces are at 3 and 6, which gives a target of 2 characters. A line
  // with fewer than two spaces is refused.
  if (s1 == std::string::npos || s2 == s1) return false;
  request->method = first.substr(0, s1);
  request->target = first.substr(s1 + 1, s2 - s1 - 1);
  size_t pos = lineEnd + 2;
  while (pos < head.size()) {
    size_t end = head.find("\r\n", pos);
    std::string line = head.substr(pos, end - pos);
    pos = end + 2;
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    request->headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
  }
  return true;
}

bool LoopbackHttpServer::SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    pollfd p[2] = {{fd, POLLOUT, 0}, {stopPipe_[0], POLLIN, 0}};
    if (poll(p, 2, 1000) <= 0) continue;
    if (p[1].revents) return false;
    if (p[0].revents & (POLLERR | POLLHUP)) return false;
    // Without MSG_NOSIGNAL, a client that has gone away would raise SIGPIPE and end the test
    // program.
    ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

void LoopbackHttpServer::Serve(int fd) {
  SeenRequest request;
  if (!ReadRequest(fd, &request)) return;
  {
    std::lock_guard<std::mutex> lock(lock_);
    // Stored before the handler and any stall, so a request that the client gives up on is still
    // counted.
    requests_.push_back(request);
  }
  Reply reply = handler_(request);
  if (reply.stallBeforeHeadMs > 0 && WaitForStop(reply.stallBeforeHeadMs)) return;

  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
  // A body of 6 bytes with extraAnnounced 10 announces 16; the close after 6 is what the client
  // sees as a cut.
  head += "Content-Length: " + std::to_string(reply.body.size() + reply.extraAnnounced) + "\r\n";
  head += "Connection: close\r\n";
  for (const auto& h : reply.headers) head += h.first + ": " + h.second + "\r\n";
  head += "\r\n";
  if (!SendAll(fd, head.data(), head.size())) return;

  size_t first = reply.body.size();
  // With a body of 5000 and bodyBeforeStall 10, 10 bytes go out before the stall and 4990 after
  // it. The min keeps the first part inside the body.
  if (reply.stallAfterHeadMs > 0) first = std::min(reply.bodyBeforeStall, reply.body.size());
  if (!SendAll(fd, reply.body.data(), first)) return;
  if (reply.stallAfterHeadMs > 0 && WaitForStop(reply.stallAfterHeadMs)) return;
  SendAll(fd, reply.body.data() + first, reply.body.size() - first);
}

// The socket is bound but never listens, and closing it frees the port again. Returns 0 when no
// port could be had.
uint16_t UnusedLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  uint16_t port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  close(fd);
  return port;
}

void ClearProxyEnvironment() {
  const char* names[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                         "no_proxy", "NO_PROXY"};
  for (const char* n : names) unsetenv(n);
}

std::u16string Wide(const std::string& text) { return Utf8ToWide(text.c_str()); }
