#include "CNetworkClientHTTPOS.h"

#include <new>

#include "OrvaneResult.h"
#include "wininet/WinINet.h"

namespace {

enum class Progress { Waiting, Whole, Broken };

// Reads the answer until its end, until the buffer is full or, in an asynchronous session,
// until nothing more has come yet. Broken when a read failed, so that a broken answer is never
// handed on as if it were whole.
Progress ReadAnswer(HINTERNET request, char* buffer, DWORD size, DWORD* filled) {
  while (*filled < size) {
    DWORD got = 0;
    if (!InternetReadFile(request, buffer + *filled, size - *filled, &got)) {
      return InternetGetLastError() == ERROR_IO_PENDING ? Progress::Waiting : Progress::Broken;
    }
    if (got > size - *filled) return Progress::Broken;
    if (got == 0) break;
    *filled += got;
  }
  return Progress::Whole;
}

// Lowers one of the session's time bounds to the limit; a lower bound stays.
void LimitBound(HINTERNET session, DWORD option, DWORD limit) {
  DWORD bound = 0;
  DWORD length = sizeof bound;
  if (InternetQueryOptionW(session, option, &bound, &length) && bound <= limit) return;
  InternetSetOptionW(session, option, &limit, sizeof limit);
}

}  // namespace

// One request under way: its two handles, closed with it, and the answer read so far, followed
// by at least one zero.
struct CNetworkClientHTTPOS::Transfer {
  HINTERNET session = nullptr;
  HINTERNET request = nullptr;
  DWORD filled = 0;
  char buffer[kAnswerBufferSize + 1] = {};

  ~Transfer() {
    if (request) InternetCloseHandle(request);
    if (session) InternetCloseHandle(session);
  }
};

CNetworkClientHTTPOS::CNetworkClientHTTPOS(WorldData* worldData) : CNetworkClientHTTP(worldData) {}

CNetworkClientHTTPOS::~CNetworkClientHTTPOS() = default;

HRESULT CNetworkClientHTTPOS::Load() { return 0; }

HRESULT CNetworkClientHTTPOS::Unload() {
  CancelRequest();
  BeforeUnload();
  return CNetworkClientHTTP::Unload();
}

void CNetworkClientHTTPOS::BeforeUnload() {}

HRESULT CNetworkClientHTTPOS::Begin(const WCHAR* url, bool wait) {
  CancelRequest();
  m_statusCode = 0;
  std::unique_ptr<Transfer> transfer(new (std::nothrow) Transfer());
  if (!transfer) return RESULT_FAIL;
  transfer->session =
      InternetOpenW(u"WebForm 1", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, wait ? 0 : INTERNET_FLAG_ASYNC);
  if (!transfer->session) return RESULT_FAIL;
  LimitBound(transfer->session, INTERNET_OPTION_CONNECT_TIMEOUT, kRequestTimeLimitMs);
  LimitBound(transfer->session, INTERNET_OPTION_RECEIVE_TIMEOUT, kRequestTimeLimitMs);
  // The internet client encodes the address and refuses one that could split the request.
  transfer->request = InternetOpenUrlW(transfer->session, url, nullptr, 0, INTERNET_FLAG_RELOAD, 0);
  if (!transfer->request) return RESULT_FAIL;
  m_pTransfer = std::move(transfer);
  return RESULT_OK;
}

HRESULT CNetworkClientHTTPOS::Continue() {
  if (!m_pTransfer) return RESULT_FAIL;
  Transfer& t = *m_pTransfer;
  const Progress progress = ReadAnswer(t.request, t.buffer, kAnswerBufferSize, &t.filled);
  if (progress == Progress::Waiting) return kHTTPRequestRunning;

  // The callback may delete this client or start its next request: the ended transfer is held
  // here, apart from it, until the callback has returned.
  std::unique_ptr<Transfer> ended = std::move(m_pTransfer);
  // The body of an error page may read like an answer: the status tells the callback's owner.
  DWORD status = 0;
  DWORD length = sizeof status;
  m_statusCode =
      HttpQueryInfoW(ended->request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr)
          ? status
          : 0;
  if (progress == Progress::Broken) return RESULT_FAIL;
  NetworkHTTPCallback callback = m_pCallback;
  if (callback) callback(ended->buffer, ended->filled, m_pUserData);
  return RESULT_OK;
}

HRESULT CNetworkClientHTTPOS::SendRequest(const WCHAR* url) {
  HRESULT r = Begin(url, true);
  if (r < 0) return r;
  // A request of a waiting session always ends within this one call.
  return Continue();
}

HRESULT CNetworkClientHTTPOS::StartRequest(const WCHAR* url) { return Begin(url, false); }

HRESULT CNetworkClientHTTPOS::PollRequest() { return Continue(); }

void CNetworkClientHTTPOS::WaitForRequest(DWORD ms) {
  if (m_pTransfer) InternetWaitForProgress(m_pTransfer->request, ms);
}

void CNetworkClientHTTPOS::CancelRequest() { m_pTransfer.reset(); }
