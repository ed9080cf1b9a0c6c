// Selection and orders by the mouse on the game screen, driven as a player
// clicks: window messages at the places on the display where the world
// points lie, and the orders read back from the selected unit's chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "battle_screens.h"
#include "display/direct_draw_display.h"
#include "display/interface_cursor.h"
#include "display/map_view.h"
#include "platform/sdl_keys.h"
#include "screens/game_screen.h"
#include "world/game_mode_number.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/hot_seat_mode.h"
#include "world/sides.h"
#include "session/single_player_mode.h"
#include "screens/shot_preview.h"
#include "sim/clock.h"
#include "sim/game_record.h"
#include "sim/world.h"
#include "support/hot_seat_driver.h"
#include "support/screen_harness.h"
#include "ui/widget.h"
#include "units/activate_order.h"
#include "units/attack_orders.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/movement_order.h"
#include "units/opportunity_attack_order.h"
#include "units/order.h"
#include "units/order_list.h"
#include "units/psychic_orders.h"
#include "units/walk_orders.h"
#include "units/warp_attack_order.h"
#include "world/ammo_dump.h"
#include "world/egg.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

using testing_screens::ScreenHarness;

// The order-giving call a click makes, or the selection it makes instead.
enum class TGive {
  kNone, kSelect, kFollow, kChase, kResupply, kActivate, kMove, kAttack, kAttackTerrain, kAttackPosition,
  kOpportunity, kPsychic, kPsychicAttack, kWarp, kWarpAttack,
};

const char* const kGiveNames[] = {"none",   "select",         "Follow",      "Chase",   "Resupply",
                                  "Activate", "Move",         "Attack",      "AttackTerrain",
                                  "AttackPosition", "Opportunity", "Psychic", "PsychicAttack", "Warp", "WarpAttack"};

// What lies under the mouse at the release.
enum class TTarget { kOwnSupplier, kOwnFriend, kEnemyUnit, kOwnDump, kEnemyDump, kEgg, kGround, kDoor };
const char* const kTargetNames[] = {"own supplier", "own friend", "enemy unit", "own dump",
                                    "enemy dump",   "egg",        "ground",     "door"};
enum class TKey { kNone, kControl, kShift, kSpace };
const char* const kKeyNames[] = {"no key", "control", "shift", "space"};
const uint32_t kKeyCodes[] = {0, platform::VK_CONTROL, platform::VK_SHIFT, platform::VK_SPACE};
const char* const kFireButtons[] = {"FireDirect", "FireTerrain", "FireOp"};

constexpr const char* kScanner = "Scanner";
constexpr const char* kWarpGunner = "Warp Gunner";
constexpr const char* kPsyker = "Psyker";

struct TCase {
  std::string subject;
  bool newVersion = false;
  int32_t fireMode = TGameScreen::kFireDirect;
  bool warp = false;
  bool left = true;
  TTarget target = TTarget::kGround;
  TKey key = TKey::kNone;
  // The point lies beyond the subject's weapon range.
  bool beyondRange = false;
};

std::string Describe(const TCase& c) {
  return c.subject + (c.newVersion ? " 3.05 " : " 3.00 ") + kFireButtons[c.fireMode] + (c.warp ? " warp " : " ") +
         (c.left ? "left on " : "right on ") + kTargetNames[static_cast<int>(c.target)] + " with " +
         kKeyNames[static_cast<int>(c.key)];
}

bool IsOwn(TTarget target) {
  return target == TTarget::kOwnSupplier || target == TTarget::kOwnFriend || target == TTarget::kOwnDump;
}

bool IsObject(TTarget target) { return target != TTarget::kGround && target != TTarget::kDoor; }

// Warp mode can be turned on only for a warp gunner of a game recorded by
// a version that knows it.
bool WarpTakesEffect(const TCase& c) { return c.warp && c.subject == kWarpGunner && c.newVersion; }

// The rules of a release, in the order they are tried: the first that
// applies gives the order.
TGive ExpectedLeft(const TCase& c) {
  const bool control = c.key == TKey::kControl;
  if (!control && IsOwn(c.target)) return TGive::kSelect;
  if (!control && c.target == TTarget::kEnemyUnit) return TGive::kFollow;
  if (!control && (c.target == TTarget::kEnemyDump || c.target == TTarget::kEgg)) return TGive::kChase;
  return c.target == TTarget::kDoor ? TGive::kActivate : TGive::kMove;
}

// What a right release gives a plain shooter, by the key held (rows: none,
// control, shift, space) and the fire mode chosen (columns: direct, terrain,
// opportunity). kAttack stands for an attack on the object under the mouse,
// or on the place where there is none.
constexpr TGive kPlainShot[4][3] = {
    {TGive::kAttack, TGive::kAttackTerrain, TGive::kOpportunity},
    {TGive::kAttackPosition, TGive::kAttackPosition, TGive::kAttackPosition},
    {TGive::kAttackTerrain, TGive::kAttackTerrain, TGive::kAttackTerrain},
    {TGive::kOpportunity, TGive::kOpportunity, TGive::kOpportunity},
};

// With no key held, outside warp mode, a right release on one's own side
// resupplies from a supplier or a store and follows any other friend.
std::optional<TGive> FriendlyRight(TTarget target) {
  switch (target) {
    case TTarget::kOwnSupplier:
    case TTarget::kOwnDump: return TGive::kResupply;
    case TTarget::kOwnFriend: return TGive::kFollow;
    default: return std::nullopt;
  }
}

