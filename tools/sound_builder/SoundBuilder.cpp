/*
 * Turns a sound plan into WAV files and a binary list of the numbered sounds. BuildSounds drives
 * the work: it reads the plan, has ParseSoundPlan check it and split it into sounds and music,
 * then takes each score through ParseScore, RenderScore and EncodeWave before writing its file.
 * EncodeSoundList packs the names last, so a score that fails leaves the list unwritten. A sound's
 * place in the plan is its number in the list, which is why the parser insists on order. The first
 * failure stops the run with its reason in error.
 */
#include "SoundBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "SoundScore.h"
#include "SoundSynth.h"
#include "SourceText.h"
#include "WaveFile.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  return s;
}

// Takes 0x21 to 0x7E only, so spaces and control characters fail too. EncodeSoundList widens each
// byte of a name to one 16-bit character, which gives the right text only for ASCII.
bool IsPlainAscii(const std::string& s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E) return false;
  }
  return true;
}

// Low byte first whatever the machine's own order: 12 becomes 0C 00 00 00.
void Put32(Bytes* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

// pcm must not be empty, since the mean divides by its size; BuildSounds turns an empty render
// away first. The size counts the samples of both channels, so 44,100 samples in stereo at 22,050
// Hz are 1.00 s.
std::string Describe(const std::string& file, const std::vector<int16_t>& pcm, const Score& score) {
  double peak = 0, energy = 0;
  for (int16_t v : pcm) {
    peak = std::max(peak, std::fabs(double(v)));
    energy += double(v) * double(v);
  }
  const double rms = std::sqrt(energy / double(pcm.size()));
  // Full scale, 32767, is 0 dBFS and half of it about -6.0; silence has no logarithm and prints as
  // -999.0.
  auto db = [](double v) { return v > 0 ? 20 * std::log10(v / 32767.0) : -999.0; };
  char line[256];
  std::snprintf(line, sizeof line, "%-28s %6.2f s  %5d Hz %s  peak %6.1f dBFS  rms %6.1f dBFS%s\n", file.c_str(),
                double(pcm.size()) / score.channels / score.rate, score.rate, score.channels == 2 ? "stereo" : "mono  ",
                db(peak), db(rms), score.loop ? "  loop" : "");
  return line;
}

}  // namespace

bool ParseSoundPlan(const std::string& text, const std::string& source, SoundPlan* plan, std::string* error) {
  *plan = SoundPlan();
  // Lower-case file name to plan line, shared by sounds and music: where the file system ignores
  // case, Hit.wav and hit.wav are one file and the second would replace the first.
  std::map<std::string, int> seen;
  const std::vector<std::string> lines = SourceLines(text);
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string lead = source + ": line " + std::to_string(n + 1) + ": ";
    std::vector<std::string> words;
    std::string reason;
    if (!SplitSourceLine(lines[n], &words, &reason)) {
      *error = lead + reason;
      return false;
    }
    if (words.empty()) continue;
    PlannedSound entry;
    entry.line = int(n + 1);
    if (words[0] == "sound" && words.size() == 4) {
      double index = 0;
      // The index must equal the count so far, so the first sound is 0, and a gap, a repeat or a
      // fraction such as 1.5 is refused.
      if (!ParseNumber(words[1], &index) || index != double(plan->sounds.size())) {
        *error = lead + "the next sound is number " + std::to_string(plan->sounds.size()) + ", not " + words[1];
        return false;
      }
      entry.file = words[2];
      entry.score = words[3];
    } else if (words[0] == "music" && words.size() == 3) {
      entry.file = words[1];
      entry.score = words[2];
    } else {
      *error = lead + "expected sound <index> <file> <score> or music <file> <score>";
      return false;
    }
    // The size test must come before substr, which throws on a name shorter than four characters;
    // five leaves at least one character before .wav.
    if (!IsSafeRelativeName(entry.file) || !IsPlainAscii(entry.file) || entry.file.size() < 5 ||
        Lower(entry.file.substr(entry.file.size() - 4)) != ".wav") {
      *error = lead + "\"" + entry.file + "\" is not a .wav path of plain ASCII inside the data folder";
      return false;
    }
    if (!IsSafeRelativeName(entry.score)) {
      *error = lead + "\"" + entry.score + "\" is not a score file beside the plan";
      return false;
    }
    auto found = seen.find(Lower(entry.file));
    if (found != seen.end()) {
      *error = lead + entry.file + " is already made on line " + std::to_string(found->second);
      return false;
    }
    seen[Lower(entry.file)] = entry.line;
    (words[0] == "sound" ? plan->sounds : plan->music).push_back(entry);
  }
  return true;
}

