/*
 * Builds a world around a test renderer and, on request, a fake audio module, then loads and steps
 * videos in it. The fake sound keeps the samples it is given and counts calls, and the module owns
 * each sound until it is deleted. Tests read progress back from the texture: a pixel gives a
 * colour, and two marker pixels give the frame index.
 */
#include "VideoTestWorld.h"

#include <algorithm>
#include <cstdlib>

#include "ModuleRegistry.h"
#include "OrvaneResult.h"

void FakeVideoSound::Play() {
  playing = true;
  ++plays;
}

void FakeVideoSound::Stop() {
  playing = false;
  ++stops;
}

// Only the format is recorded; the samples and the name are ignored. The result is chosen by the
// test, so a failure can be forced.
HRESULT FakeVideoSound::MakeAudioFromRaw(DWORD c, DWORD r, DWORD frames, const void*, const WCHAR*) {
  ++makes;
  channels = c;
  rate = r;
  makeFrames = frames;
  return makeResult;
}

HRESULT FakeVideoSound::UpdateAudioFromRaw(DWORD c, DWORD, DWORD frames, const void* data) {
  blocks.push_back(frames);
  const BYTE* bytes = static_cast<const BYTE*>(data);
  for (size_t i = 0; i < size_t(frames) * c; ++i) {
    // Joins two bytes, low byte first, into a signed 16-bit sample: 0xff, 0xff becomes -1.
    samples.push_back(SHORT(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
  }
  return RESULT_OK;
}

FakeAudioModule::~FakeAudioModule() {
  // Frees the sounds that were never handed back.
  for (FakeVideoSound* s : sounds) delete s;
}

C3DVideoSound* FakeAudioModule::CreateVideoSound() {
  // A refused creation is not counted, so created and deleted can still be compared.
  if (failCreate) return nullptr;
  FakeVideoSound* sound = new FakeVideoSound();
  sound->elapsedPerCall = elapsedPerCall;
  sound->makeResult = makeResult;
  sounds.push_back(sound);
  ++created;
  return sound;
}

HRESULT FakeAudioModule::DeleteVideoSound(C3DVideoSound* sound) {
  auto it = std::find(sounds.begin(), sounds.end(), sound);
  if (it == sounds.end()) return RESULT_FAIL;
  delete *it;
  sounds.erase(it);
  ++deleted;
  return RESULT_OK;
}

CBaseObject* FakeAudioModule::Create(WorldData*) { return new FakeAudioModule(); }

VideoWorld::VideoWorld(bool withAudio) : world(new VideoCWorld()), data(world->GetWorldData()) {
  // The modules are registered before the platform check and the world's load, which need to find
  // them.
  TestRenderer::Register(data);
  if (withAudio) {
    ModuleRegistration* r = RegisterModule(MODULE_AUDIO, data);
    r->descriptor = &g_AudioDescriptors[2];
    r->create = &FakeAudioModule::Create;
    r->destroy = &DestroyModuleInstance;
  }
  loadResult = ValidPlatform(2, withAudio ? 2 : 0, 0, 0, data);
  if (loadResult >= 0) loadResult = world->Load(nullptr, 1024, 768, 32, 0, 0, 0, 1, u"", 0xFFFF, 0xFFFF);
  renderer = static_cast<TestRenderer*>(world->Get3DEngine());
  audio = dynamic_cast<FakeAudioModule*>(world->GetAudioEngine());
  data->frameFactor = 1.0;
}

VideoWorld::~VideoWorld() {
  world->Unload();
  delete world;
}

C3DVideoOgg* VideoWorld::Load(const OggBytes& file, DWORD flags, DWORD option, HRESULT* result) {
  C3DVideoOgg* video = static_cast<C3DVideoOgg*>(renderer->CreateVideo(flags, option));
  HRESULT r = video ? video->LoadFromAddress(file.data(), DWORD(file.size()), u"test.ogv") : RESULT_FAIL;
  if (result) *result = r;
  // A failed load returns its video to the renderer here, so the caller gets null and has nothing
  // to delete.
  if (r < 0 && video) {
    renderer->DeleteVideo(video);
    video = nullptr;
  }
  return video;
}

void VideoWorld::Step(C3DVideo* video, double frameFactor) {
  data->frameFactor = frameFactor;
  video->Update();
}

int VideoWorld::PlayToEnd(C3DVideo* video, double frameFactor, int maxSteps) {
  int steps = 0;
  while (steps < maxSteps && !video->IsStopped()) {
    Step(video, frameFactor);
    ++steps;
  }
  return steps;
}

Rgb PixelOf(C3DVideo* video, int x, int y) {
  const TestTexture* texture = static_cast<const TestTexture*>(video->GetTexture());
  if (!texture) return {-1, -1, -1};
  // Rows are packed at three bytes a pixel: with a width of 64, pixel (40, 24) starts at (24 x 64
  // + 40) x 3 = 4728.
  size_t at = (size_t(y) * texture->GetWidth() + size_t(x)) * 3;
  if (at + 2 >= texture->Pixels().size()) return {-1, -1, -1};
  const BYTE* p = texture->Pixels().data() + at;
  return {p[0], p[1], p[2]};
}

int ShownIndex(C3DVideo* video) {
  // Reads the centre of each marker, away from edges blurred by lossy coding.
  return IndexOfMarkers(PixelOf(video, kMarkerSide / 2, kMarkerSide / 2).g,
                        PixelOf(video, kMarkerSide + kMarkerSide / 2, kMarkerSide / 2).g);
}

bool Near(Rgb got, Rgb want, int tolerance) {
  return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance;
}