TGive ExpectedRight(const TCase& c) {
  if (c.key == TKey::kNone && !WarpTakesEffect(c)) {
    if (const std::optional<TGive> friendly = FriendlyRight(c.target)) return *friendly;
  }
  if (c.subject == kPsyker) {
    if (c.beyondRange) return TGive::kNone;
    return c.newVersion ? TGive::kPsychic : TGive::kPsychicAttack;
  }
  if (c.subject == kWarpGunner) {
    if (c.beyondRange) return TGive::kNone;
    if (!c.newVersion) return TGive::kAttackPosition;
    return WarpTakesEffect(c) ? TGive::kWarpAttack : TGive::kWarp;
  }
  const TGive shot = kPlainShot[static_cast<int>(c.key)][c.fireMode];
  return shot == TGive::kAttack && !IsObject(c.target) ? TGive::kAttackPosition : shot;
}

// The order a call leaves in the unit's chain: a follow of an enemy is a
// chase, and warp gunners and psykers never chase.
std::string ExpectedOrderName(TGive give, const std::string& subject, bool enemyTarget) {
  if (give == TGive::kFollow && enemyTarget) give = TGive::kChase;
  switch (give) {
    case TGive::kChase: return subject == kScanner ? "Pursue" : "";
    // A scanner heals the friend it follows.
    case TGive::kFollow: return subject == kScanner ? "Heal" : "Follow";
    case TGive::kResupply: return "Resupply";
    case TGive::kActivate: return "Activate";
    case TGive::kMove: return "Movement";
    case TGive::kAttack:
    case TGive::kAttackTerrain: return "AttackElement";
    case TGive::kAttackPosition: return "AttackPosition";
    case TGive::kOpportunity: return "OpportunityAttack";
    case TGive::kPsychic: return "Psychic";
    case TGive::kPsychicAttack: return "PsychicAttack";
    case TGive::kWarp:
    case TGive::kWarpAttack: return "WarpAttack";
    default: return "";
  }
}

bool SameGroundPoint(const TVector3& a, const TVector3& b) {
  return std::fabs(a.x - b.x) < 0.0001f && std::fabs(a.y - b.y) < 0.0001f;
}

// A battle of the hot-seat game where the seated side (0) has a grunt, a
// warp gunner and a psyker to give orders to, a scanner (which resupplies)
// and an ammo dump; the other side a queen whose egg lies beside her, a
// drone and an ammo dump; in view of them a power control, which a unit
// can use.
class GameScreenMouseTest : public ::testing::Test {
 protected:
  // With the display's own art (pictures off) the world is drawn as a
  // player sees it.
  explicit GameScreenMouseTest(bool harnessPictures = true) : harness_(Setup(harnessPictures)) {}

  static testing_screens::HarnessSetup Setup(bool harnessPictures) {
    testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
    setup.harnessPictures = harnessPictures;
    return setup;
  }

  // The marines give the other side a unit and an ammo dump; the spawn a
  // unit and an egg that their queen lays in the first turn.
  void StartBattle(bool spawnEnemy) {
    harness_.Frame();
    std::unique_ptr<THotSeatMode> mode = MakeMode();
    mode_ = mode.get();
    TGame::Instance()->AdoptMode(std::move(mode));
    driver_ = std::make_unique<THotSeatDriver>(*mode_);
    ASSERT_TRUE(driver_->StartGame("Foundry", 400, 100)) << mode_->GetFailure();
    ASSERT_TRUE(driver_->Deploy(firstRace_, firstUnits_));
    ASSERT_TRUE(driver_->SendOrders()) << driver_->Session().GetFailure();
    if (spawnEnemy) {
      ASSERT_TRUE(driver_->Deploy("spwn", {{"Queen", {4, 31, 0}}, {"Drone", {8, 31, 0}}}));
      ASSERT_TRUE(driver_->SelectOwnUnit("Queen"));
      ASSERT_TRUE(driver_->Session().GiveLayEggOrder());
      ASSERT_TRUE(driver_->Session().GiveMovementOrder({4, 29, 0}));
    } else {
      ASSERT_TRUE(driver_->Deploy("marn", {{"Grunt", {8, 31, 0}}, {"Marine HQ", {12, 31, 0}}}));
    }
    ASSERT_TRUE(driver_->SendOrders()) << driver_->Session().GetFailure();
    ASSERT_EQ(mode_->GetFailure(), "");
    harness_.Frame();
    ASSERT_EQ(harness_.ScreenName(), "Splash Screen");
    ASSERT_TRUE(harness_.ClickElement("Continue"));
    harness_.Frame(2);
    screen_ = dynamic_cast<TGameScreen*>(&harness_.Screen());
    ASSERT_NE(screen_, nullptr) << harness_.ScreenName();
    // The first frame of the screen starts the playback; the orders follow.
    harness_.Frame();
    harness_.Press('O');
    harness_.Frame();
    ASSERT_EQ(screen_->GetMode(), TGameScreen::kOrders);
  }

  virtual std::unique_ptr<THotSeatMode> MakeMode() { return std::make_unique<THotSeatMode>(); }

  TBattleSession& Session() { return driver_->Session(); }
  TWorld& World() { return Session().GetWorld(); }

  // The nth living unit of the owner and type.
  const Combatant* UnitOf(int32_t owner, const std::string& type, int32_t nth = 0) {
    const TCombatantList& units = World().GetUnits();
    for (int32_t i = 0; i < units.Count(); ++i) {
      const Combatant* unit = units.UnitAt(i);
      if (unit == nullptr || unit->IsDestroyed() || unit->GetOwner() != owner || unit->GetType().GetName() != type) {
        continue;
      }
      if (nth-- == 0) return unit;
    }
    return nullptr;
  }

  template <class List>
  const TGameObject* FirstOf(List& list, int32_t owner) {
    for (int32_t i = 0; i < list.Count(); ++i) {
      const TGameObject* object = list.GetAt(i);
      if (object != nullptr && OwnerOf(*object) == std::optional<int32_t>(owner)) return object;
    }
    return nullptr;
  }

