#include "CWebScoring.h"

#include <cmath>
#include <cstring>
#include <new>

#include "CGameWorld.h"
#include "CManagedWorld.h"
#include "CMenuDialog.h"
#include "CNetworkClientHTTP.h"
#include "CNetworkEngine.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "MenuDialogTables.h"
#include "ModuleRegistry.h"
#include "OrvaneDigest.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "PlayTimes.h"
#include "WorldData.h"

namespace {

// The signature covers at most this many characters of the text.
constexpr size_t kSignedCharacters = kScoreRequestLength - 1;
constexpr float kTicksPerSecond = 30.0f;
constexpr size_t kNumberLength = 32;
// The platform whose key the score requests name.
constexpr int kScoringPlatform = 0;

// Characters sent as they are in a query value; every other one goes as %XX.
bool IsUnreserved(WCHAR c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
         c == u'.' || c == u'_' || c == u'~';
}

// The length of a text kept in a fixed field, which a damaged file may have left without its zero.
size_t BoundedLength(const WCHAR* text, size_t field) {
  size_t n = 0;
  while (text && n < field && text[n]) ++n;
  return n;
}

// Writes the plain text, which is signed, and the wire text, whose query values are
// percent-encoded, side by side. A text that does not fit is never cut: the writer only notes that
// it failed.
class RequestWriter {
 public:
  // The plain text may be left out (null): the account request is not signed.
  RequestWriter(WCHAR* plain, size_t plainCapacity, WCHAR* wire, size_t wireCapacity)
      : m_plain(plain), m_plainCapacity(plainCapacity), m_wire(wire), m_wireCapacity(wireCapacity) {
    if (m_plain && m_plainCapacity) m_plain[0] = 0;
    if (m_wire && m_wireCapacity) m_wire[0] = 0;
  }

  // Into both texts as it is: the base address and the query's own punctuation and keys.
  void Fixed(const WCHAR* text, size_t field = ~size_t(0)) {
    const size_t length = BoundedLength(text, field);
    for (size_t i = 0; i < length; ++i) {
      PutPlain(text[i]);
      PutWire(text[i]);
    }
  }
  // A query value: as it is in the plain text; on the wire every character that is not unreserved
  // becomes %XX of the low byte the signature takes of it, so that the server decodes exactly the
  // signed bytes.
  void Value(const WCHAR* text, size_t field = ~size_t(0)) {
    static const char kHex[] = "0123456789ABCDEF";
    const size_t length = BoundedLength(text, field);
    for (size_t i = 0; i < length; ++i) {
      const WCHAR c = text[i];
      PutPlain(c);
      if (IsUnreserved(c)) {
        PutWire(c);
      } else {
        const BYTE low = BYTE(c & 0xFF);
        PutWire(u'%');
        PutWire(WCHAR(kHex[low >> 4]));
        PutWire(WCHAR(kHex[low & 0xF]));
      }
    }
  }
  // The service's address, the action and the account: the head of every request.
  void Head(const GameState& gs, const WCHAR* action) {
    Fixed(gs.scoringServiceAddress, kGameTextLength);
    Fixed(u"?action=");
    Fixed(action);
    Fixed(u"&login=");
    Value(gs.login, kLoginLength);
    Fixed(u"&password=");
    Value(gs.password, kPasswordLength);
  }
  void Number(INT value) {
    WCHAR text[kNumberLength];
    FormatString(text, kNumberLength, u"%d", value);
    Value(text);
  }
  void Key(const WCHAR* format, INT index) {
    WCHAR text[kNumberLength];
    FormatString(text, kNumberLength, format, index);
    Fixed(text);
  }
  // The signature goes on the wire only.
  void WireOnly(const WCHAR* text) {
    for (size_t i = 0; text && text[i]; ++i) PutWire(text[i]);
  }
  bool Fits() const { return m_fits; }

 private:
  void PutPlain(WCHAR c) { Put(m_plain, m_plainCapacity, &m_plainLength, c); }
  void PutWire(WCHAR c) { Put(m_wire, m_wireCapacity, &m_wireLength, c); }
  void Put(WCHAR* buffer, size_t capacity, size_t* length, WCHAR c) {
    if (!buffer) return;
    if (*length + 1 >= capacity) {
      m_fits = false;
      return;
    }
    buffer[(*length)++] = c;
    buffer[*length] = 0;
  }

