/*
 * Reads the text of a score into a Score: its settings, its instruments and one flat list of notes
 * timed in beats. ParseScore walks the lines once and hands the parts of a statement to the small
 * parsers above it, which return false and leave the wording of the error to a reason string or to
 * LineError. Sequences are unrolled while reading: a cursor moves through the '|' lines, and
 * chords, transposition and repeats all end up as plain NoteEvents. An instrument has to be
 * defined above the notes that use it, because its name is looked up at once. Limits on time are
 * checked last, when the tempo is final.
 */
#include "SoundScore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "SourceText.h"

namespace {

// Holds for the declared length and for the end of each note, repeats included.
constexpr double kLongestSeconds = 600;

// Puts the source and line before a reason and returns false, so that a parser can report and
// leave in one step with return fail("..."). It keeps a reference to source, which must outlive
// it.
struct LineError {
  std::string* error;
  const std::string& source;
  int line;
  bool operator()(const std::string& reason) const {
    *error = source + ": line " + std::to_string(line) + ": " + reason;
    return false;
  }
};

// A length: a number or a fraction a/b, above 0.
bool ParseLength(const std::string& text, double* value) {
  // 3/4 gives 0.75. The divisor is tested before the division, and the quotient afterwards, so 0/4
  // and -1/4 are both refused.
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return ParseNumber(text, value) && *value > 0;
  double a = 0, b = 0;
  if (!ParseNumber(text.substr(0, slash), &a) || !ParseNumber(text.substr(slash + 1), &b) || b <= 0) return false;
  *value = a / b;
  return *value > 0;
}

bool ParseWave(const std::string& text, Wave* wave) {
  static const std::map<std::string, Wave> waves = {
      {"sine", Wave::kSine}, {"triangle", Wave::kTriangle}, {"square", Wave::kSquare}, {"saw", Wave::kSaw},
      {"noise", Wave::kNoise}, {"pluck", Wave::kPluck}, {"fm", Wave::kFm}, {"organ", Wave::kOrgan},
      {"kick", Wave::kKick}, {"hat", Wave::kHat}};
  auto found = waves.find(text);
  if (found == waves.end()) return false;
  *wave = found->second;
  return true;
}

// Splits at commas, so 1,0.5,0.25 gives three values. Empty text yields no item and fails; a comma
// at the very end adds none.
bool ParseList(const std::string& text, std::vector<double>* values) {
  values->clear();
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    double v = 0;
    if (!ParseNumber(item, &v)) return false;
    values->push_back(v);
  }
  return !values->empty();
}

// Splits at the first colon. a may already be changed when the second number fails, so callers
// must drop the result on false.
bool ParsePair(const std::string& text, double* a, double* b) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  return ParseNumber(text.substr(0, colon), a) && ParseNumber(text.substr(colon + 1), b);
}

// Reads the key=value words from first on into a map; false for a word that is not key=value or
// a key given twice.
bool ReadKeys(const std::vector<std::string>& words, size_t first, std::map<std::string, std::string>* keys,
              std::string* reason) {
  for (size_t i = first; i < words.size(); ++i) {
    std::string key, value;
    if (!SplitKeyValue(words[i], &key, &value)) {
      *reason = "\"" + words[i] + "\" is not key=value";
      return false;
    }
    // emplace does not replace an existing entry; its second result is false when the key was
    // already there.
    if (!keys->emplace(key, value).second) {
      *reason = "the key " + key + " is given twice";
      return false;
    }
  }
  return true;
}

