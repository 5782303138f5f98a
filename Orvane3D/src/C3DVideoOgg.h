// An Ogg file with a Theora picture stream and an optional Vorbis sound stream, played into the
// video's texture and sound object. The source is read in pieces of 16 KiB as playing needs them;
// pictures follow the sound's clock when there is sound and the world's frame factor otherwise.
#pragma once

#include <ogg/ogg.h>
#include <theora/theora.h>
#include <vorbis/codec.h>

#include "C3DVideo.h"

class CStream;

// The source is read in pieces of this many bytes.
constexpr DWORD kVideoChunkBytes = 16384;

class C3DVideoOgg : public C3DVideo {
 public:
  explicit C3DVideoOgg(WorldData* worldData);
  // Gives back the codec states, buffers and source that Free has not.
  ~C3DVideoOgg() override;

  HRESULT Init() override;
  HRESULT Free() override;
  // Decodes what the clock asks for; at the end of the data loops or stops.
  void Update() override;
  HRESULT LoadFromAddress(const void* address, DWORD size, const WCHAR* name) override;
  HRESULT LoadFromPacker(PackHandle* entry) override;
  HRESULT LoadFromFile(const WCHAR* path) override;

  // The last picture as packed 24-bit RGB rows, top row first; null before a load.
  const BYTE* GetFrameBuffer() const { return m_pFrameBuffer; }
  // The time of the last decoded picture in milliseconds (the end of its display time).
  DWORD GetFrameTime() const;
  // Frames per second of the picture stream; 0 before a load.
  double GetFrameRate() const { return m_frameRateRatio * 30.0; }
  bool HasSound() const { return m_vorbisHeaders != 0; }

 private:
  // Opens the stream as the source and loads from it; keeps the name on success.
  HRESULT LoadSource(CStream* stream, const WCHAR* name);
  HRESULT Load();
  // Takes the first picture stream and, when sound is allowed, the first sound stream from the
  // pages that begin streams; others are passed over.
  HRESULT IdentifyStreams(bool soundAllowed);
  HRESULT ReadRemainingHeaders();
  HRESULT CreateTexture();
  HRESULT CreateSound();
  // False, with the reason logged, for a channel count or rate the video cannot play.
  bool SoundFormatUsable();
  // Forgets the sound stream: the video then plays silent.
  void DropSound();

  // Hands the next piece of the source to the sync layer: the bytes read, 0 at the end.
  DWORD ReadChunk();
  // Passes every complete page in the sync layer to the streams; false when there was none.
  bool QueuePages();
  void QueuePage(ogg_page* page);

  // One decoding step, ticks (1/30 s) after the previous one: what the clock wants, decoded.
  // 0x80000001 at the end of the data.
  HRESULT DecodeStep(double ticks);
  // Decodes picture packets until one still shows after the clock; false when the packets ran
  // out first (decodedAny tells whether a late one was decoded on the way).
  bool DecodePicture(LONGLONG clock, bool* decodedAny);
  bool DecodePicturePacket();
  // The stream's next packet past the header packets still to skip; false when none is complete.
  static bool NextDataPacket(ogg_stream_state* stream, int* headersToSkip, ogg_packet* packet);
  void ShowPicture();
  void ConvertPicture(const yuv_buffer& yuv);
  // Fills the sound buffer from the sound stream; true when it is full.
  bool FillSound();
  // Fills the rest of the sound buffer with silence; true.
  bool FillSilence();
  // Hands what the sound buffer holds to the sound object.
  void QueueSound();
  // Starts the data over for the loop option; false when it cannot.
  bool Restart();

  void CloseSource();
  void ReleaseDecoding();

  BYTE* m_pFrameBuffer = nullptr;
  CStream* m_pSource = nullptr;
  // The streams report only whole reads, so each piece asks for what is left of the measured size.
  LONGLONG m_sourceSize = 0;
  LONGLONG m_sourceOffset = 0;
  bool m_sourceEnded = false;

  ogg_sync_state m_sync = {};
  bool m_initialised = false;
  bool m_loadStarted = false;
  bool m_loaded = false;

  int m_theoraHeaders = 0;
  theora_info m_theoraInfo = {};
  theora_comment m_theoraComment = {};
  theora_state m_theoraDecoder = {};
  bool m_theoraDecoderReady = false;
  ogg_stream_state m_theoraStream = {};
  // Header packets still to pass over after a restart.
  int m_theoraSkip = 0;

  double m_frameRateRatio = 0.0;
  // Ticks of 1/30 s between two pictures: 30 / frame rate.
  double m_ticksPerPicture = 0.0;
  double m_tickAccumulator = 0.0;
  double m_tickTotal = 0.0;
  LONGLONG m_frameTime = 0;
  bool m_pictureSinceRestart = false;

  int m_vorbisHeaders = 0;
  vorbis_info m_vorbisInfo = {};
  vorbis_comment m_vorbisComment = {};
  vorbis_dsp_state m_vorbisDsp = {};
  vorbis_block m_vorbisBlock = {};
  bool m_vorbisSynthesisReady = false;
  ogg_stream_state m_vorbisStream = {};
  int m_vorbisSkip = 0;
  bool m_soundEnded = false;

  BYTE* m_pSoundBuffer = nullptr;
  DWORD m_soundBufferSize = 0;
  DWORD m_soundFilled = 0;
  // Milliseconds; signed so that a clock rewound by a loop may stand before 0 while the previous
  // pass's sound still plays.
  LONGLONG m_soundDeadline = 0;
  LONGLONG m_soundBufferLength = 0;
  LONGLONG m_soundClock = 0;
  // Sound frames handed to the sound object since the start of this pass.
  ULONGLONG m_soundFramesQueued = 0;
};
