#include "ai/ai_player.h"

void TAIPlayer::CmdMove(int32_t /*record*/, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {}
void TAIPlayer::CmdPatrol(int32_t /*record*/, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {}
void TAIPlayer::CmdSightingReaction(int32_t /*record*/, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {}
void TAIPlayer::CmdCombatReaction(int32_t /*record*/, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {}
void TAIPlayer::CmdDeactivate(int32_t /*record*/, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {}
void TAIPlayer::CmdActivate(int32_t /*record*/, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {}
void TAIPlayer::CmdFire(int32_t /*record*/, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {}
void TAIPlayer::CmdOpportunityFire(int32_t /*record*/, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {}
void TAIPlayer::CmdTerrainFire(int32_t /*record*/, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {}
void TAIPlayer::CmdHold(int32_t /*record*/, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {}
void TAIPlayer::CmdResupply(int32_t /*record*/, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {}
void TAIPlayer::CmdLay(int32_t /*record*/, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {}
void TAIPlayer::CmdEat(int32_t /*record*/, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {}
void TAIPlayer::CmdExplode(int32_t /*record*/, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {}
void TAIPlayer::CmdShieldOn(int32_t /*record*/, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {}
void TAIPlayer::CmdShieldOff(int32_t /*record*/, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {}
void TAIPlayer::CmdMoveObjective(int32_t /*record*/, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {}
void TAIPlayer::CmdRelease(int32_t /*record*/, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {}
void TAIPlayer::SetUnitState(int32_t /*record*/, int32_t /*state*/) {}
void TAIPlayer::MoveAlongNodePath(int32_t /*unitId*/, const TVector3& /*target*/, TBattleSession& /*battle*/, bool /*direct*/) {}
void TAIPlayer::StepTo(int32_t /*unitId*/, const TVector3& /*point*/, TBattleSession& /*battle*/) {}
