// The toolbar's profile block: written and read back byte for byte, and the blocks it refuses
// without changing its list.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "CStreamMemory.h"
#include "InterfaceProbe.h"
#include "ToolbarFixture.h"

namespace {

// Adds a round trip through memory to the toolbar fixture. Save returns exactly the bytes written
// and Load returns the toolbar's own result, so a test can compare whole blocks: equal bytes
// before and after mean that no saved field has changed.
class ToolbarProfile : public ToolbarTest {
 protected:
  Bytes Save() {
    // Ample room: the largest list used here takes 18 + 5 x 44 = 238 bytes.
    Bytes buffer(4096);
    CStreamMemory stream(STREAM_WRITE, static_cast<void*>(buffer.data()), buffer.size());
    EXPECT_EQ(stream.Open(), 0);
    EXPECT_EQ(toolbar->SaveState(&stream), 0);
    // Cut to what was written, or the unused zeros would take part in the comparisons.
    buffer.resize(size_t(stream.Tell()));
    return buffer;
  }
  HRESULT Load(const Bytes& bytes) {
    CStreamMemory stream(STREAM_READ, static_cast<const void*>(bytes.data()), bytes.size());
    EXPECT_EQ(stream.Open(), 0);
    return toolbar->LoadState(&stream, 101);
  }
  // A list of every state in mode 1, mid-way through its animations.
  void Fill() {
    const float a[2] = {40.0f, 20.0f};
    const float b[2] = {64.0f, 32.0f};
    toolbar->SetMode(kToolbarImages);
    toolbar->SetVisibleSlots(4);
    toolbar->SetCentered(true);
    toolbar->SetBarVisible(false);
    toolbar->SetSpeedFactor(1.5f);
    toolbar->AddObject(kKey, 0, 3, a, true);
    toolbar->AddObject(kLamp, 1, 4, b, false);
    // The second lamp merges with the first, so six added objects make five entries and one of
    // them has a count of 2.
    toolbar->AddObject(kLamp, 1, 4, a, false);
    toolbar->AddObject(kUmbrella, 2, 5, b, false);
    toolbar->AddObject(kTenA, 0, 6, a, false);
    toolbar->AddObject(kTwentyB, 0, 7, a, false);
    toolbar->HighlightObject(kUmbrella, 0, 0);
    // In mode 1 this starts the fade-out at once, and the entry stays in the list to be saved with
    // the others.
    toolbar->RemoveObject(kTenA, 0, 0, true);
    // Two updates at a factor of 1.5 leave the fade-in near 0.3 and the fade-out near 0.7; the
    // pulse ignores the factor and stands near 0.8.
    Updates(2);
  }
};

// Low byte first and one byte at a time, because the block is packed and its fields need not be
// aligned, as with the slots at offset 5.
void PutU32(Bytes* b, size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = BYTE(v >> (8 * i));
}
void PutF32(Bytes* b, size_t at, float f) {
  // The bits are copied as they are, so a NaN or an infinity reaches the block unchanged.
  DWORD v;
  std::memcpy(&v, &f, 4);
  PutU32(b, at, v);
}
DWORD GetU32(const Bytes& b, size_t at) {
  DWORD v = 0;
  for (int i = 0; i < 4; ++i) v |= DWORD(b[at + i]) << (8 * i);
  return v;
}

TEST_F(ToolbarProfile, ABlockReadBackIsWrittenAgainByteForByte) {
  ASSERT_EQ(Make(), 0);
  Fill();
  const Bytes saved = Save();
  ASSERT_EQ(saved.size(), kToolbarStateHeaderSize + 5 * kToolbarStateEntrySize);
  EXPECT_EQ(GetU32(saved, 0), 5u);
  EXPECT_EQ(saved[4], 0);            // bar hidden
  EXPECT_EQ(GetU32(saved, 5), 4u);   // slots
  EXPECT_EQ(saved[9], 1);            // centred
  EXPECT_EQ(GetU32(saved, 14), 1u);  // mode
  EXPECT_EQ(GetU32(saved, 18), DWORD(kKey));
  // Entry i starts at 18 + 44 x i. Within it the count is at 8 and the state at 28.
  EXPECT_EQ(GetU32(saved, 18 + 44 + 8), 2u) << "the lamp's count";
  EXPECT_EQ(GetU32(saved, 18 + 3 * 44 + 28), kToolbarFadeOut);

  // Into a toolbar in the other mode with a list of its own.
  TearDown();
  ASSERT_EQ(Make(), 0);
  toolbar->AddObject(kLongName, 0, 0, nullptr, false);
  toolbar->SetVisibleSlots(1);
  // Lets the long text scroll away from zero, so that the reset after loading can be seen.
  Updates(150);
  ASSERT_NE(Probe(toolbar.get()).GetScrollOffset(), 0.0f);
  ASSERT_EQ(Load(saved), 0);
  EXPECT_EQ(toolbar->GetMode(), kToolbarImages);
  EXPECT_FLOAT_EQ(toolbar->GetBarHeight(), 90.0f);
  EXPECT_EQ(Probe(toolbar.get()).GetVisibleSlots(), 4u);
  EXPECT_TRUE(Probe(toolbar.get()).IsCentered());
  EXPECT_FALSE(Probe(toolbar.get()).IsBarVisible());
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetSpeedFactor(), 1.5f);
  EXPECT_EQ(Keys(), (std::vector<INT>{kKey, kLamp, kUmbrella, kTenA, kTwentyB}));
  EXPECT_EQ(Entry(kUmbrella)->state, kToolbarPulse);
  EXPECT_FALSE(toolbar->IsObjectShown(kKey, 0, 0)) << "slots come back with the next update";
  EXPECT_EQ(Probe(toolbar.get()).GetScrollOffset(), 0.0f);
  EXPECT_EQ(Probe(toolbar.get()).GetAutoScrollState(), kToolbarScrollWait);
  // Saved again before any update, since an update would move the animations on.
  EXPECT_EQ(Save(), saved);
}

