// Rows bound to the battle session shown when the screen was made: the
// selected unit's texts and reactions, the game record's texts and
// scores, the view toggles and the concession.
#include <string>

#include "app/string_table.h"
#include "app/text_utils.h"
#include "screens/commands/command_rows.h"
#include "screens/rounds_text.h"
#include "session/battle_session.h"
#include "sim/game_record.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/map.h"
#include "world/weapon.h"

namespace {

using namespace command_rows;

TBattleSession* Session(const TCommandTargets& targets) { return targets.session; }

// The selected unit's sighting code: 0 "continue", 1 "halt", 2 "retreat";
// 0 without a selected unit or reaction entry.
int32_t SightingCode(TBattleSession* session) {
  if (session->SelectedHasSightingCode("halt")) return 1;
  if (session->SelectedHasSightingCode("retreat")) return 2;
  return 0;
}

// The selected unit's combat policy: "HoldFire" 0, "FireAtWill" 1,
// "Pursue" 2, "Retreat" 3; 0 without a selected unit or reaction entry.
int32_t CombatCode(TBattleSession* session) {
  static const char* const kPolicies[] = {"FireAtWill", "Pursue", "Retreat"};
  for (int32_t code = 0; code < 3; ++code) {
    if (session->SelectedHasCombatPolicy(kPolicies[code])) return code + 1;
  }
  return 0;
}

// The selected unit's weapon as ammunition left "/" its most, marked when
// low; empty without a selected armed unit.
std::string AmmoText(TBattleSession* session) {
  const Combatant* unit = session->GetCombatantList().GetSelected();
  if (unit == nullptr || unit->GetWeapon() == nullptr) return std::string();
  return RoundsFigure(*unit->GetWeapon());
}

std::string ForceText(TBattleSession* session) { return IntToString(session->GetScenarioForcePoints()); }

// The score line of the side: its player's name (the language's "Player 1"
// or "Player 2" when the record names none), ": " and the score in whole
// points.
std::string ScoreLine(TBattleSession* session, int32_t side) {
  const TGameRecord& record = session->GetGameRecord();
  std::string name = side == record.GetPlayerNumber() ? record.GetPlayerName() : record.GetOpponentName();
  if (name.empty()) {
    TStringTable* table = GetStringTable();
    table->EnsureSection("Interface");
    name = table->TranslateIn("Interface", side == 0 ? "@318" : "@319");
  }
  return name + ": " + FloatToString(record.GetScore(side), 0);
}

std::string OneScoreText(TBattleSession* session) { return ScoreLine(session, 0); }
std::string TwoScoreText(TBattleSession* session) { return ScoreLine(session, 1); }

std::string ScenarioText(TBattleSession* session) { return session->GetGameRecord().ScenarioTypeText(); }

void ToggleFeatureView(TBattleSession* session) { session->GetMap().ToggleObjects(); }

int32_t Concede(TBattleSession* session, bool concede) {
  session->Concede(concede);
  return 0;
}

}  // namespace

void AddSessionRows(TCommandRows& rows) {
  rows["GetCombatReaction"] = ArgumentRow<bool, std::string>(Session, &TBattleSession::SelectedCombatPolicyIs);
  rows["GetSightingReaction"] = ArgumentRow<bool, std::string>(Session, &TBattleSession::SelectedSightingCodeIs);
  rows["SelectedType"] = ResultRow<int32_t>(Session, &TBattleSession::SelectedObjectTypeIndex);
  rows["SelectedText"] = ResultRow<std::string>(Session, &TBattleSession::SelectedTypeText);
  rows["HealthText"] = ResultRow<std::string>(Session, &TBattleSession::SelectedHealthText);
  rows["AmmoText"] = ResultRow<std::string>(Session, AmmoText);
  rows["OneScoreText"] = ResultRow<std::string>(Session, OneScoreText);
  rows["TwoScoreText"] = ResultRow<std::string>(Session, TwoScoreText);
  rows["ScenarioText"] = ResultRow<std::string>(Session, ScenarioText);
  rows["SetSighting"] = ResultRow<int32_t>(Session, SightingCode);
  rows["SetCombat"] = ResultRow<int32_t>(Session, CombatCode);
  rows["ForceText"] = ResultRow<std::string>(Session, ForceText);
  rows["GetMapName"] = ResultRow<std::string>(Session, &TBattleSession::GetMapName);
  rows["PlayerText"] = ResultRow<std::string>(Session, &TBattleSession::PlayerText);
  rows["HandOverText"] = ResultRow<std::string>(Session, &TBattleSession::HandOverText);
  rows["ResultText"] = ResultRow<std::string>(Session, &TBattleSession::ResultText);
  rows["ReasonText"] = ResultRow<std::string>(Session, &TBattleSession::ReasonText);
  rows["ToggleWallView"] = CallbackRow(Session, &TBattleSession::ToggleWallView);
  rows["ToggleFeatureView"] = CallbackRow(Session, ToggleFeatureView);
  rows["Scale"] = ArgumentRow<int32_t, float>(Session, &TBattleSession::Scale);
  rows["Concede"] = ArgumentRow<int32_t, bool>(Session, Concede);
  rows["CanCommitSuicide"] = ResultRow<bool>(Session, &TBattleSession::CanCommitSuicide);
  rows["CanLayEgg"] = ResultRow<bool>(Session, &TBattleSession::CanLayEgg);
  rows["CanEat"] = ResultRow<bool>(Session, &TBattleSession::CanEat);
  rows["FoodText"] = ResultRow<std::string>(Session, &TBattleSession::FoodText);
  rows["OutOfAmmoText"] = ResultRow<std::string>(Session, &TBattleSession::OutOfAmmoText);
  rows["RoundsWarning"] = ResultRow<std::string>(Session, &TBattleSession::RoundsWarningText);
  rows["UnfiredAttacks"] = ResultRow<std::string>(Session, &TBattleSession::UnfiredAttacksText);
  rows["SetFireRuleStatus"] = ResultRow<int32_t>(Session, &TBattleSession::SelectedCombatReactionCode);
  rows["SetMoveRuleStatus"] = ResultRow<int32_t>(Session, &TBattleSession::SelectedSightingReactionCode);
  rows["NextUnit"] = ArgumentRow<int32_t, int32_t>(Session, &TBattleSession::NextUnit);
  rows["HasShield"] = ResultRow<bool>(Session, &TBattleSession::HasShield);
}
