/*
 * Lets the player pick a race and then passes on to deployment. A pick arrives through ChooseRace,
 * which writes the record and sets raceChosen_; after that Draw shows nothing and Think requests
 * the next screen. Nothing here clears that flag, so one screen object serves one choice.
 * ChooseRace and the click check both ask RequiredRace, so they judge by the same rule.
 */
#include "screens/choose_race_screen.h"

#include "app/mouse.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "display/map_view.h"
#include "screens/message_dialogue.h"
#include "screens/screen_manager.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "sim/game_record.h"
#include "sim/world.h"
#include "ui/text_widgets.h"
#include "world/deploy_tile.h"
#include "world/game_mode_number.h"

const char* const TChooseRaceScreen::kScreenName = "Choose Race Screen";
const char* const TChooseRaceScreen::kNextScreen = "Deployment Screen";
const char* const TChooseRaceScreen::kWrongRaceText = "@373";

namespace {

// The line over the race buttons, and its form that names the player whose
// seat chooses, for a game whose two players share the machine.
constexpr const char* kIntroElement = "RaceIntro";
constexpr const char* kSeatIntro = "@3345";

}  // namespace

const std::array<TChooseRaceScreen::TRaceButton, 4>& TChooseRaceScreen::RaceButtons() {
  // The element must equal the widget's name on the screen, as FindByName looks it up, and the
  // race must equal the record's code, as the two are compared as text.
  static const std::array<TRaceButton, 4> buttons = {{
      {"RaceMachina", "mech"},
      {"RaceMarine", "marn"},
      {"RaceSpawn", "spwn"},
      {"RaceGrey", "grey"},
  }};
  return buttons;
}

TChooseRaceScreen::TChooseRaceScreen() : TMapViewScreen(kScreenName, kLoadLater) { LoadOwnSection(); }

std::string TChooseRaceScreen::RequiredRace() {
  const TGameRecord* record = TGame::Instance()->GetGameRecord();
  // With no record the answer "any" means no restriction, so the click check refuses nothing.
  return record != nullptr ? record->GetScenarioRace() : std::string(TGameRecord::kAnyRace);
}

int32_t TChooseRaceScreen::ChooseRace(const std::string& race) {
  TGameRecord* record = TGame::Instance()->GetGameRecord();
  // The flag stays false here, so the screen neither vanishes nor moves on without a record to
  // hold the race.
  if (record == nullptr) return 0;
  const std::string required = RequiredRace();
  // The server replaces a race the game does not allow and drops the units
  // deployed for it, so such a choice would cost the player the first turn.
  if (required != TGameRecord::kAnyRace && race != required) {
    // If the game requires "mech", a pick of "marn" ends here with the record and the flag
    // untouched, while "mech" goes on to be stored.
    ShowWrongRaceMessage();
    return 0;
  }
  record->SetRace(race);
  raceChosen_ = true;
  return 0;
}

void TChooseRaceScreen::ShowWrongRaceMessage() {
  ShowInterfaceMessage(kWrongRaceText, CentredDialoguePositions({-300, -50, 300, 50, -280, -40, 280, 10, 0, 10, 0, 14}));
}

void TChooseRaceScreen::Draw() {
  // Calls TNode's Draw by name, which passes over any override in the classes between.
  if (!raceChosen_) TNode::Draw();
}

void TChooseRaceScreen::Update() {
  CheckClickedRace();
  TMapViewScreen::Update();
}

void TChooseRaceScreen::CheckClickedRace() {
  const int32_t event = GetMouse()->GetEventCode();
  if (event != TMouse::kLeftReleased && event != TMouse::kRightReleased) return;
  const std::string required = RequiredRace();
  if (required == TGameRecord::kAnyRace) return;
  bool refused = false;
  // The loop gathers one flag, so a click gives at most one message from here. With "spwn"
  // required, a release over RaceGrey refuses and one over RaceSpawn does not. A button missing
  // from the screen is skipped.
  for (const TRaceButton& button : RaceButtons()) {
    TWidget* element = FindByName(button.element);
    if (element != nullptr && element->IsUnderMouse() && required != button.race) refused = true;
  }
  if (refused) ShowWrongRaceMessage();
}

void TChooseRaceScreen::Think() {
  TMapViewScreen::Think();
  if (raceChosen_) TScreenManager::Instance()->RequestScreen(kNextScreen);
}

void TChooseRaceScreen::OnShown() {
  TMapViewScreen::OnShown();
  // Stands before the early return below because the seat's line needs neither a session nor a map
  // view.
  NameTheSeat();
  TBattleSession* session = GetShownSession();
  if (session == nullptr || !TMapView::Exists()) return;
  TVector3 centre;
  session->GetWorld().GetDeployTiles().ZoneCentre(centre, session->GetPlayerNumber());
  TMapView::Instance()->GetCamera().CentreOn(centre);
}

void TChooseRaceScreen::NameTheSeat() {
  if (TGame::Instance()->GetModeNumber() != kHotSeatMode) return;
  const TGameRecord* record = TGame::Instance()->GetGameRecord();
  // The cast gives null both for a missing element and for one that is no TText; the line is then
  // left as it is.
  auto* intro = dynamic_cast<TText*>(FindByName(kIntroElement));
  if (record == nullptr || intro == nullptr) return;
  const std::string text = GetStringTable()->TranslateLoading("Interface", kSeatIntro);
  // Starts from the table's text, not the widget's, so "%p" is still there to replace when the
  // screen is shown again for another player.
  intro->SetText(ReplaceAll(text, "%p", record->GetPlayerName()));
}
