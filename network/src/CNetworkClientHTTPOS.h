// The HTTP client over the platform's internet client: a GET whose answer, up to
// kAnswerBufferSize bytes, reaches the callback, either before SendRequest returns or, for a
// started request, from the PollRequest that sees its end. A server is given up after
// kRequestTimeLimitMs.
#pragma once

#include <memory>

#include "CNetworkClientHTTP.h"

class CNetworkClientHTTPOS : public CNetworkClientHTTP {
 public:
  // The most answer bytes handed to the callback; the rest of a longer answer is dropped.
  static constexpr DWORD kAnswerBufferSize = 16535;
  // The longest a request may take, connection included (the environment of the internet
  // client may set less).
  static constexpr DWORD kRequestTimeLimitMs = 10000;

  explicit CNetworkClientHTTPOS(WorldData* worldData);
  ~CNetworkClientHTTPOS() override;

  HRESULT Load() override;
  // Drops a request still under way, then BeforeUnload.
  HRESULT Unload() override;
  // 0 once the whole answer (or its first kAnswerBufferSize bytes) has gone to the callback;
  // 0x80000001 when the address is refused, the server cannot be reached or the answer breaks
  // off, and the callback then does not run.
  HRESULT SendRequest(const WCHAR* url) override;
  virtual void BeforeUnload();

  HRESULT StartRequest(const WCHAR* url) override;
  HRESULT PollRequest() override;
  void WaitForRequest(DWORD ms) override;
  void CancelRequest() override;
  bool IsRequestRunning() const override { return m_pTransfer != nullptr; }

 private:
  struct Transfer;
  HRESULT Begin(const WCHAR* url, bool wait);
  // Reads what has come; once the answer is whole (or the transfer failed) the transfer ends
  // and the answer goes to the callback.
  HRESULT Continue();

  std::unique_ptr<Transfer> m_pTransfer;
};
