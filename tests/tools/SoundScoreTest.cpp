/*
 * Feeds short texts to the score and plan parsers and compares the parsed notes, frequencies and
 * error messages with values worked out by hand. Tables of cases pair each bad text with a
 * fragment of the message it must give, so a wrong line number fails as surely as a missing error.
 * Nothing is rendered or written to disk, and the tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SoundBuilder.h"
#include "SoundScore.h"

namespace {

// An accepted text gives an empty string. No expected fragment can be found in that, so a bad
// score that parses also fails its case.
std::string ScoreError(const std::string& text) {
  Score score;
  std::string error;
  if (ParseScore(text, "s.txt", &score, &error)) return "";
  return error;
}

}  // namespace

TEST(SoundScore, PitchesByNameAndFrequency) {
  struct Case {
    const char* text;
    double hz;
  };
  // The named pitches follow equal temperament from A4 = 440 Hz: C4 lies nine semitones below, 440
  // * 2^(-9/12) = 261.6256. Four decimals are listed, hence the tolerance of 1e-3.
  const Case cases[] = {{"A4", 440.0}, {"A3", 220.0}, {"C4", 261.6256}, {"C#4", 277.1826},
                        {"Bb3", 233.0819}, {"E6", 1318.5102}, {"880hz", 880.0}};
  for (const Case& c : cases) {
    double f = 0;
    ASSERT_TRUE(ParsePitch(c.text, &f)) << c.text;
    EXPECT_NEAR(f, c.hz, 1e-3) << c.text;
  }
  double f = 0;
  // A9 has a letter and an octave and 5hz a number and a unit, so these two check the limits of
  // the range rather than the spelling.
  for (const char* bad : {"H4", "A", "A9", "r", "hz", "5hz", "C#", "Cb"}) EXPECT_FALSE(ParsePitch(bad, &f)) << bad;
}

TEST(SoundScore, SequencesPlaceTheirNotesInBeats) {
  Score score;
  std::string error;
  ASSERT_TRUE(ParseScore("tempo 120\n"
                         "instrument lead wave=triangle attack=0.01\n"
                         "sequence lead at=2 volume=0.5 pan=-0.5 transpose=12 bar=2 repeat=2\n"
                         "| C4:1 r:1/2 E4+G4:1/2\n"
                         "note 0 1/3 A4 lead to=A5\n",
                         "s.txt", &score, &error))
      << error;
  EXPECT_DOUBLE_EQ(score.Seconds(1), 0.5);
  // C4 and the two notes of the chord, played twice, give six, and the note statement adds the
  // seventh. The rest makes no note but still takes up time: the chord starts at 2 + 1 + 1/2 =
  // 3.5.
  ASSERT_EQ(score.notes.size(), 7u);
  EXPECT_DOUBLE_EQ(score.notes[0].at, 2);
  EXPECT_NEAR(score.notes[0].frequency, 523.2511, 1e-3);  // transposed an octave
  EXPECT_DOUBLE_EQ(score.notes[1].at, 3.5);
  EXPECT_DOUBLE_EQ(score.notes[2].at, 3.5);
  EXPECT_DOUBLE_EQ(score.notes[2].length, 0.5);
  EXPECT_DOUBLE_EQ(score.notes[3].at, 4);  // the repeat, one span later
  EXPECT_DOUBLE_EQ(score.notes[5].at, 5.5);
  EXPECT_DOUBLE_EQ(score.notes[0].volume, 0.5);
  EXPECT_DOUBLE_EQ(score.notes[0].pan, -0.5);
  EXPECT_NEAR(score.notes[6].length, 1.0 / 3, 1e-12);
  EXPECT_DOUBLE_EQ(score.notes[6].toFrequency, 880.0);
}

TEST(SoundScore, EveryBadStatementNamesItsLine) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"rate 22050\nbeep 1\n", "s.txt: line 2: unknown statement beep"},
      {"rate 1000\n", "s.txt: line 1: rate is"},
      {"\n\ninstrument a wave=oboe\n", "s.txt: line 3: wave=oboe is none of"},
      {"instrument a\n", "line 1: an instrument needs wave="},
      {"instrument a wave=sine colour=red\n", "line 1: an instrument takes no key colour"},
      {"instrument a wave=sine sustain=2\n", "line 1: sustain is 0 to 1"},
      {"instrument a wave=sine\ninstrument a wave=saw\n", "line 2: the instrument a is defined twice"},
      {"instrument a wave=sine\nnote 0 1 C4 b\n", "line 2: no instrument b is defined above"},
      {"instrument a wave=sine\nnote 0 1 H4 a\n", "line 2: \"H4\" is not a pitch"},
      {"instrument a wave=sine\nnote 0 0 C4 a\n", "line 2: the length of a note"},
      {"instrument a wave=sine\nnote 0 1 C4 a pan=2\n", "line 2: pan is -1"},
      {"| C4:1\n", "line 1: a '|' line continues a sequence"},
      {"instrument a wave=sine\nsequence a\n| C4:1 D4\n", "line 3: \"D4\" is not <pitch>:<length>"},
      {"instrument a wave=sine\nsequence a bar=4\n| C4:2 D4:2 | E4:4\n| F4:3 |\n", "line 4: a bar lasts 3 beats, not 4"},
      {"instrument a wave=sine\nsequence a bar=4\n| C4:1 D4:1 | E4:4\n", "line 3: a bar lasts 2 beats, not 4"},
      {"instrument a wave=sine\nsequence a bar=4\n| C4:4\n| F4:2\nrate 8000\n", "line 4: a bar lasts 2 beats"},
      {"loop\ninstrument a wave=sine\n", "s.txt: a loop needs a length"},
      {"instrument a wave=sine filter=low\n", "line 1: filter= needs cutoff="},
      {"instrument a wave=sine\n\nnote 700 1 C4 a\n", "s.txt: line 3: the note ends after ten minutes"},
      {"tempo 10\nlength 101\n", "s.txt: the length passes ten minutes"},
  };
  for (const Case& c : cases) EXPECT_NE(ScoreError(c.text).find(c.expected), std::string::npos) << ScoreError(c.text);
  // A full last bar may end with or without a closing '|', and both forms appear here.
  EXPECT_EQ(ScoreError("instrument a wave=sine\nsequence a bar=4\n| C4:2 D4:2 | E4:4 |\n| F4:4\n"), "");
}

TEST(SoundPlan, SoundsAreNumberedInOrderAndStayInTheDataFolder) {
  SoundPlan plan;
  std::string error;
  ASSERT_TRUE(ParseSoundPlan("# plan\nsound 0 sounds/a.wav a.txt\nsound 1 b.wav b.txt\nmusic music.wav m.txt\n",
                             "plan.txt", &plan, &error))
      << error;
  ASSERT_EQ(plan.sounds.size(), 2u);
  EXPECT_EQ(plan.sounds[1].file, "b.wav");
  EXPECT_EQ(plan.sounds[1].line, 3);
  ASSERT_EQ(plan.music.size(), 1u);

  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"sound 1 a.wav a.txt\n", "plan.txt: line 1: the next sound is number 0, not 1"},
      {"sound 0 a.wav a.txt\nsound 0 b.wav b.txt\n", "line 2: the next sound is number 1, not 0"},
      {"sound 0 ../a.wav a.txt\n", "line 1: \"../a.wav\" is not a .wav path"},
      {"sound 0 a.ogg a.txt\n", "line 1: \"a.ogg\" is not a .wav path"},
      {"sound 0 /a.wav a.txt\n", "line 1: \"/a.wav\" is not a .wav path"},
      {"sound 0 a.wav a.txt\nmusic A.WAV m.txt\n", "line 2: A.WAV is already made on line 1"},
      {"sound 0 a.wav\n", "line 1: expected sound <index> <file> <score>"},
  };
  for (const Case& c : cases) {
    // The plan still holds the two sounds parsed above, yet the first case expects number 0 next:
    // numbering must start afresh on each call.
    EXPECT_FALSE(ParseSoundPlan(c.text, "plan.txt", &plan, &error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}
