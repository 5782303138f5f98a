// An audio engine loaded on a pumped sound device for one world data block, with helpers that
// make sound objects, write WAV files and read the mix and the objects' buffers.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DSoundTestFaults.h"
#include "PumpedDevice.h"
#include "RiffBuilder.h"
#include "CAudioEngineDX81.h"
#include "CAudioObjectDX81.h"
#include "WorldData.h"

inline std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A constant 16-bit stream of the given frames and channels.
inline std::vector<uint8_t> Constant16(size_t frames, WORD channels, int16_t value) {
  return RiffBuilder::Samples16(std::vector<int16_t>(frames * channels, value));
}

// 16-bit samples 100, 197, 294, ...: each one tells where it came from.
inline std::vector<int16_t> Ramp16(size_t count) {
  std::vector<int16_t> v(count);
  for (size_t i = 0; i < count; ++i) v[i] = int16_t(100 + int(i) * 97);
  return v;
}

class AudioFixture : public testing::Test {
 protected:
  void SetUp() override {
    DSoundUseManualPump(true);
    data_.reset(new WorldData());
    data_->namePrefixLength = -1;
    engine_ = new CAudioEngineDX81(data_.get());
    ASSERT_EQ(engine_->Load(FakeWindow()), 0);
    ASSERT_NE(Device(), nullptr);
    ASSERT_EQ(DSoundGetOutputKind(Device()), DSOUND_OUTPUT_MANUAL);
  }

  void TearDown() override {
    if (engine_) {
      engine_->Unload();
      delete engine_;
    }
    for (const std::string& f : files_) std::remove(f.c_str());
    DSoundTestClearFaults();
    DSoundUseManualPump(false);
  }

  IDirectSound8* Device() { return engine_->GetDeviceRecord()->device; }

  CAudioObjectDX81* Make(DWORD flags = 0, DWORD loop = 0) {
    CAudioObject* o = engine_->CreateAudioObject(flags, loop);
    EXPECT_NE(o, nullptr);
    return static_cast<CAudioObjectDX81*>(o);
  }

  // Writes bytes to a file of the test's working folder, removed at tear-down.
  std::u16string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + name;
    for (char& c : path) {
      if (c == '/') c = '_';
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
      if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    files_.push_back(path);
    return Wide(path);
  }

  // An object made from WAV bytes in memory.
  CAudioObjectDX81* Loaded(const std::vector<uint8_t>& wave, DWORD flags = 0, DWORD loop = 0) {
    CAudioObjectDX81* o = Make(flags, loop);
    if (!o) return nullptr;
    EXPECT_EQ(o->MakeAudioFromAddress(wave.data(), DWORD(wave.size()), u"sound.wav"), 0);
    return o;
  }

  // The next frames of the mix, interleaved left and right.
  std::vector<int16_t> Mix(size_t frames) {
    std::vector<int16_t> out(2 * frames, 12345);
    EXPECT_EQ(DSoundTestMix(Device(), out.data(), frames), DS_OK);
    return out;
  }

  // The whole content of an object's buffer.
  static std::vector<uint8_t> Contents(CAudioObjectDX81* o) {
    std::vector<uint8_t> out;
    IDirectSoundBuffer* b = o->GetBuffer();
    if (!b) return out;
    void* p = nullptr;
    DWORD n = 0;
    EXPECT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    out.assign(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + n);
    EXPECT_EQ(b->Unlock(p, 0, nullptr, 0), DS_OK);
    return out;
  }

  static WAVEFORMATEX Format(CAudioObjectDX81* o) {
    WAVEFORMATEX f = {};
    EXPECT_EQ(o->GetBuffer()->GetFormat(&f, sizeof f, nullptr), DS_OK);
    return f;
  }

  std::unique_ptr<WorldData> data_;
  CAudioEngineDX81* engine_ = nullptr;
  std::vector<std::string> files_;
};
