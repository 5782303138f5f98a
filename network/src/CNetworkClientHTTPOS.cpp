#include "CNetworkClientHTTPOS.h"

#include "OrvaneResult.h"
#include "wininet/WinINet.h"

namespace {

// Reads the answer until its end or until the buffer is full; false when a read failed, so
// that a broken answer is never handed on as if it were whole.
bool ReadAnswer(HINTERNET request, char* buffer, DWORD size, DWORD* length) {
  DWORD filled = 0;
  while (filled < size) {
    DWORD got = 0;
    if (!InternetReadFile(request, buffer + filled, size - filled, &got)) return false;
    if (got > size - filled) return false;
    if (got == 0) break;
    filled += got;
  }
  *length = filled;
  return true;
}

}  // namespace

HRESULT CNetworkClientHTTPOS::Load() { return 0; }

HRESULT CNetworkClientHTTPOS::Unload() {
  BeforeUnload();
  return CNetworkClientHTTP::Unload();
}

void CNetworkClientHTTPOS::BeforeUnload() {}

HRESULT CNetworkClientHTTPOS::SendRequest(const WCHAR* url) {
  // One byte more than is ever read, so that even a full answer is followed by a zero.
  char buffer[kAnswerBufferSize + 1] = {};
  m_statusCode = 0;

  HINTERNET session = InternetOpenW(u"WebForm 1", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!session) return RESULT_FAIL;
  // The internet client encodes the address and refuses one that could split the request.
  HINTERNET request = InternetOpenUrlW(session, url, nullptr, 0, INTERNET_FLAG_RELOAD, 0);
  if (!request) {
    InternetCloseHandle(session);
    return RESULT_FAIL;
  }

  DWORD length = 0;
  bool read = ReadAnswer(request, buffer, kAnswerBufferSize, &length);
  // The body of an error page may read like an answer: the status tells the callback's owner.
  DWORD status = 0;
  DWORD statusLength = sizeof status;
  m_statusCode = HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &statusLength,
                                nullptr)
                     ? status
                     : 0;
  // The callback may delete this client: nothing of it is used after the call.
  NetworkHTTPCallback callback = m_pCallback;
  if (read && callback) callback(buffer, length, m_pUserData);

  InternetCloseHandle(request);
  InternetCloseHandle(session);
  return read ? RESULT_OK : RESULT_FAIL;
}
