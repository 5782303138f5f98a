#include "C3DVideoOgg.h"

#include <cmath>
#include <cstring>
#include <new>

#include "C3DEngine.h"
#include "C3DTexture.h"
#include "C3DVideoSound.h"
#include "CStreamFile.h"
#include "CStreamMemory.h"
#include "CStreamPacker.h"
#include "OrvaneLog.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "PackHandle.h"
#include "TheoraLibrary.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

// Each codec has three header packets.
constexpr int kHeaderPackets = 3;
// The texture a video plays into.
constexpr DWORD kVideoTextureFlags = 9;
constexpr DWORD kVideoTextureFormat = 82;
// Texture sides are 16-bit.
constexpr ogg_uint32_t kSideLimit = 65536;
// Above this the one-second sound buffer would grow without reason.
constexpr long kSoundRateLimit = 192000;
// Sound buffered ahead: the first two seconds are queued before playing starts.
constexpr LONGLONG kSoundBufferLength = 1000;
constexpr LONGLONG kSoundFirstDeadline = 2001;

bool IsPowerOfTwo(DWORD n) { return n != 0 && (n & (n - 1)) == 0; }

BYTE ClampByte(int value) { return BYTE(value < 0 ? 0 : value > 255 ? 255 : value); }

SHORT SampleOf(float s) {
  float v = std::floor(s * 32767.0f + 0.5f);
  if (v > 32767.0f) return 32767;
  if (!(v >= -32768.0f)) return -32768;
  return SHORT(v);
}

}  // namespace

C3DVideoOgg::C3DVideoOgg(WorldData* worldData) : C3DVideo(worldData) {}

C3DVideoOgg::~C3DVideoOgg() { ReleaseDecoding(); }

HRESULT C3DVideoOgg::Init() {
  if (m_initialised) return RESULT_OK;
  if (!LoadTheora()) return RESULT_FAIL;
  ogg_sync_init(&m_sync);
  vorbis_info_init(&m_vorbisInfo);
  vorbis_comment_init(&m_vorbisComment);
  Theora().info_init(&m_theoraInfo);
  Theora().comment_init(&m_theoraComment);
  m_initialised = true;
  return RESULT_OK;
}

HRESULT C3DVideoOgg::Free() {
  C3DVideo::Free();
  ReleaseDecoding();
  return RESULT_OK;
}

void C3DVideoOgg::ReleaseDecoding() {
  if (m_theoraHeaders) ogg_stream_clear(&m_theoraStream);
  m_theoraHeaders = 0;
  if (m_theoraDecoderReady) Theora().clear(&m_theoraDecoder);
  m_theoraDecoderReady = false;
  if (m_vorbisSynthesisReady) {
    vorbis_block_clear(&m_vorbisBlock);
    vorbis_dsp_clear(&m_vorbisDsp);
  }
  m_vorbisSynthesisReady = false;
  if (m_vorbisHeaders) ogg_stream_clear(&m_vorbisStream);
  m_vorbisHeaders = 0;
  if (m_initialised) {
    Theora().comment_clear(&m_theoraComment);
    Theora().info_clear(&m_theoraInfo);
    vorbis_comment_clear(&m_vorbisComment);
    vorbis_info_clear(&m_vorbisInfo);
    ogg_sync_clear(&m_sync);
  }
  m_initialised = false;
  ENGINE_FREE(m_pSoundBuffer);
  m_pSoundBuffer = nullptr;
  m_soundBufferSize = m_soundFilled = 0;
  CloseSource();
  ENGINE_FREE(m_pFrameBuffer);
  m_pFrameBuffer = nullptr;
  m_loaded = false;
}

void C3DVideoOgg::CloseSource() {
  if (!m_pSource) return;
  m_pSource->Close();
  delete m_pSource;
  m_pSource = nullptr;
}

