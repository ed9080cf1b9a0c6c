// What a right click on the map gives the selected unit, as a player meets
// it: the help line tells it while the mouse rests there, and the click
// then gives that very order. For a unit without a gun the click goes for
// what stands at the place; for a lobbed weapon fired at a unit the held
// button shows the line of fire the turn asks to be clear, the line the
// placed order is drawn along, and the help line says what the turn does.
// All input goes in as window messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "battle_screens.h"
#include "display/interface_cursor.h"
#include "display/map_view.h"
#include "platform/sdl_events.h"
#include "platform/sdl_keys.h"
#include "screens/game_screen.h"
#include "screens/shot_preview.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/hot_seat_mode.h"
#include "sim/clock.h"
#include "sim/world.h"
#include "support/hot_seat_driver.h"
#include "support/shipped_world.h"
#include "support/screen_harness.h"
#include "ui/text_widgets.h"
#include "units/attack_orders.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/movement_order.h"
#include "units/order.h"
#include "units/order_list.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

using testing_screens::ScreenHarness;
using TArmy = std::vector<std::pair<std::string, TVector3>>;

// A hot-seat battle on the foundry: the seated side (0) stands about y 18,
// the other side about y 31; the screen is opened at the seated side's
// orders.
class RightClickRuleTest : public ::testing::Test {
 protected:
  void StartBattle(const std::string& race, const TArmy& army, const std::string& enemyRace, const TArmy& enemy) {
    harness_.Frame();
    auto mode = std::make_unique<THotSeatMode>();
    mode_ = mode.get();
    TGame::Instance()->AdoptMode(std::move(mode));
    driver_ = std::make_unique<THotSeatDriver>(*mode_);
    ASSERT_TRUE(driver_->StartGame("Foundry", 400, 100)) << mode_->GetFailure();
    ASSERT_TRUE(driver_->Deploy(race, army));
    ASSERT_TRUE(driver_->SendOrders()) << driver_->Session().GetFailure();
    ASSERT_TRUE(driver_->Deploy(enemyRace, enemy));
    if (enemyRace == "spwn") {
      // The spawn's queen lays at once.
      ASSERT_TRUE(driver_->SelectOwnUnit("Queen"));
      ASSERT_TRUE(driver_->Session().GiveLayEggOrder());
      ASSERT_TRUE(driver_->Session().GiveMovementOrder({4, 29, 0}));
    }
    ASSERT_TRUE(driver_->SendOrders()) << driver_->Session().GetFailure();
    ASSERT_EQ(mode_->GetFailure(), "");
    harness_.Frame();
    ASSERT_EQ(harness_.ScreenName(), "Splash Screen");
    for (int32_t i = 0; i < 20 && harness_.ScreenName() == "Splash Screen"; ++i) {
      harness_.ClickElement("Continue");
      harness_.Frame(2);
    }
    screen_ = dynamic_cast<TGameScreen*>(&harness_.Screen());
    ASSERT_NE(screen_, nullptr) << harness_.ScreenName();
    // The first frame of the screen starts the playback; the orders follow.
    harness_.Frame();
    harness_.Press('O');
    harness_.Frame();
    ASSERT_EQ(screen_->GetMode(), TGameScreen::kOrders);
  }

  TBattleSession& Session() { return driver_->Session(); }
  TWorld& World() { return Session().GetWorld(); }

  const Combatant* UnitOf(int32_t owner, const std::string& type) {
    const TCombatantList& units = World().GetUnits();
    for (int32_t i = 0; i < units.Count(); ++i) {
      const Combatant* unit = units.UnitAt(i);
      if (unit != nullptr && !unit->IsDestroyed() && unit->GetOwner() == owner && unit->GetType().GetName() == type) {
        return unit;
      }
    }
    return nullptr;
  }

  void MouseTo(const TVector3& point) {
    harness_.MoveMouseToWorld(TVector3(point.x, point.y, 0.0f));
    harness_.Frame(2);
  }

