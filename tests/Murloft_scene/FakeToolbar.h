// A toolbar for the scene's tests that keeps its entries as the bar does: one entry per key with a
// count, merged picture sizes, the fade-in, shown, found, fade-out and pulse states, display slots
// given by the visible slots at each Update, and the removal rule that fades the last entry out.
// It draws nothing; its calls are noted as lines of text.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "CToolbar.h"

class FakeToolbar : public CToolbar {
 public:
  enum State { kFadeIn = 0, kShown = 1, kFound = 2, kFadeOut = 3, kPulse = 4 };
  struct Entry {
    INT key;
    WORD level;
    WORD layer;
    INT count;
    bool shown;
    DWORD state;
    float progress;
    float image[2];
  };

  using CToolbar::CToolbar;

  HRESULT SetMode(DWORD m) override {
    Note("SetMode " + std::to_string(m));
    mode = m;
    return setModeResult;
  }
  void AddObject(INT key, WORD level, WORD layer, const float* imageSize, bool fadeIn) override {
    Note("AddObject " + std::to_string(key) + " " + std::to_string(level) + " " + std::to_string(layer) +
         " " + std::to_string(int(imageSize[0])) + "x" + std::to_string(int(imageSize[1])) + " " +
         std::to_string(int(fadeIn)));
    if (Entry* e = Find(key)) {
      e->image[0] = std::max(e->image[0], imageSize[0]);
      e->image[1] = std::max(e->image[1], imageSize[1]);
      ++e->count;
      return;
    }
    entries.push_back(Entry{key,
                            level,
                            layer,
                            1,
                            false,
                            fadeIn ? DWORD(kFadeIn) : DWORD(kShown),
                            0.0f,
                            {imageSize[0], imageSize[1]}});
  }
  bool RemoveObject(INT key, WORD level, WORD layer, bool animate) override {
    Note("RemoveObject " + std::to_string(key) + " " + std::to_string(level) + " " + std::to_string(layer) +
         " " + std::to_string(int(animate)));
    const size_t n = barVisible ? 2 : std::min<size_t>(entries.size(), 2);
    Entry* e = Find(key);
    if (!e) return false;
    if (e->count > 0 && --e->count == 0) {
      if (!animate || n < 2) {
        entries.erase(entries.begin() + (e - entries.data()));
        return entries.empty();
      }
      e->state = mode == 1 ? kFadeOut : kFound;
      e->progress = 1.0f;
      if (entries.size() == 1) return true;
    }
    return false;
  }
  void HighlightObject(INT key, WORD, WORD) override {
    Note("HighlightObject " + std::to_string(key));
    if (Entry* e = Find(key)) {
      e->state = kPulse;
      e->progress = 1.0f;
    }
  }
  bool IsObjectShown(INT key, WORD, WORD) override {
    const Entry* e = Find(key);
    return e && e->shown;
  }
  INT GetRemainingCount() override {
    INT sum = 0;
    for (const Entry& e : entries) sum += e.count;
    return sum;
  }
  bool IsEmpty(bool allowLastFading) override {
    return entries.empty() || (allowLastFading && entries.size() == 1 && entries[0].state == kFadeOut);
  }
  void Clear() override {
    Note("Clear");
    entries.clear();
  }
  void ResetScroll() override { Note("ResetScroll"); }
  void SetVisibleSlots(DWORD slots) override { visibleSlots = slots; }
  void SetSpeedFactor(float factor) override { speedFactor = factor; }
  void SetCentered(bool c) override { centered = c; }
  void SetBarVisible(bool v) override { barVisible = v; }
  DWORD GetLiveCount() override { return liveCount; }

  // The item pass: the first visibleSlots entries get a slot; the states move on at 0.1 per tick
  // times the speed factor (a pulse without it); a faded-out entry goes.
  void Update() override {
    const float dt = float(frameFactor);
    liveCount = 0;
    DWORD placed = 0;
    for (size_t i = 0; i < entries.size();) {
      Entry& e = entries[i];
      if (placed < visibleSlots) e.shown = true;
      if (!e.shown) {
        ++i;
        continue;
      }
      bool keep = true;
      switch (e.state) {
        case kFadeIn:
          e.progress += dt * speedFactor * 0.1f;
          if (e.progress > 1.0f) {
            e.state = kShown;
            e.progress = 1.0f;
          }
          ++liveCount;
          break;
        case kShown:
          ++liveCount;
          break;
        case kFound:
          e.progress -= dt * speedFactor * 0.1f;
          if (e.progress < 0.0f) {
            e.state = kFadeOut;
            e.progress = 1.0f;
          }
          break;
        case kFadeOut:
          e.progress -= dt * speedFactor * 0.1f;
          keep = e.progress >= 0.0f;
          break;
        default:
          e.progress -= dt * 0.1f;
          if (e.progress < 0.0f) {
            e.state = kShown;
            e.progress = 1.0f;
          }
          ++liveCount;
          break;
      }
      if (!keep) {
        entries.erase(entries.begin() + i);
        continue;
      }
      ++placed;
      ++i;
    }
  }

  Entry* Find(INT key) {
    for (Entry& e : entries)
      if (e.key == key) return &e;
    return nullptr;
  }
  // The keys in list order, with their counts ("10x2").
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const Entry& e : entries) keys.push_back(std::to_string(e.key) + "x" + std::to_string(e.count));
    return keys;
  }
  std::vector<std::string> TakeCalls() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }

  std::vector<Entry> entries;
  std::vector<std::string> calls;
  DWORD mode = 2;
  DWORD visibleSlots = 0;
  float speedFactor = 1.0f;
  bool centered = false;
  bool barVisible = true;
  DWORD liveCount = 0;
  HRESULT setModeResult = 0;
  double frameFactor = 1.0;

 private:
  void Note(const std::string& call) { calls.push_back(call); }
};