// Gathers the keys first, then handles them in the map's alphabetical order, whatever order they
// were written in. The filter logic below relies on this. A bad value may already be stored in the
// instrument when false is returned, so the caller must not use it then.
bool ParseInstrument(const std::vector<std::string>& words, Instrument* in, std::string* reason) {
  if (words.size() < 2) {
    *reason = "expected instrument <name> wave=<kind> [key=value]...";
    return false;
  }
  in->name = words[1];
  std::map<std::string, std::string> keys;
  if (!ReadKeys(words, 2, &keys, reason)) return false;
  if (!keys.count("wave")) {
    *reason = "an instrument needs wave=";
    return false;
  }
  for (const auto& kv : keys) {
    const std::string& k = kv.first;
    const std::string& v = kv.second;
    double number = 0;
    bool ok = true;
    if (k == "wave") {
      ok = ParseWave(v, &in->wave);
      if (!ok) *reason = "wave=" + v + " is none of sine triangle square saw noise pluck fm organ kick hat";
    } else if (k == "attack" || k == "decay" || k == "release" || k == "droptime") {
      ok = ParseNumber(v, &number) && number >= 0 && number <= 60;
      double& target = k == "attack" ? in->attack : k == "decay" ? in->decay : k == "release" ? in->release : in->dropTime;
      target = number;
      if (!ok) *reason = k + " is seconds from 0 to 60";
    } else if (k == "sustain" || k == "duty") {
      ok = ParseNumber(v, &number) && number >= 0 && number <= 1;
      (k == "sustain" ? in->sustain : in->duty) = number;
      if (!ok) *reason = k + " is 0 to 1";
    } else if (k == "volume" || k == "ratio" || k == "index" || k == "resonance") {
      ok = ParseNumber(v, &number) && number >= 0 && number <= 100;
      (k == "volume" ? in->volume : k == "ratio" ? in->ratio : k == "index" ? in->index : in->resonance) = number;
      if (!ok) *reason = k + " is a number from 0 to 100";
    } else if (k == "harmonics") {
      ok = ParseList(v, &in->harmonics);
      if (!ok) *reason = "harmonics is a list of numbers a,b,c";
    } else if (k == "cutoff") {
      const size_t colon = v.find(':');
      ok = colon == std::string::npos ? ParseNumber(v, &in->cutoffStart) : ParsePair(v, &in->cutoffStart, &in->cutoffEnd);
      // A single number means a cutoff that stays put: 800 sets both ends to 800, while 400:2000
      // sets them apart. Both ends must be set before the range test below.
      if (colon == std::string::npos) in->cutoffEnd = in->cutoffStart;
      ok = ok && in->cutoffStart >= 10 && in->cutoffEnd >= 10 && in->cutoffStart <= 20000 && in->cutoffEnd <= 20000;
      // A cutoff alone implies a low-pass filter. "cutoff" sorts before "filter", so an explicit
      // filter=high or filter=band is handled later and replaces this choice.
      if (in->filter == FilterMode::kNone) in->filter = FilterMode::kLow;
      if (!ok) *reason = "cutoff is <hz> or <hz>:<hz>, 10 to 20000";
    } else if (k == "filter") {
      // kNone doubles as the mark of an unknown word, which the next line turns into an error.
      in->filter = v == "low" ? FilterMode::kLow : v == "high" ? FilterMode::kHigh : v == "band" ? FilterMode::kBand
                                                                                                  : FilterMode::kNone;
      ok = in->filter != FilterMode::kNone;
      if (!ok) *reason = "filter is low, high or band";
    } else if (k == "vibrato") {
      ok = ParsePair(v, &in->vibratoRate, &in->vibratoCents) && in->vibratoRate >= 0 && in->vibratoCents >= 0;
      if (!ok) *reason = "vibrato is <hz>:<cents>";
    } else if (k == "detune" || k == "drop") {
      ok = ParseNumber(v, &number) && std::fabs(number) <= 4800;
      (k == "detune" ? in->detuneCents : in->drop) = number;
      if (!ok) *reason = k + " is a number of " + (k == "detune" ? "cents" : "semitones");
    } else {
      *reason = "an instrument takes no key " + k;
      return false;
    }
    if (!ok) return false;
  }
  // An accepted cutoff= is at least 10, so a start of 0 or less means that none was given.
  if (in->filter != FilterMode::kNone && in->cutoffStart <= 0) {
    *reason = "filter= needs cutoff=";
    return false;
  }
  return true;
}

// Common keys of notes and sequences.
bool ReadPlacement(const std::map<std::string, std::string>& keys, double* volume, double* pan, std::string* reason) {
  // A key that is absent leaves the caller's value as it was, so the defaults of NoteEvent stay in
  // force.
  auto v = keys.find("volume");
  if (v != keys.end() && !(ParseNumber(v->second, volume) && *volume >= 0 && *volume <= 10)) {
    *reason = "volume is 0 to 10";
    return false;
  }
  auto p = keys.find("pan");
  if (p != keys.end() && !(ParseNumber(p->second, pan) && *pan >= -1 && *pan <= 1)) {
    *reason = "pan is -1 (left) to 1 (right)";
    return false;
  }
  return true;
}

}  // namespace