DWORD C3DVideoOgg::GetFrameTime() const {
  if (m_frameTime <= 0) return 0;
  return m_frameTime > LONGLONG(0xFFFFFFFF) ? 0xFFFFFFFF : DWORD(m_frameTime);
}

// ---- Loading ----

HRESULT C3DVideoOgg::LoadFromAddress(const void* address, DWORD size, const WCHAR* name) {
  if (!address) return RESULT_FAIL;
  return LoadSource(new (std::nothrow) CStreamMemory(STREAM_READ, address, size), name);
}

HRESULT C3DVideoOgg::LoadFromPacker(PackHandle* entry) {
  if (!entry) return RESULT_FAIL;
  return LoadSource(new (std::nothrow) CStreamPacker(STREAM_READ, entry), entry->entryName);
}

HRESULT C3DVideoOgg::LoadFromFile(const WCHAR* path) {
  if (!path) return RESULT_FAIL;
  return LoadSource(new (std::nothrow) CStreamFile(STREAM_READ, path), WorldResourceName(m_pWorldData, path));
}

HRESULT C3DVideoOgg::LoadSource(CStream* stream, const WCHAR* name) {
  if (!stream) return RESULT_FAIL;
  // A video loaded again gives back everything of the previous load first.
  if (m_loadStarted) Free();
  // Without the decoder's library no video plays.
  if (Init() < 0) {
    delete stream;
    return RESULT_FAIL;
  }
  m_loadStarted = true;
  m_playing = 1;

  m_pSource = stream;
  bool measured = stream->Open() >= 0 && stream->Seek(0, 2);
  m_sourceSize = measured ? stream->Tell() : 0;
  m_sourceOffset = 0;
  m_sourceEnded = false;
  if (!measured || m_sourceSize <= 0 || !stream->Rewind() || Load() < 0) {
    CloseSource();
    return RESULT_FAIL;
  }
  WCHAR* copy = nullptr;
  if (name && !(copy = StrDup(name))) {
    m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
    CloseSource();
    return RESULT_FAIL;
  }
  ENGINE_FREE(m_name);
  m_name = copy;
  m_loaded = true;
  return RESULT_OK;
}

DWORD C3DVideoOgg::ReadChunk() {
  if (!m_pSource || m_sourceEnded) return 0;
  LONGLONG left = m_sourceSize - m_sourceOffset;
  DWORD bytes = left < LONGLONG(kVideoChunkBytes) ? DWORD(left > 0 ? left : 0) : kVideoChunkBytes;
  char* buffer = bytes ? ogg_sync_buffer(&m_sync, long(bytes)) : nullptr;
  if (!buffer || !m_pSource->Read(buffer, 1, bytes)) {
    m_sourceEnded = true;
    return 0;
  }
  ogg_sync_wrote(&m_sync, long(bytes));
  m_sourceOffset += bytes;
  return bytes;
}

void C3DVideoOgg::QueuePage(ogg_page* page) {
  // Each stream takes only the pages of its own serial number.
  if (m_theoraHeaders) ogg_stream_pagein(&m_theoraStream, page);
  if (m_vorbisHeaders) ogg_stream_pagein(&m_vorbisStream, page);
}

bool C3DVideoOgg::QueuePages() {
  bool queued = false;
  ogg_page page;
  int r;
  while ((r = ogg_sync_pageout(&m_sync, &page)) != 0) {
    if (r < 0) continue;
    QueuePage(&page);
    queued = true;
  }
  return queued;
}

