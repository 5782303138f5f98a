// The HTTP client over the platform's internet client: a synchronous GET whose answer, up to
// kAnswerBufferSize bytes, reaches the callback before SendRequest returns.
#pragma once

#include "CNetworkClientHTTP.h"

class CNetworkClientHTTPOS : public CNetworkClientHTTP {
 public:
  // The most answer bytes handed to the callback; the rest of a longer answer is dropped.
  static constexpr DWORD kAnswerBufferSize = 16535;

  explicit CNetworkClientHTTPOS(WorldData* worldData) : CNetworkClientHTTP(worldData) {}
  ~CNetworkClientHTTPOS() override = default;

  HRESULT Load() override;
  HRESULT Unload() override;
  // 0 once the whole answer (or its first kAnswerBufferSize bytes) has gone to the callback;
  // 0x80000001 when the address is refused, the server cannot be reached or the answer breaks
  // off, and the callback then does not run.
  HRESULT SendRequest(const WCHAR* url) override;
  virtual void BeforeUnload();
};
