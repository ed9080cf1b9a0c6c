// The marks drawn over the map each frame. Over each of the player's units
// that is out of rounds, in every mode, so that a unit that runs dry while
// a turn plays back shows it at once. And the reckoning of the rounds a
// unit's orders fire, so that an attack given beyond them is told when it
// is given, not first when the turn is tried.
#include <memory>
#include <vector>

#include "display/visuals/visual.h"
#include "display/visuals/visual_library.h"
#include "display/visuals/visual_node.h"
#include "display/visual_registry.h"
#include "screens/game_screen.h"
#include "session/battle_session.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "units/attack_orders.h"
#include "units/combatant_list.h"
#include "units/order.h"
#include "units/order_list.h"
#include "units/psychic_orders.h"
#include "units/resupply_orders.h"
#include "world/unit_type.h"
#include "world/unit_visual_state.h"
#include "world/weapon.h"

namespace {

constexpr const char* kRoundsMarkName = "OutOfRounds";
constexpr const char* kInterfaceSet = "Interface";
// The mark's middle this high over the unit's health bar, which stands
// just over the figure's head, small or tall; over the foot for a unit drawn
// without one.
constexpr float kAboveHealthBar = 0.45f;
constexpr float kRoundsMarkHeight = 1.8f;

float MarkHeight(const Combatant& unit) {
  const TVisual* bar = unit.GetAnimator().GetHealthBar();
  return bar != nullptr ? bar->GetPositionObject()->z + kAboveHealthBar : kRoundsMarkHeight;
}

}  // namespace

void TGameScreen::DrawMarks(TCompoundVisual& marks, const char* visualName, const std::vector<TVector3>& points) {
  while (marks.GetChildCount() > 0) marks.RemoveChild(marks.GetChild(marks.GetChildCount() - 1));
  TVisualLibrary* library = MapVisualLibrary();
  if (library == nullptr) return;
  for (const TVector3& point : points) {
    TVector3 at = point;
    marks.AddChild(library->BuildVisual(&at, true, visualName, kInterfaceSet, nullptr));
  }
  marks.Render();
}

void TGameScreen::DrawRoundsMarks() {
  std::vector<TVector3> points;
  TBattleSession* session = GetShownSession();
  if (session != nullptr && !modeChangePending_) {
    for (const Combatant* unit : session->GetWorld().GetUnits().OutOfRounds(session->GetPlayerNumber())) {
      TVector3 over = unit->Position();
      over.z += MarkHeight(*unit);
      points.push_back(over);
    }
  }
  DrawMarks(*roundsMarks_, kRoundsMarkName, points);
}

int32_t TGameScreen::GetRoundsMarkCount() const { return roundsMarks_->GetChildCount(); }

int32_t TGameScreen::GetSeenMarkCount() const { return seenMarks_->GetChildCount(); }

TShotsOrdered TGameScreen::CountShotsOrdered(const TOrderList& orders, const Combatant& unit) {
  TShotsOrdered shots;
  const TWeapon* weapon = unit.GetWeapon();
  // A close-combat weapon spends no rounds; one that recovers its rounds
  // while the turn runs cannot be reckoned in advance.
  if (weapon == nullptr || !weapon->IsRanged() || weapon->GetMaxAmmunition() <= 0 || unit.GetType().HasRecovery()) {
    return shots;
  }
  int32_t rounds = weapon->GetAmmunition();
  const int32_t perShot = weapon->GetAmmoPerShot();
  for (const TOrder* order : orders.CollectOrders()) {
    if (order->GetUnitId() != unit.GetId()) continue;
    // Taken at a supplier on the way, the rounds are counted full again.
    if (dynamic_cast<const TResupplyOrder*>(order) != nullptr) {
      rounds = weapon->GetMaxAmmunition();
      continue;
    }
    if (dynamic_cast<const TAttackOrder*>(order) == nullptr && dynamic_cast<const TPsychicStrikeOrder*>(order) == nullptr) {
      continue;
    }
    ++shots.ordered;
    if (rounds >= perShot) {
      rounds -= perShot;
      ++shots.withRounds;
    }
  }
  shots.nextHasRounds = rounds >= perShot;
  return shots;
}
