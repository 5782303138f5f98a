// Keyframe modifiers: playback ranges, speed and loop modes over time, the values of every kind,
// their file data and the vertex kinds writing into a mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "C3DObject.h"
#include "C3DObjectModifier.h"
#include "C3DObjectModifierDirectColor.h"
#include "C3DObjectModifierScalar.h"
#include "C3DObjectModifierVector.h"
#include "C3DObjectModifierVertex.h"
#include "C3DObjectRawBuffer.h"
#include "CStreamMemory.h"
#include "MeshBytes.h"
#include "OrvaneResult.h"
#include "TestWorld.h"

namespace {

// Modifiers read the elapsed time from the world's frameFactor, so a test sets that field and then
// calls Advance or Apply. Each modifier keeps its own key and time, and a new one starts at key 0
// whatever others on the same world have played.
class ModifierTest : public ::testing::Test {
 protected:
  std::unique_ptr<WorldData> world = MakeWorldData();

  // A scale modifier over keys of these durations with the values 0, 10, 20 ...
  std::unique_ptr<C3DObjectModifierScale> Scale(std::vector<float> durations, UINT frameCount) {
    std::unique_ptr<C3DObjectModifierScale> m(new C3DObjectModifierScale(world.get()));
    std::vector<ModifierKeyValue> keys;
    // The first value is 1 so that the scale keys keep their values: 1, 10, 20 ...
    for (size_t i = 0; i < durations.size(); ++i) keys.push_back({0, durations[i], i == 0 ? 1.0f : 10.0f * i});
    // No target mesh and group 0: a scale modifier returns its value from Apply and needs neither.
    // The last argument is the frame step.
    EXPECT_EQ(m->CreateFromKeys(nullptr, 0, keys.data(), UINT(keys.size()), frameCount, 1.0f), 0);
    return m;
  }
  // Returns a copy of the saved bytes, because the buffer that holds them ends with this call.
  Bytes Saved(C3DObjectModifier* m) {
    C3DObjectRawBuffer buffer;
    EXPECT_EQ(m->Save(&buffer), 0);
    return Bytes(buffer.Bytes(), buffer.Bytes() + buffer.Size());
  }
};

TEST_F(ModifierTest, CreateModifierMakesTheSevenKindsWithTheirDefaults) {
  for (INT kind = 0; kind < kModifierKindCount; ++kind) {
    C3DObjectModifier* m = CreateModifier(kind, world.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetKind(), kind);
    EXPECT_EQ(m->GetLoopMode(), 2);
    EXPECT_EQ(m->GetFrameCount(), 0u);
    EXPECT_EQ(m->GetFrameStep(), 1.0f);
    EXPECT_EQ(m->GetSpeed(), 1.0f);
    EXPECT_EQ(m->GetKeyCount(), 0u);
    // There is no key 0 yet, so asking for its duration gives 0 instead of reading outside the
    // table.
    EXPECT_EQ(m->KeyDuration(0), 0.0f);
    // Without keys nothing moves and nothing divides by zero.
    EXPECT_EQ(m->Advance(), 0.0f);
    m->Free();
    delete m;
  }
  // Kinds run from 0 to 6, so 7 and -1 are the nearest values outside on both sides and give null.
  EXPECT_EQ(CreateModifier(7, world.get()), nullptr);
  EXPECT_EQ(CreateModifier(-1, world.get()), nullptr);
}

TEST_F(ModifierTest, SetRangeFindsTheKeysAndTheSpeed) {
  auto m = Scale({10, 20}, 30);
  // Start and end both 0 select the whole animation, and the call returns its 30 frames. The third
  // argument is the length in seconds: 2 seconds for these 30 frames give speed 0.5, while 0
  // seconds, as in the next call, gives speed 1.
  EXPECT_EQ(m->SetRange(0, 0, 2.0f), 30u);
  EXPECT_EQ(m->GetStartKey(), 0u);
  EXPECT_EQ(m->GetEndKey(), 1u);
  EXPECT_EQ(m->GetEndOffset(), 20.0f);
  EXPECT_EQ(m->GetSpeed(), 0.5f);

  // Frames 12 to 15: key 1 from its third frame to its sixth.
  m->SetRange(12, 15, 0.0f);
  EXPECT_EQ(m->GetStartKey(), 1u);
  // The start frame selects a key, not a place inside it: frame 12 lies 2 frames into key 1, yet
  // the offset is 0.
  EXPECT_EQ(m->GetStartOffset(), 0.0f);
  EXPECT_EQ(m->GetEndKey(), 1u);
  // The end frame is counted in. Key 1 begins at frame 10, so frame 15 gives 15 - 10 + 1 = 6.
  EXPECT_EQ(m->GetEndOffset(), 6.0f);
  EXPECT_EQ(m->GetSpeed(), 1.0f);
  EXPECT_EQ(m->GetCurrentKey(), 1u);
}

TEST_F(ModifierTest, TheSameRangeKeepsThePlaybackPositionAndAnotherRestartsIt) {
  auto m = Scale({10, 20}, 30);
  // 13 frames use up the 10 of key 0 and leave 3 in key 1. This position must survive the first
  // SetRange below, which repeats the range already set, and is dropped by the second, whose end
  // differs.
  world->frameFactor = 13.0;
  m->Advance();
  EXPECT_EQ(m->GetCurrentKey(), 1u);
  EXPECT_FLOAT_EQ(m->GetTime(), 3.0f);
  m->SetRange(0, 0, 0.0f);
  EXPECT_EQ(m->GetCurrentKey(), 1u);
  EXPECT_FLOAT_EQ(m->GetTime(), 3.0f);
  m->SetRange(0, 5, 0.0f);
  EXPECT_EQ(m->GetCurrentKey(), 0u);
  EXPECT_EQ(m->GetTime(), 0.0f);
}

// Apply advances first and then blends from the current key to the next. The expected values
// follow from that: after 4 frames 1 + 0.4 * 9 = 4.6, after 12 frames 10 + 0.2 * 10 = 12, and
// after 24 frames, in key 2 heading for key 0, 20 - 0.4 * 19 = 12.4.
TEST_F(ModifierTest, LoopModesOverTime) {
  // Keys 1, 10, 20 of 10 frames each, advanced 4 frames at a time.
  struct Case {
    INT mode;
    UINT start, end;
    std::vector<float> values;
  } cases[] = {
      // Wraps from the end of key 2 (interpolating towards key 0) back to the start.
      {2, 0, 0, {4.6f, 8.2f, 12, 16, 20, 12.4f, 4.8f, 2.8f, 6.4f}},
      {1, 0, 0, {4.6f, 8.2f, 12, 16, 20, 12.4f, 4.8f, 2.8f, 6.4f}},
      // Stops once at the end of the last key, then stays inside it.
      {0, 0, 0, {4.6f, 8.2f, 12, 16, 20, 12.4f, 4.8f, 20, 8.6f}},
      // A range from frame 25 (key 2) to frame 5 (key 0): mode 2 goes on with key 0, mode 1
      // skips a key when it has passed the end and goes on with key 1.
      {2, 25, 5, {12.4f, 4.8f, 2.8f, 6.4f}},
      {1, 25, 5, {12.4f, 4.8f, 12, 16}},
  };
  for (const Case& c : cases) {
    // Every case gets a new modifier, since the position left by the case before would shift all
    // its values.
    auto m = Scale({10, 10, 10}, 30);
    m->SetLoopMode(c.mode);
    m->SetRange(c.start, c.end, 0.0f);
    world->frameFactor = 4.0;
    for (size_t i = 0; i < c.values.size(); ++i) {
      float value = m->Apply();
      EXPECT_NEAR(value, c.values[i], 1e-4) << "mode " << c.mode << " range " << c.start << "-" << c.end
                                            << " step " << i;
    }
  }
}

TEST_F(ModifierTest, ZeroDurationsNeverHoldTheFrame) {
  // The time of 5 frames can't be used up by keys that last 0 frames, so the search for the
  // current key has to end by itself. The result is fraction 0, which makes Apply return the first
  // value.
  auto m = Scale({0, 0, 0}, 10);
  world->frameFactor = 5.0;
  EXPECT_EQ(m->Advance(), 0.0f);
  EXPECT_EQ(m->Apply(), 1.0f);
  // A key of no time inside others is passed over.
  auto n = Scale({10, 0, 10}, 20);
  world->frameFactor = 15.0;
  // Advance returns the fraction inside the current key. 15 frames minus 10 for key 0 and 0 for
  // key 1 leave 5 of the 10 frames of key 2, hence 0.5.
  EXPECT_FLOAT_EQ(n->Advance(), 0.5f);
  EXPECT_EQ(n->GetCurrentKey(), 2u);
  // From 5 frames into key 2 another 15 run past the last key, so this step wraps round and meets
  // the keys again from the start.
  EXPECT_FALSE(std::isnan(n->Advance()));
}

TEST_F(ModifierTest, SpeedFollowsTheSecondsOfTheRange) {
  auto m = Scale({10, 20}, 30);
  m->SetRange(0, 0, 2.0f);
  world->frameFactor = 10.0;
  // 10 frame-factor units at speed 0.5 are half of key 0.
  EXPECT_FLOAT_EQ(m->Apply(), 1.0f + 0.5f * 9.0f);
}

// With a single key the next key is the same one, so each blend gives the key's own value. Five
// steps of 3 frames reach frame 15 and pass the end of the 8-frame key on the way, which covers
// the wrap as well.
TEST_F(ModifierTest, OneKeyInterpolatesWithItself) {
  C3DObjectModifierRotation m(world.get());
  ModifierKeyVector key = {0, 8, 1, 2, 3};
  ASSERT_EQ(m.CreateFromKeys(nullptr, 0, &key, 1, 8, 1.0f), 0);
  world->frameFactor = 3.0;
  Vector3 v;
  for (int i = 0; i < 5; ++i) {
    // Apply fills the caller's vector and returns its address, so the result can be used directly.
    ASSERT_EQ(m.Apply(&v), &v);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.z, 3.0f);
  }
}