HRESULT C3DVideoOgg::IdentifyStreams(bool soundAllowed) {
  ogg_page page;
  for (;;) {
    int r;
    while ((r = ogg_sync_pageout(&m_sync, &page)) != 0) {
      if (r < 0) continue;
      // The first page that begins no stream belongs to the data: the headers are all seen.
      if (!ogg_page_bos(&page)) {
        QueuePage(&page);
        return RESULT_OK;
      }
      ogg_stream_state trial;
      if (ogg_stream_init(&trial, ogg_page_serialno(&page)) != 0) return RESULT_FAIL;
      ogg_packet packet;
      if (ogg_stream_pagein(&trial, &page) == 0 && ogg_stream_packetout(&trial, &packet) == 1) {
        if (!m_theoraHeaders && Theora().decode_header(&m_theoraInfo, &m_theoraComment, &packet) >= 0) {
          m_theoraStream = trial;
          m_theoraHeaders = 1;
          continue;
        }
        if (soundAllowed && !m_vorbisHeaders &&
            vorbis_synthesis_headerin(&m_vorbisInfo, &m_vorbisComment, &packet) >= 0) {
          m_vorbisStream = trial;
          m_vorbisHeaders = 1;
          continue;
        }
      }
      ogg_stream_clear(&trial);
    }
    if (ReadChunk() == 0) return RESULT_OK;
  }
}

bool C3DVideoOgg::SoundFormatUsable() {
  const WCHAR* logPath = m_pWorldData->logPath;
  if (m_vorbisInfo.channels < 1 || m_vorbisInfo.channels > 2) {
    LogMessage(logPath, 0,
               u"# Ogg logical Vorbis audio stream ERROR : Unsupported number of audio channels (%d)\n",
               m_vorbisInfo.channels);
    return false;
  }
  if (m_vorbisInfo.rate < 1 || m_vorbisInfo.rate > kSoundRateLimit) {
    LogMessage(logPath, 0, u"# Ogg logical Vorbis audio stream ERROR : Unsupported sample rate (%ld)\n",
               m_vorbisInfo.rate);
    return false;
  }
  return true;
}

void C3DVideoOgg::DropSound() {
  if (m_vorbisHeaders) ogg_stream_clear(&m_vorbisStream);
  m_vorbisHeaders = 0;
  vorbis_comment_clear(&m_vorbisComment);
  vorbis_info_clear(&m_vorbisInfo);
  vorbis_info_init(&m_vorbisInfo);
  vorbis_comment_init(&m_vorbisComment);
}

HRESULT C3DVideoOgg::ReadRemainingHeaders() {
  ogg_packet packet;
  for (;;) {
    while (m_theoraHeaders && m_theoraHeaders < kHeaderPackets) {
      int r = ogg_stream_packetout(&m_theoraStream, &packet);
      if (r == 0) break;
      if (r < 0 || Theora().decode_header(&m_theoraInfo, &m_theoraComment, &packet) < 0) return RESULT_FAIL;
      ++m_theoraHeaders;
    }
    while (m_vorbisHeaders && m_vorbisHeaders < kHeaderPackets) {
      int r = ogg_stream_packetout(&m_vorbisStream, &packet);
      if (r == 0) break;
      if (r < 0 || vorbis_synthesis_headerin(&m_vorbisInfo, &m_vorbisComment, &packet) < 0) {
        return RESULT_FAIL;
      }
      ++m_vorbisHeaders;
    }
    bool theoraDone = m_theoraHeaders == 0 || m_theoraHeaders >= kHeaderPackets;
    bool vorbisDone = m_vorbisHeaders == 0 || m_vorbisHeaders >= kHeaderPackets;
    if (theoraDone && vorbisDone) return RESULT_OK;
    ogg_page page;
    int r = ogg_sync_pageout(&m_sync, &page);
    if (r > 0) {
      QueuePage(&page);
    } else if (r == 0 && ReadChunk() == 0) {
      return RESULT_FAIL;
    }
  }
}

