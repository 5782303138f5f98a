// One GET request of the internet client: a transfer run on the calling thread, whose answer
// bytes wait in a bounded buffer until the reader takes them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "InternetHandle.h"
#include "InternetSession.h"
#include "win32/Win32Types.h"

class InternetRequest : public InternetHandle {
 public:
  explicit InternetRequest(InternetSession* session);
  ~InternetRequest() override;

  InternetSession* session() const { return session_; }

  // Starts the transfer of an encoded http or https address and waits until the answer's
  // status and headers are in. Returns 0 or the error code of the failure.
  DWORD Open(const std::string& url, bool followRedirects);

  // Fills buffer until size bytes or the end of the answer; 0 or the error code. Bytes that
  // arrived before a failure are handed out first; the failure comes with the next read.
  DWORD Read(unsigned char* buffer, DWORD size, DWORD* read);

  size_t Buffered() const { return pending_.size() - taken_; }

  // The status code of the last answer whose status line came in; 0 when none came.
  int Status() const;

 private:
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  void OnHeaderLine(const char* line, size_t length);

  DWORD Configure(const std::string& url, bool followRedirects);
  // Runs the transfer until ready() holds or it has ended.
  template <typename Ready>
  void RunUntil(Ready ready);
  void CollectEnd();
  void Resume();
  DWORD EndError() const;

  InternetSession* session_;
  void* easy_ = nullptr;   // the transfer
  void* multi_ = nullptr;  // the driver that runs it without blocking inside the library
  void* headers_ = nullptr;
  bool follow_ = true;

  std::vector<unsigned char> pending_;
  size_t taken_ = 0;
  bool paused_ = false;

  bool headDone_ = false;  // the final answer's status and headers are in
  bool ended_ = false;
  int endCode_ = 0;        // the library's result once ended
  bool redirected_ = false;
  int blockStatus_ = 0;    // status of the header block being read
  bool blockLocation_ = false;
  long totalMs_ = 0;
};