TEST_F(ModifierTest, CreateFromKeysMakesScaleAndPositionRelative) {
  C3DObjectModifierScale scale(world.get());
  ModifierKeyValue values[2] = {{0, 5, 2}, {0, 5, 4}};
  ASSERT_EQ(scale.CreateFromKeys(nullptr, 3, values, 2, 10, 1.0f), 0);
  // Scale keys are divided by the first value, 2 / 2 = 1 and 4 / 2 = 2. The caller's array is
  // rewritten by this, and the modifier then keeps a separate copy, as the pointer check shows.
  EXPECT_EQ(values[0].value, 1.0f);
  EXPECT_EQ(values[1].value, 2.0f);
  auto* kept = static_cast<ModifierKeyValue*>(scale.GetKeys());
  EXPECT_NE(kept, values);
  EXPECT_EQ(kept[1].value, 2.0f);
  EXPECT_EQ(scale.GetGroup(), 3u);

  C3DObjectModifierPosition position(world.get());
  ModifierKeyVector points[2] = {{0, 5, 1, 2, 3}, {0, 5, 4, 6, 8}};
  ASSERT_EQ(position.CreateFromKeys(nullptr, 0, points, 2, 10, 1.0f), 0);
  auto* p = static_cast<ModifierKeyVector*>(position.GetKeys());
  // Position keys have the first point subtracted: (4, 6, 8) - (1, 2, 3) = (3, 4, 5). The first
  // key therefore becomes the origin.
  EXPECT_EQ(p[0].x, 0.0f);
  EXPECT_EQ(p[1].x, 3.0f);
  EXPECT_EQ(p[1].y, 4.0f);
  EXPECT_EQ(p[1].z, 5.0f);
  world->frameFactor = 2.5;
  Vector3 v;
  position.Apply(&v);
  // 2.5 of 5 frames is halfway from y 0 to y 4.
  EXPECT_FLOAT_EQ(v.y, 2.0f);

  C3DObjectModifierRotation rotation(world.get());
  ASSERT_EQ(rotation.CreateFromKeys(nullptr, 0, points, 2, 10, 1.0f), 0);
  // Rotation keys are taken as they are. The value is 3 and not the 4 written above because the
  // position modifier has already made the shared points relative; the order of the two calls
  // matters here.
  EXPECT_EQ(static_cast<ModifierKeyVector*>(rotation.GetKeys())[1].x, 3.0f);
  // A null key table and a key count of 0 are both refused.
  EXPECT_EQ(rotation.CreateFromKeys(nullptr, 0, nullptr, 2, 10, 1.0f), RESULT_FAIL);
  EXPECT_EQ(rotation.CreateFromKeys(nullptr, 0, points, 0, 10, 1.0f), RESULT_FAIL);
}

