// What the battle screens' named commands read and change through the
// session: texts of the game record and the selected unit, questions about
// the selected unit, the player's account strings, the view toggles, and
// the visuals a battle loads before it is shown.
#include <string>
#include <vector>

#include "app/files.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "display/interface_cursor.h"
#include "display/map_view.h"
#include "display/visual_preload.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/map_choice.h"
#include "sim/explosion.h"
#include "sim/game_record.h"
#include "sim/scenario.h"
#include "sim/smoke.h"
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/reaction_manager.h"
#include "world/game_data.h"
#include "world/game_query.h"
#include "world/map.h"
#include "world/terrain_type.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

// Texts such as "@322" are keys looked up under "Interface" in the string table, so the functions
// below return translated text and not the key.
std::string InterfaceText(const std::string& text) { return GetStringTable()->TranslateIn("Interface", text); }

constexpr const char* kRanOutOfRoundsText = "@1383";

// The screen a game returns to when the player leaves it.
std::string InitialScreenOf(int modeNumber) {
  // Any other mode, including the -1 that RunningGameMode gives when no game runs, falls through
  // to the intro screen.
  if (modeNumber == kSinglePlayerMode) return "Play";
  if (modeNumber == kTutorialMode) return "Tutorial Menu";
  return "Intro Screen";
}

// The race of the last unit of the player in list order; empty when the
// player has none.
std::string RaceOfPlayer(const TCombatantList& units, int32_t player) {
  std::string race;
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    // Keeps overwriting the result, and does not skip destroyed units, so a side whose units are
    // all destroyed but still listed keeps its race.
    if (unit != nullptr && unit->GetOwner() == player) race = unit->GetType().GetRace();
  }
  return race;
}

}  // namespace

int32_t TBattle::GetScenarioForcePoints() const {
  const TScenario* scenario = GetSimulator().GetScenario();
  return scenario == nullptr ? 0 : scenario->GetDeployForcePoints();
}

// --- texts --------------------------------------------------------------------------------

std::string TBattleSession::PlayerText() const {
  return record_->GetPlayerName() + " " + InterfaceText("@322") + " " + record_->GetOpponentName();
}

std::string TBattleSession::HandOverText() const { return InterfaceText(record_->IsGameOver() ? "@2831" : "@666"); }

std::string TBattleSession::ResultText() const {
  const int32_t winner = record_->GetWinner();
  if (winner == -1) return InterfaceText("@324");
  // Against the computer the player (always side 0) reads the end as his own.
  if (RunningGameMode() == kSinglePlayerMode) return InterfaceText(winner == 0 ? "@1700" : "@1701");
  // In the other modes the winner is named. Any winner value other than the record's own player
  // number shows the opponent's name, so -1 has to be dealt with before this point.
  const std::string& name = winner == record_->GetPlayerNumber() ? record_->GetPlayerName() : record_->GetOpponentName();
  return " " + InterfaceText("@323") + " " + name;
}

std::string TBattleSession::ReasonText() const {
  if (const int32_t defeated = SideThatCouldNotFight(record_->GetEndReason()); defeated >= 0) {
    // When the side behind the end reason ran out of rounds, this more specific text replaces the
    // general one for that reason.
    if (TScenario::PlayerRanOutOfRounds(GetWorld(), defeated)) return InterfaceText(kRanOutOfRoundsText);
  }
  // The end reason's number is itself the text key: reason 7 looks up "@7". A new reason therefore
  // needs a text under its number.
  return InterfaceText("@" + IntToString(record_->GetEndReason()));
}

std::string TBattleSession::FoodText() const {
  const Combatant* unit = Selected();
  if (unit == nullptr || !unit->IsQueen()) return std::string();
  return IntToString(static_cast<int64_t>(unit->GetType().GetFoodValue()));
}

std::string TBattleSession::OutOfAmmoText() const {
  const Combatant* unit = Selected();
  if (unit == nullptr || unit->GetWeapon() == nullptr) return std::string();
  const TWeapon& weapon = *unit->GetWeapon();
  // Only a weapon that has a limit and has used it up counts: 0 rounds of 10 gives the text, while
  // 0 of 0 gives an empty string.
  if (weapon.GetAmmunition() != 0 || weapon.GetMaxAmmunition() <= 0) return std::string();
  return InterfaceText(unit->GetType().IsGreyRace() ? "@325" : "@326");
}

std::string TBattleSession::GetMapName() const {
  const std::string& name = record_->GetMap();
  // The shown name is worked out again only when the record names another map. An empty result
  // does not count as kept, so it is looked up afresh on each call.
  if (name != shownMapOf_ || shownMap_.empty()) {
    shownMapOf_ = name;
    shownMap_ = ShownMapName(GetMapPath(), name);
  }
  return shownMap_;
}

std::string TBattleSession::GetPlayerName() const { return TGame::Instance()->GetPlayerData().playerName; }

std::string TBattleSession::GetPrimaryEmail() const { return TGame::Instance()->GetPlayerData().emailAddress; }

std::string TBattleSession::GetPassword() const { return TGame::Instance()->GetPlayerData().password; }

// --- the selected unit ------------------------------------------------------------------

TReactionSettings* TBattleSession::SetSighting() const {
  // Sets nothing itself: it hands out the reaction settings found under the selected unit's id,
  // for the caller to change. SetCombat makes the same lookup. Without a selection the result is
  // null, so callers must test it.
  return HasSelectedUnit() ? GetReactionManager().Find(SelectedId()) : nullptr;
}

TReactionSettings* TBattleSession::SetCombat() const {
  return HasSelectedUnit() ? GetReactionManager().Find(SelectedId()) : nullptr;
}

