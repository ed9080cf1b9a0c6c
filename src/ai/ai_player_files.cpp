#include "ai/ai_player.h"

void TAIPlayer::LoadMission(const std::string& /*scenarioFile*/, const std::string& /*folder*/) {}
void TAIPlayer::LoadScenarioConfig(const std::string& /*path*/) {}
void TAIPlayer::LoadPatrolRoutes() {}
void TAIPlayer::LoadGroups() {}
bool TAIPlayer::LoadState() { return false; }
bool TAIPlayer::SaveState() const { return false; }
void TAIPlayer::Clear() {}
bool TAIPlayer::ReadStateBody(TDataStream& /*stream*/, float /*version*/) { return false; }
void TAIPlayer::WriteStateBody(TDataStream& /*stream*/) const {}
bool TAIPlayer::LoadPointLists(const std::string& /*path*/) { return false; }
