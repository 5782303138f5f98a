/*
 * Offers sessions and requests as plain C-style handles. Calls that take a handle look it up in
 * g_handles and check its kind before casting, then pass the work to the object; failures leave
 * their code in t_lastError, kept per thread. A session owns the requests opened under it, and
 * closing it closes them. The registry lock covers only the lookup itself, so a handle has to stay
 * open until the calls using it have returned.
 */
#include "WinINet.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_set>

#include "CurlLibrary.h"
#include "InternetRequest.h"
#include "InternetSession.h"
#include "WebAddress.h"
#include "win32/Win32File.h"

namespace {

// Ten minutes, 600000 ms: the upper limit for bounds from the environment and from
// InternetSetOptionW alike.
constexpr long kLongestBoundMs = 10 * 60 * 1000;

thread_local DWORD t_lastError = 0;

BOOL Fail(DWORD error) {
  t_lastError = error;
  return FALSE;
}

HINTERNET FailNull(DWORD error) {
  t_lastError = error;
  return nullptr;
}

// Every live handle, so that a stale or foreign pointer is refused instead of followed.
std::mutex g_handlesLock;
std::unordered_set<InternetHandle*> g_handles;

void Register(InternetHandle* handle) {
  std::lock_guard<std::mutex> lock(g_handlesLock);
  g_handles.insert(handle);
}

void Unregister(InternetHandle* handle) {
  std::lock_guard<std::mutex> lock(g_handlesLock);
  g_handles.erase(handle);
}

InternetHandle* Lookup(HINTERNET handle) {
  std::lock_guard<std::mutex> lock(g_handlesLock);
  // The pointer is only compared here, not followed. Handles go out as void* made from the derived
  // object and come back as InternetHandle*, which relies on that base lying at the start of the
  // object; a further base class placed before it would break the match.
  auto it = g_handles.find(static_cast<InternetHandle*>(handle));
  return it == g_handles.end() ? nullptr : *it;
}

// A bound from the environment, in milliseconds; fallback when it is missing or not a
// plain number within the accepted range.
long BoundFromEnvironment(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  errno = 0;
  unsigned long value = std::strtoul(text, &end, 10);
  // strtoul accepts a minus sign and wraps the value, hence the look at the first character; *end
  // catches trailing text and errno an overflow. "2500" gives 2500, while "10s", "0" and "600001"
  // give the fallback.
  if (errno != 0 || *end != '\0' || text[0] == '-' || value < 1 || value > (unsigned long)kLongestBoundMs) {
    return fallback;
  }
  return long(value);
}

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// The bypass list separates hosts by blanks or semicolons; the library wants commas.
std::string BypassList(const WCHAR* bypass) {
  std::string out;
  // Separators are replaced one for one, so "a; b" becomes "a,,b".
  for (char c : WideToUtf8(bypass)) out += (c == ';' || c == ' ' || c == '\t') ? ',' : c;
  return out;
}

// The handle leaves the registry before its memory goes, so later lookups refuse it. It must also
// leave the session's set, or closing the session would delete it a second time.
void CloseRequest(InternetRequest* request) {
  Unregister(request);
  request->session()->requests().erase(request);
  delete request;
}

}  // namespace

