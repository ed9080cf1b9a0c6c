// A random source for the computer opponent that answers from a script, so
// that a test can pin a score, and counts what was drawn. When a script runs
// out it answers 0.
#pragma once

#include <cstdint>
#include <deque>

#include "ai/ai_player.h"

class TScriptedAIRandom : public TAIRandomSource {
 public:
  TScriptedAIRandom(std::deque<int32_t> ints, std::deque<float> floats)
      : ints_(std::move(ints)), floats_(std::move(floats)) {}

  int32_t Int(int32_t n) override {
    ++intDraws;
    lastIntBound = n;
    if (ints_.empty()) return 0;
    const int32_t value = ints_.front();
    ints_.pop_front();
    return value;
  }
  float Float(float f) override {
    ++floatDraws;
    lastFloatBound = f;
    if (floats_.empty()) return 0.0f;
    const float value = floats_.front();
    floats_.pop_front();
    return value;
  }

  int32_t intDraws = 0;
  int32_t floatDraws = 0;
  int32_t lastIntBound = -1;
  float lastFloatBound = -1.0f;

 private:
  std::deque<int32_t> ints_;
  std::deque<float> floats_;
};
