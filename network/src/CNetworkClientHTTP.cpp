/*
 * Fails every request at once, leaving the callback uncalled and the status code unchanged.
 */
#include "CNetworkClientHTTP.h"

#include "OrvaneResult.h"

HRESULT CNetworkClientHTTP::SendRequest(const WCHAR* /*url*/) { return RESULT_FAIL; }

HRESULT CNetworkClientHTTP::StartRequest(const WCHAR* /*url*/) { return RESULT_FAIL; }

HRESULT CNetworkClientHTTP::PollRequest() { return RESULT_FAIL; }

// Needs no wait, since PollRequest here never answers kHTTPRequestRunning.
void CNetworkClientHTTP::WaitForRequest(DWORD /*ms*/) {}
