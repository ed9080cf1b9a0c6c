#include "ai/ai_player.h"

void TAIPlayer::UpdateUnitRecords(TBattleSession& /*battle*/) {}
void TAIPlayer::SetUpUnit(const TGameObject& /*object*/, TBattleSession& /*battle*/) {}
void TAIPlayer::ResetCommandedUnits() {}
void TAIPlayer::ScanDoorsAndFields(TBattleSession& /*battle*/) {}
void TAIPlayer::FollowPatrolRoutes(TBattleSession& /*battle*/) {}
void TAIPlayer::ContinueObjectiveMoves(TBattleSession& /*battle*/) {}