bool TBattleSession::CanLayEgg() const {
  const Combatant* unit = Selected();
  return unit != nullptr && unit->IsQueen();
}

bool TBattleSession::CanCommitSuicide() const {
  const Combatant* unit = Selected();
  return unit != nullptr && unit->GetType().IsSplatterType();
}

bool TBattleSession::HasShield() const {
  const Combatant* unit = Selected();
  return unit != nullptr && unit->GetType().HasShield();
}

// Goes by the unit's type, whereas CanLayEgg asks the unit itself.
bool TBattleSession::CanEat() const {
  const Combatant* unit = Selected();
  return unit != nullptr && unit->GetType().IsQueenType();
}

// Selects the next living unit of the player that the filter accepts, walking the list in the
// given direction, and moves the camera to it. Gives false, with the selection untouched, when no
// unit fits.
bool TBattleSession::NextUnitWhere(int32_t direction, const std::function<bool(const Combatant&)>& takes) {
  TCombatantList& units = GetCombatantList();
  const int32_t count = units.Count();
  const int32_t player = GetPlayerNumber();
  const Combatant* current = units.GetSelected();
  int32_t at = -1;
  for (int32_t i = 0; i < count; ++i) {
    if (units.UnitAt(i) == current) at = i;
  }
  // Only the sign matters: 5 steps forward by one, while 0 and negative values step backward by
  // one.
  const int32_t step = direction > 0 ? 1 : -1;
  // From the selected unit (or from the list's end) round the list once.
  int32_t index = at >= 0 ? at : (step > 0 ? count - 1 : 0);
  // With a unit selected, the last of the count tries lands on that unit again, so if it is the
  // only one that fits it is reselected and the result is true. An empty list skips the loop, and
  // with it the division by zero below.
  for (int32_t tried = 0; tried < count; ++tried) {
    // Adding count keeps the left side of the remainder from going negative: in a list of 5,
    // stepping back from 0 gives (0 - 1 + 5) % 5 = 4. With nothing selected, a forward walk starts
    // at 4 and so tries 0 first.
    index = (index + step + count) % count;
    Combatant* unit = units.UnitAt(index);
    if (unit == nullptr || unit->GetOwner() != player || unit->IsDestroyed()) continue;
    // An empty filter accepts every unit that passed the checks above.
    if (takes && !takes(*unit)) continue;
    SelectById(unit->GetId());
    if (TMapView::Exists()) TMapView::Instance()->SetCameraPosition(unit->Position());
    return true;
  }
  return false;
}

// --- the view ---------------------------------------------------------------------------

int32_t TBattleSession::Scale(float zoom) const {
  if (!TMapView::Exists()) return 0;
  TMapView& view = *TMapView::Instance();
  // With a cursor the zoom is applied about the point it reports; without one only the zoom factor
  // changes.
  if (cursor_ != nullptr) {
    view.ZoomAt(zoom, cursor_->UpdateTop());
  } else {
    view.SetZoom(zoom);
  }
  return 0;
}

// Each of the three displays is flipped, not set, so they stay in step only while they are toggled
// together.
void TBattleSession::ToggleWallView() const {
  GetMap().ToggleWalls();
  GetWorld().GetExplosions().ToggleDisplay();
  GetWorld().GetSmoke().ToggleDisplay();
}

// --- leaving the game -----------------------------------------------------------------

void TBattleSession::Concede(bool concede) {
  // Recorded for both values: false takes a concession back and leaves the player on the current
  // screen.
  record_->SetConceded(concede);
  if (!concede) return;
  const int mode = RunningGameMode();
  // In the mail game the concession travels with the orders file, which
  // orders the turn after the received one: given while that turn plays
  // back, the playback ends first, as a Send ends it.
  if (mode == kReceivedGameMode) StandOnOrdersTurn();
  const std::string screen = mode == kReceivedGameMode ? "Send Orders Screen" : InitialScreenOf(mode);
  RequestScreen(screen);
  // Stops before TGame::Instance(), which would create a game object if none existed.
  if (mode == -1) return;
  if (mode == kReceivedGameMode) {
    TGame::Instance()->RequestScreen(screen);
  } else {
    TGame::Instance()->InitialScreen();
  }
}

void TBattleSession::SetGamesFolderName(const std::string& folder) { gamesFolder_ = folder; }

// --- visuals ----------------------------------------------------------------------------

std::vector<TVisualPreload> TBattleSession::CreateTerrainVisuals() const {
  std::vector<TVisualPreload> requests;
  const TGameData& data = GetWorld().GetGameData();
  for (int32_t i = 0; i < data.GetTerrainTypeCount(); ++i) {
    const TTerrainType* terrain = data.GetTerrainType(i);
    if (terrain != nullptr) requests.push_back({"Terrain", terrain->GetName(), false});
  }
  const std::string races[] = {RaceOfPlayer(GetCombatantList(), 0), RaceOfPlayer(GetCombatantList(), 1)};
  for (int32_t i = 0; i < data.GetUnitTypeCount(); ++i) {
    const TUnitType* type = data.GetUnitType(i);
    if (type == nullptr) continue;
    for (const std::string& race : races) {
      // A side without units has an empty race and adds no requests.
      if (race.empty() || type->GetRace() != race) continue;
      // The race name forms the visual's category: a race "X" asks for "XVisual".
      requests.push_back({race + "Visual", type->GetName(), type->IsSpawnRace()});
    }
  }
  for (const TVisualPreload& request : requests) PreloadMapVisual(request);
  return requests;
}