TEST_F(ModifierTest, AlphaAndColorValues) {
  C3DObjectModifierDirectColor color(world.get());
  ModifierKeyColor colors[2] = {{0, 10, 0xFF000000}, {0, 10, 0xFF0000FF}};
  ASSERT_EQ(color.CreateFromKeys(nullptr, 0, colors, 2, 20, 1.0f), 0);
  world->frameFactor = 5.0;
  // The four bytes of a color blend separately, and fractions are cut off: half of 0xFF is 127.5
  // and becomes 0x7F.
  EXPECT_EQ(color.Apply(), 0xFF00007Fu);
  // Bytes that go down blend as well.
  C3DObjectModifierDirectColor fading(world.get());
  ModifierKeyColor down[2] = {{0, 10, 0x80FF4020}, {0, 10, 0x00000000}};
  ASSERT_EQ(fading.CreateFromKeys(nullptr, 0, down, 2, 20, 1.0f), 0);
  // Halfway to zero the bytes 80, FF, 40 and 20 become 40, 7F, 20 and 10. Blending the whole
  // number at once would carry bits from one byte into the next.
  EXPECT_EQ(fading.Apply(), 0x407F2010u);

  C3DObjectModifierDirectAlpha alpha(world.get());
  ModifierKeyValue alphas[2] = {{0, 10, 0}, {0, 10, 1}};
  ASSERT_EQ(alpha.CreateFromKeys(nullptr, 0, alphas, 2, 20, 1.0f), 0);
  world->frameFactor = 2.0;
  // Alpha comes back as a byte: 2 of 10 frames give 0.2 * 255 = 51. The keys aren't made relative
  // to the first one, which is 0 here.
  EXPECT_EQ(alpha.Apply(), 51);
  EXPECT_EQ(alpha.Apply(), 102);
}

