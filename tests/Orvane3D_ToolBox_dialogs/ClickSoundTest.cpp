/*
 * Exercises a dialog's click sound from the stored index to the playing audio object. The fixture
 * feeds a sounds manager a list from memory and hands it to a dialog, which reads its index from a
 * small stream. PlaySound then has the manager load the sound, and ReplaySound starts it. The last
 * test lets a dialog find the manager through its world instead.
 */
#include <string>
#include <vector>

#include "../Orvane3D_ToolBox_media/MediaFixture.h"
#include "../Orvane3D_ToolBox_media/SoundListBuilder.h"
#include "CSoundsManager.h"
#include "CStreamMemory.h"
#include "TestDialog.h"

namespace {

// The dialog's click on the sounds manager of a world with a pumped sound device.
class ClickSound : public MediaTest {
 protected:
  void SetUp() override {
    // The position in the list is the sound's index. Only click.wav is written to disk, so index 1
    // has an entry but no file.
    list = SoundList({"sounds/click.wav", "sounds/missing.wav"});
    MediaOptions o;
    o.audio = true;
    o.pack = {{"strings/_sounds.ascii.ucs2.raw", list}};
    LoadWorld(o);
    WriteDataFile("sounds/click.wav", Tone(1000));
    // The callback reads the fixture's list whatever name is asked for, so the list must outlive
    // the manager.
    manager = new CSoundsManager(wd, 0x42422, [this](const WCHAR*, DWORD) -> CStream* {
      CStream* s = new CStreamMemory(STREAM_READ, static_cast<const void*>(list.data()), list.size());
      s->Open();
      return s;
    });
    ASSERT_EQ(manager->Load(), RESULT_OK);
    ASSERT_EQ(manager->OnRawSounds(u"strings/"), RESULT_OK);
    dialog = new TestDialog(wd);
    dialog->sounds = manager;
  }
  void TearDown() override {
    // The dialog goes first because it points to the manager.
    delete dialog;
    manager->Unload();
    delete manager;
    MediaTest::TearDown();
  }

  void UseSound(BYTE index, TestDialog* target = nullptr) {
    // The fifth byte is the sound index.
    const BYTE data[6] = {0, 0, 0, 0, index, 0};
    CStreamMemory stream(STREAM_READ, data, sizeof data);
    ASSERT_EQ(stream.Open(), RESULT_OK);
    ASSERT_EQ((target ? target : dialog)->ReadReleaseData(&stream), RESULT_OK);
  }

  std::vector<uint8_t> list;
  CSoundsManager* manager = nullptr;
  TestDialog* dialog = nullptr;
};

TEST_F(ClickSound, IsLoadedOnceAndPlayedOnEveryReplay) {
  UseSound(0);
  // PlaySound only loads here: the state becomes 1, yet nothing is heard until ReplaySound.
  EXPECT_EQ(dialog->PlaySound(), RESULT_OK);
  EXPECT_EQ(manager->GetState(0), 1u);
  CAudioObject* click = manager->GetSound(0);
  ASSERT_NE(click, nullptr);
  EXPECT_FALSE(click->IsPlaying());
  dialog->ReplaySound();
  EXPECT_TRUE(click->IsPlaying());
  click->Stop();
  // A volume of 0 is not silence for the sound layer: the dialog does not play at all.
  dialog->soundVolume = 0.0f;
  dialog->ReplaySound();
  EXPECT_FALSE(click->IsPlaying());
}

TEST_F(ClickSound, ThatCannotBeLoadedIsDropped) {
  // Index 1 lacks its file and 9 lies beyond the list of two. Both reset the dialog to kNoSound.
  for (BYTE index : {BYTE(1), BYTE(9)}) {
    UseSound(index);
    EXPECT_EQ(dialog->PlaySound(), RESULT_FAIL);
    EXPECT_EQ(dialog->GetSoundIndex(), kNoSound);
    dialog->ReplaySound();
    EXPECT_FALSE(manager->GetSound(0)->IsPlaying());
  }
}

TEST_F(ClickSound, ComesFromTheWorldsSoundsManager) {
  ASSERT_EQ(world->LoadSoundsManager(), RESULT_OK);
  CSoundsManager* sounds = world->GetSoundsManager();
  ASSERT_NE(sounds, nullptr);
  ASSERT_EQ(sounds->OnRawSounds(u"strings/"), RESULT_OK);
  TestDialog own(wd);
  own.worldServices = true;
  UseSound(0, &own);
  EXPECT_EQ(own.PlaySound(), RESULT_OK);
  EXPECT_EQ(sounds->GetState(0), 1u);
  own.ReplaySound();
  EXPECT_TRUE(sounds->GetSound(0)->IsPlaying());
  // The fixture's manager has the same sound 0, so its silence proves which manager was used.
  EXPECT_FALSE(manager->GetSound(0)->IsPlaying());
}

}  // namespace
