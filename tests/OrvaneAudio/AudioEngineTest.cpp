/*
 * Tests how the audio engine opens its device, keeps its list of sound objects and lets go of
 * both. Tests on the fixture start from an engine already loaded on a manually pumped device,
 * while the AudioEngineLoad tests build their own world data and engine so that they can watch
 * loading fail or check the module slot. The device record published in that slot is the shared
 * state: loading fills its device and listener, unloading clears them, and destroying the engine
 * empties the slot. Objects enter the engine's reference-counted list on creation and leave it
 * through DeleteAudioObject or Unload.
 */
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "DSoundTestFaults.h"
#include "ModuleRegistry.h"

namespace {

const HRESULT kFail = HRESULT(0x80000001);

class AudioEngineTest : public AudioFixture {};

TEST_F(AudioEngineTest, LoadSetsThePrimaryFormatAndAFlatListener) {
  AudioDeviceRecord* record = engine_->GetDeviceRecord();
  EXPECT_EQ(data_->moduleSlots[MODULE_AUDIO], record);
  EXPECT_EQ(GetAudioDeviceRecord(data_.get()), record);
  EXPECT_EQ(record->applyMode, DWORD(DS3D_IMMEDIATE));

  // A device has one primary buffer, so asking for it again reads back the format that Load set. A
  // primary description carries no size or format of its own, hence the zeroed fields.
  DSBUFFERDESC d = {};
  d.dwSize = DSBUFFERDESC_SIZE32;
  d.dwFlags = DSBCAPS_PRIMARYBUFFER;
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(Device()->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
  WAVEFORMATEX f = {};
  ASSERT_EQ(primary->GetFormat(&f, sizeof f, nullptr), DS_OK);
  primary->Release();
  EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(f.nChannels, 2);
  EXPECT_EQ(f.nSamplesPerSec, 44100u);
  EXPECT_EQ(f.wBitsPerSample, 16);
  // Two channels of 16 bits make 2 * 16 / 8 = 4 bytes a frame, and 44100 * 4 = 176400 bytes a
  // second.
  EXPECT_EQ(f.nBlockAlign, 4);
  EXPECT_EQ(f.nAvgBytesPerSec, 176400u);

  ASSERT_NE(record->listener, nullptr);
  EXPECT_EQ(record->listenerParameters.dwSize, 64u);
  // Starting at -1 proves that the zeros below were written by the listener.
  D3DVALUE rolloff = -1, doppler = -1;
  ASSERT_EQ(record->listener->GetRolloffFactor(&rolloff), DS_OK);
  ASSERT_EQ(record->listener->GetDopplerFactor(&doppler), DS_OK);
  EXPECT_EQ(rolloff, 0.0f);
  EXPECT_EQ(doppler, 0.0f);
}

// Each refusal of the device fails the load; the engine then unloads and goes away cleanly.
TEST(AudioEngineLoad, EveryRefusedStepFailsTheLoad) {
  struct Case {
    const char* what;
    int fault;  // -1: a null window instead
  };
  const Case cases[] = {
      {"no device", DSOUND_FAULT_CREATE},
      {"cooperative level", DSOUND_FAULT_COOPERATIVE_LEVEL},
      {"primary buffer", DSOUND_FAULT_CREATE_BUFFER},
      {"primary format", DSOUND_FAULT_SET_FORMAT},
      {"listener", DSOUND_FAULT_QUERY_3D},
      {"null window", -1},
  };
  // These tests run without the fixture, so the manual pump is switched on here and off again at
  // the end.
  DSoundUseManualPump(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh world data for each case keeps one failed load from colouring the next. It must
    // outlive the engine, whose slot is checked after the delete.
    std::unique_ptr<WorldData> data(new WorldData());
    CAudioEngineDX81* engine = new CAudioEngineDX81(data.get());
    if (c.fault >= 0) DSoundTestFailNext(DSoundTestFault(c.fault), 1);
    EXPECT_EQ(engine->Load(c.fault >= 0 ? FakeWindow() : nullptr), kFail);
    // A fault that Load did not use up would otherwise strike the calls below.
    DSoundTestClearFaults();
    EXPECT_EQ(engine->GetDeviceRecord()->listener, nullptr);
    // Sounds cannot be made on a device that did not open.
    CAudioObject* o = engine->CreateAudioObject(0, 0);
    ASSERT_NE(o, nullptr);
    const std::vector<uint8_t> wave = RiffBuilder::Wave(1, 8000, 8, {1, 2, 3, 4});
    // Some refusals come after the device was opened, so the failure is demanded only where the
    // record holds no device.
    if (!engine->GetDeviceRecord()->device) {
      EXPECT_EQ(o->MakeAudioFromAddress(wave.data(), DWORD(wave.size()), nullptr), kFail);
    }
    // Unload must succeed after a load that stopped halfway; it also takes the object made above,
    // which this test does not delete.
    EXPECT_EQ(engine->Unload(), 0);
    EXPECT_EQ(engine->GetDeviceRecord()->device, nullptr);
    delete engine;
    EXPECT_EQ(data->moduleSlots[MODULE_AUDIO], nullptr);
  }
  DSoundUseManualPump(false);
}

TEST(AudioEngineLoad, CreateFunctionMakesAnEngineThatPublishesItsDevice) {
  std::unique_ptr<WorldData> data(new WorldData());
  CBaseObject* module = CAudioEngineDX81::CreateModuleInstance(data.get());
  ASSERT_NE(module, nullptr);
  CAudioEngineDX81* engine = dynamic_cast<CAudioEngineDX81*>(module);
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(data->moduleSlots[MODULE_AUDIO], engine->GetDeviceRecord());
  EXPECT_EQ(engine->GetWorldData(), data.get());
  DestroyModuleInstance(module);
  EXPECT_EQ(data->moduleSlots[MODULE_AUDIO], nullptr);
}

TEST_F(AudioEngineTest, ObjectsAreListedWithTheirTagAndCreationWords) {
  CAudioObjectDX81* a = Make(1, 0);
  CAudioObjectDX81* b = Make(2, 1);
  CAudioObjectDX81* c = Make(5, 0);
  ASSERT_TRUE(a && b && c);
  CRefList* list = engine_->GetAudioObjects();
  EXPECT_EQ(list->GetCount(), 3u);
  // The tag follows the lowest bit of the creation flags: 1 and 5 give 1, 2 gives 0.
  const struct {
    CAudioObjectDX81* object;
    BYTE tag;
    DWORD flags;
    DWORD loop;
  } want[] = {{a, 1, 1, 0}, {b, 0, 2, 1}, {c, 1, 5, 0}};
  for (const auto& w : want) {
    // Find comes first because GetTag takes no object: it answers for the entry that Find landed
    // on.
    ASSERT_NE(list->Find(w.object), nullptr);
    EXPECT_EQ(list->GetTag(), w.tag);
    EXPECT_EQ(list->GetRef(w.object), 1u);
    EXPECT_EQ(w.object->GetFlags(), w.flags);
    EXPECT_EQ(w.object->GetLoopWord(), w.loop);
    EXPECT_EQ(w.object->IsLooping(), w.loop == 1);
    EXPECT_EQ(w.object->GetBuffer(), nullptr);
  }
  // In creation order.
  EXPECT_EQ(list->GetFirst(), a);
  EXPECT_EQ(list->GetNext(), b);
  EXPECT_EQ(list->GetNext(), c);
}

TEST_F(AudioEngineTest, DeleteHonoursNullUnlistedAndReferencedObjects) {
  // Null is an error, while a pointer that is merely not in the list is answered with 0.
  EXPECT_EQ(engine_->DeleteAudioObject(nullptr), kFail);

  CAudioObjectDX81* o = Loaded(RiffBuilder::Wave(1, 8000, 8, {1, 2, 3, 4}));
  ASSERT_NE(o, nullptr);
  CRefList* list = engine_->GetAudioObjects();
  // A second user holds it: the first hand-back only drops that use.
  EXPECT_EQ(list->AddRef(o), 2u);
  EXPECT_EQ(engine_->DeleteAudioObject(o), 0);
  EXPECT_EQ(list->GetRef(o), 1u);
  EXPECT_NE(o->GetBuffer(), nullptr);
  EXPECT_EQ(engine_->DeleteAudioObject(o), 0);
  EXPECT_EQ(list->GetCount(), 0u);
  // The pointer is gone from the list: handing it back again does nothing.
  EXPECT_EQ(engine_->DeleteAudioObject(o), 0);

  // Built directly, not by the engine, so it is not in the list. It lives on the stack, and an
  // engine that deleted it would corrupt the test.
  CAudioObjectDX81 stranger(data_.get());
  EXPECT_EQ(engine_->DeleteAudioObject(&stranger), 0);
}

// The engine's Unload takes every listed object, whatever its count, and its buffer.
TEST_F(AudioEngineTest, UnloadSweepsEveryObject) {
  // Three different states meet the sweep: a looping sound that is playing, a raw sound with a
  // second reference, and an object with no buffer.
  CAudioObjectDX81* a = Loaded(RiffBuilder::Wave(1, 8000, 16, Constant16(100, 1, 1000)), 0, 1);
  CAudioObjectDX81* b = Make(1, 0);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->MakeAudioFromRaw(2, 22050, 22050, nullptr, u"v.ogg"), 0);
  Make(4, 0);
  ASSERT_NE(a, nullptr);
  a->Play();
  // With a count of 2, one DeleteAudioObject would leave this object listed; Unload must remove it
  // all the same.
  engine_->GetAudioObjects()->AddRef(b);
  EXPECT_EQ(engine_->GetAudioObjects()->GetCount(), 3u);
  EXPECT_EQ(engine_->Unload(), 0);
  EXPECT_EQ(engine_->GetAudioObjects()->GetCount(), 0u);
  EXPECT_EQ(engine_->GetDeviceRecord()->device, nullptr);
  EXPECT_EQ(engine_->GetDeviceRecord()->listener, nullptr);
  delete engine_;
  // The null tells TearDown to skip its own Unload and delete, which would otherwise touch a
  // destroyed engine.
  engine_ = nullptr;
}

}  // namespace