TEST_F(ModifierTest, ScaleAnimationFileDecodesAndWritesBack) {
  Bytes file = ScaleAnimationBytes();
  ASSERT_EQ(file.size(), 60u);
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(file.data()), file.size());
  ASSERT_EQ(stream.Open(), 0);
  DWORD layers;
  // The layer count comes first in the file and is read by the caller, who passes it on. It has to
  // be 1 here, because the channel array below has room for one layer.
  ASSERT_TRUE(stream.Read(&layers, 4, 1));
  ASSERT_EQ(layers, 1u);
  C3DObjectModifier* channels[kModifierKindCount] = {};
  ASSERT_EQ(ReadAnimationChannels(&stream, world.get(), layers, channels), 0);
  ASSERT_NE(channels[0], nullptr);
  for (int k = 1; k < kModifierKindCount; ++k) EXPECT_EQ(channels[k], nullptr);
  auto* scale = static_cast<C3DObjectModifierScale*>(channels[0]);
  EXPECT_EQ(scale->GetKeyCount(), 2u);
  EXPECT_EQ(scale->GetFrameCount(), 30u);
  EXPECT_EQ(scale->GetEndKey(), 1u);
  EXPECT_EQ(scale->GetEndOffset(), 15.0f);
  EXPECT_EQ(scale->GetCurrentKey(), 0u);
  world->frameFactor = 7.5;
  // At 7.5 frames a step the modifier is halfway from 1 to 2, then at the start of key 1, then
  // halfway back to key 0.
  EXPECT_FLOAT_EQ(scale->Apply(), 1.5f);
  EXPECT_FLOAT_EQ(scale->Apply(), 2.0f);
  EXPECT_FLOAT_EQ(scale->Apply(), 1.5f);

  C3DObjectRawBuffer out;
  ASSERT_EQ(WriteAnimationFile(&out, 1, channels), 0);
  // Writing the channels again must give the same bytes, even though playback has moved on: the
  // position isn't part of the file.
  EXPECT_EQ(Bytes(out.Bytes(), out.Bytes() + out.Size()), file);
  FreeAnimationChannels(1, channels);
  EXPECT_EQ(channels[0], nullptr);
}