// Takes a frequency such as 440hz, or a letter A to G with an optional # or b and one octave digit
// from 0 to 8. Names go through the MIDI note number, in equal temperament with A4 = 69 = 440 Hz:
// C4 is (4 + 1) * 12 + 0 = 60, nine semitones below A4, or about 261.63 Hz.
bool ParsePitch(const std::string& text, double* frequency) {
  if (text.size() > 2 && text.compare(text.size() - 2, 2, "hz") == 0) {
    return ParseNumber(text.substr(0, text.size() - 2), frequency) && *frequency >= 10 && *frequency <= 20000;
  }
  static const int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') return false;
  int semitone = kSemitones[text[0] - 'A'];
  size_t i = 1;
  // Only a lower-case b is a flat; B is the note. The semitone may leave 0 to 11, which the sum
  // below carries into the next octave: Cb4 is 60 - 1 = 59, the same as B3, and B#4 is 72, the
  // same as C5.
  if (text[i] == '#') {
    ++semitone;
    ++i;
  } else if (text[i] == 'b') {
    --semitone;
    ++i;
  }
  // Exactly one character must be left. The size is tested first, so "C#" fails before text[i] is
  // read as a digit.
  if (i + 1 != text.size() || text[i] < '0' || text[i] > '8') return false;
  const int octave = text[i] - '0';
  const int midi = (octave + 1) * 12 + semitone;
  *frequency = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  return true;
}