HINTERNET InternetOpenW(const WCHAR* agent, DWORD accessType, const WCHAR* proxy, const WCHAR* proxyBypass,
                        DWORD flags) {
  InternetSessionSettings settings;
  settings.async = (flags & INTERNET_FLAG_ASYNC) != 0;
  settings.agent = WideToUtf8(agent);
  // A line break would end the User-Agent line and turn the rest of the text into further header
  // lines.
  if (HasLineBreak(settings.agent)) return FailNull(ERROR_INVALID_PARAMETER);
  switch (accessType) {
    case INTERNET_OPEN_TYPE_PRECONFIG:
      settings.proxy = InternetSessionSettings::Proxy::Environment;
      break;
    case INTERNET_OPEN_TYPE_DIRECT:
      settings.proxy = InternetSessionSettings::Proxy::None;
      break;
    case INTERNET_OPEN_TYPE_PROXY:
      settings.proxy = InternetSessionSettings::Proxy::Named;
      settings.proxyName = WideToUtf8(proxy);
      settings.proxyBypass = BypassList(proxyBypass);
      // A named proxy needs a name, since an empty one given to libcurl means no proxy at all.
      if (settings.proxyName.empty() || HasLineBreak(settings.proxyName)) return FailNull(ERROR_INVALID_PARAMETER);
      break;
    default:
      return FailNull(ERROR_INVALID_PARAMETER);
  }
  settings.connectMs = BoundFromEnvironment("ORVANE_HTTP_CONNECT_TIMEOUT_MS", INTERNET_DEFAULT_CONNECT_TIMEOUT_MS);
  settings.totalMs = BoundFromEnvironment("ORVANE_HTTP_TOTAL_TIMEOUT_MS", INTERNET_DEFAULT_TOTAL_TIMEOUT_MS);
  // Done after the arguments are checked, so a refused call does not load the library. No session
  // exists unless this succeeded, and every request needs a session; that is what allows
  // InternetRequest to use Curl() without a check.
  if (!StartCurl()) return FailNull(ERROR_INTERNET_INTERNAL_ERROR);

  InternetSession* session = new (std::nothrow) InternetSession(settings);
  if (!session) return FailNull(ERROR_NOT_ENOUGH_MEMORY);
  Register(session);
  t_lastError = 0;
  return session;
}