  void LeftClickAt(const TVector3& point) {
    MouseTo(point);
    const auto [x, y] = ScreenHarness::DisplayPointOf(TVector3(point.x, point.y, 0.0f));
    harness_.Click(x, y);
    harness_.Frame();
  }

  void Select(const Combatant& unit) {
    if (Session().GetCombatantList().GetSelected() != &unit) LeftClickAt(unit.Position());
    ASSERT_EQ(Session().GetCombatantList().GetSelected(), &unit);
  }

  void HoldRightAt(const TVector3& point) {
    MouseTo(point);
    const auto [x, y] = ScreenHarness::DisplayPointOf(TVector3(point.x, point.y, 0.0f));
    harness_.Send(platform::WM_RBUTTONDOWN, 0, platform::MakeLParam(x, y));
    harness_.Frame();
  }

  void ReleaseRightAt(const TVector3& point) {
    const auto [x, y] = ScreenHarness::DisplayPointOf(TVector3(point.x, point.y, 0.0f));
    harness_.Send(platform::WM_RBUTTONUP, 0, platform::MakeLParam(x, y));
    harness_.Frame();
  }

  // The view scrolled until every point stands clear of the panels.
  void BringIntoView(const std::vector<TVector3>& points) {
    for (const TVector3& point : points) ASSERT_TRUE(harness_.ScrollIntoView(point, 60, 200, 60)) << point.x;
    for (const TVector3& point : points) ASSERT_TRUE(harness_.ScrollIntoView(point, 60, 200, 60)) << point.x;
  }

  std::vector<const TOrder*> ChainOf(int32_t unitId) {
    std::vector<const TOrder*> chain;
    for (const TOrder* order : Session().GetOrderList().CollectOrders()) {
      if (order->GetUnitId() == unitId) chain.push_back(order);
    }
    return chain;
  }

  std::string Hint() { return screen_->GetShownHint(); }

  static testing_screens::HarnessSetup PictureSetup() {
    testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
    setup.harnessPictures = true;
    return setup;
  }

  ScreenHarness harness_{PictureSetup()};
  THotSeatMode* mode_ = nullptr;
  std::unique_ptr<THotSeatDriver> driver_;
  TGameScreen* screen_ = nullptr;
};

// The id of what an order goes for: the object an attack or an approach
// is given on.
int32_t TargetOf(const TOrder& order) {
  if (const auto* approach = dynamic_cast<const TApproachOrder*>(&order)) return approach->GetTargetId();
  return order.TargetId();
}

// --- a unit without a gun ----------------------------------------------------------------------

// The key held down through a right click; not TKey, the key map's class.
enum class THeldKey { kNone, kControl, kShift, kSpace };
const uint32_t kKeyCodes[] = {0, platform::VK_CONTROL, platform::VK_SHIFT, platform::VK_SPACE};

// Each is a right click on open ground; the order goes for the map's tile
// there.
struct TWithoutGunCase {
  const char* what;
  const char* unit;
  THeldKey key;
  std::string hint;
  std::string order;
};

