#include "ai/ai_player.h"

void TAIPlayer::AssignOrders(TBattleSession& /*battle*/) {}
bool TAIPlayer::SidestepAfterShot(const Combatant& /*unit*/, const TGameObject& /*target*/, const TVector3& /*firePoint*/, TBattleSession& /*battle*/) { return false; }
