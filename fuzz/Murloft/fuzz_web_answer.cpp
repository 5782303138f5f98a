// Hands arbitrary bytes to the scoring client as the server's answer: the first byte picks the
// request state (idle, account, score), the rest is the answer. Two score requests are queued:
// an answer may register the account or flag the oldest slot as sent, never more, and takes at
// most the oldest request from the queue; an idle client changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CMurloftWorld.h"
#include "CWebScoring.h"
#include "GameState.h"
#include "OrvaneResult.h"

namespace {

class FuzzWorld : public CMurloftWorld {
 public:
  HRESULT SaveGameProgress(BYTE) override {
    ++saves;
    return RESULT_OK;
  }
  int saves = 0;
};

class FuzzScoring : public CWebScoring {
 public:
  using CWebScoring::CWebScoring;
  using CWebScoring::m_requestState;
};

bool Is(const uint8_t* answer, size_t length, const char* expected) {
  return length == std::strlen(expected) && std::memcmp(answer, expected, length) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 16)) return 0;
  static FuzzWorld* world = new FuzzWorld();
  GameState* gs = world->GetGameState();
  if (!gs) return 0;
  world->saves = 0;
  gs->accountRegistered = 0;
  for (ProfileSlot& s : gs->profileSlots) s.storyFinished = s.scoreSent = 0;
  gs->profileSlots[0].storyFinished = gs->profileSlots[2].storyFinished = 1;

  const DWORD state = data[0] % 3;
  const uint8_t* answer = data + 1;
  const size_t length = size - 1;
  // The answer in a block of its own, so that a read past its end is caught.
  char* block = static_cast<char*>(std::malloc(length ? length : 1));
  if (!block) return 0;
  if (length) std::memcpy(block, answer, length);

  FuzzScoring scoring(world->GetWorldData(), MakeScoringKey("k3y"));
  scoring.BuildScoreQueue();
  if (scoring.GetQueueLength() != 2) abort();
  scoring.m_requestState = state;
  scoring.OnAnswer(block, DWORD(length));
  std::free(block);

  const bool accepted = Is(answer, length, "1") || Is(answer, length, "2");
  if (gs->accountRegistered != (state == kRequestAccount && accepted ? 1 : 0)) abort();
  const bool sent = state == kRequestScore && accepted;
  if (gs->profileSlots[0].scoreSent != (sent ? 1 : 0) || gs->profileSlots[2].scoreSent) abort();
  if (world->saves != (sent ? 1 : 0)) abort();
  if (scoring.GetQueueLength() != (state == kRequestScore ? 1u : 2u)) abort();
  if (scoring.GetRequestState() != state) abort();
  return 0;
}
