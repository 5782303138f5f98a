/*
 * Runs one GET on a libcurl easy handle, driven by a multi handle of its own, on whichever thread
 * calls in. Open configures and starts the transfer; Step moves it on, and from inside it libcurl
 * calls OnHeader and OnBody, which set headDone_ and fill pending_. Read drains that buffer and
 * lifts the pause OnBody sets when it is full. Once ended_ is set, endCode_ holds the result that
 * EndError translates. Nothing here locks, so one request must not be used by two threads at once.
 */
#include "InternetRequest.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "CurlLibrary.h"
#include "WinINet.h"

namespace {

// Compacting the buffer only past this point keeps small reads from moving the rest each time.
constexpr size_t kCompactAfter = 64 * 1024;
// Beyond the library's own time bounds: a last guard so that no wait can last for ever.
constexpr long kGuardMs = 5000;

bool IsFollowedRedirect(int status) {
  return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The redirected flag tells a bad target sent by the server from a bad address given by the
// caller: an unsupported scheme gives ERROR_HTTP_REDIRECT_FAILED after a followed redirect, but
// ERROR_INTERNET_UNRECOGNIZED_SCHEME without one.
DWORD MapTransferError(CURLcode code, bool redirected) {
  switch (code) {
    case CURLE_OK:
      return 0;
    case CURLE_OPERATION_TIMEDOUT:
      return ERROR_INTERNET_TIMEOUT;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
      return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return redirected ? ERROR_HTTP_REDIRECT_FAILED : ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_TOO_MANY_REDIRECTS:
      return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_URL_MALFORMAT:
      return redirected ? ERROR_HTTP_REDIRECT_FAILED : ERROR_INTERNET_INVALID_URL;
    case CURLE_PEER_FAILED_VERIFICATION:
      return ERROR_INTERNET_SEC_INVALID_CERT;
    case CURLE_SSL_CONNECT_ERROR:
      return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_OUT_OF_MEMORY:
      return ERROR_NOT_ENOUGH_MEMORY;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      return ERROR_INTERNET_CONNECTION_RESET;
    default:
      return ERROR_INTERNET_CONNECTION_ABORTED;
  }
}

}  // namespace

InternetRequest::InternetRequest(InternetSession* session) : InternetHandle(Kind::Request), session_(session) {}

// The easy handle has to leave the multi handle before either is cleaned up. The header list goes
// last because libcurl does not copy it; it is still null when Open failed early, which
// curl_slist_free_all accepts.
InternetRequest::~InternetRequest() {
  if (multi_ && easy_) Curl().multi_remove_handle(multi_, easy_);
  if (easy_) Curl().easy_cleanup(easy_);
  if (multi_) Curl().multi_cleanup(multi_);
  Curl().slist_free_all(static_cast<curl_slist*>(headers_));
}

DWORD InternetRequest::Configure(const std::string& url, bool followRedirects) {
  const InternetSessionSettings& s = session_->settings();
  const CurlLibrary& curl = Curl();
  CURL* e = easy_;
  follow_ = followRedirects;
  async_ = s.async;
  // With the default total of 30000 ms the guard falls 35 seconds after this point, so libcurl's
  // own time-out normally comes first.
  guard_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(s.totalMs + kGuardMs);

  curl_slist* list = curl.slist_append(nullptr, "Cache-Control: no-cache");
  if (!list) return ERROR_NOT_ENOUGH_MEMORY;
  // Stored before the second append: if that one fails it returns null and leaves the first list
  // alone, and the destructor can still free it. A successful append to a non-empty list keeps the
  // same head, so headers_ stays right.
  headers_ = list;
  list = curl.slist_append(list, "Pragma: no-cache");
  if (!list) return ERROR_NOT_ENOUGH_MEMORY;

  bool ok = curl.easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK;
#if LIBCURL_VERSION_NUM >= 0x075500
  // Redirect targets are limited separately from the first address, so a server cannot send the
  // transfer on to another protocol.
  ok = ok && curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok = ok && curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
#else
  ok = ok && curl.easy_setopt(e, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS)) == CURLE_OK;
  ok = ok && curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS)) == CURLE_OK;
