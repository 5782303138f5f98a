// An HTTP client of the network engine: one GET request at a time, whose answer goes to the
// callback given at creation, together with the user data, before the request returns.
#pragma once

#include "CNetworkConnection.h"

// Receives the answer bytes and their count; the result is not looked at.
typedef HRESULT (*NetworkHTTPCallback)(const char* answer, DWORD length, void* userData);

class CNetworkClientHTTP : public CNetworkConnection {
 public:
  explicit CNetworkClientHTTP(WorldData* worldData) : CNetworkConnection(worldData) {}
  ~CNetworkClientHTTP() override = default;

  // Sends one request for url; the base client sends nothing and fails.
  virtual HRESULT SendRequest(const WCHAR* url);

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
