// A game mode that holds only a difficulty level, as the single-player
// mode does, for the computer opponent's level filter.
#pragma once

#include <cstdint>

#include "session/game_mode.h"

namespace ai_test {

class TLevelMode : public TGameMode {
 public:
  explicit TLevelMode(int32_t level) : level_(level) {}
  void Update() override {}
  void Enter() override {}
  int GetModeNumber() const override { return 6; }
  int32_t GetCurrentModeData() const override { return level_; }

 private:
  int32_t level_;
};

}  // namespace ai_test
