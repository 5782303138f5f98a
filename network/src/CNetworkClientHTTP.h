// An HTTP client of the network engine: one GET request at a time, whose answer goes to the
// callback given at creation, together with the user data. SendRequest waits for the answer;
// StartRequest only starts it, and each PollRequest of the frames that follow moves it on until
// its answer has gone to the callback.
#pragma once

#include "CNetworkConnection.h"

// Receives the answer bytes and their count; the result is not looked at.
typedef HRESULT (*NetworkHTTPCallback)(const char* answer, DWORD length, void* userData);

// What PollRequest answers while the request is still under way.
constexpr HRESULT kHTTPRequestRunning = 1;

class CNetworkClientHTTP : public CNetworkConnection {
 public:
  explicit CNetworkClientHTTP(WorldData* worldData) : CNetworkConnection(worldData) {}
  ~CNetworkClientHTTP() override = default;

  // Sends one request for url and hands its answer to the callback before it returns; the base
  // client sends nothing and fails.
  virtual HRESULT SendRequest(const WCHAR* url);
  // Starts one request for url without waiting for it (a request still under way is dropped
  // first): 0, or 0x80000001 when it could not be started. The base client fails.
  virtual HRESULT StartRequest(const WCHAR* url);
  // Moves the started request on without waiting: kHTTPRequestRunning while it is under way; 0
  // once its answer has gone to the callback (which may delete this client); 0x80000001 when it
  // ended without an answer, or when no request was started.
  virtual HRESULT PollRequest();
  // Waits up to ms until the started request can move on; at once when there is none.
  virtual void WaitForRequest(DWORD ms);
  // Drops the started request: its answer never reaches the callback.
  virtual void CancelRequest() {}
  virtual bool IsRequestRunning() const { return false; }

  void SetCallback(NetworkHTTPCallback callback, void* userData) {
    m_pCallback = callback;
    m_pUserData = userData;
  }
  NetworkHTTPCallback GetCallback() const { return m_pCallback; }
  void* GetUserData() const { return m_pUserData; }
  // The HTTP status of the answer last handed to the callback (set before the callback runs);
  // 0 before any answer, or when the answer had no status line.
  DWORD GetStatusCode() const { return m_statusCode; }

 protected:
  void* m_pUserData = nullptr;
  NetworkHTTPCallback m_pCallback = nullptr;
  DWORD m_statusCode = 0;
};