TEST_F(ModifierTest, LoadDrawsOneRandomNumberAndResets) {
  ByteWriter w;
  // Group 4, 10 frames, frame step 1, then three keys of duration and value. The frame count
  // covers just the first key, so the range ends in key 0 at offset 10 although the keys last 30
  // frames together.
  w.U32(4).U32(10).F32(1.0f).F32(10).F32(1).F32(10).F32(2).F32(10).F32(3);
  DWORD stateBefore = world->randomIndex;
  C3DObjectModifierScale m(world.get());
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(w.bytes.data()), w.bytes.size());
  ASSERT_EQ(stream.Open(), 0);
  ASSERT_EQ(m.Load(&stream, 3), 0);
  EXPECT_NE(world->randomIndex, stateBefore);
  EXPECT_EQ(m.GetGroup(), 4u);
  EXPECT_EQ(m.GetFrameCount(), 10u);
  // The reset range (frames 0 to 10, all of key 0) replaced the random key.
  EXPECT_EQ(m.GetCurrentKey(), 0u);
  EXPECT_EQ(m.GetEndKey(), 0u);
  EXPECT_EQ(m.GetEndOffset(), 10.0f);
  // A short stream leaves the modifier as it was.
  CStreamMemory shortStream(STREAM_READ, static_cast<const void*>(w.bytes.data()), w.bytes.size() - 1);
  ASSERT_EQ(shortStream.Open(), 0);
  EXPECT_EQ(m.Load(&shortStream, 3), RESULT_FAIL);
  EXPECT_EQ(m.GetKeyCount(), 3u);
  EXPECT_EQ(m.GetGroup(), 4u);
  EXPECT_EQ(m.Load(&shortStream, 0), RESULT_FAIL);
}

// Triangle keys for the vertex kinds: key k moves every corner c to (k, c, 10 k + c).
ModifierKeyTriangles* TriangleKeys(UINT keys, UINT triangles, bool texture) {
  // Nothing here frees these arrays: the tests hand the table to CreateFromKeys and leave it to
  // the modifier, unlike the scalar, vector and color keys, which are local arrays.
  auto* table = static_cast<ModifierKeyTriangles*>(std::calloc(keys, sizeof(ModifierKeyTriangles)));
  for (UINT k = 0; k < keys; ++k) {
    table[k].duration = 10.0f;
    table[k].triangleCount = triangles;
    if (texture) {
      auto* t = static_cast<ModifierTriangleTexCoords*>(std::calloc(triangles, sizeof(ModifierTriangleTexCoords)));
      for (UINT i = 0; i < triangles; ++i)
        for (int c = 0; c < 3; ++c) {
          // The first coordinate names the key and the second counts corners through the
          // triangles. Key 1, triangle 1, corner 2 gives (0.2, 0.05).
          t[i].corners[2 * c] = 0.1f * float(k + 1);
          t[i].corners[2 * c + 1] = 0.01f * float(3 * i + c);
        }
      table[k].triangles = t;
    } else {
      // With 0 triangles the loop doesn't run and the key keeps its duration alone; the save test
      // uses such a table.
      auto* t = static_cast<ModifierTrianglePositions*>(std::calloc(triangles, sizeof(ModifierTrianglePositions)));
      for (UINT i = 0; i < triangles; ++i)
        for (int c = 0; c < 3; ++c) {
          t[i].corners[3 * c] = float(k);
          // The corner number runs on over the triangles, so in a plain triangle list y equals the
          // position of the vertex in its group.
          t[i].corners[3 * c + 1] = float(3 * i + c);
          t[i].corners[3 * c + 2] = float(10 * k);
        }
      table[k].triangles = t;
    }
  }
  return table;
}

