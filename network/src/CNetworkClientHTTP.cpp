#include "CNetworkClientHTTP.h"

#include "OrvaneResult.h"

HRESULT CNetworkClientHTTP::SendRequest(const WCHAR* /*url*/) { return RESULT_FAIL; }
