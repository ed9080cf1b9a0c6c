#include "ai/ai_player.h"

void TAIPlayer::PlanUnits(TBattleSession& /*battle*/) {}
bool TAIPlayer::IsPlanStillValid(int32_t /*record*/, const TBattle& /*battle*/) const { return false; }