HRESULT C3DVideoOgg::Load() {
  WorldData* wd = m_pWorldData;
  C3DVideoSoundEngine* audio = WorldVideoSoundEngine(wd);
  if (IdentifyStreams(audio != nullptr) < 0 || !m_theoraHeaders) return RESULT_FAIL;

  // The first header gave the sizes: they are checked before the decoder allocates its frames.
  const theora_info& ti = m_theoraInfo;
  if (ti.width == 0 || ti.height == 0 || ti.width >= kSideLimit || ti.height >= kSideLimit) {
    return RESULT_FAIL;
  }
  // The coded frame is whole macroblocks; the picture is the region of it that was filmed, and the
  // only part shown.
  if (ti.frame_width == 0 || ti.frame_height == 0 || ti.frame_width > ti.width || ti.frame_height > ti.height ||
      ti.offset_x > ti.width - ti.frame_width || ti.offset_y > ti.height - ti.frame_height) {
    return RESULT_FAIL;
  }
  // A picture the device cannot hold as a texture is not worth the decoder's frames.
  if ((wd->maxTextureWidth && ti.frame_width > wd->maxTextureWidth) ||
      (wd->maxTextureHeight && ti.frame_height > wd->maxTextureHeight)) {
    return RESULT_FAIL;
  }
  if (ti.fps_numerator == 0 || ti.fps_denominator == 0) return RESULT_FAIL;
  if (m_vorbisHeaders && !SoundFormatUsable()) DropSound();

  if (ReadRemainingHeaders() < 0) return RESULT_FAIL;
  if (Theora().decode_init(&m_theoraDecoder, &m_theoraInfo) != 0) return RESULT_FAIL;
  m_theoraDecoderReady = true;
  if (ti.pixelformat != OC_PF_420) return RESULT_FAIL;

  if (m_vorbisHeaders) {
    // A failing synthesis init clears its own state.
    if (vorbis_synthesis_init(&m_vorbisDsp, &m_vorbisInfo) != 0) {
      DropSound();
    } else {
      vorbis_block_init(&m_vorbisDsp, &m_vorbisBlock);
      m_vorbisSynthesisReady = true;
    }
  }

  const double frameRate = double(ti.fps_numerator) / double(ti.fps_denominator);
  LogMessage(wd->logPath, 0, u"# Ogg logical Theora video stream %dx%d %.02f fps\n", int(ti.frame_width),
             int(ti.frame_height), frameRate);

  if ((m_flags & kVideoPowerOfTwo) && wd->powerOfTwoTextures &&
      (!IsPowerOfTwo(ti.frame_width) || !IsPowerOfTwo(ti.frame_height))) {
    wd->lastResult = RESULT_VIDEO_NOT_POW2;
    return RESULT_VIDEO_NOT_POW2;
  }

  m_frameRateRatio = frameRate / 30.0;
  m_ticksPerPicture = 30.0 / frameRate;
  // Without sound the first picture is due at once.
  m_tickAccumulator = m_ticksPerPicture;
  m_tickTotal = 0.0;
  m_frameTime = 0;
  m_pictureSinceRestart = false;
  m_theoraSkip = m_vorbisSkip = 0;
  m_soundEnded = false;

  HRESULT r = CreateTexture();
  if (r < 0) return r;
  if (m_vorbisHeaders) {
    r = CreateSound();
    if (r < 0) return r;
  }
  // The frame that loads the video has not shown any of it yet: its time does not count.
  return DecodeStep(0.0) < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT C3DVideoOgg::CreateTexture() {
  WorldData* wd = m_pWorldData;
  C3DEngine* engine = WorldEngine(wd);
  m_pTexture = engine ? engine->CreateTexture(kVideoTextureFlags, kVideoTextureFormat) : nullptr;
  if (!m_pTexture) return RESULT_FAIL;
  m_width = WORD(m_theoraInfo.frame_width);
  m_height = WORD(m_theoraInfo.frame_height);
  m_bitsPerPixel = 24;
  m_pFrameBuffer = static_cast<BYTE*>(ENGINE_CALLOC(size_t(m_width) * m_height, 3));
  if (!m_pFrameBuffer) {
    wd->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  if (m_pTexture->Create(m_width, m_height, 24, m_pFrameBuffer, nullptr) < 0) {
    LogMessage(wd->logPath, 0, u"# C3DVideoOgg::Load failed! Can't make from raw texture %dx%d\n",
               int(m_width), int(m_height));
    return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT C3DVideoOgg::CreateSound() {
  WorldData* wd = m_pWorldData;
  const DWORD channels = DWORD(m_vorbisInfo.channels);
  const DWORD rate = DWORD(m_vorbisInfo.rate);
  LogMessage(wd->logPath, 0, u"# Ogg logical Vorbis audio stream %d channel(s) %ld Hz\n",
             m_vorbisInfo.channels, m_vorbisInfo.rate);
  C3DVideoSoundEngine* audio = WorldVideoSoundEngine(wd);
  m_pAudioObject = audio ? audio->CreateVideoSound() : nullptr;
  if (!m_pAudioObject) return RESULT_FAIL;
  m_soundBufferSize = channels * 2 * rate;
  m_pSoundBuffer = static_cast<BYTE*>(ENGINE_CALLOC(m_soundBufferSize, 1));
  if (!m_pSoundBuffer) {
    m_soundBufferSize = 0;
    wd->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  m_soundFilled = 0;
  if (m_pAudioObject->MakeAudioFromRaw(channels, rate, rate, m_pSoundBuffer, nullptr) < 0) {
    LogMessage(wd->logPath, 0, u"# C3DVideoOgg::Load failed! Can't make from raw sound\n");
    return RESULT_FAIL;
  }
  m_soundBufferLength = kSoundBufferLength;
  m_soundDeadline = kSoundFirstDeadline;
  m_soundClock = 0;
  m_soundFramesQueued = 0;
  return RESULT_OK;
}

// ---- Playing ----

void C3DVideoOgg::Update() {
  if (!m_playing || !m_loaded) return;
  HRESULT r = DecodeStep(m_pWorldData->frameFactor);
  // The next pass begins where this one ended: its first picture is due in this very frame.
  if (r < 0 && (m_option & kVideoLoop) && Restart()) r = DecodeStep(0.0);
  if (r < 0) {
    if (m_pAudioObject) m_pAudioObject->Stop();
    m_playing = 0;
  }
  if (m_pAudioObject && m_playing && !m_pAudioObject->IsPlaying()) m_pAudioObject->Play();
}

HRESULT C3DVideoOgg::DecodeStep(double ticks) {
  bool pictureWanted;
  bool soundWanted = false;
  LONGLONG clock;
  if (m_pAudioObject) {
    const DWORD elapsed = m_pAudioObject->GetElapsedTime();
    m_soundDeadline += elapsed;
    soundWanted = m_soundDeadline > m_soundBufferLength && (!m_soundEnded || !(m_option & kVideoLoop));
    m_soundClock += elapsed;
    clock = m_soundClock;
    pictureWanted = !(m_soundClock < m_frameTime);
  } else {
    if (!std::isfinite(ticks) || ticks < 0.0) ticks = 0.0;
    m_tickAccumulator += ticks;
    m_tickTotal += ticks;
    pictureWanted = m_tickAccumulator >= m_ticksPerPicture;
    // The remainder is kept so that rates that are not a whole fraction of 30 keep their speed.
    if (pictureWanted) m_tickAccumulator = std::fmod(m_tickAccumulator, m_ticksPerPicture);
    clock = LONGLONG(m_tickTotal * 1000.0 / 30.0);
  }

  bool pictureReady = false;
  bool decodedAny = false;
  bool soundFull = false;
  bool ended = false;
  for (;;) {
    if (soundWanted && !soundFull) soundFull = m_soundEnded ? FillSilence() : FillSound();
    if (pictureWanted && !pictureReady) pictureReady = DecodePicture(clock, &decodedAny);
    const bool pictureMissing = pictureWanted && !pictureReady;
    const bool soundMissing = soundWanted && !soundFull;
    if (!pictureMissing && !soundMissing) break;
    if (QueuePages() || ReadChunk() > 0) continue;
    // The source is used up: the sound's last, shorter piece goes out, and a late picture is
    // still better than none.
    if (soundMissing) m_soundEnded = true;
    if (pictureMissing) {
      pictureReady = decodedAny;
      ended = !decodedAny;
    }
    break;
  }

  if (pictureReady) ShowPicture();
  if (soundFull || (m_soundEnded && m_soundFilled > 0)) QueueSound();
  return ended ? RESULT_FAIL : RESULT_OK;
}

bool C3DVideoOgg::DecodePicture(LONGLONG clock, bool* decodedAny) {
  // A picture whose display time ends by the clock is late: it is decoded, as the next ones depend
  // on it, but not shown.
  while (DecodePicturePacket()) {
    *decodedAny = true;
    if (m_frameTime > clock) return true;
  }
  return false;
}

bool C3DVideoOgg::NextDataPacket(ogg_stream_state* stream, int* headersToSkip, ogg_packet* packet) {
  for (;;) {
    int r = ogg_stream_packetout(stream, packet);
    if (r == 0) return false;
    // A hole in the data: the packets after it still decode.
    if (r < 0) continue;
    if (*headersToSkip > 0) {
      --*headersToSkip;
      continue;
    }
    return true;
  }
}

bool C3DVideoOgg::DecodePicturePacket() {
  ogg_packet packet;
  while (NextDataPacket(&m_theoraStream, &m_theoraSkip, &packet)) {
    if (Theora().decode_packetin(&m_theoraDecoder, &packet) != 0) continue;
    double t = Theora().granule_time(&m_theoraDecoder, m_theoraDecoder.granulepos) * 1000.0;
    m_frameTime = !(t > 0.0) ? 0 : t >= 4294967295.0 ? LONGLONG(0xFFFFFFFF) : LONGLONG(t);
    return true;
  }
  return false;
}

void C3DVideoOgg::ShowPicture() {
  yuv_buffer yuv;
  if (Theora().decode_YUVout(&m_theoraDecoder, &yuv) != 0) return;
  // The planes must cover the picture region the texture was made for.
  const long right = long(m_theoraInfo.offset_x) + m_width, bottom = long(m_theoraInfo.offset_y) + m_height;
  if (!yuv.y || !yuv.u || !yuv.v || yuv.y_width < right || yuv.y_height < bottom || yuv.uv_width < (right + 1) / 2 ||
      yuv.uv_height < (bottom + 1) / 2) {
    return;
  }
  ConvertPicture(yuv);
  m_pictureSinceRestart = true;
  if (m_pTexture) m_pTexture->UpdateFromRaw(m_width, m_height, 24, m_pFrameBuffer);
}

void C3DVideoOgg::ConvertPicture(const yuv_buffer& yuv) {
  const int width = m_width;
  const int left = int(m_theoraInfo.offset_x), top = int(m_theoraInfo.offset_y);
  for (int r = 0; r < m_height; ++r) {
    // Chroma samples cover 2 x 2 luma samples of the coded frame, counted from its corner: an
    // odd offset or an odd last column takes the sample its luma lies in.
    const int row = top + r;
    const unsigned char* y = yuv.y + ptrdiff_t(row) * yuv.y_stride;
    const unsigned char* u = yuv.u + ptrdiff_t(row / 2) * yuv.uv_stride;
    const unsigned char* v = yuv.v + ptrdiff_t(row / 2) * yuv.uv_stride;
    BYTE* out = m_pFrameBuffer + size_t(r) * size_t(width) * 3;
    for (int x = left; x < left + width; ++x) {
      const int du = u[x / 2] - 128;
      const int dv = v[x / 2] - 128;
      const int c = 298 * (y[x] - 16);
      *out++ = ClampByte((c + 409 * dv + 128) >> 8);
      *out++ = ClampByte((c - 100 * du - 208 * dv + 128) >> 8);
      *out++ = ClampByte((c + 516 * du + 128) >> 8);
    }
  }
}

bool C3DVideoOgg::FillSound() {
  const int channels = m_vorbisInfo.channels;
  const DWORD frameBytes = DWORD(channels) * 2;
  for (;;) {
    float** pcm = nullptr;
    int samples = vorbis_synthesis_pcmout(&m_vorbisDsp, &pcm);
    if (samples > 0) {
      DWORD room = (m_soundBufferSize - m_soundFilled) / frameBytes;
      DWORD frames = DWORD(samples) < room ? DWORD(samples) : room;
      BYTE* out = m_pSoundBuffer + m_soundFilled;
      for (DWORD i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
          const USHORT s = USHORT(SampleOf(pcm[c][i]));
          *out++ = BYTE(s & 0xFF);
          *out++ = BYTE(s >> 8);
        }
      }
      vorbis_synthesis_read(&m_vorbisDsp, int(frames));
      m_soundFilled += frames * frameBytes;
      if (m_soundFilled >= m_soundBufferSize) return true;
      continue;
    }
    ogg_packet packet;
    if (!NextDataPacket(&m_vorbisStream, &m_vorbisSkip, &packet)) return false;
    if (vorbis_synthesis(&m_vorbisBlock, &packet) == 0) {
      vorbis_synthesis_blockin(&m_vorbisDsp, &m_vorbisBlock);
    }
  }
}

bool C3DVideoOgg::FillSilence() {
  // The ring plays round and round: once the sound is over, silence keeps its old content from
  // coming back until the pictures end.
  std::memset(m_pSoundBuffer + m_soundFilled, 0, m_soundBufferSize - m_soundFilled);
  m_soundFilled = m_soundBufferSize;
  return true;
}

void C3DVideoOgg::QueueSound() {
  const DWORD channels = DWORD(m_vorbisInfo.channels);
  const DWORD rate = DWORD(m_vorbisInfo.rate);
  const DWORD frames = m_soundFilled / 2 / channels;
  m_soundFilled = 0;
  if (frames == 0 || !m_pAudioObject) return;
  m_pAudioObject->UpdateAudioFromRaw(channels, rate, frames, m_pSoundBuffer);
  // In milliseconds of the piece, so that a last, shorter piece counts for what it holds.
  m_soundDeadline -= LONGLONG(ULONGLONG(frames) * 1000 / rate);
  m_soundFramesQueued += frames;
}

bool C3DVideoOgg::Restart() {
  // A pass that showed no picture would start over at every frame for nothing.
  if (!m_pictureSinceRestart || !m_pSource || !m_pSource->Rewind()) return false;
  m_sourceOffset = 0;
  m_sourceEnded = false;
  ogg_sync_reset(&m_sync);

  ogg_stream_reset(&m_theoraStream);
  m_theoraSkip = kHeaderPackets;
  // A fresh decoder counts its granule positions from the first picture again.
  Theora().clear(&m_theoraDecoder);
  m_theoraDecoderReady = false;
  if (Theora().decode_init(&m_theoraDecoder, &m_theoraInfo) != 0) return false;
  m_theoraDecoderReady = true;

  if (m_vorbisHeaders && m_pAudioObject) {
    // What is left of this pass's sound still goes out, then the clock counts from the start of
    // the next pass, which begins once that sound has played.
    while (FillSound()) QueueSound();
    QueueSound();
    ogg_stream_reset(&m_vorbisStream);
    m_vorbisSkip = kHeaderPackets;
    vorbis_synthesis_restart(&m_vorbisDsp);
    m_soundEnded = false;
    m_soundClock -= LONGLONG(m_soundFramesQueued * 1000 / ULONGLONG(m_vorbisInfo.rate));
    m_soundFramesQueued = 0;
  }
  m_frameTime = 0;
  m_tickTotal = 0.0;
  m_tickAccumulator = m_ticksPerPicture;
  m_pictureSinceRestart = false;
  return true;
}