TEST_F(ModifierTest, FileDataRoundTripsForEveryKind) {
  std::vector<C3DObjectModifier*> made;
  ModifierKeyValue values[2] = {{0, 3, 2}, {0, 4, 5}};
  ModifierKeyVector vectors[2] = {{0, 3, 1, 2, 3}, {0, 4, 5, 6, 7}};
  ModifierKeyColor colors[2] = {{0, 3, 0x11223344}, {0, 4, 0x55667788}};
  for (INT kind = 0; kind < kModifierKindCount; ++kind) {
    C3DObjectModifier* m = CreateModifier(kind, world.get());
    void* keys = kind == 1 || kind == 2 ? static_cast<void*>(vectors)
                 : kind == 4             ? static_cast<void*>(colors)
                 : kind < 5              ? static_cast<void*>(values)
                                         : static_cast<void*>(TriangleKeys(2, 2, kind == 6));
    // The local key arrays serve several kinds and stay changed once a relative kind has rewritten
    // them. This does no harm, as each kind is compared with its own saved bytes.
    ASSERT_EQ(m->CreateFromKeys(nullptr, UINT(kind), keys, 2, 7, 0.5f), 0);
    Bytes saved = Saved(m);
    // The fixed part takes 16 bytes. A vector key adds 16 and a scalar or color key 8. Triangle
    // data adds 4 bytes, then 4 per key and 36 or 24 per triangle: 16 + 4 + 2 * (4 + 2 * 36) = 172
    // for positions.
    size_t expected = 16 + (kind == 1 || kind == 2 ? 32 : kind < 5 ? 16 : 4 + 2 * (4 + 2 * (kind == 5 ? 36 : 24)));
    EXPECT_EQ(saved.size(), expected) << kind;
    C3DObjectModifier* back = CreateModifier(kind, world.get());
    // Load starts after the first 4 bytes, and the number of keys is passed as an argument
    // instead.
    CStreamMemory stream(STREAM_READ, static_cast<const void*>(saved.data() + 4), saved.size() - 4);
    ASSERT_EQ(stream.Open(), 0);
    ASSERT_EQ(back->Load(&stream, 2), 0) << kind;
    EXPECT_EQ(Saved(back), saved) << kind;
    EXPECT_EQ(back->KeyDuration(1), kind < 5 ? 4.0f : 10.0f);
    made.push_back(m);
    made.push_back(back);
  }
  for (C3DObjectModifier* m : made) {
    m->Free();
    delete m;
  }
  // Nothing to save without keys, or for triangle keys without triangles.
  C3DObjectModifierScale empty(world.get());
  C3DObjectRawBuffer buffer;
  EXPECT_EQ(empty.Save(&buffer), RESULT_FAIL);
  C3DObjectModifierVertexPosition none(world.get());
  ASSERT_EQ(none.CreateFromKeys(nullptr, 0, TriangleKeys(1, 0, false), 1, 1, 1.0f), 0);
  EXPECT_EQ(none.Save(&buffer), RESULT_FAIL);
  // Both refused saves share this buffer, so a size of 0 shows that neither wrote a part of its
  // data before failing.
  EXPECT_EQ(buffer.Size(), 0u);
}