#endif
  // easy_setopt is variadic, so numbers must be passed as long (1L, or a long field); a plain int
  // would be read with the wrong size where long is wider.
  ok = ok && curl.easy_setopt(e, CURLOPT_HTTPGET, 1L) == CURLE_OK;
  ok = ok && curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L) == CURLE_OK;
  ok = ok && curl.easy_setopt(e, CURLOPT_MAXREDIRS, 10L) == CURLE_OK;
  ok = ok && curl.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
  ok = ok && curl.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
  ok = ok && curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, s.connectMs) == CURLE_OK;
  ok = ok && curl.easy_setopt(e, CURLOPT_TIMEOUT_MS, s.totalMs) == CURLE_OK;
  // Keeps libcurl from using signals for its time-outs, which is needed in a program with several
  // threads.
  ok = ok && curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  // A proxy tunnel's own answer must not pass for the server's.
  ok = ok && curl.easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK;
  ok = ok && curl.easy_setopt(e, CURLOPT_HTTPHEADER, list) == CURLE_OK;
  if (!s.agent.empty()) ok = ok && curl.easy_setopt(e, CURLOPT_USERAGENT, s.agent.c_str()) == CURLE_OK;
  if (s.proxy == InternetSessionSettings::Proxy::None) {
    // An empty proxy name also turns off the proxies of the environment.
    ok = ok && curl.easy_setopt(e, CURLOPT_PROXY, "") == CURLE_OK;
  } else if (s.proxy == InternetSessionSettings::Proxy::Named) {
    ok = ok && curl.easy_setopt(e, CURLOPT_PROXY, s.proxyName.c_str()) == CURLE_OK;
    ok = ok && curl.easy_setopt(e, CURLOPT_NOPROXY, s.proxyBypass.c_str()) == CURLE_OK;
  }
  ok = ok && curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, &InternetRequest::OnBody) == CURLE_OK;
  // The callbacks get this raw pointer back, so the request must stay at its address for as long
  // as the transfer exists.
  ok = ok && curl.easy_setopt(e, CURLOPT_WRITEDATA, this) == CURLE_OK;
  ok = ok && curl.easy_setopt(e, CURLOPT_HEADERFUNCTION, &InternetRequest::OnHeader) == CURLE_OK;
  ok = ok && curl.easy_setopt(e, CURLOPT_HEADERDATA, this) == CURLE_OK;
  return ok ? 0 : ERROR_INTERNET_INTERNAL_ERROR;
}

// On failure the handles created so far stay in the members for the destructor to release. async_
// is set by Configure, so it can be tested only after that call.
DWORD InternetRequest::Open(const std::string& url, bool followRedirects) {
  easy_ = Curl().easy_init();
  multi_ = Curl().multi_init();
  if (!easy_ || !multi_) return ERROR_NOT_ENOUGH_MEMORY;
  DWORD error = Configure(url, followRedirects);
  if (error) return error;
  if (Curl().multi_add_handle(multi_, easy_) != CURLM_OK) return ERROR_INTERNET_INTERNAL_ERROR;

  if (async_) {
    // Even a refused connection shows only in the reads that follow.
    Step();
    return 0;
  }
  RunUntil([this] { return headDone_; });
  // A head that arrived counts as success even if the transfer failed in the same step; Read then
  // reports that failure after the buffered bytes.
  if (headDone_) return 0;
  if (endCode_ != CURLE_OK) return EndError();
  // The transfer ended cleanly without a final header block (an answer that was not followed
  // on, such as a redirect without its target): what arrived is the answer.
  return 0;
}

DWORD InternetRequest::Read(unsigned char* buffer, DWORD size, DWORD* read) {
  if (async_) Step();
  DWORD copied = 0;
  while (copied < size) {
    // A transfer paused near 1048576 held bytes resumes only at 524288 or fewer, so it does not
    // switch back and forth on each small read. Resume may add bytes through OnBody, which is why
    // the amount available is taken after it.
    if (paused_ && Buffered() <= INTERNET_MAX_BUFFERED_BYTES / 2) Resume();
    size_t available = Buffered();
    if (available > 0) {
      size_t take = std::min<size_t>(available, size - copied);
      std::memcpy(buffer + copied, pending_.data() + taken_, take);
      copied += DWORD(take);
      taken_ += take;
      // A drained buffer is cleared without moving anything. Otherwise the read part is cut off
      // once it reaches 65536 bytes, which for reads of 4096 bytes is every sixteenth one.
      if (taken_ == pending_.size()) {
        pending_.clear();
        taken_ = 0;
      } else if (taken_ >= kCompactAfter) {
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(taken_));
        taken_ = 0;
      }
      continue;
    }
    if (ended_ || async_) break;
    // Stopping on paused_ as well returns to the top of the loop, where the transfer is resumed; a
    // paused one would deliver nothing to wait for.
    RunUntil([this] { return Buffered() > 0 || paused_; });
  }
  *read = copied;
  if (copied > 0) return 0;
  // EndError gives 0 for CURLE_OK, so a clean end shows as success with a count of 0.
  if (ended_) return EndError();
  return async_ ? DWORD(ERROR_IO_PENDING) : 0;
}

DWORD InternetRequest::QueryStatus(DWORD* status) {
  if (async_) Step();
  if (!headDone_ && !ended_) return ERROR_IO_PENDING;
  long code = 0;
  const bool known = Curl().easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK;
  if (!known || code < 100 || code > 999) code = 0;
  // The transfer's error is reported only when there is no usable code: an answer of 200 whose
  // body broke off still yields 200.
  if (code == 0) return ended_ && endCode_ != CURLE_OK ? EndError() : DWORD(ERROR_HTTP_HEADER_NOT_FOUND);
  *status = DWORD(code);
  return 0;
}

