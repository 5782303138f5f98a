// The online scores: builds and sends the scoring server's account and score requests through the
// network module's HTTP client, keeps the queue of score requests of the finished stories and turns
// the server's answers into the dialog box's result dialogs. A request runs while the frames go on:
// the dialog box's web steps poll it, and its answer or its failure is handled in the frame that
// sees it.
#pragma once

#include <cstddef>

#include "CGameComponent.h"
#include "EngineFwd.h"
#include "FIFOList.h"
#include "ScoringKey.h"
#include "win32/Win32Types.h"

class CNetworkClientHTTP;

// The request states.
constexpr DWORD kRequestIdle = 0;
constexpr DWORD kRequestAccount = 1;
constexpr DWORD kRequestScore = 2;

// Room of a score request's text and of the account request's, terminating zero included.
constexpr size_t kScoreRequestLength = 4096;
constexpr size_t kAccountRequestLength = 260;
// What PopScore answers when no request is queued.
constexpr BYTE kNoScoreSlot = 0xFF;

// One queued score request: the text sent on the wire (empty when it could not be built: no key,
// or longer than its room) and the profile slot it reports.
struct ScoreRequest {
  WCHAR text[kScoreRequestLength];
  BYTE slot;
};

class CWebScoring : public CGameComponent {
 public:
  // The key signs the score requests; without one no score request is built.
  CWebScoring(WorldData* worldData, const ScoringKey& key);
  ~CWebScoring() override;

  // The HTTP client of the world's network module: 0, or 0x80000001 when none could be had.
  HRESULT Load() override;
  // The client goes back to the network module and every queued request is freed; 0.
  HRESULT Unload() override;

  // Starts the account request (login, password and e-mail of the game state). 0 once it is under
  // way; 0x80000001 with the request state back to idle when there is no password, the text does
  // not fit its room or the request cannot be started.
  HRESULT SendUser();
  // Frees the queue, then queues one request for every slot whose story is finished and whose
  // scores are not sent, in slot order.
  void BuildScoreQueue();
  // Starts the oldest queued request. 0 once it is under way; 0x80000001 when the queue is empty or
  // its oldest request is unbuilt (nothing sent), or, with the request state back to idle, when
  // the request cannot be started.
  HRESULT SendNextScore();
  // Moves the request under way on, without waiting: its answer is handled as OnAnswer says; a
  // request that ended without one (no connection, no answer within the client's time limit, a
  // broken answer) shows the connection failure, with the request state back to idle.
  void PollRequest();
  // Removes the oldest queued request and answers its slot; kNoScoreSlot when none is queued.
  BYTE PopScore();
  // The wire text of a slot's score request into text (capacity in characters): every query value
  // percent-encoded, then "&crc=" and the signature of the plain text. 0, or 0x80000001 with an
  // empty text when there is no key or no password, or the text does not fit.
  HRESULT BuildScoreUrl(BYTE slot, WCHAR* text, size_t capacity);
  // The 32 lowercase hexadecimal digits of the MD5 digest of the key followed by the low bytes of
  // the text's first 4,095 characters, into out (room for kSignatureLength characters). 0, or
  // 0x80000001 with an empty out without a key.
  HRESULT ComputeSignature(const WCHAR* text, WCHAR* out, size_t capacity) const;
  // Some slot's story is finished and its scores are not sent.
  bool HasUnsentScores() const;
  // Request state idle; a request under way is dropped and its answer never handled.
  void ResetState();

  // The callback given to the HTTP client: the user data is the scoring object. An answer whose
  // HTTP status is not a success goes on as an unexpected answer, whatever its body.
  static HRESULT OnAnswerCallback(const char* answer, DWORD length, void* userData);
  // The server's answer to the request of the current request state; only the exact bytes count.
  void OnAnswer(const char* answer, DWORD length);

  DWORD GetRequestState() const { return m_requestState; }
  UINT GetQueueLength();

  static constexpr size_t kSignatureLength = 33;

 protected:
  // The tests' look at what the game itself never reads (tests/fixtures/game).
  friend struct WebScoringProbe;

  void FreeQueue();
  // The request's end in the dialog box: web step 0 and that kind opened.
  void ShowResult(INT kind);
  // The plain text that is signed and the wire text, side by side; false when either does not fit.
  bool BuildScoreTexts(BYTE slot, WCHAR* plain, size_t plainCapacity, WCHAR* wire, size_t wireCapacity);
  // Starts the request of the text in the given request state; the state goes back to idle on
  // failure.
  HRESULT Send(const WCHAR* text, DWORD state);

  CNetworkClientHTTP* m_pClient = nullptr;
  DWORD m_requestState = kRequestIdle;
  FIFOList m_listScores;  // ScoreRequest pointers, owned, oldest first
  ScoringKey m_key;
};