// A splatter bursts, a drone strikes with its claws: each right click on
// open ground is told as the order it gives, with each key that changes
// the click.
TEST_F(RightClickRuleTest, TheHelpLineTellsTheRightClickOfAUnitWithoutAGunAndTheClickGivesIt) {
  const std::string walk = "Left click: walk here";
  const std::string controlWalk = "Ctrl + left click: walk here";
  const std::vector<TWithoutGunCase> spawnCases = {
      {"open ground", "Splatter", THeldKey::kNone, walk + " - Right click: run here and burst",
       "SuicideAttack"},
      {"open ground with Ctrl", "Splatter", THeldKey::kControl,
       controlWalk + " - Ctrl + right click: run here and burst", "SuicideAttack"},
      {"open ground with Shift", "Splatter", THeldKey::kShift,
       walk + " - Shift + right click: run here and burst", "SuicideAttack"},
      {"open ground with Space", "Splatter", THeldKey::kSpace,
       walk + " - Space + right click: run here and burst", "SuicideAttack"},
      {"open ground", "Drone", THeldKey::kNone, walk + " - Right click: attack the terrain here",
       "CloseAttack"},
      {"open ground with Ctrl", "Drone", THeldKey::kControl,
       controlWalk + " - Ctrl + right click: attack the terrain here", "CloseAttack"},
  };
  StartBattle("spwn", {{"Queen", {4, 18, 0}}, {"Splatter", {6, 18, 0}}, {"Drone", {8, 18, 0}}}, "marn",
              {{"Grunt", {8, 31, 0}}});
  const TVector3 ground(6, 24, 0);
  BringIntoView({UnitOf(0, "Splatter")->Position(), UnitOf(0, "Drone")->Position(), ground});
  for (const TWithoutGunCase& c : spawnCases) {
    SCOPED_TRACE(std::string(c.unit) + " over " + c.what);
    const Combatant* unit = UnitOf(0, c.unit);
    ASSERT_NE(unit, nullptr);
    Select(*unit);
    MouseTo(ground);
    if (c.key != THeldKey::kNone) harness_.KeyDown(kKeyCodes[static_cast<int>(c.key)]);
    harness_.Frame(2);
    EXPECT_EQ(Hint(), c.hint);
    harness_.RightClick();
    harness_.Frame();
    if (c.key != THeldKey::kNone) harness_.KeyUp(kKeyCodes[static_cast<int>(c.key)]);
    const std::vector<const TOrder*> chain = ChainOf(unit->GetId());
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain.front()->Name(), c.order);
    const TGameObject* tile = World().GetMap().TopObjectAt(TMapViewScreen::GetCursor()->GetTopPosition());
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(TargetOf(*chain.front()), tile->GetId());
    harness_.Press('U');
    harness_.Frame();
    ASSERT_TRUE(ChainOf(unit->GetId()).empty());
  }
}

// --- a gun's right click with each key held --------------------------------------------------

enum class TSpot { kOpenGround, kWall, kEnemy };

struct THeldKeyCase {
  THeldKey key;
  TSpot spot;
  // The right half of the help line, and the order the click then gives
  // (and at what: the tile or wall there, or the enemy).
  std::string right;
  std::string order;
  TSpot at;
};

