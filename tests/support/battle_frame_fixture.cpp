/*
 * Sets up a complete battle on a loaded map, so that tests can draw it through a chosen display.
 * MakeDisplay builds the display, and the TBattleFrame constructor hands it to the global map
 * view, loads the map and places either two plain armies or a skirmish with orders, markers and
 * fires. The map view and the game data configuration are shared by the whole process, so the
 * constructor sets them up and the destructor takes them down, and two frames must not be alive at
 * once. After checking IsReady, a caller uses Draw and then Present, or Frame for both.
 */
#include "support/battle_frame_fixture.h"

#include <string>
#include <vector>
#include <utility>

#include "app/game_data.h"
#include "display/colour.h"
#include "display/d3d/d3d_display.h"
#include "display/d3d/map_view_d3d_view.h"
#include "display/display.h"
#include "display/map_view.h"
#include "display/mapview/lighting_grid.h"
#include "session/battle.h"
#include "sim/world.h"
#include "support/reference_battle.h"
#include "units/attack_orders.h"
#include "units/combatant.h"
#include "units/order_list.h"
#include "world/map.h"
#include "world/unit_visual_state.h"

namespace battle_frame {

std::unique_ptr<TDisplay> MakeDisplay(TFrameDisplay kind) {
  // The 2D display comes from the general factory. The 3D ones are built by hand, because the
  // options have to name which render device to create.
  if (kind == TFrameDisplay::k2D) return CreateDisplay("DIRECTDRAW_2D", false, kWidth, kHeight);
  TD3DDisplayOptions options;
  options.createDevice = kind == TFrameDisplay::k3DSoftware ? platform::CreateSoftwareDevice
                                                            : platform::CreateOpenGLDevice;
  auto display = std::make_unique<TDirect3D8Display>(false, kWidth, kHeight, std::move(options));
  display->AdoptView(std::make_unique<TMapViewD3DView>(display.get()));
  return display;
}

TBattleFrame::TBattleFrame(std::unique_ptr<TDisplay> display, const TBattleFrameOptions& options) {
  // Drops any configuration left by earlier code in the same process, so that it does not carry
  // over into this battle.
  DestroyGameDataConfig();
  TMapView::Create(std::move(display));
  battle_ = std::make_unique<TBattle>();
  TWorld& world = battle_->GetWorld();
  loaded_ = world.LoadMapFile("Map\\Foundry.map");
  // Leaves both armies empty and the view uncentred. The constructor cannot return this failure,
  // so IsReady reports it.
  if (!loaded_) return;
  const float width = static_cast<float>(world.GetMap().GetWidth());
  const float height = static_cast<float>(world.GetMap().GetHeight());
  const TVector3 centre(width * 0.5f, height * 0.5f, 0.0f);
  if (options.skirmish) {
    PlaceSkirmish(centre);
    GiveOrdersAndShowMarkers();
    LightFires(centre);
  } else {
    attackers_ = reference_battle::PlaceArmy(world, reference_battle::FoundryAttackers(), kUnitsASide);
    defenders_ = reference_battle::PlaceArmy(world, reference_battle::FoundryDefenders(width), kUnitsASide);
  }
  TMapView::Instance()->CentreOn(centre);
}

TBattleFrame::~TBattleFrame() {
  // The lights leave the layers before they go.
  for (const std::unique_ptr<TLight>& fire : fires_) TMapView::Instance()->RemoveLight(fire.get());
  fires_.clear();
  // The battle goes while the map view still exists, the reverse of the order in which they were
  // made.
  battle_.reset();
  TMapView::Destroy();
  DestroyGameDataConfig();
}

bool TBattleFrame::IsReady() const {
  const TDisplay* display = TMapView::Instance()->GetDisplay();
  return loaded_ && display != nullptr && display->IsInitialised();
}

std::size_t TBattleFrame::VisualCount() const { return TMapView::Instance()->GetCurrentLayer()->EntryCount(); }

// Leaves the frame open, so a caller can look at the picture before Present ends it.
void TBattleFrame::Draw() {
  TMapView& view = *TMapView::Instance();
  view.BeginFrame();
  view.Draw();
}

void TBattleFrame::Present() { TMapView::Instance()->EndFrame(); }

void TBattleFrame::Frame() {
  Draw();
  Present();
}

platform::RenderDevice* TBattleFrame::Device() const {
  // The cast gives null for a display of another kind, so callers must expect no device with the
  // 2D display.
  auto* display = dynamic_cast<TDirect3D8Display*>(TMapView::Instance()->GetDisplay());
  return display != nullptr ? display->GetRenderDevice() : nullptr;
}

void TBattleFrame::ShowOrderMarkers(bool show) {
  for (TOrder* order : battle_->GetSimulator().GetOrders().CollectOrders()) order->ShowMarker(show);
}

void TBattleFrame::PlaceSkirmish(const TVector3& centre) {
  constexpr int32_t kRows = 4;
  constexpr float kGap = 1.5f;
  TWorld& world = battle_->GetWorld();
  const TGameData& data = world.GetGameData();
  const struct {
    reference_battle::TArmy army;
    float firstColumn;
    std::vector<Combatant*>* placed;
  } sides[] = {{reference_battle::FoundryAttackers(), -3.0f * kGap, &attackers_},
               {reference_battle::FoundryDefenders(0.0f), 1.0f * kGap, &defenders_}};
  TNewObjects objects;
  for (const auto& side : sides) {
    for (int32_t i = 0; i < kUnitsASide; ++i) {
      const std::string& typeName = side.army.types[static_cast<std::size_t>(i) % side.army.types.size()];
      const TUnitType* type = data.FindUnitType(typeName);
      if (type == nullptr) continue;
      // Fills columns of four from the top index down, with the rows centred on the map: row
      // offsets are -2.25, -0.75, 0.75 and 2.25. Unit 5 of the attackers is in column 1, row 1, at
      // x - 3.0 and y - 0.75. An unknown type is skipped and its place stays empty.
      const TVector3 at(centre.x + side.firstColumn + kGap * static_cast<float>(i / kRows),
                        centre.y + kGap * (static_cast<float>(i % kRows) - 1.5f), 0.0f);
      auto unit = std::make_unique<Combatant>(*type, data.FindWeaponType(typeName), side.army.owner, at, 0.0f);
      // The plain pointer is taken before the unit is moved into objects. The side lists do not
      // own their units.
      side.placed->push_back(unit.get());
      objects.push_back(std::move(unit));
    }
  }
  world.AddObjects(objects);
}

void TBattleFrame::LightFires(const TVector3& centre) {
  // A grid of fires of different strengths over the whole view: every floor
  // tile in sight gets its own corner lights.
  constexpr float kOffsets[] = {-9.0f, -3.0f, 3.0f, 9.0f};
  int32_t index = 0;
  for (float dx : kOffsets) {
    for (float dy : kOffsets) {
      // Multiplying by 5 modulo 7 scatters the strengths: the first fires get 0.35, 0.85, 0.65 and
      // 0.45, within a range of 0.35 to 0.95.
      const float intensity = 0.35f + 0.1f * static_cast<float>((index * 5) % 7);
      fires_.push_back(TLight::At(TVector3(centre.x + dx, centre.y + dy, 0.0f), intensity));
      // The view gets a plain pointer while fires_ keeps ownership, which is why the destructor
      // removes the lights first.
      TMapView::Instance()->AddLight(fires_.back().get());
      ++index;
    }
  }
}

void TBattleFrame::GiveOrdersAndShowMarkers() {
  TTurnSimulator& sim = battle_->GetSimulator();
  reference_battle::GiveOrders(sim, attackers_, defenders_);
  reference_battle::GiveOrders(sim, defenders_, attackers_);
  ShowOrderMarkers(true);
  for (TOrder* order : sim.GetOrders().CollectOrders()) {
    const auto* attack = dynamic_cast<const TAttackOrder*>(order);
    // Counts only markers that have a visual and are shown, so the call to ShowOrderMarkers has to
    // come before this loop.
    if (attack != nullptr && attack->GetMarker() != nullptr && attack->GetMarker()->GetVisual() != nullptr &&
        attack->GetMarker()->IsShown()) {
      ++shownMarkers_;
    }
  }
  // Each unit as the first side's player sees it after a round of fire:
  // health and ammunition spent by different amounts, the reaction colours
  // of its sighting and combat markers, every fourth one selected.
  const TColour sighting(0.9f, 0.8f, 0.1f, 1.0f);
  const TColour combat(0.9f, 0.2f, 0.1f, 0.7f);
  int32_t index = 0;
  for (const std::vector<Combatant*>* side : {&attackers_, &defenders_}) {
    for (Combatant* unit : *side) {
      TUnitAnimator& animator = unit->GetAnimator();
      // Runs from 0 to 0.64 and repeats after nine units. At the top, health shows 0.36 and
      // ammunition 0.68, because ammunition falls half as fast. The index runs on from one side to
      // the other.
      const float spent = 0.08f * static_cast<float>(index % 9);
      animator.ShowHealth(1.0f - spent);
      animator.ShowWeaponFraction(1.0f - spent * 0.5f);
      animator.ShowMarkersFor(0);
      animator.ShowSightingColour(&sighting);
      animator.ShowCombatColour(index % 2 == 0 ? &combat : nullptr);
      animator.ShowSelected(index % 4 == 0);
      ++index;
    }
  }
}

}  // namespace battle_frame