  WCHAR* m_plain;
  size_t m_plainCapacity;
  size_t m_plainLength = 0;
  WCHAR* m_wire;
  size_t m_wireCapacity;
  size_t m_wireLength = 0;
  bool m_fits = true;
};

// A level's time in whole seconds: floor(ticks / 30) + 60 x minutes + 3600 x hours. A time of
// "none", or ticks that are not a number of one minute or less, have no such value: 0.
INT LevelSeconds(const PlayTime* time) {
  if (!time || IsNoPlayTime(*time)) return 0;
  const float ticks = time->ticks;
  if (!std::isfinite(ticks) || ticks < 0.0f || ticks > kTicksPerMinute) return 0;
  return INT(std::floor(ticks / kTicksPerSecond)) + 60 * INT(time->minutes) + 3600 * INT(time->hours);
}

bool IsSuccessStatus(DWORD status) { return status >= 200 && status <= 299; }

bool Is(const char* answer, DWORD length, const char* expected) {
  const size_t n = std::strlen(expected);
  return answer && length == n && std::memcmp(answer, expected, n) == 0;
}

}  // namespace

CWebScoring::CWebScoring(WorldData* worldData, const ScoringKey& key) : CGameComponent(worldData), m_key(key) {
  if (m_key.length != kScoringKeyLength) m_key = ScoringKey{};
}

CWebScoring::~CWebScoring() { FreeQueue(); }

HRESULT CWebScoring::Load() {
  CNetworkEngine* network = NetworkEngineOf(m_pWorldData);
  if (!m_pClient && network) m_pClient = network->CreateClientHTTP(&CWebScoring::OnAnswerCallback, this);
  return m_pClient ? RESULT_OK : RESULT_FAIL;
}

HRESULT CWebScoring::Unload() {
  if (m_pClient) {
    if (CNetworkEngine* network = NetworkEngineOf(m_pWorldData)) network->DeleteClientHTTP(m_pClient);
    m_pClient = nullptr;
  }
  FreeQueue();
  m_requestState = kRequestIdle;
  return RESULT_OK;
}

void CWebScoring::FreeQueue() {
  for (void* value = m_listScores.GetFirst(); value; value = m_listScores.RemoveCurrent())
    delete static_cast<ScoreRequest*>(value);
}

UINT CWebScoring::GetQueueLength() { return m_listScores.GetCount(); }

HRESULT CWebScoring::Send(const WCHAR* text, DWORD state) {
  m_requestState = kRequestIdle;
  if (!m_pClient) return RESULT_FAIL;
  if (m_pClient->StartRequest(text) < 0) {
    // The texts hold the password: the log only learns that the request failed.
    LogMessage(m_pWorldData ? m_pWorldData->logPath : nullptr, 1, u"# CWebScoring::Send failed! not sent\n");
    return RESULT_FAIL;
  }
  m_requestState = state;
  return RESULT_OK;
}

void CWebScoring::PollRequest() {
  if (!m_pClient || !m_pClient->IsRequestRunning()) return;
  // The answer may end this request and, through the dialog box, ready the next one.
  if (m_pClient->PollRequest() >= 0) return;
  LogMessage(m_pWorldData ? m_pWorldData->logPath : nullptr, 1, u"# CWebScoring::Send failed! no answer\n");
  if (m_requestState == kRequestIdle) return;
  m_requestState = kRequestIdle;
  ShowResult(kKindConnectionFailure);
}

void CWebScoring::ResetState() {
  m_requestState = kRequestIdle;
  if (m_pClient) m_pClient->CancelRequest();
}

HRESULT CWebScoring::SendUser() {
  const GameState* gs = m_pWorldData ? m_pWorldData->gameState : nullptr;
  m_requestState = kRequestIdle;
  if (!gs) return RESULT_FAIL;
  if (!gs->password[0]) {
    LogMessage(m_pWorldData->logPath, 1, u"# CWebScoring::SendUser failed! no password\n");
    return RESULT_FAIL;
  }
  WCHAR wire[kAccountRequestLength];
  RequestWriter w(nullptr, 0, wire, kAccountRequestLength);
  w.Head(*gs, u"set_user");
  w.Fixed(u"&email=");
  w.Value(gs->email, kEmailLength);
  if (!w.Fits()) {
    LogMessage(m_pWorldData->logPath, 1, u"# CWebScoring::SendUser failed! request too long\n");
    return RESULT_FAIL;
  }
  return Send(wire, kRequestAccount);
}