// A grunt fires: over open ground, a wall and an enemy, with no key, Ctrl,
// Shift and Space held, the help line names what the right click will do
// there, and the click does it.
TEST_F(RightClickRuleTest, EachHeldKeysRightClickOfAGunIsToldAndGiven) {
  const std::vector<THeldKeyCase> cases = {
      {THeldKey::kNone, TSpot::kOpenGround, "Right click: fire here", "AttackPosition", TSpot::kOpenGround},
      {THeldKey::kControl, TSpot::kOpenGround, "Ctrl + right click: fire here", "AttackPosition",
       TSpot::kOpenGround},
      {THeldKey::kShift, TSpot::kOpenGround, "Shift + right click: attack the terrain here", "AttackElement",
       TSpot::kOpenGround},
      {THeldKey::kSpace, TSpot::kOpenGround, "Space + right click: opportunity attack here",
       "OpportunityAttack", TSpot::kOpenGround},
      {THeldKey::kNone, TSpot::kWall, "Right click: fire here", "AttackPosition", TSpot::kWall},
      {THeldKey::kControl, TSpot::kWall, "Ctrl + right click: fire here", "AttackPosition", TSpot::kWall},
      {THeldKey::kShift, TSpot::kWall, "Shift + right click: attack the terrain here", "AttackElement",
       TSpot::kWall},
      {THeldKey::kSpace, TSpot::kWall, "Space + right click: opportunity attack here", "OpportunityAttack",
       TSpot::kWall},
      {THeldKey::kNone, TSpot::kEnemy, "Right click: attack", "AttackElement", TSpot::kEnemy},
      {THeldKey::kControl, TSpot::kEnemy, "Ctrl + right click: fire here", "AttackPosition", TSpot::kEnemy},
      {THeldKey::kShift, TSpot::kEnemy, "Shift + right click: attack the terrain here", "AttackElement",
       TSpot::kOpenGround},
      {THeldKey::kSpace, TSpot::kEnemy, "Space + right click: opportunity attack here", "OpportunityAttack",
       TSpot::kEnemy},
  };
  StartBattle("marn", {{"Grunt", {8, 18, 0}}}, "mech", {{"Spiker", {8, 31, 0}}});
  const Combatant* grunt = UnitOf(0, "Grunt");
  const Combatant* spiker = UnitOf(1, "Spiker");
  ASSERT_TRUE(grunt != nullptr && spiker != nullptr);
  ASSERT_TRUE(spiker->TestFlag(0)) << "the spiker is not in sight";
  const TVector3 wall(10.5f, 23.5f, 0.0f);
  const TTerrainType* wallType = World().GetGameData().FindTerrainType("Wall");
  ASSERT_NE(wallType, nullptr);
  test_world::Place(World(), std::make_unique<TTerrainObject>(*wallType, wall, 0.0f));
  const TVector3 ground(6.5f, 24.5f, 0.0f);
  const TVector3 spots[] = {ground, wall, spiker->Position()};
  BringIntoView({grunt->Position(), ground, wall, spiker->Position()});
  Select(*grunt);
  // Within its reach of the spiker, at the end of a short walk.
  const TVector3 stop(8.5f, 20.5f, 0.0f);
  for (const THeldKeyCase& c : cases) {
    const TVector3& spot = spots[static_cast<int>(c.spot)];
    SCOPED_TRACE(c.right + " at " + std::to_string(spot.x) + "," + std::to_string(spot.y));
    LeftClickAt(stop);
    MouseTo(spot);
    if (c.key != THeldKey::kNone) harness_.KeyDown(kKeyCodes[static_cast<int>(c.key)]);
    harness_.Frame(2);
    const std::string hint = Hint();
    const std::size_t half = hint.find(" - ");
    ASSERT_NE(half, std::string::npos) << hint;
    EXPECT_EQ(hint.substr(half + 3), c.right);
    harness_.RightClick();
    harness_.Frame();
    if (c.key != THeldKey::kNone) harness_.KeyUp(kKeyCodes[static_cast<int>(c.key)]);
    const std::vector<const TOrder*> chain = ChainOf(grunt->GetId());
    ASSERT_EQ(chain.size(), 2u) << Hint();
    EXPECT_EQ(chain.back()->Name(), c.order);
    if (c.order == "AttackElement") {
      // The enemy, or the tile or wall at the place clicked.
      const TGameObject* meant = c.at == TSpot::kEnemy
                                     ? static_cast<const TGameObject*>(spiker)
                                     : World().GetMap().TopObjectAt(TMapViewScreen::GetCursor()->GetTopPosition());
      ASSERT_NE(meant, nullptr);
      EXPECT_EQ(TargetOf(*chain.back()), meant->GetId());
    }
    for (int32_t i = 0; i < 2; ++i) {
      harness_.Press('U');
      harness_.Frame();
    }
    ASSERT_TRUE(ChainOf(grunt->GetId()).empty());
  }
}