void InternetRequest::Wait(DWORD ms) {
  if (ended_ || Buffered() > 0 || ms == 0) return;
  // This only polls; the bytes are fetched by the Step of the next read or query. The cap keeps a
  // huge DWORD from turning negative as an int, so a longer wait returns after a minute at most.
  Curl().multi_poll(multi_, nullptr, 0, int(std::min<DWORD>(ms, 60000)), nullptr);
}

void InternetRequest::Step() {
  if (ended_) return;
  int running = 0;
  if (Curl().multi_perform(multi_, &running) != CURLM_OK) {
    ended_ = true;
    // This code has no case of its own in MapTransferError, so it surfaces as
    // ERROR_INTERNET_CONNECTION_ABORTED.
    endCode_ = CURLE_FAILED_INIT;
    return;
  }
  CollectEnd();
  // Checked after CollectEnd so that a transfer which has just finished keeps its own result
  // instead of a time-out.
  if (!ended_ && std::chrono::steady_clock::now() >= guard_) {
    ended_ = true;
    endCode_ = CURLE_OPERATION_TIMEDOUT;
  }
}

template <typename Ready>
void InternetRequest::RunUntil(Ready ready) {
  while (!ended_ && !ready()) {
    Step();
    if (ended_ || ready()) break;
    // The 200 ms limit brings control back to Step, and so to the guard time, even when no socket
    // shows activity.
    Curl().multi_poll(multi_, nullptr, 0, 200, nullptr);
  }
}

void InternetRequest::CollectEnd() {
  int left = 0;
  while (CURLMsg* msg = Curl().multi_info_read(multi_, &left)) {
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy_) {
      ended_ = true;
      // The message belongs to libcurl and may not outlast the next multi calls, so the result is
      // copied out at once.
      endCode_ = msg->data.result;
    }
  }
}

void InternetRequest::Resume() {
  // Cleared before the call, because OnBody may pause again from inside it; clearing afterwards
  // would lose that pause and nothing would resume the transfer.
  paused_ = false;
  // The library hands the held-back bytes to OnBody from inside this call.
  Curl().easy_pause(easy_, CURLPAUSE_CONT);
}

DWORD InternetRequest::EndError() const { return MapTransferError(CURLcode(endCode_), redirected_); }

size_t InternetRequest::OnBody(char* data, size_t size, size_t count, void* self) {
  InternetRequest* r = static_cast<InternetRequest*>(self);
  size_t n = size * count;
  size_t held = r->Buffered();
  // With 1040000 bytes held, a chunk of 16384 would make 1056384 and pauses the transfer; libcurl
  // keeps the refused chunk and delivers it again later. An empty buffer takes a chunk of any
  // size, so an oversized one cannot pause for ever.
  if (held > 0 && held + n > INTERNET_MAX_BUFFERED_BYTES) {
    r->paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  if (r->taken_ > 0) {
    r->pending_.erase(r->pending_.begin(), r->pending_.begin() + std::ptrdiff_t(r->taken_));
    r->taken_ = 0;
  }
  r->pending_.insert(r->pending_.end(), data, data + n);
  // Body bytes also end the wait in Open, even if no header block was recognised as the final one.
  r->headDone_ = true;
  return n;
}

size_t InternetRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
  size_t n = size * count;
  static_cast<InternetRequest*>(self)->OnHeaderLine(data, n);
  return n;
}

// Called for each header line, which is not null-terminated, hence the length checks. A status
// line starts a new block, Location is noted, and the blank line decides whether the block is
// final. For a followed 301 and then a 200, the first blank line sets redirected_ and the second
// sets headDone_.
void InternetRequest::OnHeaderLine(const char* line, size_t length) {
  if (length >= 5 && std::strncmp(line, "HTTP/", 5) == 0) {
    const char* space = static_cast<const char*>(std::memchr(line, ' ', length));
    blockStatus_ = 0;
    // "HTTP/1.1 404 Not Found" builds 4, 40, 404 and stops at the blank. Without a blank the loop
    // does not run and the status stays 0.
    for (const char* p = space ? space + 1 : line + length; p < line + length && *p >= '0' && *p <= '9'; ++p) {
      blockStatus_ = blockStatus_ * 10 + (*p - '0');
      if (blockStatus_ > 999) break;
    }
    blockLocation_ = false;
    return;
  }
  if (length >= 9 && strncasecmp(line, "Location:", 9) == 0) {
    blockLocation_ = true;
    return;
  }
  bool blank = (length == 2 && line[0] == '\r' && line[1] == '\n') || (length == 1 && line[0] == '\n');
  if (!blank) return;
  // A 1xx block is interim: the real answer's block is still to come.
  if (blockStatus_ >= 100 && blockStatus_ < 200) return;
  if (follow_ && blockLocation_ && IsFollowedRedirect(blockStatus_)) {
    redirected_ = true;
    return;
  }
  headDone_ = true;
}
