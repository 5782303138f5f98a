// Our stand-in for the internet client API: HTTP and HTTPS GET requests, synchronous or polled.
// Include this, never a system or library header.
#pragma once

#include "win32/Win32Types.h"

// An internet handle: a session from InternetOpenW or a request from InternetOpenUrlW.
typedef void* HINTERNET;

// Access types of InternetOpenW.
#define INTERNET_OPEN_TYPE_PRECONFIG 0  // proxies as the environment sets them
#define INTERNET_OPEN_TYPE_DIRECT 1     // no proxy
#define INTERNET_OPEN_TYPE_PROXY 3      // the named proxy

// Flags of InternetOpenW. The requests of an asynchronous session never wait on the calling
// thread: InternetOpenUrlW answers the request's handle at once, and a read or query that would
// have to wait fails with ERROR_IO_PENDING. There are no status callbacks: the caller asks again
// (each call moves the transfer on), in between waiting with InternetWaitForProgress if it has
// nothing else to do.
#define INTERNET_FLAG_ASYNC 0x10000000

// Flags of InternetOpenUrlW. There is no cache here, so every request goes to the server and
// asks any cache on the way not to answer for it; the cache flags are accepted for that reason.
#define INTERNET_FLAG_RELOAD 0x80000000
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000
#define INTERNET_FLAG_PRAGMA_NOCACHE 0x00000100
#define INTERNET_FLAG_NO_AUTO_REDIRECT 0x00200000

// Queries of HttpQueryInfoW: only the status code, as a number.
#define HTTP_QUERY_STATUS_CODE 19
#define HTTP_QUERY_FLAG_NUMBER 0x20000000

// Options of InternetSetOptionW, each a DWORD of milliseconds, set on a session for the
// requests opened after it. The receive time bounds the whole request, answer included.
#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6

// Error codes left by a failing call (read them with InternetGetLastError).
#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6L
#endif
#ifndef ERROR_NOT_ENOUGH_MEMORY
#define ERROR_NOT_ENOUGH_MEMORY 8L
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_IO_PENDING
#define ERROR_IO_PENDING 997L
#endif
#ifndef ERROR_INSUFFICIENT_BUFFER
#define ERROR_INSUFFICIENT_BUFFER 122L
#endif
#define ERROR_INTERNET_TIMEOUT 12002L
#define ERROR_INTERNET_INTERNAL_ERROR 12004L
#define ERROR_INTERNET_INVALID_URL 12005L
#define ERROR_INTERNET_UNRECOGNIZED_SCHEME 12006L
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007L
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018L
#define ERROR_INTERNET_CANNOT_CONNECT 12029L
#define ERROR_INTERNET_CONNECTION_ABORTED 12030L
#define ERROR_INTERNET_CONNECTION_RESET 12031L
#define ERROR_HTTP_HEADER_NOT_FOUND 12150L
#define ERROR_HTTP_REDIRECT_FAILED 12156L
#define ERROR_INTERNET_SECURITY_CHANNEL_ERROR 12157L
#define ERROR_INTERNET_SEC_INVALID_CERT 12169L

// Bounds of a request when neither the session nor the environment sets them.
constexpr DWORD INTERNET_DEFAULT_CONNECT_TIMEOUT_MS = 10000;
constexpr DWORD INTERNET_DEFAULT_TOTAL_TIMEOUT_MS = 30000;
// The most answer bytes a request holds between two reads; the transfer waits beyond it.
constexpr DWORD INTERNET_MAX_BUFFERED_BYTES = 1024 * 1024;

// Opens a session. agent becomes the User-Agent of its requests (none when null). A session
// takes its bounds from ORVANE_HTTP_CONNECT_TIMEOUT_MS and ORVANE_HTTP_TOTAL_TIMEOUT_MS when
// they are set, else the defaults above. Null on failure.
HINTERNET InternetOpenW(const WCHAR* agent, DWORD accessType, const WCHAR* proxy, const WCHAR* proxyBypass,
                        DWORD flags);

// Sends a GET request for an http or https address and waits, on the calling thread, until the
// answer's status and headers have arrived (redirects to http or https are followed); in an
// asynchronous session it only starts the request, whose failures then come from the reads. An
// error status still opens: its body is the answer. Blanks, control characters and non-ASCII text
// in the address are percent-encoded; an address holding CR or LF is refused. headers must be
// null or empty (its length is then not read). Null on failure (no connection, time-out, refused scheme or redirect).
HINTERNET InternetOpenUrlW(HINTERNET session, const WCHAR* url, const WCHAR* headers, DWORD headersLength,
                           DWORD flags, DWORD_PTR context);

// Reads the answer: waits until size bytes have arrived or the answer has ended. TRUE with a
// count of 0 means the end. FALSE when the transfer failed or timed out on the way. In an
// asynchronous session it hands out what has arrived, and fails with ERROR_IO_PENDING when
// nothing has yet.
BOOL InternetReadFile(HINTERNET request, void* buffer, DWORD size, DWORD* read);

// Waits up to ms until a request of an asynchronous session can move on (answer bytes arrived,
// it ended, one of its time bounds is due); at once for a request that has nothing to wait for.
// FALSE only for a handle that is not a request.
BOOL InternetWaitForProgress(HINTERNET request, DWORD ms);

// The answer's status code (of the last answer, after the redirects that were followed) into a
// DWORD: info must be HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER and *length at least
// sizeof(DWORD); index must be null or point to 0. ERROR_HTTP_HEADER_NOT_FOUND when no status
// line came; ERROR_IO_PENDING while an asynchronous request still waits for it.
BOOL HttpQueryInfoW(HINTERNET request, DWORD info, void* buffer, DWORD* length, DWORD* index);

// Closes a request, or a session together with the requests still open under it.
BOOL InternetCloseHandle(HINTERNET handle);

// Sets one of the time options above on a session; values from 1 ms to 10 minutes.
BOOL InternetSetOptionW(HINTERNET session, DWORD option, void* buffer, DWORD length);
// Reads one of the time options of a session into a DWORD (*length at least sizeof(DWORD)).
BOOL InternetQueryOptionW(HINTERNET session, DWORD option, void* buffer, DWORD* length);

// The error code of the calling thread's last failing call of this layer (0 after a success).
DWORD InternetGetLastError();

// Test hook: the answer bytes a request holds that the reader has not yet taken.
DWORD InternetBufferedBytes(HINTERNET request);