// A right click that gives no order says why before and after: a warp
// gunner's bolt out of reach.
TEST_F(RightClickRuleTest, ARightClickThatGivesNoOrderSaysWhy) {
  StartBattle("grey", {{"Warp Gunner", {8, 18, 0}}}, "mech", {{"Spiker", {8, 31, 0}}});
  const Combatant* gunner = UnitOf(0, "Warp Gunner");
  ASSERT_NE(gunner, nullptr);
  const TVector3 far(8.5f, 18.0f + gunner->GetWeaponRange() + 3.0f, 0.0f);
  BringIntoView({gunner->Position(), far});
  Select(*gunner);
  for (const THeldKey key : {THeldKey::kNone, THeldKey::kShift}) {
    MouseTo(gunner->Position());
    MouseTo(far);
    if (key != THeldKey::kNone) harness_.KeyDown(kKeyCodes[static_cast<int>(key)]);
    harness_.Frame(2);
    const std::string told = key == THeldKey::kNone ? "Right click" : "Shift + right click";
    EXPECT_NE(Hint().find(told + " gives no order here: out of reach"), std::string::npos) << Hint();
    harness_.RightClick();
    harness_.Frame();
    if (key != THeldKey::kNone) harness_.KeyUp(kKeyCodes[static_cast<int>(key)]);
    EXPECT_TRUE(ChainOf(gunner->GetId()).empty());
    EXPECT_EQ(Hint(), "No order given: out of reach");
  }
}

// Off the map's edge there is no terrain, and no place to walk to or fire
// at: Shift + right click there gives no order, and says so before and
// after.
TEST_F(RightClickRuleTest, AShiftRightClickOffTheMapSaysItIsOffTheMap) {
  StartBattle("marn", {{"Grunt", {8, 18, 0}}}, "mech", {{"Spiker", {8, 31, 0}}});
  const Combatant* grunt = UnitOf(0, "Grunt");
  ASSERT_NE(grunt, nullptr);
  const TVector3 beyond(-2.5f, 18.5f, 0.0f);
  BringIntoView({grunt->Position(), beyond});
  Select(*grunt);
  MouseTo(beyond);
  ASSERT_EQ(World().GetMap().TopObjectAt(TMapViewScreen::GetCursor()->GetTopPosition()), nullptr);
  harness_.KeyDown(platform::VK_SHIFT);
  harness_.Frame(2);
  EXPECT_EQ(Hint(), "Left or right click gives no order here: off the map");
  harness_.RightClick();
  harness_.Frame();
  harness_.KeyUp(platform::VK_SHIFT);
  EXPECT_TRUE(ChainOf(grunt->GetId()).empty());
  EXPECT_EQ(Hint(), "No order given: off the map");
}

// --- the grenadier's line -----------------------------------------------------------------------

bool SamePoint(const TVector3& a, const TVector3& b, float tolerance = 0.01f) {
  return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

// The grenadier walks within reach of a spiker in the open and the right
// button is held over it: the line of fire is clear, so the grenade is
// thrown, and the preview is the curve it flies from the grenadier's muzzle
// where its walk ends, the spiker marked as what it strikes first. The
// order placed is drawn along the same curve, piece by piece.
TEST_F(RightClickRuleTest, AGrenadiersAttackOnAUnitIsPreviewedAndDrawnAsTheCurveItsGrenadeFlies) {
  StartBattle("marn", {{"Grenadier", {8, 18, 0}}}, "mech",
              {{"Spiker", {8, 31, 0}}});
  const Combatant* grenadier = UnitOf(0, "Grenadier");
  const Combatant* spiker = UnitOf(1, "Spiker");
  ASSERT_TRUE(grenadier != nullptr && spiker != nullptr);
  ASSERT_TRUE(grenadier->GetWeapon()->IsAffectedByGravity());
  const TVector3 stop(8, 23, 0);
  BringIntoView({grenadier->Position(), stop, spiker->Position()});
  Select(*grenadier);
  LeftClickAt(stop);
  ASSERT_EQ(ChainOf(grenadier->GetId()).size(), 1u);
  const TVector3 end = screen_->GetOrdersEndPoint();

  HoldRightAt(spiker->Position());
  ASSERT_TRUE(screen_->IsRightHeld());
  const TShotPreview* preview = screen_->GetShotPreview();
  ASSERT_NE(preview, nullptr);
  const std::vector<TShotPreview::TSegment> pieces = preview->GetPieces();
  ASSERT_GE(pieces.size(), static_cast<std::size_t>(TShotPreview::kMinCurvePieces)) << "a curve, not a line";
  // From the muzzle, just before the grenadier where its walk ends, at its
  // firing height.
  const TVector3 firing = grenadier->GetFiringPointAt(end);
  EXPECT_LT(std::hypot(pieces.front().first.x - firing.x, pieces.front().first.y - firing.y), 1.0f);
  EXPECT_NEAR(pieces.front().first.z, grenadier->GetWeapon()->GetFiringHeight(), 0.01f);
  for (std::size_t k = 1; k < pieces.size(); ++k) EXPECT_TRUE(SamePoint(pieces[k].first, pieces[k - 1].second));
  EXPECT_EQ(screen_->GetPreviewHit(), spiker);
  ReleaseRightAt(spiker->Position());
  harness_.Frame();

  const std::vector<const TOrder*> chain = ChainOf(grenadier->GetId());
  ASSERT_EQ(chain.size(), 2u);
  ASSERT_EQ(chain.back()->Name(), "AttackElement");
  const auto* attack = static_cast<const TAttackElementOrder*>(chain.back());
  // The placed order follows the preview's curve point by point, in place
  // of its straight marker.
  const std::vector<TVector3>& course = attack->GetCourse();
  ASSERT_EQ(course.size(), pieces.size() + 1);
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    EXPECT_TRUE(SamePoint(course[k], pieces[k].first));
    EXPECT_TRUE(SamePoint(course[k + 1], pieces[k].second));
  }
  ASSERT_NE(attack->GetMarker(), nullptr);
  EXPECT_FALSE(attack->GetMarker()->IsShown());
}