HINTERNET InternetOpenUrlW(HINTERNET session, const WCHAR* url, const WCHAR* headers, DWORD headersLength,
                           DWORD flags, DWORD_PTR context) {
  (void)context;
  (void)headersLength;
  InternetHandle* handle = Lookup(session);
  if (!handle) return FailNull(ERROR_INVALID_HANDLE);
  if (handle->kind() != InternetHandle::Kind::Session) return FailNull(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  // Extra headers are not supported, so they are refused rather than silently dropped.
  if (headers && headers[0] != 0) return FailNull(ERROR_INVALID_PARAMETER);

  std::string address;
  switch (PrepareWebAddress(url, &address)) {
    case WebAddressCheck::Ok:
      break;
    case WebAddressCheck::BadText:
      return FailNull(ERROR_INTERNET_INVALID_URL);
    case WebAddressCheck::NotWeb:
      return FailNull(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  }

  InternetSession* owner = static_cast<InternetSession*>(handle);
  InternetRequest* request = new (std::nothrow) InternetRequest(owner);
  if (!request) return FailNull(ERROR_NOT_ENOUGH_MEMORY);
  // INTERNET_FLAG_NO_AUTO_REDIRECT is the only flag acted on here. The request enters the registry
  // and the session's set only after Open succeeded, so on failure a plain delete is enough.
  DWORD error = request->Open(address, (flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0);
  if (error) {
    delete request;
    return FailNull(error);
  }
  owner->requests().insert(request);
  Register(request);
  t_lastError = 0;
  return request;
}

BOOL InternetReadFile(HINTERNET request, void* buffer, DWORD size, DWORD* read) {
  // Set before any check, so that the caller finds 0 after every kind of failure, ERROR_IO_PENDING
  // included.
  if (read) *read = 0;
  InternetHandle* handle = Lookup(request);
  if (!handle) return Fail(ERROR_INVALID_HANDLE);
  if (handle->kind() != InternetHandle::Kind::Request) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  if (!read || (!buffer && size != 0)) return Fail(ERROR_INVALID_PARAMETER);
  DWORD error = static_cast<InternetRequest*>(handle)->Read(static_cast<unsigned char*>(buffer), size, read);
  if (error) return Fail(error);
  t_lastError = 0;
  return TRUE;
}

BOOL HttpQueryInfoW(HINTERNET request, DWORD info, void* buffer, DWORD* length, DWORD* index) {
  InternetHandle* handle = Lookup(request);
  if (!handle) return Fail(ERROR_INVALID_HANDLE);
  if (handle->kind() != InternetHandle::Kind::Request) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  // Both constants must be given together and nothing else: the status code as text, or any other
  // header, is refused.
  if (info != (HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER) || !buffer || !length || (index && *index != 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // The needed size is written back, so the caller can repeat the call with a large enough buffer.
  if (*length < sizeof(DWORD)) {
    *length = sizeof(DWORD);
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  DWORD status = 0;
  DWORD error = static_cast<InternetRequest*>(handle)->QueryStatus(&status);
  if (error) return Fail(error);
  *static_cast<DWORD*>(buffer) = status;
  *length = sizeof(DWORD);
  t_lastError = 0;
  return TRUE;
}

BOOL InternetWaitForProgress(HINTERNET request, DWORD ms) {
  InternetHandle* handle = Lookup(request);
  if (!handle) return Fail(ERROR_INVALID_HANDLE);
  if (handle->kind() != InternetHandle::Kind::Request) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  // The wait itself does not move the transfer on; the caller has to follow it with a read or a
  // query.
  static_cast<InternetRequest*>(handle)->Wait(ms);
  t_lastError = 0;
  return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
  InternetHandle* h = Lookup(handle);
  if (!h) return Fail(ERROR_INVALID_HANDLE);
  if (h->kind() == InternetHandle::Kind::Request) {
    CloseRequest(static_cast<InternetRequest*>(h));
  } else {
    // Requests keep a bare pointer to their session, so they are closed first. CloseRequest erases
    // from the very set being emptied, so each round takes begin() afresh instead of stepping an
    // iterator.
    InternetSession* session = static_cast<InternetSession*>(h);
    while (!session->requests().empty()) CloseRequest(*session->requests().begin());
    Unregister(session);
    delete session;
  }
  t_lastError = 0;
  return TRUE;
}

BOOL InternetSetOptionW(HINTERNET session, DWORD option, void* buffer, DWORD length) {
  InternetHandle* handle = Lookup(session);
  if (!handle) return Fail(ERROR_INVALID_HANDLE);
  if (handle->kind() != InternetHandle::Kind::Session) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  if (!buffer || length != sizeof(DWORD)) return Fail(ERROR_INVALID_PARAMETER);
  DWORD value = *static_cast<const DWORD*>(buffer);
  // The range holds for both options and is checked before either is stored, so a refused value
  // leaves the settings unchanged.
  if (value < 1 || value > DWORD(kLongestBoundMs)) return Fail(ERROR_INVALID_PARAMETER);
  // Configure reads these settings when a request is opened, so a change does not reach transfers
  // already running.
  InternetSessionSettings& settings = static_cast<InternetSession*>(handle)->settings();
  switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
      settings.connectMs = long(value);
      break;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
      settings.totalMs = long(value);
      break;
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
  t_lastError = 0;
  return TRUE;
}

BOOL InternetQueryOptionW(HINTERNET session, DWORD option, void* buffer, DWORD* length) {
  InternetHandle* handle = Lookup(session);
  if (!handle) return Fail(ERROR_INVALID_HANDLE);
  if (handle->kind() != InternetHandle::Kind::Session) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  if (!buffer || !length) return Fail(ERROR_INVALID_PARAMETER);
  if (*length < sizeof(DWORD)) {
    *length = sizeof(DWORD);
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  // Converting the bounds to DWORD loses nothing: they are the defaults or values held to 1 to
  // 600000 by BoundFromEnvironment or InternetSetOptionW.
  const InternetSessionSettings& settings = static_cast<InternetSession*>(handle)->settings();
  switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
      *static_cast<DWORD*>(buffer) = DWORD(settings.connectMs);
      break;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
      *static_cast<DWORD*>(buffer) = DWORD(settings.totalMs);
      break;
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
  *length = sizeof(DWORD);
  t_lastError = 0;
  return TRUE;
}

DWORD InternetGetLastError() { return t_lastError; }

// Leaves t_lastError untouched. An unknown handle or a session gives 0, the same as a request with
// nothing waiting.
DWORD InternetBufferedBytes(HINTERNET request) {
  InternetHandle* handle = Lookup(request);
  if (!handle || handle->kind() != InternetHandle::Kind::Request) return 0;
  return DWORD(static_cast<InternetRequest*>(handle)->Buffered());
}
