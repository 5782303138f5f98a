// One GET request of the internet client: a transfer run on the calling thread, whose answer
// bytes wait in a bounded buffer until the reader takes them. Under an asynchronous session no
// call waits: each one moves the transfer on as far as it can and says when it must be asked
// again.
#pragma once

#include <chrono>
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
  // status and headers are in (asynchronous: only starts it). Returns 0 or the error code of
  // the failure.
  DWORD Open(const std::string& url, bool followRedirects);

  // Fills buffer until size bytes or the end of the answer; 0 or the error code. Bytes that
  // arrived before a failure are handed out first; the failure comes with the next read.
  // Asynchronous: hands out what has arrived, and ERROR_IO_PENDING when nothing has yet.
  DWORD Read(unsigned char* buffer, DWORD size, DWORD* read);

  size_t Buffered() const { return pending_.size() - taken_; }

  // The status code of the final answer into status; ERROR_HTTP_HEADER_NOT_FOUND when no status
  // line came, the transfer's error when it failed first, ERROR_IO_PENDING while an
  // asynchronous request still waits for it.
  DWORD QueryStatus(DWORD* status);

  // Waits up to ms until the transfer can move on: at once when it has ended or its answer has
  // bytes waiting.
  void Wait(DWORD ms);

 private:
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  void OnHeaderLine(const char* line, size_t length);

  DWORD Configure(const std::string& url, bool followRedirects);
  // Runs the transfer until ready() holds or it has ended.
  template <typename Ready>
  void RunUntil(Ready ready);
  // Moves the transfer on as far as it goes without waiting.
  void Step();
  void CollectEnd();
  void Resume();
  DWORD EndError() const;

  InternetSession* session_;
  void* easy_ = nullptr;   // the transfer
  void* multi_ = nullptr;  // the driver that runs it without blocking inside the library
  void* headers_ = nullptr;
  bool follow_ = true;
  bool async_ = false;
  // Beyond the library's own time bounds: the moment the transfer is given up in any case.
  std::chrono::steady_clock::time_point guard_;

  std::vector<unsigned char> pending_;
  size_t taken_ = 0;
  bool paused_ = false;

  bool headDone_ = false;  // the final answer's status and headers are in
  bool ended_ = false;
  int endCode_ = 0;        // the library's result once ended
  bool redirected_ = false;
  int blockStatus_ = 0;    // status of the header block being read
  bool blockLocation_ = false;
};