TEST_F(ModifierTest, TextureCoordinateBounds) {
  C3DObjectModifierVertexTexture m(world.get());
  Vector2 min, max;
  ASSERT_EQ(m.GetTexCoordBounds(&min, &max), 0);
  // Without keys the call still succeeds and leaves FLT_MAX as minimum and FLT_MIN as maximum. A
  // minimum above the maximum thus means that there were no coordinates.
  EXPECT_EQ(min.x, 3.4028235e38f);
  EXPECT_EQ(max.y, 1.1754944e-38f);
  ASSERT_EQ(m.CreateFromKeys(nullptr, 0, TriangleKeys(3, 2, true), 3, 30, 1.0f), 0);
  ASSERT_EQ(m.GetTexCoordBounds(&min, &max), 0);
  EXPECT_FLOAT_EQ(min.x, 0.1f);
  EXPECT_FLOAT_EQ(max.x, 0.3f);
  EXPECT_FLOAT_EQ(min.y, 0.0f);
  // Two triangles have corners 0 to 5, so the largest second coordinate is 0.05. The first runs
  // from 0.1 to 0.3 over the three keys, and is 0.2 throughout key 1.
  EXPECT_FLOAT_EQ(max.y, 0.05f);
  ASSERT_EQ(m.GetKeyTexCoordBounds(1, &min, &max), 0);
  EXPECT_FLOAT_EQ(min.x, 0.2f);
  EXPECT_FLOAT_EQ(max.x, 0.2f);
  EXPECT_EQ(m.GetKeyTexCoordBounds(3, &min, &max), RESULT_FAIL);
}

// A lit test mesh of two triangle-list groups: group 0 holds vertices 0 to 5, group 1 vertices 6 to 8.
class VertexModifierTest : public ModifierTest {
 protected:
  void SetUp() override {
    ASSERT_GE(testWorld.loadResult, 0);
    mesh = testWorld.renderer->CreateObject(kObjectVertexLit, 0);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->Create(2, 9, 9), 0);
    mesh->Lock();
    // Every vertex starts at -1 on all axes, a place no key moves to, so an untouched vertex can
    // be told from a written one.
    for (UINT i = 0; i < 9; ++i) mesh->SetVertex(i, -1, -1, -1, 0, -1, -1, 0, 0, 1, 0);
    mesh->FillIndexRange(0, 6);
    mesh->FillIndexRange(6, 3);
    mesh->SetGroup(0, 0, 6, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST, 0, -1);
    mesh->SetGroup(1, 6, 3, 6, 3, 1, PRIMITIVE_TRIANGLE_LIST, 0, -1);
    mesh->Unlock(1);
    testWorld.data->frameFactor = 0.0;
  }
  void TearDown() override {
    // TearDown runs even when an assertion has ended SetUp early, and then there may be no mesh to
    // delete.
    if (mesh) testWorld.renderer->DeleteObject(mesh);
  }
  Vector3 Position(UINT i) {
    Vector3 v;
    // The vector is copied on return, since the pointer may lead to the local v.
    return *mesh->GetPosition(&v, i);
  }

  // The modifiers of these tests are built on this world's data, so frameFactor has to be set here
  // and not on the world inherited from ModifierTest.
  TestWorld testWorld;
  C3DObject* mesh = nullptr;
};