// Stops at the first error and leaves score partly filled, so it is of use only after true. A
// setting given twice keeps the later value, and settings hold for the whole score wherever they
// stand; an instrument name, in contrast, may be defined only once.
bool ParseScore(const std::string& text, const std::string& source, Score* score, std::string* error) {
  *score = Score();
  const std::vector<std::string> lines = SourceLines(text);
  // Name to index in score->instruments. Notes store the index, which stays valid while the vector
  // grows.
  std::map<std::string, size_t> instruments;
  // The sequence that '|' lines continue.
  bool inSequence = false;
  // The pattern for each note of the open sequence: instrument, volume and pan come from here, and
  // pitch, time, length and line are filled in per note.
  NoteEvent sequenceNote;
  // Positions and the bar length are in beats, transpose is in semitones. A bar of 0 means that
  // bar lengths are not checked.
  double cursor = 0, transpose = 0, bar = 0, barStart = 0, sequenceStart = 0;
  size_t sequenceFirstNote = 0;
  int repeat = 1;
  // The line of the '|' that began the current bar, so that a wrong bar is reported where it
  // starts even if it ends on a later line; 0 before the first '|'.
  int barLine = 0;
  bool lengthGiven = false;
  // A sequence played repeat times follows itself, each time one span later.
  auto closeSequence = [&]() {
    // The span is measured by the cursor, so rests at the end count. A sequence at beat 4 that
    // lasts 8 beats with repeat=3 gets copies 8 and 16 beats later, and its first note sounds at
    // 4, 12 and 20.
    const double span = cursor - sequenceStart;
    // Fixed before the copying starts, or the loop would go on to copy its own copies.
    const size_t last = score->notes.size();
    for (int k = 1; k < repeat; ++k) {
      for (size_t i = sequenceFirstNote; i < last; ++i) {
        // Copied out first because push_back may move the vector's storage.
        NoteEvent copy = score->notes[i];
        copy.at += span * k;
        score->notes.push_back(copy);
      }
    }
  };
  // Every '|' ends the bar before it (when anything was written since) and begins the next.
  auto closeBar = [&](const LineError& fail) {
    // The tolerance lets lengths such as three times 1/3 add up to 1 despite rounding. An unmoved
    // cursor is no bar, so a '|' at the end of one line and another at the start of the next do
    // not clash. With bar=4, three beats between two '|' fail with "a bar lasts 3 beats, not 4".
    if (bar > 0 && cursor > barStart + 1e-9 && std::fabs(cursor - barStart - bar) > 1e-9) {
      std::ostringstream lasts;
      lasts << "a bar lasts " << (cursor - barStart) << " beats, not " << bar;
      return LineError{fail.error, fail.source, barLine ? barLine : fail.line}(lasts.str());
    }
    barStart = cursor;
    return true;
  };
  for (size_t n = 0; n < lines.size(); ++n) {
    const LineError fail{error, source, int(n + 1)};
    std::vector<std::string> words;
    std::string reason;
    if (!SplitSourceLine(lines[n], &words, &reason)) return fail(reason);
    // Skipped before the test for an open sequence, so an empty line does not end one.
    if (words.empty()) continue;
    const std::string& w = words[0];
    if (w == "|") {
      if (!inSequence) return fail("a '|' line continues a sequence, and none is open");
      // Starts at word 0 so that the leading '|' also closes the bar left open by the line above.
      for (size_t i = 0; i < words.size(); ++i) {
        const std::string& t = words[i];
        if (t == "|") {
          if (!closeBar(fail)) return false;
          barLine = int(n + 1);
          continue;
        }
        const size_t colon = t.rfind(':');
        double length = 0;
        if (colon == std::string::npos || !ParseLength(t.substr(colon + 1), &length))
          return fail("\"" + t + "\" is not <pitch>:<length>");
        const std::string pitches = t.substr(0, colon);
        // A rest adds no note, but the cursor still moves by its length below.
        if (pitches != "r") {
          std::stringstream chord(pitches);
          std::string pitch;
          // The notes of a chord share one start and length, and the cursor moves once after them:
          // C4+E4+G4:2 adds three notes at the same beat and moves on by 2.
          while (std::getline(chord, pitch, '+')) {
            NoteEvent note = sequenceNote;
            note.line = int(n + 1);
            if (!ParsePitch(pitch, &note.frequency)) return fail("\"" + pitch + "\" is not a pitch (C4, F#3, Bb5, 440hz)");
            // 12 semitones double the frequency and -12 halve it.
            note.frequency *= std::pow(2.0, transpose / 12.0);
            note.toFrequency = note.frequency;
            note.at = cursor;
            note.length = length;
            score->notes.push_back(note);
          }
        }
        cursor += length;
      }
      continue;
    }
    // Any statement other than a '|' line ends the open sequence. Its last bar and its repeats
    // must be settled before the statement is read: sequence would overwrite the repeat count and
    // start, and note would add a note that the repeats then copied too.
    if (inSequence) {
      if (!closeBar(fail)) return false;
      closeSequence();
    }
    inSequence = false;
    double number = 0;
    if (w == "rate") {
      if (words.size() != 2 || !ParseNumber(words[1], &number) || number < 8000 || number > 48000 ||
          number != std::floor(number))
        return fail("rate is a whole number of samples a second, 8000 to 48000");
      score->rate = int(number);
    } else if (w == "channels") {
      if (words.size() != 2 || (words[1] != "1" && words[1] != "2")) return fail("channels is 1 or 2");
      score->channels = words[1] == "1" ? 1 : 2;
    } else if (w == "tempo") {
      if (words.size() != 2 || !ParseNumber(words[1], &number) || number < 10 || number > 600)
        return fail("tempo is 10 to 600 beats a minute");
      score->tempo = number;
    } else if (w == "length") {
      if (words.size() != 2 || !ParseLength(words[1], &number)) return fail("length is a number of beats above 0");
      score->length = number;
      lengthGiven = true;
    } else if (w == "loop") {
      if (words.size() != 1) return fail("loop takes nothing more");
      score->loop = true;
    } else if (w == "peak") {
      if (words.size() != 2 || !ParseNumber(words[1], &number) || number <= 0 || number > 1)
        return fail("peak is above 0 and at most 1");
      score->peak = number;
    } else if (w == "instrument") {
      Instrument in;
      if (!ParseInstrument(words, &in, &reason)) return fail(reason);
      if (instruments.count(in.name)) return fail("the instrument " + in.name + " is defined twice");
      // The index is taken before push_back, while the size is still the new instrument's
      // position.
      instruments[in.name] = score->instruments.size();
      score->instruments.push_back(in);
    } else if (w == "note") {
      if (words.size() < 5) return fail("expected note <at> <length> <pitch> <instrument> [key=value]...");
      NoteEvent note;
      note.line = int(n + 1);
      if (!ParseNumber(words[1], &note.at) || note.at < 0) return fail("the start of a note is a beat from 0 on");
      if (!ParseLength(words[2], &note.length)) return fail("the length of a note is a number of beats above 0");
      if (!ParsePitch(words[3], &note.frequency)) return fail("\"" + words[3] + "\" is not a pitch (C4, F#3, Bb5, 440hz)");
      auto found = instruments.find(words[4]);
      if (found == instruments.end()) return fail("no instrument " + words[4] + " is defined above");
      note.instrument = found->second;
      std::map<std::string, std::string> keys;
      if (!ReadKeys(words, 5, &keys, &reason)) return fail(reason);
      // Without to= the note ends on the pitch it starts on; to= replaces this below.
      note.toFrequency = note.frequency;
      for (const auto& kv : keys) {
        if (kv.first != "to" && kv.first != "volume" && kv.first != "pan") return fail("a note takes no key " + kv.first);
      }
      if (keys.count("to") && !ParsePitch(keys["to"], &note.toFrequency))
        return fail("to=" + keys["to"] + " is not a pitch");
      if (!ReadPlacement(keys, &note.volume, &note.pan, &reason)) return fail(reason);
      score->notes.push_back(note);
    } else if (w == "sequence") {
      if (words.size() < 2) return fail("expected sequence <instrument> [key=value]...");
      auto found = instruments.find(words[1]);
      if (found == instruments.end()) return fail("no instrument " + words[1] + " is defined above");
      std::map<std::string, std::string> keys;
      if (!ReadKeys(words, 2, &keys, &reason)) return fail(reason);
      for (const auto& kv : keys) {
        if (kv.first != "at" && kv.first != "volume" && kv.first != "pan" && kv.first != "transpose" &&
            kv.first != "bar" && kv.first != "repeat")
          return fail("a sequence takes no key " + kv.first);
      }
      // Starts from a fresh NoteEvent so that volume and pan do not carry over from the sequence
      // before.
      sequenceNote = NoteEvent();
      sequenceNote.instrument = found->second;
      if (!ReadPlacement(keys, &sequenceNote.volume, &sequenceNote.pan, &reason)) return fail(reason);
      cursor = 0;
      transpose = 0;
      bar = 0;
      if (keys.count("at") && !(ParseNumber(keys["at"], &cursor) && cursor >= 0)) return fail("at is a beat from 0 on");
      if (keys.count("transpose") && !(ParseNumber(keys["transpose"], &transpose) && std::fabs(transpose) <= 48))
        return fail("transpose is -48 to 48 semitones");
      if (keys.count("bar") && !ParseLength(keys["bar"], &bar)) return fail("bar is a number of beats above 0");
      double times = 1;
      if (keys.count("repeat") && !(ParseNumber(keys["repeat"], &times) && times >= 1 && times <= 1000 &&
                                    times == std::floor(times)))
        return fail("repeat is a whole number from 1 to 1000");
      repeat = int(times);
      // Taken after at= has been read into the cursor, so the span for repeats leaves out the
      // beats before the sequence.
      sequenceStart = cursor;
      sequenceFirstNote = score->notes.size();
      barStart = cursor;
      barLine = 0;
      inSequence = true;
    } else {
      return fail("unknown statement " + w +
                  " (rate channels tempo length loop peak instrument note sequence, or a '|' line)");
    }
  }
  // A sequence that runs to the end of the text has no later statement to close it, so its last
  // bar and repeats are handled here.
  if (inSequence) {
    if (!closeBar(LineError{error, source, int(lines.size())})) return false;
    closeSequence();
  }
  if (score->loop && !lengthGiven) {
    *error = source + ": a loop needs a length";
    return false;
  }
  // Nothing the game plays lasts ten minutes; a longer score is a slip of the pen.
  if (score->Seconds(std::max(score->length, 0.0)) > kLongestSeconds) {
    *error = source + ": the length passes ten minutes";
    return false;
  }
  // Repeats keep the line of the note they were copied from, so the message points at the written
  // note even when only a late repeat runs over.
  for (const NoteEvent& note : score->notes) {
    if (score->Seconds(note.at + note.length) > kLongestSeconds) {
      *error = source + ": line " + std::to_string(note.line) + ": the note ends after ten minutes";
      return false;
    }
  }
  return true;
}
