#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PackFixture.h"
#include "AudioFixture.h"
#include "PackFile.h"

namespace {

using R = RiffBuilder;

const HRESULT kFail = HRESULT(0x80000001);

enum Source { FROM_FILE, FROM_MEMORY, FROM_PACK };

const char* SourceName(Source s) { return s == FROM_FILE ? "File" : (s == FROM_MEMORY ? "Memory" : "Pack"); }

// Every case loads the same WAV bytes from a file, a memory block and a pack entry.
class AudioLoadTest : public AudioFixture, public testing::WithParamInterface<Source> {
 protected:
  HRESULT Load(CAudioObjectDX81* o, const Bytes& wave, const std::string& name = "sound.wav") {
    switch (GetParam()) {
      case FROM_FILE: {
        const std::u16string path = WriteFile(name, wave);
        expectedName_ = path;
        return o->LoadAudioFromFile(path.c_str(), false);
      }
      case FROM_MEMORY:
        expectedName_ = Wide(name);
        return o->MakeAudioFromAddress(wave.data(), DWORD(wave.size()), Wide("sounds\\" + name).c_str());
      case FROM_PACK: {
        expectedName_ = Wide("sounds\\" + name);
        pack_.reset(new OpenPack(MakePack({{"sounds\\other.wav", R::Wave(1, 8000, 8, {1})}, {"sounds\\" + name, wave}})));
        if (PackFindEntry(Wide("sounds\\" + name).c_str(), &pack_->handle) < 0) return HRESULT(0x80000009);
        return o->LoadAudioFromPacker(&pack_->handle);
      }
    }
    return kFail;
  }

  std::unique_ptr<OpenPack> pack_;
  // The name the last load should have kept.
  std::u16string expectedName_;
};

struct Layout {
  WORD channels;
  WORD bits;
  DWORD rate;
};

TEST_P(AudioLoadTest, EveryPcmLayoutFillsOneBufferInItsOwnFormat) {
  for (Layout l : {Layout{1, 8, 11025}, Layout{2, 8, 22050}, Layout{1, 16, 44100}, Layout{2, 16, 32000}}) {
    SCOPED_TRACE(testing::Message() << l.channels << "ch " << l.bits << "bit " << l.rate);
    Bytes samples;
    for (int i = 0; i < 500 * l.channels * l.bits / 8; ++i) samples.push_back(uint8_t(i * 31 + 7));
    CAudioObjectDX81* o = Make(0, 1);
    ASSERT_EQ(Load(o, R::Wave(l.channels, l.rate, l.bits, samples)), 0);
    ASSERT_NE(o->GetBuffer(), nullptr);
    const WAVEFORMATEX f = Format(o);
    EXPECT_EQ(f.nChannels, l.channels);
    EXPECT_EQ(f.wBitsPerSample, l.bits);
    EXPECT_EQ(f.nSamplesPerSec, l.rate);
    EXPECT_EQ(Contents(o), samples);
    // Made sounds start centred, at full level, at 0, looped as their loop word says.
    EXPECT_EQ(o->GetPan(), 0.0f);
    EXPECT_EQ(o->GetVolume(), 1.0f);
    EXPECT_EQ(o->GetPlayPosition(), 0u);
    EXPECT_TRUE(o->IsLooping());
    ASSERT_NE(o->GetName(), nullptr);
    EXPECT_EQ(std::u16string(o->GetName()), expectedName_);
    EXPECT_EQ(engine_->DeleteAudioObject(o), 0);
  }
}

// The data chunk claims more than the file holds: the tail of the buffer is silence.
TEST_P(AudioLoadTest, TruncatedDataLeavesASilentTail) {
  for (WORD bits : {WORD(8), WORD(16)}) {
    SCOPED_TRACE(bits);
    Bytes samples(600);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(0x11 + i);
    const Bytes wave = R::List("RIFF", "WAVE", {R::Format(1, 1, 8000, bits), R::Chunk("data", samples, 1000)}, 4 + 24 + 8 + 1000);
    CAudioObjectDX81* o = Make();
    ASSERT_EQ(Load(o, wave), 0);
    const Bytes got = Contents(o);
    ASSERT_EQ(got.size(), 1000u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 600), samples);
    EXPECT_EQ(Bytes(got.begin() + 600, got.end()), Bytes(400, bits == 8 ? 0x80 : 0));
  }
}

TEST_P(AudioLoadTest, OddChunksAroundTheDataAreSkipped) {
  const Bytes samples = {0x90, 0x91, 0x92, 0x93, 0x94};
  Bytes fmt = R::Format(1, 1, 8000, 8, {0, 0, 0x55});
  const Bytes wave = R::List("RIFF", "WAVE", {fmt, R::Chunk("LIST", {'I', 'N', 'F', 'O', 'x'}), R::Chunk("data", samples)});
  CAudioObjectDX81* o = Make();
  ASSERT_EQ(Load(o, wave), 0);
  EXPECT_EQ(Contents(o), samples);
}

