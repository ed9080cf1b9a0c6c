// The mark over each of the player's units that is out of rounds: drawn
// every frame over the map, in every mode, so that a unit that runs dry
// while a turn plays back shows it at once.
#include <memory>

#include "display/visuals/visual_library.h"
#include "display/visuals/visual_node.h"
#include "display/visual_registry.h"
#include "screens/game_screen.h"
#include "session/battle_session.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "units/combatant_list.h"

namespace {

constexpr const char* kRoundsMarkName = "OutOfRounds";
constexpr const char* kInterfaceSet = "Interface";
// Above the head of a standing figure: the mark's middle this high over
// the unit's foot.
constexpr float kRoundsMarkHeight = 1.8f;

}  // namespace

void TGameScreen::DrawRoundsMarks() {
  while (roundsMarks_->GetChildCount() > 0) {
    roundsMarks_->RemoveChild(roundsMarks_->GetChild(roundsMarks_->GetChildCount() - 1));
  }
  TBattleSession* session = GetShownSession();
  TVisualLibrary* library = MapVisualLibrary();
  if (session == nullptr || library == nullptr || modeChangePending_) return;
  for (const Combatant* unit : session->GetWorld().GetUnits().OutOfRounds(session->GetPlayerNumber())) {
    TVector3 over = unit->Position();
    over.z += kRoundsMarkHeight;
    roundsMarks_->AddChild(library->BuildVisual(&over, true, kRoundsMarkName, kInterfaceSet, nullptr));
  }
  roundsMarks_->Render();
}

int32_t TGameScreen::GetRoundsMarkCount() const { return roundsMarks_->GetChildCount(); }
