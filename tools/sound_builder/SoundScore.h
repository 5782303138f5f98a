// The readable sound sources of the sound builder: one score a file, a statement a line.
//
//   # a comment: a word that begins with '#' ends the line
//   rate 22050              samples a second (8000 to 48000; default 22050)
//   channels 1|2            mono or stereo (default 1)
//   tempo 96                beats a minute: every time and length below is in beats (default 60,
//                           so that beats are seconds)
//   length 64               the sound's length in beats (default: until the last note has died)
//   loop                    the sound repeats: what still rings at its end sounds again from its
//                           start, so the join is seamless (needs a length)
//   peak 0.8                the loudest sample as a share of full scale (default 0.8)
//   instrument <name> wave=<kind> [key=value]...
//   note <at> <length> <pitch> <instrument> [to=<pitch>] [volume=v] [pan=p]
//   sequence <instrument> [at=<beat>] [volume=v] [pan=p] [transpose=semitones] [bar=beats]
//            [repeat=n]
//   | <pitch>:<length> <pitch>+<pitch>:<length> r:<length> ...
//
// Waves: sine, triangle, square, saw, noise, pluck (a plucked string), fm (bells and keys), organ
// (the harmonics given), kick (a drum whose pitch drops), hat (bright noise). Instrument keys:
// attack, decay, release (seconds), sustain (0 to 1), volume, duty (square), ratio and index
// (fm), harmonics=a,b,c (organ), cutoff=<hz>[:<hz>] (a filter swept over each note), filter=low|
// high|band, resonance, vibrato=<hz>:<cents>, detune=<cents> (a second voice), drop=<semitones>
// and droptime (kick).
// A pitch is a note name (C4 is middle C, A4 440 Hz; sharps C#4, flats Bb3), a frequency (880hz)
// or r (a rest, in sequences). A sequence's lines begin with '|'; with bar=<beats> every span
// between two '|' must last that long; with repeat=n the whole sequence plays n times in a row.
// Lengths may be written as fractions (1/3).
#pragma once

#include <string>
#include <vector>

enum class Wave { kSine, kTriangle, kSquare, kSaw, kNoise, kPluck, kFm, kOrgan, kKick, kHat };
enum class FilterMode { kNone, kLow, kHigh, kBand };

struct Instrument {
  std::string name;
  Wave wave = Wave::kSine;
  double attack = 0.005, decay = 0.2, sustain = 0.7, release = 0.15;
  double volume = 1.0;
  double duty = 0.5;
  double ratio = 2.0, index = 2.0;
  std::vector<double> harmonics = {1.0};
  FilterMode filter = FilterMode::kNone;
  double cutoffStart = 0, cutoffEnd = 0, resonance = 0.7;
  double vibratoRate = 0, vibratoCents = 0;
  double detuneCents = 0;
  double drop = 0, dropTime = 0.04;
};

struct NoteEvent {
  int line = 0;
  double at = 0, length = 0;  // beats
  double frequency = 0, toFrequency = 0;
  size_t instrument = 0;
  double volume = 1.0;
  double pan = 0.0;
};

struct Score {
  int rate = 22050;
  int channels = 1;
  double tempo = 60;
  double length = -1;  // beats; -1 until the last note has died
  bool loop = false;
  double peak = 0.8;
  std::vector<Instrument> instruments;
  std::vector<NoteEvent> notes;

  double Seconds(double beats) const { return beats * 60.0 / tempo; }
};

// False with "<source>: line <n>: <reason>" for an unknown statement or key, a bad value, a note
// of an instrument not yet defined, a bar of the wrong length, a loop without a length, or a
// sound that would last more than ten minutes.
bool ParseScore(const std::string& text, const std::string& source, Score* score, std::string* error);

// "C4", "F#3", "Bb5" or "440hz"; false for anything else (and for rests).
bool ParsePitch(const std::string& text, double* frequency);