bool CWebScoring::BuildScoreTexts(BYTE slot, WCHAR* plain, size_t plainCapacity, WCHAR* wire, size_t wireCapacity) {
  const GameState* gs = m_pWorldData ? m_pWorldData->gameState : nullptr;
  CGameWorld* world = GameWorldOf(m_pWorldData);
  // A request without its password would be refused at best: none is built.
  if (!gs || slot >= kProfileSlotCount || !gs->password[0]) return false;
  const ProfileSlot& s = gs->profileSlots[slot];
  const DWORD levels = world ? world->GetLevelCount() : 0;

  RequestWriter w(plain, plainCapacity, wire, wireCapacity);
  w.Head(*gs, u"set_score");
  w.Fixed(u"&plateforme=");
  w.Value(g_PlatformDescriptors[kScoringPlatform].key);
  w.Fixed(u"&jeu=");
  CManagedWorld* managed = ManagedWorldOf(m_pWorldData);
  w.Value(managed ? managed->GetApplicationName() : nullptr);
  w.Fixed(u"&version=");
  w.Number(gs->scoringVersion);
  for (DWORD i = 0; i < levels && w.Fits(); ++i) {
    w.Key(u"&score%d=", INT(i + 1));
    w.Number(LevelSeconds(s.levelTimes ? &s.levelTimes[i] : nullptr));
  }
  for (DWORD i = 0; i < levels && w.Fits(); ++i) {
    w.Key(u"&mode%d=", INT(i + 1));
    w.Value(u"story");
  }
  WCHAR date[kNumberLength];
  FormatString(date, kNumberLength, u"%04d-%02d-%02d_%02d%02d%02d", INT(s.finishYear), INT(s.finishMonth),
               INT(s.finishDay), INT(s.finishHour), INT(s.finishMinute), INT(s.finishSecond));
  w.Fixed(u"&date=");
  w.Value(date);
  if (!w.Fits()) return false;

  WCHAR signature[kSignatureLength];
  if (ComputeSignature(plain, signature, kSignatureLength) < 0) return false;
  w.WireOnly(u"&crc=");
  w.WireOnly(signature);
  return w.Fits();
}

