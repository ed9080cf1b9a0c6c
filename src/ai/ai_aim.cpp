#include "ai/ai_player.h"

int32_t TAIPlayer::ChooseAimObject(const Combatant& /*unit*/, const TVector3& /*firePoint*/, const TGameObject& /*target*/, int32_t& /*expectedHitId*/, const TBattle& /*battle*/) { return -1; }
float TAIPlayer::ScoreHit(const Combatant& /*unit*/, int32_t /*hitId*/, const TBattle& /*battle*/) const { return 0.0f; }
const TGameObject* TAIPlayer::PredictHit(const Combatant& /*unit*/, const TVector3& /*firePoint*/, const TGameObject& /*target*/, const TBattle& /*battle*/) const { return nullptr; }
int32_t TAIPlayer::AimBeyondTarget(const Combatant& /*unit*/, const TVector3& /*firePoint*/, const TGameObject& /*target*/, int32_t& /*expectedHitId*/, const TBattle& /*battle*/) const { return -1; }
