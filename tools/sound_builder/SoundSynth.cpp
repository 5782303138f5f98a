/*
 * Turns the notes of a score into samples in two passes. MixScore hands the notes in turn to
 * RenderNote, which runs one or two Voice oscillators through the Svf filter and the Envelope and
 * adds the result to one shared mix of doubles; RenderScore then fades, measures and scales that
 * mix. Voices and filters live for a single note and carry their phase and state from sample to
 * sample, so samples must be made in order from the note's start. Scaling comes last because the
 * loudest sample is known only once the notes are summed.
 */
#include "SoundSynth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSilence = 0.001;  // -60 dB: a release has ended
constexpr double kEndFade = 0.005;  // seconds

class Noise {
 public:
  explicit Noise(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  // Uniform in [-1, 1).
  double Next() {
    // Steps a counter and scrambles a copy of it (SplitMix64), so equal seeds give equal noise and
    // neighbouring seeds give unrelated noise.
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return double(z >> 11) / double(1ull << 52) - 1.0;
  }

 private:
  uint64_t m_state;
};

// The correction that takes the step out of a naive saw or square (t the phase in [0, 1), dt the
// phase step).
double PolyBlep(double t, double dt) {
  // Just after the step the result runs from -1 to 0, just before it from 0 to 1. A saw at phase 0
  // is thus -1 - (-1) = 0 and at the end of its cycle 1 - 1 = 0, so both sides meet.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// A state-variable filter (trapezoidal), stable for every cutoff below half the rate.
class Svf {
 public:
  double Run(double in, double cutoff, double resonance, double rate, FilterMode mode) {
    // The cap at 0.45 of the rate keeps tan() away from its pole at half the rate. The
    // coefficients are worked out per sample because the cutoff may sweep.
    const double g = std::tan(kPi * std::min(cutoff, rate * 0.45) / rate);
    const double k = 1.0 / std::max(resonance, 0.05);
    const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    const double v3 = in - m_ic2;
    const double v1 = a1 * m_ic1 + a2 * v3;
    const double v2 = m_ic2 + a2 * m_ic1 + a3 * v3;
    m_ic1 = 2 * v1 - m_ic1;
    m_ic2 = 2 * v2 - m_ic2;
    switch (mode) {
      case FilterMode::kLow: return v2;
      case FilterMode::kBand: return v1;
      case FilterMode::kHigh: return in - k * v1 - v2;
      default: return in;
    }
  }

 private:
  double m_ic1 = 0, m_ic2 = 0;
};

// The envelope level t seconds into a note held for gate seconds; negative once it has ended.
double Envelope(const Instrument& in, double t, double gate) {
  auto held = [&](double u) {
    if (u < in.attack) return u / in.attack;
    const double d = u - in.attack;
    return in.sustain + (1.0 - in.sustain) * (in.decay > 0 ? std::exp(-d / in.decay) : 0.0);
  };
  if (t < gate) return held(t);
  // The release starts from the level reached at the gate, so a note let go during its attack does
  // not jump.
  const double level = held(gate);
  const double r = t - gate;
  if (in.release <= 0) return -1;
  // exp(-6.9) is about 0.001, so a release from full level ends after about release seconds, and
  // from a lower level sooner.
  const double v = level * std::exp(-6.9 * r / in.release);
  return v < kSilence ? -1 : v;
}

// One voice of a note: the oscillator at the given detune.
class Voice {
 public:
  Voice(const Instrument& in, const NoteEvent& note, int rate, double detune, uint64_t seed)
      : m_in(in), m_rate(rate), m_detune(std::pow(2.0, detune / 1200.0)), m_noise(seed) {
    if (in.wave == Wave::kPluck) {
      // The string holds one period: 440 Hz at 22050 samples a second gives 50. Its length is
      // fixed here, so glides and vibrato do not bend a pluck.
      const size_t period = size_t(std::max(2.0, std::round(rate / (note.frequency * m_detune))));
      m_string.resize(period);
      // A soft pluck: the first excitation is noise smoothed once.
      double last = 0;
      for (double& s : m_string) {
        const double v = m_noise.Next();
        s = 0.5 * (v + last);
        last = v;
      }
      const double decay = std::max(in.decay, 0.01);
      m_loss = std::exp(std::log(kSilence) / (decay * rate));
    }
  }

  // The sample at time t (seconds) from the note's start, with the frequency of that moment.
  double Next(double t, double frequency) {
    const double f = frequency * m_detune;
    const double dt = f / m_rate;
    double out = 0;
    switch (m_in.wave) {
      case Wave::kSine: out = std::sin(2 * kPi * m_phase); break;
      case Wave::kTriangle: out = 1.0 - 4.0 * std::fabs(m_phase - 0.5); break;
      case Wave::kSaw: out = 2.0 * m_phase - 1.0 - PolyBlep(m_phase, dt); break;
      case Wave::kSquare: {
        // The falling edge lies at phase duty; shifted by 1 - duty it comes to 0, where PolyBlep
        // expects a step.
        double second = m_phase + (1.0 - m_in.duty);
        second -= std::floor(second);
        out = (m_phase < m_in.duty ? 1.0 : -1.0) + PolyBlep(m_phase, dt) - PolyBlep(second, dt);
        break;
      }
      case Wave::kNoise: out = m_noise.Next(); break;
      case Wave::kHat: {
        const double n = m_noise.Next();
        out = n - m_last;
        m_last = n;
        break;
      }
      case Wave::kPluck: {
        const size_t next = (m_index + 1) % m_string.size();
        out = m_string[m_index];
        m_string[m_index] = 0.5 * (m_string[m_index] + m_string[next]) * m_loss;
        m_index = next;
        break;
      }
      case Wave::kFm: {
        const double depth = m_in.index * std::exp(-t / std::max(m_in.decay, 0.01));
        out = std::sin(2 * kPi * m_phase + depth * std::sin(2 * kPi * m_modPhase));
        // The modulator keeps a phase of its own: m_phase times a ratio such as 1.5 would jump
        // whenever m_phase wraps.
        m_modPhase += dt * m_in.ratio;
        m_modPhase -= std::floor(m_modPhase);
        break;
      }
      case Wave::kOrgan: {
        double sum = 0, total = 0;
        for (size_t h = 0; h < m_in.harmonics.size(); ++h) {
          // Harmonics near half the rate would alias: at 3000 Hz and 22050 samples a second the
          // limit is 9922.5, so the third (9000) sounds and the fourth does not. The total counts
          // just those that sound.
          if (f * double(h + 1) >= m_rate * 0.45) break;
          sum += m_in.harmonics[h] * std::sin(2 * kPi * m_phase * double(h + 1));
          total += std::fabs(m_in.harmonics[h]);
        }
        out = total > 0 ? sum / total : 0;
        break;
      }
      case Wave::kKick: out = std::sin(2 * kPi * m_phase); break;
    }
    m_phase += dt;
    m_phase -= std::floor(m_phase);
    return out;
  }

 private:
  const Instrument& m_in;
  int m_rate;
  double m_detune;
  Noise m_noise;
  double m_phase = 0, m_modPhase = 0, m_last = 0;
  std::vector<double> m_string;
  size_t m_index = 0;
  double m_loss = 1;
};

// Adds one note to the mix (interleaved, frames long; a loop wraps, a sound grows).
void RenderNote(const Score& score, const NoteEvent& note, size_t ordinal, std::vector<double>* mix, size_t frames) {
  const Instrument& in = score.instruments[note.instrument];
  const int rate = score.rate;
  const double gate = score.Seconds(note.length);
  const size_t start = size_t(std::llround(score.Seconds(note.at) * rate));
  // The ordinal keeps notes that share a line from playing the same noise.
  const uint64_t seed = uint64_t(note.line) * 1000003ull + ordinal;
  Voice a(in, note, rate, 0, seed);
  Voice b(in, note, rate, in.detuneCents, seed + 7);
  const bool twoVoices = in.detuneCents != 0;
  Svf filter;
  // Pan -1, 0 and 1 give angles of 0, 45 and 90 degrees. Times sqrt(2), the centre has a gain of 1
  // on both sides and a hard side 1.41, at equal power throughout.
  const double panAngle = (note.pan + 1) * kPi / 4;
  const double gains[2] = {std::cos(panAngle) * std::sqrt(2.0), std::sin(panAngle) * std::sqrt(2.0)};
  const int channels = score.channels;
  const double glide = note.toFrequency / note.frequency;
  // Far enough for the longest release; the envelope says when the note has ended.
  const size_t limit = size_t((gate + in.release * 2 + 0.05 + (in.wave == Wave::kPluck ? in.decay : 0)) * rate) + 1;
  for (size_t i = 0; i < limit; ++i) {
    const double t = double(i) / rate;
    double env = Envelope(in, t, gate);
    if (env < 0) break;
    if (in.wave == Wave::kPluck && t > gate + in.release) break;
    // Glides by equal ratios: from 220 to 880 Hz the middle of the note is at 440. After the gate
    // the target pitch holds through the release.
    double f = note.frequency * std::pow(glide, std::min(t / gate, 1.0));
    if (in.wave == Wave::kKick) f *= std::pow(2.0, in.drop / 12.0 * std::exp(-t / std::max(in.dropTime, 0.001)));
    if (in.vibratoCents > 0) {
      // The vibrato comes in over the first tenth of a second.
      const double depth = in.vibratoCents * std::min(t / 0.1, 1.0);
      f *= std::pow(2.0, depth / 1200.0 * std::sin(2 * kPi * in.vibratoRate * t));
    }
    double v = a.Next(t, f);
    if (twoVoices) v = 0.5 * (v + b.Next(t, f));
    if (in.filter != FilterMode::kNone) {
      const double cutoff = in.cutoffStart * std::pow(in.cutoffEnd / in.cutoffStart, std::min(t / std::max(gate, 1e-6), 1.0));
      v = filter.Run(v, cutoff, in.resonance, rate, in.filter);
    }
    v *= env * in.volume * note.volume;
    size_t frame = start + i;
    if (score.loop) {
      // A tail past the end is added from the start again, as often as needed. The modulus needs
      // frames above 0, which MixScore sees to.
      frame %= frames;
    } else if (frame >= mix->size() / size_t(channels)) {
      mix->resize((frame + 1) * size_t(channels), 0.0);
    }
    if (channels == 1) {
      (*mix)[frame] += v;
    } else {
      (*mix)[frame * 2] += v * gains[0];
      (*mix)[frame * 2 + 1] += v * gains[1];
    }
  }
}

}  // namespace

std::vector<double> MixScore(const Score& score) {
  const size_t channels = size_t(score.channels);
  // Length 64 at tempo 96 is 40 seconds, or 882000 frames at 22050; without a length the mix
  // starts empty and RenderNote lets it grow.
  size_t frames = score.length > 0 ? size_t(std::llround(score.Seconds(score.length) * score.rate)) : 0;
  if (score.loop && frames == 0) frames = 1;
  std::vector<double> mix(frames * channels, 0.0);
  for (size_t n = 0; n < score.notes.size(); ++n) RenderNote(score, score.notes[n], n, &mix, frames);
  // A length shorter than the notes cuts the sound there.
  if (!score.loop && score.length > 0) mix.resize(frames * channels, 0.0);
  return mix;
}

std::vector<int16_t> RenderScore(const Score& score) {
  std::vector<double> mix = MixScore(score);
  const size_t channels = size_t(score.channels);
  const size_t frames = mix.size() / channels;
  if (!score.loop) {
    // The fade comes before the peak is measured, so the final loudest sample still reaches the
    // peak. The very last frame gets gain 0; a sound shorter than the fade is faded over its whole
    // length.
    const size_t fade = std::min(frames, size_t(kEndFade * score.rate));
    for (size_t i = 0; i < fade; ++i) {
      const double g = double(i) / double(fade);
      for (size_t c = 0; c < channels; ++c) mix[(frames - 1 - i) * channels + c] *= g;
    }
  }
  double loudest = 0;
  for (double v : mix) loudest = std::max(loudest, std::fabs(v));
  const double scale = loudest > 0 ? score.peak * 32767.0 / loudest : 0;
  std::vector<int16_t> pcm(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) {
    const double v = std::round(mix[i] * scale);
    pcm[i] = int16_t(std::max(-32767.0, std::min(32767.0, v)));
  }
  return pcm;
}