HRESULT CWebScoring::BuildScoreUrl(BYTE slot, WCHAR* text, size_t capacity) {
  if (!text || capacity == 0) return RESULT_FAIL;
  WCHAR plain[kScoreRequestLength];
  if (m_key.length == 0 || !BuildScoreTexts(slot, plain, kScoreRequestLength, text, capacity)) {
    text[0] = 0;
    return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT CWebScoring::ComputeSignature(const WCHAR* text, WCHAR* out, size_t capacity) const {
  if (!out || capacity == 0) return RESULT_FAIL;
  out[0] = 0;
  if (m_key.length == 0 || capacity < kSignatureLength) return RESULT_FAIL;
  BYTE bytes[kSignedCharacters];
  size_t count = 0;
  while (text && count < kSignedCharacters && text[count]) {
    bytes[count] = BYTE(text[count] & 0xFF);
    ++count;
  }
  const DigestPart parts[2] = {{m_key.bytes, m_key.length}, {bytes, count}};
  BYTE digest[kMd5DigestSize];
  Md5Digest(parts, 2, digest);
  char hex[kMd5HexCapacity];
  DigestToHex(digest, kMd5DigestSize, hex, kMd5HexCapacity);
  for (size_t i = 0; i < kMd5HexCapacity; ++i) out[i] = WCHAR(BYTE(hex[i]));
  return RESULT_OK;
}

void CWebScoring::BuildScoreQueue() {
  FreeQueue();
  const GameState* gs = m_pWorldData ? m_pWorldData->gameState : nullptr;
  for (BYTE slot = 0; gs && slot < kProfileSlotCount; ++slot) {
    const ProfileSlot& s = gs->profileSlots[slot];
    if (!s.storyFinished || s.scoreSent) continue;
    ScoreRequest* request = new (std::nothrow) ScoreRequest();
    if (!request) return;
    request->slot = slot;
    // An unbuilt request stays queued with an empty text, so that its turn fails visibly.
    BuildScoreUrl(slot, request->text, kScoreRequestLength);
    if (m_listScores.AddTail(request) < 0) {
      delete request;
      return;
    }
  }
}

HRESULT CWebScoring::SendNextScore() {
  const ScoreRequest* oldest = static_cast<const ScoreRequest*>(m_listScores.GetFirst());
  if (!oldest) return RESULT_FAIL;
  if (!oldest->text[0]) {
    LogMessage(m_pWorldData ? m_pWorldData->logPath : nullptr, 1,
               u"# CWebScoring::SendNextScore failed! request not built\n");
    m_requestState = kRequestIdle;
    return RESULT_FAIL;
  }
  return Send(oldest->text, kRequestScore);
}

BYTE CWebScoring::PopScore() {
  ScoreRequest* oldest = static_cast<ScoreRequest*>(m_listScores.GetFirst());
  if (!oldest) return kNoScoreSlot;
  const BYTE slot = oldest->slot;
  m_listScores.RemoveCurrent();
  delete oldest;
  return slot;
}

bool CWebScoring::HasUnsentScores() const {
  const GameState* gs = m_pWorldData ? m_pWorldData->gameState : nullptr;
  for (int slot = 0; gs && slot < kProfileSlotCount; ++slot) {
    if (gs->profileSlots[slot].storyFinished && !gs->profileSlots[slot].scoreSent) return true;
  }
  return false;
}

HRESULT CWebScoring::OnAnswerCallback(const char* answer, DWORD length, void* userData) {
  CWebScoring* self = static_cast<CWebScoring*>(userData);
  if (!self) return RESULT_OK;
  const DWORD status = self->m_pClient ? self->m_pClient->GetStatusCode() : 0;
  if (IsSuccessStatus(status)) {
    self->OnAnswer(answer, length);
  } else {
    // An error page's body may happen to read "1": only the server's own answer counts.
    LogMessage(self->m_pWorldData ? self->m_pWorldData->logPath : nullptr, 1,
               u"# CWebScoring::OnAnswer failed! HTTP status %d\n", INT(status));
    self->OnAnswer(nullptr, 0);
  }
  return RESULT_OK;
}

void CWebScoring::ShowResult(INT kind) {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  CMenuDialog* dialog = world ? world->GetMenuDialog() : nullptr;
  if (!dialog) return;
  dialog->SetWebStep(0);
  dialog->BuildDialog(kind);
}

void CWebScoring::OnAnswer(const char* answer, DWORD length) {
  GameState* gs = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!gs) return;
  if (!answer) length = 0;

  if (m_requestState == kRequestAccount) {
    if (Is(answer, length, "1") || Is(answer, length, "2")) {
      gs->accountRegistered = 1;
      ShowResult(answer[0] == '1' ? kKindAccountAccepted : kKindAccountAcceptedAgain);
    } else if (Is(answer, length, "-1")) {
      ShowResult(kKindLoginRefused);
    } else if (Is(answer, length, "-2")) {
      ShowResult(kKindEmailRefused);
    } else {
      ShowResult(kKindConnectionFailure);
    }
    return;
  }
  if (m_requestState != kRequestScore) return;

  if (Is(answer, length, "1") || Is(answer, length, "2")) {
    const BYTE slot = PopScore();
    if (slot < kProfileSlotCount) {
      gs->profileSlots[slot].scoreSent = 1;
      CGameWorld* world = GameWorldOf(m_pWorldData);
      if (world) world->SaveGameProgress(slot);
      CMenuDialog* dialog = world ? world->GetMenuDialog() : nullptr;
      if (GetQueueLength() > 0 && dialog)
        dialog->StartScoreSending();
      else
        ShowResult(kKindScoresSent);
      return;
    }
    ShowResult(kKindConnectionFailure);
  } else if (Is(answer, length, "-1") || Is(answer, length, "-2") || Is(answer, length, "-3")) {
    PopScore();
    ShowResult(kKindScoresRefused);
  } else {
    PopScore();
    ShowResult(kKindConnectionFailure);
  }
}