TEST_F(ToolbarProfile, TheTextSizeIsMeasuredAgain) {
  ASSERT_EQ(Make(), 0);
  toolbar->AddObject(kKey, 0, 0, nullptr, false);
  Bytes saved = Save();
  // Offsets 12 and 16 of an entry hold the text's width and height. The false 5 and 7 must give
  // way to a fresh measurement of "Key", 3 x 30 by 30.
  PutF32(&saved, 18 + 12, 5.0f);
  PutF32(&saved, 18 + 16, 7.0f);
  ASSERT_EQ(Load(saved), 0);
  EXPECT_FLOAT_EQ(Entry(kKey)->textWidth, 90.0f);
  EXPECT_FLOAT_EQ(Entry(kKey)->textHeight, 30.0f);
}

// Each case spoils one thing in a good block. The load must fail, and saving afterwards must give
// the good bytes again, even where the fault sits in the last entry and all before it could be
// read.
TEST_F(ToolbarProfile, BadBlocksAreRefusedWholeAndChangeNothing) {
  ASSERT_EQ(Make(), 0);
  Fill();
  const Bytes good = Save();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    size_t size;  // the bytes kept of the good block
    size_t at;    // a field written, 0 none
    bool asFloat;
    DWORD value;
    float f;
  };
  const size_t e = kToolbarStateHeaderSize;
  // In the cut blocks 17 is one byte short of the header, and e + 44 + 43 is one short of the
  // second entry. The count of 6 claims an entry more than the bytes hold.
  const Case cases[] = {
      {"one byte", 1, 0, false, 0, 0.0f},
      {"short header", 17, 0, false, 0, 0.0f},
      {"short entry", e + 44 + 43, 0, false, 0, 0.0f},
      {"a count past the entries", good.size(), 0, false, 6, 0.0f},
      {"mode 2", good.size(), 14, false, 2, 0.0f},
      {"mode far past", good.size(), 14, false, 0xFFFFFFFF, 0.0f},
      {"state 5", good.size(), e + 44 + 28, false, 5, 0.0f},
      {"a count below zero", good.size(), e + 8, false, 0xFFFFFFFF, 0.0f},
      {"speed factor not a number", good.size(), 10, true, 0, nan},
      {"progress infinite", good.size(), e + 2 * 44 + 32, true, 0, inf},
      {"text width not a number", good.size(), e + 12, true, 0, nan},
      {"image height infinite", good.size(), e + 44 + 24, true, 0, -inf},
      {"slide not a number", good.size(), e + 4 * 44 + 40, true, 0, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad(good.begin(), good.begin() + c.size);
    // The count lies at offset 0, which otherwise means that no field is written, so it is handled
    // here. The whole size tells its row from the cut ones.
    if (c.size == good.size() && c.at == 0) PutU32(&bad, 0, c.value);
    if (c.at && c.asFloat) PutF32(&bad, c.at, c.f);
    if (c.at && !c.asFloat) PutU32(&bad, c.at, c.value);
    EXPECT_EQ(Load(bad), int(0x80000001));
    EXPECT_EQ(Save(), good);
    EXPECT_EQ(toolbar->GetMode(), kToolbarImages);
  }

  // Zero entries is a block like any other.
  Bytes empty(good.begin(), good.begin() + e);
  PutU32(&empty, 0, 0);
  PutU32(&empty, 14, 0);
  // A valid block replaces the list even when it has nothing to put there, so the five entries are
  // gone.
  ASSERT_EQ(Load(empty), 0);
  EXPECT_TRUE(toolbar->IsEmpty(false));
  EXPECT_EQ(toolbar->GetMode(), kToolbarTexts);
}

TEST_F(ToolbarProfile, AFailedWriteFails) {
  ASSERT_EQ(Make(), 0);
  Fill();
  const Bytes good = Save();
  // No room at all, an end inside the header, and an end one byte before the block is complete.
  for (size_t size : {size_t(0), size_t(10), good.size() - 1}) {
    SCOPED_TRACE(size);
    // The spare byte keeps the buffer from being empty at size 0; the stream is told only about
    // size.
    Bytes buffer(size + 1);
    CStreamMemory stream(STREAM_WRITE, static_cast<void*>(buffer.data()), size);
    ASSERT_EQ(stream.Open(), 0);
    EXPECT_EQ(toolbar->SaveState(&stream), int(0x80000001));
  }
}

}  // namespace