TEST_F(VertexModifierTest, VertexPositionsBlendBetweenKeysInsideTheGroup) {
  C3DObjectModifierVertexPosition m(testWorld.data);
  // Three triangles of keys for a group that has two: the third is left alone.
  ASSERT_EQ(m.CreateFromKeys(mesh, 0, TriangleKeys(2, 3, false), 2, 20, 1.0f), 0);
  // A fraction of exactly 0 writes nothing.
  EXPECT_EQ(m.Apply(), 0);
  EXPECT_EQ(Position(0).x, -1.0f);
  testWorld.data->frameFactor = 5.0;
  EXPECT_EQ(m.Apply(), 0);
  for (UINT i = 0; i < 6; ++i) {
    // 5 of 10 frames put x halfway between 0 and 1 and z halfway between 0 and 10. y is the same
    // in both keys and shows that each corner reached its own vertex.
    EXPECT_FLOAT_EQ(Position(i).x, 0.5f) << i;
    EXPECT_FLOAT_EQ(Position(i).y, float(i)) << i;
    EXPECT_FLOAT_EQ(Position(i).z, 5.0f) << i;
  }
  for (UINT i = 6; i < 9; ++i) EXPECT_EQ(Position(i).x, -1.0f) << i;

  // Group 1 through the same keys: one triangle, at vertices 6 to 8.
  C3DObjectModifierVertexPosition other(testWorld.data);
  ASSERT_EQ(other.CreateFromKeys(mesh, 1, TriangleKeys(2, 3, false), 2, 20, 1.0f), 0);
  EXPECT_EQ(other.Apply(), 0);
  // The key triangles count from the start of the group, so vertex 8 is corner 2 of triangle 0.
  // Vertex 5 keeps the value it got through group 0.
  EXPECT_FLOAT_EQ(Position(8).y, 2.0f);
  EXPECT_FLOAT_EQ(Position(5).y, 5.0f);
}

TEST_F(VertexModifierTest, VertexTexturesTakeTheCurrentKey) {
  C3DObjectModifierVertexTexture m(testWorld.data);
  ASSERT_EQ(m.CreateFromKeys(mesh, 0, TriangleKeys(2, 2, true), 2, 20, 1.0f), 0);
  testWorld.data->frameFactor = 5.0;
  EXPECT_EQ(m.Apply(), 0);
  Vector2 uv;
  // Texture coordinates aren't blended: halfway through key 0 the value is still 0.1. Vertex 4 is
  // corner 1 of triangle 1, hence 0.04.
  EXPECT_FLOAT_EQ(mesh->GetTexCoord(&uv, 4)->x, 0.1f);
  EXPECT_FLOAT_EQ(mesh->GetTexCoord(&uv, 4)->y, 0.04f);
  testWorld.data->frameFactor = 10.0;
  EXPECT_EQ(m.Apply(), 0);
  // 5 + 10 = 15 frames stand inside key 1, whose value is taken whole.
  EXPECT_FLOAT_EQ(mesh->GetTexCoord(&uv, 4)->x, 0.2f);
}

TEST_F(VertexModifierTest, NothingIsWrittenWithoutATargetOrAGroup) {
  testWorld.data->frameFactor = 5.0;
  C3DObjectModifierVertexPosition alone(testWorld.data);
  ASSERT_EQ(alone.CreateFromKeys(nullptr, 0, TriangleKeys(2, 2, false), 2, 20, 1.0f), 0);
  // A missing target, like the missing group 2 below, counts as nothing to do and not as an error.
  EXPECT_EQ(alone.Apply(), 0);
  C3DObjectModifierVertexPosition missing(testWorld.data);
  ASSERT_EQ(missing.CreateFromKeys(mesh, 2, TriangleKeys(2, 2, false), 2, 20, 1.0f), 0);
  EXPECT_EQ(missing.Apply(), 0);
  for (UINT i = 0; i < 9; ++i) EXPECT_EQ(Position(i).x, -1.0f);
  // A group whose indices point outside it keeps those corners.
  mesh->Lock();
  // The first corner of group 0 now names vertex 7, which belongs to group 1. That corner is
  // skipped while the others of the same triangle are still written.
  mesh->SetIndex(0, 7);
  mesh->Unlock(1);
  C3DObjectModifierVertexPosition m(testWorld.data);
  ASSERT_EQ(m.CreateFromKeys(mesh, 0, TriangleKeys(2, 2, false), 2, 20, 1.0f), 0);
  EXPECT_EQ(m.Apply(), 0);
  EXPECT_EQ(Position(7).x, -1.0f);
  EXPECT_FLOAT_EQ(Position(1).x, 0.5f);
}

}  // namespace