// The spiker stands in sight beyond the grenadier's reach: the turn asks
// only for the line of fire, so the attack goes and its grenade bursts at
// the end of its reach. The help line says so, not that it would not fire;
// the order is added, and the turn throws.
TEST_F(RightClickRuleTest, AGrenadierFiringBeyondItsReachIsToldTheShotFallsShortAndThrows) {
  StartBattle("marn", {{"Grenadier", {8, 18, 0}}}, "mech",
              {{"Spiker", {8, 31, 0}}});
  const Combatant* grenadier = UnitOf(0, "Grenadier");
  const Combatant* spiker = UnitOf(1, "Spiker");
  ASSERT_TRUE(grenadier != nullptr && spiker != nullptr);
  ASSERT_TRUE(spiker->TestFlag(0)) << "the spiker is not in sight";
  ASSERT_GT(grenadier->Position().DistanceTo(spiker->Position()), grenadier->GetWeaponRange());
  BringIntoView({grenadier->Position(), spiker->Position()});
  Select(*grenadier);
  MouseTo(spiker->Position());
  EXPECT_EQ(Hint(), "The shot would fall short: out of reach");
  harness_.RightClick();
  harness_.Frame();
  ASSERT_EQ(ChainOf(grenadier->GetId()).size(), 1u);
  EXPECT_EQ(ChainOf(grenadier->GetId()).front()->Name(), "AttackElement");
  const int32_t rounds = grenadier->GetWeapon()->GetAmmunition();
  const int32_t id = grenadier->GetId();

  harness_.Press('T');
  harness_.Frame();
  const TTurnClock& clock = Session().GetTurnClock();
  for (int32_t i = 0; i < 2000 && clock.GetTime() < clock.GetTimeLimit(); ++i) harness_.Frame();
  ASSERT_GE(clock.GetTime(), clock.GetTimeLimit());
  EXPECT_EQ(Session().UnfiredAttacksText().find("out of reach"), std::string::npos)
      << Session().UnfiredAttacksText();
  const TCombatantList& units = Session().GetCombatantList();
  bool found = false;
  for (int32_t i = 0; i < units.Count(); ++i) {
    if (units.UnitAt(i) != nullptr && units.UnitAt(i)->GetId() == id) {
      found = true;
      EXPECT_LT(units.UnitAt(i)->GetWeapon()->GetAmmunition(), rounds) << "the grenadier did not throw";
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