  // The mouse stands over the point's ground: the cursor's bottom finds what
  // stands there and its top takes the point's half square.
  void MouseTo(const TVector3& point) { harness_.MoveMouseToWorld(TVector3(point.x, point.y, 0.0f)); }

  void LeftClickAt(const TVector3& point) {
    MouseTo(point);
    const auto [x, y] = ScreenHarness::DisplayPointOf(TVector3(point.x, point.y, 0.0f));
    harness_.Click(x, y);
  }

  void Select(const Combatant& unit) {
    if (Session().GetCombatantList().GetSelected() == &unit) return;
    LeftClickAt(unit.Position());
    ASSERT_EQ(Session().GetCombatantList().GetSelected(), &unit);
  }

  std::vector<const TOrder*> ChainOf(int32_t unitId) {
    std::vector<const TOrder*> chain;
    for (const TOrder* order : Session().GetOrderList().CollectOrders()) {
      if (order->GetUnitId() == unitId) chain.push_back(order);
    }
    return chain;
  }

  // Scrolls with the arrow keys until every point stands on the map part
  // of the display, clear of the panels.
  void BringIntoView(const std::vector<TVector3>& points) {
    const int32_t width = TMapView::Instance()->GetScreenWidth();
    const int32_t height = TMapView::Instance()->GetScreenHeight();
    for (int32_t step = 0; step < 40; ++step) {
      int32_t lowest = 0;
      int32_t leftmost = width;
      for (const TVector3& point : points) {
        const auto [x, y] = ScreenHarness::DisplayPointOf(point);
        lowest = std::max(lowest, y);
        leftmost = std::min(leftmost, x);
      }
      if (lowest < height - kPanelHeight && leftmost > kMargin) return;
      harness_.Press(lowest >= height - kPanelHeight ? platform::VK_DOWN : platform::VK_LEFT);
      harness_.Frame();
    }
  }

  void CheckOrder(TGive give, const TCase& c, const Combatant& subject, const TGameObject* object,
                  const TVector3& top, const TTerrainObject& control) {
    const std::vector<const TOrder*> chain = ChainOf(subject.GetId());
    if (give == TGive::kSelect) {
      EXPECT_TRUE(chain.empty());
      const TGameObject* selected = Session().GetCombatantList().GetSelected();
      if (selected == nullptr) selected = World().GetAmmoDumps().GetSelected();
      EXPECT_EQ(selected, object);
      return;
    }
    EXPECT_EQ(Session().GetCombatantList().GetSelected(), &subject);
    const bool enemyTarget = object != nullptr && OwnerOf(*object) != std::optional<int32_t>(0);
    const std::string name = ExpectedOrderName(give, c.subject, enemyTarget);
    if (name.empty()) {
      EXPECT_TRUE(chain.empty()) << kGiveNames[static_cast<int>(give)] << " gave " << chain.front()->Name();
      return;
    }
    ASSERT_EQ(chain.size(), 1u) << kGiveNames[static_cast<int>(give)];
    const TOrder& order = *chain.front();
    ASSERT_EQ(order.Name(), name) << kGiveNames[static_cast<int>(give)];
    const TMap& map = World().GetMap();
    switch (give) {
      case TGive::kFollow:
      case TGive::kChase:
      case TGive::kResupply:
        EXPECT_EQ(static_cast<const TApproachOrder&>(order).GetTargetId(), object->GetId());
        break;
      case TGive::kAttack:
        EXPECT_EQ(order.TargetId(), object->GetId());
        break;
      case TGive::kAttackTerrain: {
        const TTerrainObject* terrain = map.TopObjectAt(top);
        ASSERT_NE(terrain, nullptr);
        EXPECT_EQ(order.TargetId(), terrain->GetId());
        const TVector3& offset = static_cast<const TAttackElementOrder&>(order).GetAimOffset();
        const TVector3 expected = terrain->IsGround() ? TVector3(top.x - terrain->Position().x,
                                                                  top.y - terrain->Position().y,
                                                                  top.z - terrain->Position().z)
                                                      : TVector3();
        EXPECT_TRUE(SameGroundPoint(offset, expected)) << offset.x << "," << offset.y;
        break;
      }
      case TGive::kActivate:
        EXPECT_TRUE(SameGroundPoint(static_cast<const TActivateOrder&>(order).GetTargetPoint(), control.Position()));
        break;
      case TGive::kMove:
        EXPECT_TRUE(SameGroundPoint(static_cast<const TMovementOrder&>(order).GetDestination(), map.ClampToMap(top)));
        break;
      case TGive::kAttackPosition:
        EXPECT_TRUE(SameGroundPoint(static_cast<const TAttackPositionOrder&>(order).GetTargetPoint(), top));
        break;
      case TGive::kOpportunity:
        EXPECT_TRUE(SameGroundPoint(static_cast<const TOpportunityAttackOrder&>(order).GetGuardPoint(), top));
        break;
      case TGive::kPsychic:
      case TGive::kPsychicAttack: {
        const TVector3& point = static_cast<const TPsychicStrikeOrder&>(order).GetTargetPoint();
        EXPECT_TRUE(SameGroundPoint(point, top));
        EXPECT_FLOAT_EQ(point.z, 0.75f);
        break;
      }
      case TGive::kWarp:
      case TGive::kWarpAttack:
        EXPECT_TRUE(SameGroundPoint(static_cast<const TWarpAttackOrder&>(order).EndPoint(), map.ClampToMap(top)));
        break;
      default:
        break;
    }
  }

  void RunTable(const std::vector<TTarget>& targets);

  static constexpr int32_t kPanelHeight = 160;
  static constexpr int32_t kMargin = 40;

