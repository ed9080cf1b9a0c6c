#include "ai/ai_player.h"

bool TAIPlayer::HasClearLine(const TGameObject& /*unit*/, const TVector3& /*point*/, float /*raise*/, const TBattle& /*battle*/) const { return false; }
bool TAIPlayer::IsLineOfFireClear(const TVector3& /*from*/, const TVector3& /*to*/, const TGameObject& /*shooter*/, int32_t /*targetId*/, const TBattle& /*battle*/) const { return false; }
bool TAIPlayer::AnyOwnUnitSees(const TVector3& /*point*/, const TBattle& /*battle*/) const { return false; }
int32_t TAIPlayer::CountExploring(const TBattle& /*battle*/) const { return -1; }
int32_t TAIPlayer::CountAttackers(int32_t /*targetId*/, const TBattle& /*battle*/) const { return -1; }
bool TAIPlayer::OtherUnitHeadingTo(const TVector3& /*point*/, const Combatant& /*unit*/, const TBattle& /*battle*/) const { return false; }
int32_t TAIPlayer::CountCoveringUnits(const TVector3& /*aimPoint*/, const TGameObject& /*target*/, const TBattle& /*battle*/) const { return -1; }
float TAIPlayer::Threat(const TVector3& /*point*/, const TBattle& /*battle*/) const { return 0.0f; }
float TAIPlayer::RememberedDanger(const TVector3& /*point*/, const Combatant& /*unit*/, const TBattle& /*battle*/) const { return 0.0f; }
float TAIPlayer::Support(const TVector3& /*point*/, const TBattle& /*battle*/) const { return 0.0f; }
float TAIPlayer::NearestThreatDistance(const Combatant& /*unit*/, const TBattle& /*battle*/) const { return 0.0f; }
void TAIPlayer::NudgeToFreePlace(TVector3& /*point*/, const Combatant& /*unit*/, const TBattle& /*battle*/) const {}
float TAIPlayer::ScoreFiringPosition(const TVector3& /*point*/, const Combatant& /*unit*/, const TSightingRecord& /*record*/, const TBattle& /*battle*/) { return 0.0f; }
bool TAIPlayer::FindFiringPosition(const Combatant& /*unit*/, const TSightingRecord& /*record*/, TVector3& /*point*/, const TBattle& /*battle*/) { return false; }
float TAIPlayer::ScoreRefuge(TVector3& /*point*/, const Combatant& /*unit*/, int32_t /*startNode*/, const TBattle& /*battle*/) { return 0.0f; }
void TAIPlayer::FindRetreatPoint(TVector3& /*point*/, const Combatant& /*unit*/, const TBattle& /*battle*/) {}