bool EncodeSoundList(const std::vector<std::string>& names, Bytes* bytes, std::string* error) {
  std::vector<uint16_t> text, offsets;
  for (const std::string& name : names) {
    // Tests where a name starts, not where it ends: an offset of 65,535 still fits.
    if (text.size() > 0xFFFF) {
      *error = "the sound names do not fit the list's 16-bit offsets";
      return false;
    }
    offsets.push_back(uint16_t(text.size()));
    for (char c : name) text.push_back(uint16_t(static_cast<unsigned char>(c)));
    text.push_back(0);
  }
  if (names.size() > 0xFFFF) {
    *error = "a sound list holds at most 65,535 sounds";
    return false;
  }
  // bytes is changed only once the checks have passed. Two names of five characters make 12
  // characters with their zeros, at offsets 0 and 6: a 10-byte header, 24 bytes of text and 4 of
  // offsets.
  bytes->clear();
  bytes->push_back(2);
  Put32(bytes, uint32_t(text.size()));
  bytes->push_back(2);
  Put32(bytes, uint32_t(offsets.size()));
  for (uint16_t c : text) {
    bytes->push_back(uint8_t(c));
    bytes->push_back(uint8_t(c >> 8));
  }
  for (uint16_t o : offsets) {
    bytes->push_back(uint8_t(o));
    bytes->push_back(uint8_t(o >> 8));
  }
  return true;
}

bool BuildSounds(const std::string& planFile, const std::string& dataFolder, const std::string& listFile,
                 std::string* error, std::string* report) {
  namespace fs = std::filesystem;
  Bytes planBytes;
  if (!ReadWholeFile(planFile, &planBytes, error)) return false;
  SoundPlan plan;
  if (!ParseSoundPlan(std::string(planBytes.begin(), planBytes.end()), planFile, &plan, error)) return false;
  const fs::path folder = fs::path(planFile).parent_path();
  // Numbered sounds are rendered before music. A failure on the way leaves the WAV files already
  // written in place.
  std::vector<PlannedSound> all = plan.sounds;
  all.insert(all.end(), plan.music.begin(), plan.music.end());
  for (const PlannedSound& s : all) {
    const std::string scorePath = (folder / s.score).string();
    Bytes scoreBytes;
    // The plan names the score, so a read error is given the plan's line; ParseScore reports
    // against scorePath instead.
    if (!ReadWholeFile(scorePath, &scoreBytes, error)) {
      *error = planFile + ": line " + std::to_string(s.line) + ": " + *error;
      return false;
    }
    Score score;
    if (!ParseScore(std::string(scoreBytes.begin(), scoreBytes.end()), scorePath, &score, error)) return false;
    const std::vector<int16_t> pcm = RenderScore(score);
    if (pcm.empty()) {
      *error = scorePath + ": the score holds no sound";
      return false;
    }
    const fs::path out = fs::path(dataFolder) / s.file;
    std::error_code ec;
    fs::create_directories(out.parent_path(), ec);
    if (ec) {
      *error = "cannot create " + out.parent_path().string() + ": " + ec.message();
      return false;
    }
    if (!WriteFileReplacing(out.string(), EncodeWave(pcm, score.channels, score.rate), error)) return false;
    if (report) *report += Describe(s.file, pcm, score);
  }
  std::vector<std::string> names;
  for (const PlannedSound& s : plan.sounds) names.push_back(s.file);
  Bytes list;
  if (!EncodeSoundList(names, &list, error)) return false;
  std::error_code ec;
  // ec is not looked at here; the write below decides the result.
  fs::create_directories(fs::path(listFile).parent_path(), ec);
  return WriteFileReplacing(listFile, list, error);
}
