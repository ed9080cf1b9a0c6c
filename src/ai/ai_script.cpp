#include "ai/ai_player.h"

void TAIPlayer::RunInstructions(TBattleSession& /*battle*/) {}
void TAIPlayer::ExecuteCommand(const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {}
void TAIPlayer::ExecuteDeployLine(const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {}
bool TAIPlayer::ParseTurnField(const std::string& /*field*/, const std::vector<std::string>& /*fields*/) { return false; }
bool TAIPlayer::ParseIdField(const std::string& /*field*/, const std::vector<std::string>& /*fields*/) { return false; }
bool TAIPlayer::ParsePositionField(const std::string& /*field*/, const std::vector<std::string>& /*fields*/) { return false; }
bool TAIPlayer::ParseSightingCode(const std::string& /*field*/, const std::vector<std::string>& /*fields*/) { return false; }
bool TAIPlayer::ParseCombatCode(const std::string& /*field*/, const std::vector<std::string>& /*fields*/) { return false; }
bool TAIPlayer::ParseNumberField(const std::string& /*field*/, const std::vector<std::string>& /*fields*/) { return false; }
bool TAIPlayer::ParseDifficultyField(const std::string& /*field*/, const std::vector<std::string>& /*fields*/) { return false; }
bool TAIPlayer::ParseUnitTypeField(const std::string& /*field*/, const std::vector<std::string>& /*fields*/, const TBattle& /*battle*/) { return false; }
int32_t TAIPlayer::ParseCount(const std::string& /*field*/, const std::vector<std::string>& /*fields*/) { return -1; }
void TAIPlayer::ReportAIScriptError(const std::string& /*message*/, const std::vector<std::string>& /*fields*/) {}