TEST_P(AudioLoadTest, UnplayableOrDamagedDataLeavesTheObjectEmpty) {
  const Bytes data = R::Chunk("data", {1, 2, 3, 4});
  struct Case {
    const char* what;
    Bytes wave;
  };
  const Case cases[] = {
      {"not a WAV file", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
      {"no data chunk", R::List("RIFF", "WAVE", {R::Format(1, 1, 8000, 8)})},
      {"compressed", R::List("RIFF", "WAVE", {R::Format(2, 1, 8000, 4, {2, 0, 1, 2}), data})},
      {"six channels", R::List("RIFF", "WAVE", {R::Format(1, 6, 8000, 16), R::Chunk("data", Bytes(24))})},
      {"extensible float", R::List("RIFF", "WAVE", {R::ExtensibleFormat(1, 8000, 16, 16, 3), data})},
      {"extensible, valid bits beyond the container", R::List("RIFF", "WAVE", {R::ExtensibleFormat(1, 8000, 16, 20), data})},
      {"extensible, six channels", R::List("RIFF", "WAVE", {R::ExtensibleFormat(6, 8000, 16, 16), R::Chunk("data", Bytes(24))})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAudioObjectDX81* o = Make();
    EXPECT_EQ(Load(o, c.wave), kFail);
    EXPECT_EQ(o->GetBuffer(), nullptr);
  }
}

// WAVE_FORMAT_EXTENSIBLE with the PCM sub-format, 8 or 16 bits, mono or stereo, is the plain PCM
// it describes: the buffer holds the samples and reads back as PCM.
TEST_P(AudioLoadTest, ExtensiblePcmLoadsAsPlainPcm) {
  for (Layout l : {Layout{1, 8, 11025}, Layout{2, 8, 22050}, Layout{1, 16, 44100}, Layout{2, 16, 48000}}) {
    SCOPED_TRACE(testing::Message() << l.channels << "ch " << l.bits << "bit " << l.rate);
    Bytes samples;
    for (int i = 0; i < 300 * l.channels * l.bits / 8; ++i) samples.push_back(uint8_t(i * 13 + 1));
    const Bytes wave = R::List("RIFF", "WAVE", {R::ExtensibleFormat(l.channels, l.rate, l.bits, l.bits), R::Chunk("data", samples)});
    CAudioObjectDX81* o = Make();
    ASSERT_EQ(Load(o, wave), 0);
    const WAVEFORMATEX f = Format(o);
    EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(f.nChannels, l.channels);
    EXPECT_EQ(f.wBitsPerSample, l.bits);
    EXPECT_EQ(f.nSamplesPerSec, l.rate);
    EXPECT_EQ(Contents(o), samples);
    EXPECT_EQ(engine_->DeleteAudioObject(o), 0);
  }
  // Mono extensible PCM is mono PCM, so it makes a positional sound too.
  CAudioObjectDX81* positional = Make(AUDIO_OBJECT_3D);
  ASSERT_EQ(Load(positional, R::List("RIFF", "WAVE", {R::ExtensibleFormat(1, 22050, 16, 16), R::Chunk("data", Bytes(40, 3))})), 0);
  EXPECT_NE(positional->GetBuffer(), nullptr);
}

// Sizes that a writer streaming to a pipe leaves behind: the sound holds the samples that the
// file really has, in whole frames.
TEST_P(AudioLoadTest, PlaceholderSizesGiveTheDataThatIsThere) {
  const Bytes samples = R::Samples16({100, -100, 200, -200, 300, -300, 400, -400});
  Bytes oddTail = samples;
  oddTail.push_back(0x55);  // half a frame of a cut stream
  struct Case {
    const char* what;
    Bytes wave;
  };
  const Case cases[] = {
      {"RIFF and data all ones", R::List("RIFF", "WAVE", {R::Format(1, 2, 8000, 16), R::Chunk("data", samples, 0xFFFFFFFF)}, 0xFFFFFFFF)},
      {"data all ones", R::List("RIFF", "WAVE", {R::Format(1, 2, 8000, 16), R::Chunk("data", samples, 0xFFFFFFFF)})},
      {"data past the RIFF chunk", R::List("RIFF", "WAVE", {R::Format(1, 2, 8000, 16), R::Chunk("data", samples, 4000)})},
      {"sizes beyond any sound buffer", R::List("RIFF", "WAVE", {R::Format(1, 2, 8000, 16), R::Chunk("data", samples, 0x7FFFF000)}, 0x7FFFF024)},
      {"extensible, half a frame at the end", R::List("RIFF", "WAVE", {R::ExtensibleFormat(2, 8000, 16, 16), R::Chunk("data", oddTail, 0xFFFFFFFF)}, 0xFFFFFFFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAudioObjectDX81* o = Make();
    ASSERT_EQ(Load(o, c.wave), 0);
    EXPECT_EQ(Contents(o), samples);
    EXPECT_EQ(engine_->DeleteAudioObject(o), 0);
  }
}

// A new load replaces the sound and its name.
TEST_P(AudioLoadTest, LoadingAgainReplacesTheSound) {
  CAudioObjectDX81* o = Make();
  ASSERT_EQ(Load(o, R::Wave(1, 8000, 8, {1, 2, 3, 4, 5}), "a.wav"), 0);
  o->Play();
  ASSERT_EQ(Load(o, R::Wave(2, 16000, 16, R::Samples16({4, 5})), "b.wav"), 0);
  EXPECT_FALSE(o->IsPlaying());
  EXPECT_EQ(Format(o).nChannels, 2);
  EXPECT_EQ(Contents(o), R::Samples16({4, 5}));
  EXPECT_EQ(std::u16string(o->GetName()), expectedName_);
}

INSTANTIATE_TEST_SUITE_P(Sources, AudioLoadTest, testing::Values(FROM_FILE, FROM_MEMORY, FROM_PACK),
                         [](const testing::TestParamInfo<Source>& i) { return SourceName(i.param); });

class AudioLoadNames : public AudioFixture {};

// The file loader names a sound by its path less the world's prefix, its file part without a
// prefix, or its whole path when it is relative with no prefix set.
TEST_F(AudioLoadNames, FileNamesFollowTheWorldPrefix) {
  const std::u16string path = WriteFile("named.wav", R::Wave(1, 8000, 8, {1, 2, 3, 4}));
  const std::u16string folder = u"./" + path;
  struct Case {
    INT prefix;
    bool relative;
    std::u16string name;
  };
  const Case cases[] = {
      {-1, false, path}, {-1, true, folder}, {2, false, path}, {2, true, path}, {0, false, folder}, {1000, true, u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.prefix << " " << c.relative);
    data_->namePrefixLength = c.prefix;
    CAudioObjectDX81* o = Make();
    ASSERT_EQ(o->LoadAudioFromFile(folder.c_str(), c.relative), 0);
    ASSERT_NE(o->GetName(), nullptr);
    EXPECT_EQ(std::u16string(o->GetName()), c.name);
  }
}

// The music plays its file's samples where they lie (its buffer holds no copy to lock); a file
// that does not hold all the samples its data chunk claims is copied, its tail silent, as any
// other sound. Other sounds are copied.
TEST_F(AudioLoadNames, TheMusicPlaysFromItsFile) {
  Bytes samples;
  for (int i = 0; i < 4000; ++i) samples.push_back(uint8_t(i * 7 + 3));
  const std::u16string whole = WriteFile("music.wav", R::Wave(2, 44100, 16, samples));
  const std::u16string cut = WriteFile("cut.wav", R::List("RIFF", "WAVE", {R::Format(1, 2, 44100, 16),
                                                                          R::Chunk("data", samples, 6000)}, 4 + 24 + 8 + 6000));
  struct Case {
    const char* what;
    DWORD flags;
    std::u16string path;
    bool copied;
  };
  const Case cases[] = {{"the music", AUDIO_OBJECT_MUSIC, whole, false},
                        {"a sound", 0, whole, true},
                        {"the music, cut short", AUDIO_OBJECT_MUSIC, cut, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAudioObjectDX81* o = Make(c.flags, 0);
    ASSERT_EQ(o->LoadAudioFromFile(c.path.c_str(), false), 0);
    ASSERT_NE(o->GetBuffer(), nullptr);
    void* p = nullptr;
    DWORD n = 0;
    const bool locks = o->GetBuffer()->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER) == DS_OK;
    if (locks) o->GetBuffer()->Unlock(p, 0, nullptr, 0);
    EXPECT_EQ(locks, c.copied);
    o->Play();
    const std::vector<int16_t> out = Mix(1000);
    for (size_t i = 0; i < 2000; ++i) ASSERT_EQ(uint16_t(out[i]), uint16_t(samples[2 * i] | samples[2 * i + 1] << 8)) << i;
    o->Stop();
    EXPECT_EQ(engine_->DeleteAudioObject(o), 0);
  }
}

TEST_F(AudioLoadNames, MissingSourcesFail) {
  CAudioObjectDX81* o = Make();
  EXPECT_EQ(o->LoadAudioFromFile(u"no_such_folder\\missing.wav", false), kFail);
  EXPECT_EQ(o->GetBuffer(), nullptr);
  EXPECT_EQ(o->LoadAudioFromFile(nullptr, false), kFail);
  EXPECT_EQ(o->MakeAudioFromAddress(nullptr, 100, u"x.wav"), kFail);
  EXPECT_EQ(o->LoadAudioFromPacker(nullptr), kFail);
  PackHandle closed = {};
  EXPECT_EQ(o->LoadAudioFromPacker(&closed), kFail);
  // An entry cut short by the end of the pack.
  OpenPack pack(MakePack({{"s.wav", R::Wave(1, 8000, 8, {1, 2, 3, 4})}}));
  ASSERT_EQ(PackFindEntry(u"s.wav", &pack.handle), 0);
  pack.handle.entrySize += 10;
  EXPECT_EQ(o->LoadAudioFromPacker(&pack.handle), kFail);
  EXPECT_EQ(o->GetBuffer(), nullptr);
}

}  // namespace
