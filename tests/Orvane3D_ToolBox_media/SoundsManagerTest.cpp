/*
 * Checks CSoundsManager from the bytes of its sound list to the mixed output. The fixture turns
 * audio on, writes three wave files to the data folder and hands the manager its list through a
 * callback that opens a memory stream. Reading the list makes one sound object for each name;
 * AddSound later loads the file, and each Purge moves a loaded sound one step towards being freed.
 * The tests watch states, buffers, volumes and the mix, and one separate test covers the rule for
 * names inside the data folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "CSoundsManager.h"
#include "CStreamMemory.h"
#include "MediaFixture.h"
#include "SoundListBuilder.h"

namespace {

const HRESULT kFail = HRESULT(0x80000001);

bool Silent(const std::vector<int16_t>& mix) {
  // An empty mix counts as silent, so callers have to ask for some samples for the answer to mean
  // anything.
  for (int16_t s : mix) {
    if (s != 0) return false;
  }
  return true;
}

class SoundsTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaOptions o;
    o.audio = true;
    LoadWorld(o);
    WriteDataFile("sounds/a.wav", Tone(1000));
    WriteDataFile("sounds/b.wav", Tone(2000));
    WriteDataFile("sounds/c.wav", Tone(3000));
  }

  void TearDown() override {
    if (manager) {
      // Unload leaves the sound objects to the audio engine, so the manager goes first, before the
      // base fixture's teardown.
      manager->Unload();
      delete manager;
    }
    manager = nullptr;
    MediaTest::TearDown();
  }

  // The manager, its list read from the bytes as the managed world would hand them over.
  CSoundsManager* MakeManager(DWORD sourceKinds = 0x42422) {
    if (manager) {
      manager->Unload();
      delete manager;
    }
    // The callback looks at list and listPresent when it is called, not when the manager is made.
    // A test can therefore put in another list and call OnRawSounds again on the same manager. The
    // opened stream is handed over; nothing here deletes it.
    manager = new CSoundsManager(wd, sourceKinds, [this](const WCHAR* name, DWORD mode) -> CStream* {
      askedName = name;
      askedMode = mode;
      if (!listPresent) return nullptr;
      CStream* s = new CStreamMemory(STREAM_READ, static_cast<const void*>(list.data()), list.size());
      s->Open();
      return s;
    });
    // Load does not ask for the list. That happens in OnRawSounds, or a test passes a stream to
    // ReadSoundList directly.
    EXPECT_EQ(manager->Load(), 0);
    return manager;
  }

  // A manager over the three test sounds.
  void LoadThree() {
    list = SoundList({"sounds/a.wav", "sounds/b.wav", "sounds/c.wav"});
    MakeManager();
    ASSERT_EQ(manager->OnRawSounds(u"strings/"), 0);
  }

  // GetSound answers an index past a filled list with sound 0, so a wrong index here would quietly
  // test the wrong sound.
  CAudioObjectDX81* Sound(UINT index) { return static_cast<CAudioObjectDX81*>(manager->GetSound(index)); }
  LONG BufferVolume(UINT index) {
    // DirectSound volumes are never above 0, so a 1 that comes back shows that GetVolume wrote
    // nothing.
    LONG v = 1;
    EXPECT_EQ(Sound(index)->GetBuffer()->GetVolume(&v), DS_OK);
    return v;
  }

  CSoundsManager* manager = nullptr;
  std::vector<uint8_t> list;
  bool listPresent = true;
  std::u16string askedName;
  // Starts at a value other than the expected mode 0, so that the check also proves the callback
  // ran.
  DWORD askedMode = 99;
};

TEST_F(SoundsTest, TheListIsNamedByTheRawDataSourceAndOpenedInMode0) {
  list = SoundList({"sounds/a.wav"});
  struct Case {
    DWORD kinds;
    std::u16string expected;
  };
  const std::u16string plain = DataPath() + u"strings/_sounds.ascii.ucs2.raw";
  // Among these kinds, those with 0x2000 or 0x1000 set ask for the bare relative name, and the
  // others put the data path in front of it.
  for (const Case& c : {Case{0x42422, u"strings/_sounds.ascii.ucs2.raw"}, Case{0x41422, u"strings/_sounds.ascii.ucs2.raw"},
                        Case{0x44422, plain}, Case{0x40400, plain}}) {
    SCOPED_TRACE(c.kinds);
    MakeManager(c.kinds);
    EXPECT_EQ(manager->OnRawSounds(u"strings/"), 0);
    EXPECT_EQ(askedName, c.expected);
    EXPECT_EQ(askedMode, 0u);
  }
}

TEST_F(SoundsTest, AMissingListFails) {
  listPresent = false;
  MakeManager();
  EXPECT_EQ(manager->OnRawSounds(u"strings/"), kFail);
  EXPECT_EQ(manager->GetCount(), 0);
  EXPECT_EQ(manager->GetSound(0), nullptr);
}

TEST_F(SoundsTest, EveryNameGetsATaggedSoundObjectThatIsNotLoadedYet) {
  LoadThree();
  ASSERT_EQ(manager->GetCount(), 3);
  EXPECT_EQ(std::u16string(manager->GetName(0)), u"sounds/a.wav");
  EXPECT_EQ(std::u16string(manager->GetName(2)), u"sounds/c.wav");
  EXPECT_EQ(manager->GetName(3), nullptr);
  EXPECT_EQ(audio->GetAudioObjects()->GetCount(), 3u);
  for (UINT i = 0; i < 3; ++i) {
    ASSERT_NE(Sound(i), nullptr);
    EXPECT_EQ(Sound(i)->GetFlags(), AUDIO_OBJECT_TAGGED);
    // The object exists as soon as the list is read, but it has no buffer until AddSound loads the
    // file.
    EXPECT_EQ(Sound(i)->GetBuffer(), nullptr);
    EXPECT_EQ(manager->GetState(i), kSoundNotLoaded);
  }
  EXPECT_NE(Sound(0), Sound(1));
}

TEST_F(SoundsTest, DamagedListsAreRefusedAndTheOldListStays) {
  using B = SoundListBuilder;
  const std::vector<WORD> ab = B::Text({"a.wav", "b.wav"});  // names at 0 and 6, 12 characters
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Without its last 0 the text has 11 characters, and "b.wav" runs up to the end with nothing to
  // close it.
  const std::vector<WORD> abUnended(ab.begin(), ab.end() - 1);
  std::vector<uint8_t> truncatedText = B::Raw(2, 12, 2, 2, ab, {0, 6});
  // The header takes 1 + 4 + 1 + 4 = 10 bytes and the text 24. Keeping 20 of those leaves 10 of
  // the 12 characters and no offsets.
  truncatedText.resize(10 + 20);
  std::vector<uint8_t> truncatedOffsets = B::Raw(2, 12, 2, 2, ab, {0, 6});
  // The last offset keeps its low byte and loses its high one.
  truncatedOffsets.pop_back();
  // The rows vary the valid list Raw(2, 12, 2, 2, ab, {0, 6}). Valid offsets run from 0 to 11, so
  // 12 is the first one refused.
  const std::vector<Case> cases = {
      {"character size 1", B::Raw(1, 12, 2, 2, ab, {0, 6})},
      {"offset width 4", B::Raw(2, 12, 4, 2, ab, {0, 6})},
      {"count above 65,535", B::Raw(2, 12, 2, 65536, ab, {0, 6})},
      {"offset at the end of the text", B::Raw(2, 12, 2, 2, ab, {0, 12})},
      {"offset past the text", B::Raw(2, 12, 2, 2, ab, {0, 400})},
      {"last name not ended inside the text", B::Raw(2, 11, 2, 2, abUnended, {0, 6})},
      {"empty text with a name", B::Raw(2, 0, 2, 1, {}, {0})},
      {"text shorter than its length", truncatedText},
      {"offsets cut short", truncatedOffsets},
      {"header cut short", {2, 12, 0, 0, 0}},
      {"length far beyond the data", B::Raw(2, 0xFFFFFFFF, 2, 2, ab, {0, 6})},
  };
  // A good list is in place first. Each refusal must leave its count, names and objects alone, so
  // a new list has to be checked in full before it replaces the old one.
  LoadThree();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CStreamMemory stream(STREAM_READ, static_cast<const void*>(c.bytes.data()), c.bytes.size());
    ASSERT_EQ(stream.Open(), 0);
    EXPECT_EQ(manager->ReadSoundList(&stream), kFail);
    EXPECT_EQ(manager->GetCount(), 3);
    EXPECT_EQ(std::u16string(manager->GetName(1)), u"sounds/b.wav");
    EXPECT_NE(manager->GetSound(2), nullptr);
  }
}

TEST_F(SoundsTest, TheLargestCountIsAccepted) {
  // All offsets are 0, so 65,535 entries share the one name: repeated offsets are allowed. One
  // entry more is refused in the test above.
  std::vector<WORD> offsets(65535, 0);
  list = SoundListBuilder::Raw(2, 6, 2, 65535, SoundListBuilder::Text({"a.wav"}), offsets);
  MakeManager();
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(list.data()), list.size());
  ASSERT_EQ(stream.Open(), 0);
  ASSERT_EQ(manager->ReadSoundList(&stream), 0);
  EXPECT_EQ(manager->GetCount(), 65535);
  EXPECT_EQ(std::u16string(manager->GetName(65534)), u"a.wav");
}

// 0 not loaded -> (AddSound) 1 -> (Purge) 2 -> (AddSound) 1 or (Purge) 0.
TEST_F(SoundsTest, StatesFollowAddSoundAndThePurges) {
  LoadThree();
  ASSERT_EQ(manager->AddSound(0, 0), 0);
  EXPECT_EQ(manager->GetState(0), kSoundWanted);
  // Kept to show further down that adding a sound that is still loaded brings back the same
  // buffer.
  IDirectSoundBuffer* buffer = Sound(0)->GetBuffer();
  ASSERT_NE(buffer, nullptr);
  // Loading is not playing: the caller plays the object when its moment comes.
  EXPECT_FALSE(Sound(0)->IsPlaying());
  EXPECT_TRUE(Silent(Mix(256)));

  manager->Purge();
  EXPECT_EQ(manager->GetState(0), kSoundNotWanted);
  EXPECT_EQ(Sound(0)->GetBuffer(), buffer);
  ASSERT_EQ(manager->AddSound(0, 0), 0);
  EXPECT_EQ(manager->GetState(0), kSoundWanted);
  EXPECT_EQ(Sound(0)->GetBuffer(), buffer) << "a sound still loaded is not read again";

  // The first purge only takes the mark away; the second frees the buffer.
  manager->Purge();
  manager->Purge();
  EXPECT_EQ(manager->GetState(0), kSoundNotLoaded);
  EXPECT_EQ(Sound(0)->GetBuffer(), nullptr);
  EXPECT_EQ(manager->GetState(1), kSoundNotLoaded) << "a sound never wanted stays as it is";

  ASSERT_EQ(manager->AddSound(0, 0), 0);
  EXPECT_EQ(manager->GetState(0), kSoundWanted);
  // Compared with null and not with the earlier buffer, because a new buffer may get the same
  // address.
  EXPECT_NE(Sound(0)->GetBuffer(), nullptr);
}

TEST_F(SoundsTest, ASoundMarkedWantedSurvivesTheNextPurge) {
  LoadThree();
  ASSERT_EQ(manager->AddSound(0, 0), 0);
  manager->Purge();
  // The mark lifts the sound from not wanted back to wanted without loading, so the next purge
  // takes it down one step only. Without it that purge would free the buffer.
  manager->MarkWanted(0);
  manager->MarkWanted(1);  // not loaded: stays so
  manager->Purge();
  EXPECT_EQ(manager->GetState(0), kSoundNotWanted);
  EXPECT_NE(Sound(0)->GetBuffer(), nullptr);
  EXPECT_EQ(manager->GetState(1), kSoundNotLoaded);
}

TEST_F(SoundsTest, TheLoopFlagOfANotWantedSoundChangesWithoutReading) {
  LoadThree();
  ASSERT_EQ(manager->AddSound(1, 0), 0);
  EXPECT_FALSE(Sound(1)->IsLooping());
  manager->Purge();
  IDirectSoundBuffer* buffer = Sound(1)->GetBuffer();
  // The sound is still loaded, so only the loop flag changes and the buffer stays the same.
  ASSERT_EQ(manager->AddSound(1, 1), 0);
  EXPECT_TRUE(Sound(1)->IsLooping());
  EXPECT_EQ(Sound(1)->GetBuffer(), buffer);

  ASSERT_EQ(manager->AddSound(2, 1), 0);
  EXPECT_TRUE(Sound(2)->IsLooping()) << "a first load takes the loop flag";
}

TEST_F(SoundsTest, APurgeStopsAPlayingSoundThatWasNotWantedForTwoPeriods) {
  LoadThree();
  // Looped, so the sound cannot end by itself and the silence at the end must come from the second
  // purge.
  ASSERT_EQ(manager->AddSound(0, 1), 0);
  Sound(0)->Play();
  EXPECT_FALSE(Silent(Mix(256)));
  manager->Purge();
  EXPECT_TRUE(Sound(0)->IsPlaying());
  manager->Purge();
  EXPECT_FALSE(Sound(0)->IsPlaying());
  EXPECT_TRUE(Silent(Mix(256)));
}

TEST_F(SoundsTest, AnIndexPastTheListFailsAndReadsAsSoundZero) {
  LoadThree();
  EXPECT_EQ(manager->AddSound(3, 0), kFail);
  EXPECT_EQ(manager->AddSound(0xFFFF, 0), kFail);
  // AddSound must not share GetSound's fallback: a bad index may not load sound 0 by mistake.
  for (UINT i = 0; i < 3; ++i) EXPECT_EQ(manager->GetState(i), kSoundNotLoaded);
  EXPECT_EQ(manager->GetSound(3), manager->GetSound(0));
  EXPECT_EQ(manager->GetSound(0xFFFF), manager->GetSound(0));
}

TEST_F(SoundsTest, AnEmptyListHasNoSoundToGive) {
  list = SoundList({});
  MakeManager();
  ASSERT_EQ(manager->OnRawSounds(u"strings/"), 0);
  EXPECT_EQ(manager->GetCount(), 0);
  // With no sound 0 to fall back on, the answer is null.
  EXPECT_EQ(manager->GetSound(0), nullptr);
  EXPECT_EQ(manager->AddSound(0, 0), kFail);
}

TEST_F(SoundsTest, MissingFilesAndNamesLeavingTheDataFolderStayUnloaded) {
  WriteOutsideFile("escape.wav", Tone(500));
  const std::string outside = OutsideFolderName();
  const std::string absolute = std::filesystem::absolute(outside + "/escape.wav").string();
  const std::vector<std::string> names = {
      "sounds/missing.wav",
      "../" + outside + "/escape.wav",
      "sounds\\..\\..\\" + outside + "\\escape.wav",
      absolute,
      "\\" + absolute.substr(1),
      "C:\\escape.wav",
  };
  // The file outside is a sound the loader would take.
  CAudioObject* probe = audio->CreateAudioObject(0, 0);
  // The probe loads by full path without going through the manager. This shows that the file
  // exists and is readable, so the failures below come from the manager's handling of the name.
  ASSERT_EQ(probe->LoadAudioFromFile((DataPath() + Wide(names[1])).c_str(), false), 0);
  EXPECT_EQ(audio->DeleteAudioObject(probe), 0);

  list = SoundList(names);
  MakeManager();
  ASSERT_EQ(manager->OnRawSounds(u"strings/"), 0);
  for (UINT i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(manager->AddSound(i, 0), kFail);
    EXPECT_EQ(manager->GetState(i), kSoundNotLoaded);
    EXPECT_EQ(Sound(i)->GetBuffer(), nullptr);
  }
}

TEST(DataFolderNameTest, OnlyNamesUnderTheDataFolderPass) {
  struct Case {
    const WCHAR* name;
    bool inside;
  };
  // A part that is exactly ".." is refused, even in "a/../b.wav", which would end up inside the
  // folder again. Dots within a longer part pass, as in "..a.wav" and "a/b../c". Slash and
  // backslash both separate parts, and a leading separator, a drive letter, an empty name or null
  // is refused.
  const Case cases[] = {
      {u"a.wav", true},          {u"sounds/a.wav", true},   {u"sounds\\a.wav", true}, {u"..a.wav", true},
      {u"a..b/c.wav", true},     {u"./a.wav", true},        {u"a/b../c", true},       {nullptr, false},
      {u"", false},              {u"/a.wav", false},        {u"\\a.wav", false},      {u"C:a.wav", false},
      {u"c:\\a.wav", false},     {u"..", false},            {u"../a.wav", false},     {u"a/../b.wav", false},
      {u"a\\..\\b.wav", false},  {u"a/..", false},          {u"a\\..", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) : "null");
    EXPECT_EQ(IsDataFolderName(c.name), c.inside);
  }
}

TEST_F(SoundsTest, TheVolumeReachesEveryLoadedSoundButTheMusic) {
  LoadThree();
  ASSERT_EQ(manager->AddSound(0, 0), 0);
  ASSERT_EQ(manager->AddSound(1, 0), 0);
  // The purge followed by one AddSound leaves sound 0 wanted and sound 1 not wanted. Both are
  // loaded, and the volume must reach both.
  manager->Purge();
  ASSERT_EQ(manager->AddSound(0, 0), 0);
  ASSERT_EQ(manager->GetState(0), kSoundWanted);
  ASSERT_EQ(manager->GetState(1), kSoundNotWanted);

  manager->SetVolume(0.5f);
  EXPECT_EQ(manager->GetVolume(), 0.5f);
  // DirectSound counts in hundredths of a decibel. The levels here fit (volume - 1) * 2000: 0.5
  // gives -1000, 0.25 gives -1500 and 1 gives 0.
  EXPECT_EQ(BufferVolume(0), -1000);
  EXPECT_EQ(BufferVolume(1), -1000);
  ASSERT_EQ(manager->AddSound(2, 0), 0);
  EXPECT_EQ(BufferVolume(2), -1000) << "a sound loaded later takes the stored volume";

  manager->SetVolume(-1.0f);
  // A negative volume is ignored and the stored one stays.
  EXPECT_EQ(manager->GetVolume(), 0.5f);

  // ApplyVolume changes the loaded buffers but not the stored volume.
  manager->ApplyVolume(0.25f);
  EXPECT_EQ(manager->GetVolume(), 0.5f);
  EXPECT_EQ(BufferVolume(0), -1500);
  EXPECT_EQ(BufferVolume(1), -1500);

  // Once flagged as music, the sound is passed over by SetVolume and keeps the -1500 set just
  // before.
  Sound(1)->SetFlags(AUDIO_OBJECT_TAGGED | AUDIO_OBJECT_MUSIC);
  manager->SetVolume(1.0f);
  EXPECT_EQ(BufferVolume(0), 0);
  EXPECT_EQ(BufferVolume(1), -1500) << "the music keeps its own level";
}

TEST_F(SoundsTest, VolumeZeroPlaysAtMinusTwentyDecibels) {
  LoadThree();
  manager->SetVolume(0.0f);
  ASSERT_EQ(manager->AddSound(0, 1), 0);
  EXPECT_EQ(BufferVolume(0), -2000);
  Sound(0)->Play();
  const std::vector<int16_t> mix = Mix(64);
  // -20 decibels is a tenth of the amplitude, so the tone of 1000 is heard at about 100; the
  // margin of 2 allows for rounding. Volume 0 is therefore quiet but not silent.
  for (size_t i = 0; i < mix.size(); ++i) EXPECT_NEAR(mix[i], 100, 2) << i;
}

TEST_F(SoundsTest, UnloadStopsEverySoundAndLeavesTheObjectsToTheEngine) {
  LoadThree();
  ASSERT_EQ(manager->AddSound(0, 1), 0);
  Sound(0)->Play();
  // Fetched before Unload, because GetSound returns null afterwards. The object itself lives on in
  // the engine.
  CAudioObject* first = manager->GetSound(0);
  EXPECT_EQ(manager->Unload(), 0);
  EXPECT_FALSE(first->IsPlaying());
  EXPECT_TRUE(Silent(Mix(256)));
  EXPECT_EQ(manager->GetCount(), 0);
  EXPECT_EQ(manager->GetSound(0), nullptr);
  EXPECT_EQ(audio->GetAudioObjects()->GetCount(), 3u);
}

TEST_F(SoundsTest, ANewListHandsTheOldObjectsBack) {
  LoadThree();
  ASSERT_EQ(manager->AddSound(0, 1), 0);
  Sound(0)->Play();
  list = SoundList({"sounds/b.wav", "sounds/c.wav"});
  ASSERT_EQ(manager->OnRawSounds(u"strings/"), 0);
  EXPECT_EQ(manager->GetCount(), 2);
  // Two and not five: unlike Unload, reading a new list gives the three old objects back to the
  // engine, which also stops the one that was playing.
  EXPECT_EQ(audio->GetAudioObjects()->GetCount(), 2u);
  EXPECT_TRUE(Silent(Mix(256)));
}

// Uses the base fixture, because SoundsTest always turns audio on. The list is well formed, so the
// failure comes from the missing engine; storing a volume, purging and unloading still have to
// work.
TEST_F(MediaTest, WithoutAudioNoSoundIsMade) {
  LoadWorld();
  std::vector<uint8_t> bytes = SoundList({"a.wav"});
  CSoundsManager manager(wd, 0x42422, [&](const WCHAR*, DWORD) -> CStream* {
    CStream* s = new CStreamMemory(STREAM_READ, static_cast<const void*>(bytes.data()), bytes.size());
    s->Open();
    return s;
  });
  EXPECT_EQ(WorldAudioEngine(wd), nullptr);
  EXPECT_EQ(manager.OnRawSounds(u"strings/"), kFail);
  EXPECT_EQ(manager.AddSound(0, 0), kFail);
  EXPECT_EQ(manager.GetSound(0), nullptr);
  manager.Purge();
  manager.SetVolume(0.5f);
  EXPECT_EQ(manager.GetVolume(), 0.5f);
  EXPECT_EQ(manager.Unload(), 0);
}

}  // namespace