  ScreenHarness harness_;
  THotSeatMode* mode_ = nullptr;
  std::unique_ptr<THotSeatDriver> driver_;
  TGameScreen* screen_ = nullptr;
  // The seated side's army.
  std::string firstRace_ = "grey";
  std::vector<std::pair<std::string, TVector3>> firstUnits_ = {{kScanner, {4, 18, 0}},
                                                               {kWarpGunner, {6, 18, 0}},
                                                               {kPsyker, {8, 18, 0}},
                                                               {kScanner, {10, 18, 0}},
                                                               {"Regenerator", {12, 18, 0}}};
};

// Every release over each target present, with each key, fire mode, warp
// setting and record version, for each kind of unit that gives orders
// differently: a plain shooter (a scanner), a warp gunner, a psyker.
void GameScreenMouseTest::RunTable(const std::vector<TTarget>& targets) {
  const Combatant* supplier = UnitOf(0, kScanner, 1);
  const Combatant* enemy = UnitOf(1, "Grunt") != nullptr ? UnitOf(1, "Grunt") : UnitOf(1, "Drone");
  const TGameObject* ownDump = FirstOf(World().GetAmmoDumps(), 0);
  const TGameObject* enemyDump = FirstOf(World().GetAmmoDumps(), 1);
  const TVector3 ground(8, 24, 0);
  const TVector3 door(8, 37, 0);
  const TTerrainObject* control = World().GetMap().TopObjectAt(door);
  ASSERT_NE(control, nullptr);
  ASSERT_FALSE(control->TypeActionField().empty());
  const auto objectAt = [&](TTarget target, const std::string& subject) -> const TGameObject* {
    switch (target) {
      case TTarget::kOwnSupplier: return supplier;
      case TTarget::kOwnFriend: return UnitOf(0, subject == kPsyker ? kWarpGunner : kPsyker);
      case TTarget::kEnemyUnit: return enemy;
      case TTarget::kOwnDump: return ownDump;
      case TTarget::kEnemyDump: return enemyDump;
      case TTarget::kEgg: return FirstOf(World().GetEggs(), 1);
      default: return nullptr;
    }
  };
  std::vector<TVector3> shown = {door, ground};
  for (const TTarget target : targets) {
    if (!IsObject(target)) continue;
    const TGameObject* object = objectAt(target, kScanner);
    ASSERT_NE(object, nullptr) << kTargetNames[static_cast<int>(target)];
    shown.push_back(object->Position());
  }
  BringIntoView(shown);

  int32_t checked = 0;
  for (const char* subjectType : {kScanner, kWarpGunner, kPsyker}) {
    const Combatant* subject = UnitOf(0, subjectType);
    ASSERT_NE(subject, nullptr) << subjectType;
    for (const bool newVersion : {false, true}) {
      TGame::Instance()->GetGameRecord()->SetVersionText(newVersion ? "Vorhelm-3-05" : "Vorhelm-3-00");
      for (int32_t fireMode = 0; fireMode < 3; ++fireMode) {
        ASSERT_TRUE(harness_.ClickElement(kFireButtons[fireMode]));
        ASSERT_EQ(screen_->GetFireModeValue(), fireMode);
        for (const bool warp : {false, true}) {
          Select(*subject);
          harness_.Frame();
          if (warp) harness_.ClickElement("WarpOn");
          if (!warp && screen_->IsWarpMode()) harness_.ClickElement("WarpOff");
          harness_.Frame();
          TCase c{subjectType, newVersion, fireMode, warp};
          ASSERT_EQ(screen_->IsWarpMode(), WarpTakesEffect(c)) << Describe(c);
          for (const bool left : {true, false}) {
            for (const TTarget target : targets) {
              for (int32_t key = 0; key < 4; ++key) {
                c.left = left;
                c.target = target;
                c.key = static_cast<TKey>(key);
                SCOPED_TRACE(Describe(c));
                Select(*subject);
                const TGameObject* object = objectAt(target, subjectType);
                const TVector3 at = target == TTarget::kGround ? ground
                                    : target == TTarget::kDoor ? door
                                                               : object->Position();
                c.beyondRange = subject->GetWeapon()->GetRange() < subject->Position().DistanceTo(at);
                MouseTo(at);
                if (kKeyCodes[key] != 0) harness_.KeyDown(kKeyCodes[key]);
                const auto [x, y] = ScreenHarness::DisplayPointOf(TVector3(at.x, at.y, 0.0f));
                if (left) {
                  harness_.Click(x, y);
                } else {
                  harness_.RightClick();
                }
                if (kKeyCodes[key] != 0) harness_.KeyUp(kKeyCodes[key]);
                const TGive give = left ? ExpectedLeft(c) : ExpectedRight(c);
                const TVector3 top = TMapViewScreen::GetCursor()->GetTopPosition();
                CheckOrder(give, c, *subject, object, top, *control);
                ++checked;
                harness_.Press('U');
                if (HasFailure()) return;
              }
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(checked, 3 * 2 * 3 * 2 * 2 * static_cast<int32_t>(targets.size()) * 4);
}

TEST_F(GameScreenMouseTest, EachReleaseGivesItsOrderAgainstMarines) {
  StartBattle(false);
  RunTable({TTarget::kOwnSupplier, TTarget::kOwnFriend, TTarget::kEnemyUnit, TTarget::kOwnDump, TTarget::kEnemyDump,
            TTarget::kGround, TTarget::kDoor});
}

// A queen lays only after she has eaten, so no first turn holds an egg: the
// other side's egg is laid into the battle's world before the clicks.
TEST_F(GameScreenMouseTest, EachReleaseOnAnEnemyEggGivesItsOrder) {
  StartBattle(false);
  const TUnitType* eggType = World().GetGameData().FindUnitType("Egg");
  ASSERT_NE(eggType, nullptr);
  World().Add(std::make_unique<Egg>(TVector3(10.0f, 29.0f, 0.0f), *eggType, 1, 0.0f));
  ASSERT_NE(FirstOf(World().GetEggs(), 1), nullptr);
  RunTable({TTarget::kEgg});
}


std::vector<std::string> NamesOf(const std::vector<const TOrder*>& chain) {
  std::vector<std::string> names;
  for (const TOrder* order : chain) names.emplace_back(order->Name());
  return names;
}

TEST_F(GameScreenMouseTest, PressesOverThePanelAndDragsFromOpenGroundGiveNoTargetOrder) {
  StartBattle(false);
  const Combatant* scanner = UnitOf(0, kScanner);
  const Combatant* enemy = UnitOf(1, "Grunt");
  const Combatant* friendUnit = UnitOf(0, kPsyker);
  ASSERT_TRUE(scanner != nullptr && enemy != nullptr && friendUnit != nullptr);
  const TVector3 ground(8, 24, 0);
  BringIntoView({enemy->Position(), ground});
  Select(*scanner);

  // Over the panel neither button gives an order, and the right one is not
  // held on the map.
  const TWidget* panel = harness_.Screen().FindByName("GamePanel");
  ASSERT_NE(panel, nullptr);
  const int32_t px = static_cast<int32_t>(panel->ScreenPosition().x) + 6;
  const int32_t py = static_cast<int32_t>(panel->ScreenPosition().y) + 6;
  harness_.Click(px, py);
  harness_.Send(platform::WM_RBUTTONDOWN, 0, platform::MakeLParam(px, py));
  EXPECT_FALSE(screen_->IsRightHeld());
  harness_.Send(platform::WM_RBUTTONUP, 0, platform::MakeLParam(px, py));
  EXPECT_TRUE(ChainOf(scanner->GetId()).empty());
  EXPECT_EQ(Session().GetCombatantList().GetSelected(), scanner);

  // Pressed on open ground and let go over a unit: the left button walks
  // there, the right shoots at the place; neither chases, shoots the unit
  // or selects the friend.
  const auto drag = [&](const Combatant& over, uint32_t down, uint32_t up) {
    MouseTo(ground);
    const auto [gx, gy] = ScreenHarness::DisplayPointOf(TVector3(ground.x, ground.y, 0.0f));
    harness_.Send(down, 0, platform::MakeLParam(gx, gy));
    EXPECT_TRUE(screen_->IsPressOnGround());
    MouseTo(over.Position());
    const auto [ux, uy] =
        ScreenHarness::DisplayPointOf(TVector3(over.Position().x, over.Position().y, 0.0f));
    harness_.Send(up, 0, platform::MakeLParam(ux, uy));
    EXPECT_FALSE(screen_->IsPressOnGround());
  };
  drag(*enemy, platform::WM_LBUTTONDOWN, platform::WM_LBUTTONUP);
  drag(*friendUnit, platform::WM_LBUTTONDOWN, platform::WM_LBUTTONUP);
  EXPECT_EQ(Session().GetCombatantList().GetSelected(), scanner);
  drag(*enemy, platform::WM_RBUTTONDOWN, platform::WM_RBUTTONUP);
  const std::vector<const TOrder*> chain = ChainOf(scanner->GetId());
  ASSERT_EQ(NamesOf(chain), (std::vector<std::string>{"Movement", "Movement", "AttackPosition"}));
  EXPECT_TRUE(SameGroundPoint(static_cast<const TMovementOrder*>(chain[0])->GetDestination(), enemy->Position()));
  EXPECT_TRUE(SameGroundPoint(static_cast<const TAttackPositionOrder*>(chain[2])->GetTargetPoint(), enemy->Position()));
}

TEST_F(GameScreenMouseTest, DuringPlaybackAClickOnlyTurnsToTheOrders) {
  StartBattle(false);
  // Back to the playback of the turn, played out fast to its end, where
  // the units stand.
  harness_.Press('R');
  harness_.Frame();
  ASSERT_EQ(screen_->GetMode(), TGameScreen::kResults);
  Session().GetTurnClock().SetSpeed(40.0f);
  harness_.Press('P');
  harness_.Frame(15);
  ASSERT_TRUE(Session().GetTurnClock().IsPaused());
  const Combatant* scanner = UnitOf(0, kScanner);
  ASSERT_NE(scanner, nullptr);
  Select(*scanner);
  EXPECT_EQ(screen_->GetMode(), TGameScreen::kResults);
  LeftClickAt(TVector3(8, 22, 0));
  EXPECT_EQ(screen_->GetMode(), TGameScreen::kOrders);
  EXPECT_TRUE(screen_->IsModeChangePending());
  EXPECT_TRUE(ChainOf(scanner->GetId()).empty());
  // Until the change has run, clicks are not heard.
  LeftClickAt(TVector3(8, 22, 0));
  EXPECT_TRUE(ChainOf(scanner->GetId()).empty());
  harness_.Frame();
  scanner = UnitOf(0, kScanner);
  ASSERT_NE(scanner, nullptr);
  Select(*scanner);
  LeftClickAt(TVector3(8, 22, 0));
  EXPECT_EQ(NamesOf(ChainOf(scanner->GetId())), std::vector<std::string>{"Movement"});
}

TEST_F(GameScreenMouseTest, AWarpGunnersReachCountsFromWhereItsOrdersEnd) {
  StartBattle(false);
  TGame::Instance()->GetGameRecord()->SetVersionText("Vorhelm-3-05");
  const Combatant* gunner = UnitOf(0, kWarpGunner);
  ASSERT_NE(gunner, nullptr);
  const float range = gunner->GetWeapon()->GetRange();
  // A point just beyond reach from where it stands, well within reach of
  // where its walk ends.
  const TVector3 walkEnd(gunner->Position().x, gunner->Position().y + 6.0f, 0.0f);
  const TVector3 far(gunner->Position().x, gunner->Position().y + std::floor(range) + 2.0f, 0.0f);
  BringIntoView({far, walkEnd});
  Select(*gunner);
  MouseTo(far);
  harness_.RightClick();
  EXPECT_TRUE(ChainOf(gunner->GetId()).empty());
  LeftClickAt(walkEnd);
  ASSERT_EQ(NamesOf(ChainOf(gunner->GetId())), std::vector<std::string>{"Movement"});
  EXPECT_TRUE(SameGroundPoint(screen_->GetOrdersEndPoint(), walkEnd)) << screen_->GetOrdersEndPoint().y;
  MouseTo(far);
  harness_.RightClick();
  EXPECT_EQ(NamesOf(ChainOf(gunner->GetId())), (std::vector<std::string>{"Movement", "WarpAttack"}));
  // In warp mode a further point joins the same warp attack, as long as the
  // whole route stays within reach.
  harness_.Frame();
  ASSERT_TRUE(harness_.ClickElement("WarpOn"));
  harness_.Frame();
  ASSERT_TRUE(screen_->IsWarpMode());
  const TVector3 next(far.x + 1.0f, far.y, 0.0f);
  MouseTo(next);
  harness_.RightClick();
  const std::vector<const TOrder*> chain = ChainOf(gunner->GetId());
  ASSERT_EQ(NamesOf(chain), (std::vector<std::string>{"Movement", "WarpAttack"}));
  EXPECT_TRUE(SameGroundPoint(static_cast<const TWarpAttackOrder*>(chain[1])->EndPoint(), next));
  EXPECT_TRUE(SameGroundPoint(screen_->GetOrdersEndPoint(), next));
  // The route so far is 8 from the walk's end and 1 on: with a reach of 12,
  // a point 5 back is refused (14 in all) though it lies within 12 of the
  // route's end, and one 2 further on is taken (11 in all).
  ASSERT_FLOAT_EQ(range, 12.0f);
  const TVector3 back(next.x, next.y - 5.0f, 0.0f);
  const TVector3 onward(next.x + 2.0f, next.y, 0.0f);
  BringIntoView({back, onward, next});
  MouseTo(back);
  harness_.RightClick();
  const std::vector<const TOrder*> refused = ChainOf(gunner->GetId());
  ASSERT_EQ(NamesOf(refused), (std::vector<std::string>{"Movement", "WarpAttack"}));
  EXPECT_TRUE(SameGroundPoint(static_cast<const TWarpAttackOrder*>(refused[1])->EndPoint(), next));
  MouseTo(onward);
  harness_.RightClick();
  const std::vector<const TOrder*> taken = ChainOf(gunner->GetId());
  ASSERT_EQ(NamesOf(taken), (std::vector<std::string>{"Movement", "WarpAttack"}));
  EXPECT_TRUE(SameGroundPoint(static_cast<const TWarpAttackOrder*>(taken[1])->EndPoint(), onward));
}

TEST_F(GameScreenMouseTest, TheSplashScreenPassesTheSeatAndEachSideSeesOnlyItsOwnOrders) {
  StartBattle(false);
  const Combatant* scanner = UnitOf(0, kScanner);
  ASSERT_NE(scanner, nullptr);
  Select(*scanner);
  LeftClickAt(TVector3(6, 22, 0));
  ASSERT_EQ(NamesOf(ChainOf(scanner->GetId())), std::vector<std::string>{"Movement"});
  harness_.PressSendAndConfirm();
  harness_.Frame();
  ASSERT_EQ(harness_.ScreenName(), "Splash Screen");
  ASSERT_EQ(driver_->Side(), 1);
  ASSERT_TRUE(harness_.ClickElement("Continue"));
  harness_.Frame(3);
  screen_ = dynamic_cast<TGameScreen*>(&harness_.Screen());
  ASSERT_NE(screen_, nullptr);
  harness_.Press('O');
  harness_.Frame();
  ASSERT_EQ(screen_->GetMode(), TGameScreen::kOrders);
  // The other side's session holds none of the first side's orders.
  for (const TOrder* order : Session().GetOrderList().CollectOrders()) {
    const TGameObject* unit = World().FindById(order->GetUnitId());
    EXPECT_TRUE(unit == nullptr || OwnerOf(*unit) == std::optional<int32_t>(1)) << order->Name();
  }
  // It clicks its own grunt and a place: the order is its own.
  const Combatant* grunt = UnitOf(1, "Grunt");
  ASSERT_NE(grunt, nullptr);
  BringIntoView({grunt->Position()});
  Select(*grunt);
  LeftClickAt(TVector3(8, 27, 0));
  EXPECT_EQ(NamesOf(ChainOf(grunt->GetId())), std::vector<std::string>{"Movement"});
  const TCombatantList& units = World().GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    if (units.UnitAt(i)->GetOwner() == 0) {
      EXPECT_TRUE(ChainOf(units.UnitAt(i)->GetId()).empty());
    }
  }
  // A click on the first side's unit does not select it for the second.
  LeftClickAt(UnitOf(0, kScanner) != nullptr ? UnitOf(0, kScanner)->Position() : TVector3(4, 18, 0));
  EXPECT_EQ(Session().GetCombatantList().GetSelected(), grunt);
  // The first side's orders are where it left them.
  const TBattleSession& first = mode_->GetSideSession(0);
  EXPECT_TRUE(first.HaveOrdersBeenSent());
}

// The seated side plays the spawn: a queen, whose claws fight only close
// by, and a guardian, whose weapon reaches 8.
class GameScreenSpawnMouseTest : public GameScreenMouseTest {
 protected:
  GameScreenSpawnMouseTest() {
    firstRace_ = "spwn";
    firstUnits_ = {{"Queen", {4, 18, 0}}, {"Guardian", {8, 18, 0}}};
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
};

TEST_F(GameScreenSpawnMouseTest, AGuardianAttacksOnlyWithinItsReachOfWhereItsOrdersEnd) {
  StartBattle(false);
  const Combatant* guardian = UnitOf(0, "Guardian");
  ASSERT_NE(guardian, nullptr);
  ASSERT_FLOAT_EQ(guardian->GetWeapon()->GetRange(), 8.0f);
  // The guardian stands at (8, 18).
  const TVector3 near(8, 24, 0);
  const TVector3 far(8, 28, 0);
  const TVector3 farther(8, 30, 0);
  BringIntoView({guardian->Position(), near, far, farther});
  ASSERT_TRUE(harness_.ClickElement("FireDirect"));
  Select(*guardian);
  struct TCase {
    const char* what;
    TVector3 at;
    std::vector<std::string> chain;
  };
  const TCase cases[] = {
      {"6 away", near, {"AttackPosition"}},
      {"10 away", far, {}},
      {"12 away", farther, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    MouseTo(c.at);
    harness_.RightClick();
    EXPECT_EQ(NamesOf(ChainOf(guardian->GetId())), c.chain);
    harness_.Press('U');
    ASSERT_TRUE(ChainOf(guardian->GetId()).empty());
  }
  // Walked to 6 short of it, the place 10 away is within reach.
  LeftClickAt(near);
  MouseTo(far);
  harness_.RightClick();
  EXPECT_EQ(NamesOf(ChainOf(guardian->GetId())), (std::vector<std::string>{"Movement", "AttackPosition"}));
}

TEST_F(GameScreenSpawnMouseTest, AShotIsPreviewedEverywhereButWhereTheUnitsOrdersEnd) {
  StartBattle(false);
  const Combatant* guardian = UnitOf(0, "Guardian");
  ASSERT_NE(guardian, nullptr);
  const TVector3 walkEnd(8, 22, 0);
  const TVector3 beside(9, 22, 0);
  BringIntoView({guardian->Position(), walkEnd, beside});
  Select(*guardian);
  LeftClickAt(walkEnd);
  ASSERT_EQ(NamesOf(ChainOf(guardian->GetId())), std::vector<std::string>{"Movement"});
  // At a place, not at what stands there.
  ASSERT_TRUE(harness_.ClickElement("FireOp"));
  HoldRightAt(walkEnd);
  ASSERT_TRUE(screen_->IsRightHeld());
  EXPECT_EQ(screen_->GetShotPreview(), nullptr) << "no shot at the place the unit will stand";
  EXPECT_EQ(screen_->GetPreviewMarkerCount(), 0);
  ReleaseRightAt(walkEnd);
  HoldRightAt(beside);
  ASSERT_NE(screen_->GetShotPreview(), nullptr) << "a square beside it";
  EXPECT_FALSE(screen_->GetShotPreview()->GetStretches().empty());
  ReleaseRightAt(beside);
}

// Claws strike what they are pointed at whatever the fire mode: the label
// shows the endurance of the ground and the chance of breaking it; a shot
// of a weapon that reaches is labelled only in a terrain attack.
TEST_F(GameScreenSpawnMouseTest, AClawAttackShowsTheChanceAgainstTheGroundInEveryFireMode) {
  StartBattle(false);
  const Combatant* queen = UnitOf(0, "Queen");
  const Combatant* guardian = UnitOf(0, "Guardian");
  ASSERT_TRUE(queen != nullptr && guardian != nullptr);
  ASSERT_TRUE(queen->GetWeapon()->IsCloseCombatOnly());
  const TVector3 ground(5, 20, 0);
  BringIntoView({queen->Position(), ground});
  const TGameObject* tile = World().GetMap().TopObjectAt(ground);
  ASSERT_NE(tile, nullptr);
  const std::string endurance = std::to_string(static_cast<int32_t>(tile->GetStrength() + 0.5f)) + "(";
  struct TCase {
    const char* fireButton;
    bool claws;
    bool labelled;
  };
  const TCase cases[] = {
      {"FireDirect", true, true}, {"FireOp", true, true}, {"FireTerrain", true, true},
      {"FireDirect", false, false}, {"FireOp", false, false}, {"FireTerrain", false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.fireButton) + (c.claws ? " with claws" : " with a weapon that reaches"));
    ASSERT_TRUE(harness_.ClickElement(c.fireButton));
    Select(c.claws ? *queen : *guardian);
    HoldRightAt(ground);
    ASSERT_TRUE(screen_->IsRightHeld());
    const std::string label = screen_->GetHitChanceText();
    if (c.labelled) {
      EXPECT_EQ(label.rfind(endurance, 0), 0u) << label;
      EXPECT_EQ(label.back(), ')') << label;
      EXPECT_NE(label.find("%)"), std::string::npos) << label;
    } else {
      EXPECT_EQ(label, "");
    }
    ReleaseRightAt(ground);
    EXPECT_EQ(screen_->GetHitChanceText(), "");
  }
}

// The hot-seat game told to the screens, once its battle is under way, as
// the game against the computer: the first side's orders are the player's,
// and nobody else is waiting on them.
class TAgainstTheComputerMode : public THotSeatMode {
 public:
  int GetModeNumber() const override { return number; }
  const int hotSeatNumber = THotSeatMode::GetModeNumber();
  int number = hotSeatNumber;
};

// A player at this machine, against the computer or at either seat of a
// hot-seat game, is asked before the turn goes: the send key and the
// panel's Send both ask.
class GameScreenFinishQuestionTest : public GameScreenMouseTest, public ::testing::WithParamInterface<int> {
 protected:
  std::unique_ptr<THotSeatMode> MakeMode() override { return std::make_unique<TAgainstTheComputerMode>(); }
  TAgainstTheComputerMode& Mode() { return *static_cast<TAgainstTheComputerMode*>(mode_); }
};

TEST_P(GameScreenFinishQuestionTest, TheSendKeyAsksBeforeTheTurnIsFinished) {
  StartBattle(false);
  Mode().number = GetParam();
  ASSERT_EQ(TGame::Instance()->GetModeNumber(), GetParam());
  ASSERT_EQ(TSides::Instance()->GetCurrentSide(), 0);

  harness_.Press('S');
  harness_.Frame();
  EXPECT_TRUE(screen_->IsConfirmationShown());
  EXPECT_FALSE(screen_->IsFinishPending());
  EXPECT_TRUE(harness_.Drew("Finish turn"));
  // The box asks its question above its answers.
  EXPECT_TRUE(harness_.Drew("Finish this turn with the orders given?"));
  // Cancelled, by its button or by Escape, the orders stay open, and
  // Escape does not go on to the battle's menu.
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Cancel");
    if (escape) {
      harness_.Press('S');
      harness_.Frame();
      ASSERT_TRUE(screen_->IsConfirmationShown());
      harness_.Press(platform::VK_ESCAPE);
    } else {
      ASSERT_TRUE(harness_.ClickElement("CancelFinish"));
    }
    harness_.Frame();
    EXPECT_FALSE(screen_->IsConfirmationShown());
    EXPECT_FALSE(screen_->IsFinishPending());
    harness_.Frame();
    EXPECT_EQ(harness_.ScreenName(), TGameScreen::kScreenName);
    EXPECT_FALSE(harness_.Manager().IsQuestionShown());
    EXPECT_EQ(TSides::Instance()->GetCurrentSide(), 0);
  }
  // Asked again, Return finishes the turn.
  harness_.Press('S');
  harness_.Frame();
  ASSERT_TRUE(screen_->IsConfirmationShown());
  harness_.Press(platform::VK_RETURN);
  EXPECT_TRUE(screen_->IsFinishPending());
  if (GetParam() != Mode().hotSeatNumber) {
    // Back to the hot seat's own number before the finish is acted on.
    Mode().number = Mode().hotSeatNumber;
    return;
  }
  // The seat goes to the second player, who is asked as well, here by the
  // panel's Send during the playback; the question's Finish sends.
  harness_.Frame();
  ASSERT_EQ(harness_.ScreenName(), "Splash Screen");
  ASSERT_EQ(TSides::Instance()->GetCurrentSide(), 1);
  ASSERT_TRUE(harness_.ClickElement("Continue"));
  harness_.Frame(3);
  screen_ = dynamic_cast<TGameScreen*>(&harness_.Screen());
  ASSERT_NE(screen_, nullptr) << harness_.ScreenName();
  ASSERT_TRUE(harness_.ClickElement("SendOrders"));
  harness_.Frame();
  ASSERT_TRUE(screen_->IsConfirmationShown());
  EXPECT_EQ(harness_.ScreenName(), TGameScreen::kScreenName);
  ASSERT_TRUE(harness_.ClickElement("ConfirmFinish"));
  harness_.Frame(2);
  EXPECT_EQ(mode_->GetFailure(), "");
  EXPECT_EQ(harness_.ScreenName(), "Splash Screen");
  EXPECT_EQ(TSides::Instance()->GetCurrentSide(), 0);
}

INSTANTIATE_TEST_SUITE_P(PlayersAtThisMachine, GameScreenFinishQuestionTest,
                         ::testing::Values(kSinglePlayerMode, kHotSeatMode));

}  // namespace
namespace {

// The battle drawn with the display's own art.
class GameScreenMouseLookTest : public GameScreenMouseTest {
 protected:
  GameScreenMouseLookTest() : GameScreenMouseTest(false) {}

  // Pixels of the last frame in the dark green of a planned way.
  static int32_t WayPixels() {
    const auto* display = dynamic_cast<const TDirectDrawDisplay*>(TMapView::Instance()->GetDisplay());
    if (display == nullptr) return -1;
    int32_t count = 0;
    for (const uint32_t pixel : display->GetPresenter().LastFrame()) {
      const uint32_t r = (pixel >> 16) & 0xFF;
      const uint32_t g = (pixel >> 8) & 0xFF;
      const uint32_t b = pixel & 0xFF;
      if (g > 100 && g < 160 && r < 20 && b < 20) ++count;
    }
    return count;
  }
};

TEST_F(GameScreenMouseLookTest, AMoveOfTheSelectedUnitShowsItsWayOnTheMap) {
  StartBattle(false);
  const Combatant* scanner = UnitOf(0, kScanner);
  ASSERT_NE(scanner, nullptr);
  Select(*scanner);
  harness_.MoveMouseToWorld(TVector3(12, 26, 0));
  harness_.Frame(2);
  const int32_t before = WayPixels();
  if (before < 0) GTEST_SKIP() << "the harness draws on another display";
  LeftClickAt(TVector3(8, 23, 0));
  harness_.MoveMouseToWorld(TVector3(12, 26, 0));
  harness_.Frame(2);
  const auto* order = static_cast<const TMovementOrder*>(ChainOf(scanner->GetId()).front());
  ASSERT_GT(order->GetRoute().MarkerCount(), 0u);
  EXPECT_TRUE(order->AreRouteMarkersShown());
  // Five map units of way are many pixels of line.
  EXPECT_GT(WayPixels() - before, 40) << before;
  // Another unit selected: the way is hidden with the rest of its orders.
  Select(*UnitOf(0, kPsyker));
  harness_.Frame(2);
  EXPECT_FALSE(order->AreRouteMarkersShown());
  EXPECT_LT(WayPixels() - before, 10);
}

}  // namespace
