// A session of the internet client: the agent, the proxy choice and the time bounds that its
// requests use, and the requests still open under it.
#pragma once

#include <set>
#include <string>

#include "InternetHandle.h"

class InternetRequest;

struct InternetSessionSettings {
  std::string agent;       // empty: no User-Agent header
  enum class Proxy { Environment, None, Named } proxy = Proxy::Environment;
  std::string proxyName;   // for Named
  std::string proxyBypass; // comma-separated hosts for Named
  long connectMs = 0;
  long totalMs = 0;
  // Requests never wait: each call moves the transfer on as far as it can without blocking.
  bool async = false;
};

class InternetSession : public InternetHandle {
 public:
  explicit InternetSession(const InternetSessionSettings& settings)
      : InternetHandle(Kind::Session), settings_(settings) {}

  InternetSessionSettings& settings() { return settings_; }
  std::set<InternetRequest*>& requests() { return requests_; }

 private:
  InternetSessionSettings settings_;
  std::set<InternetRequest*> requests_;
};
