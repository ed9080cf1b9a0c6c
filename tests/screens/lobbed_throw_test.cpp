// A grenade thrown as the player plans it: while the right button is held,
// the preview traces the flight the turn will give the round, ends where
// the turn's grenade bursts and marks what it strikes first, and draws
// beside it the flights at the spread's two edges; the help line says when
// the grenade would strike cover and fall back, when its burst would reach
// the thrower, and when the spread may end it otherwise (one flight strikes
// cover, another passes it). Each throw of the table is then thrown by the
// turn's own firing and projectile pass in the same world, which is the
// answer: as aimed, and turned aside by the thrower's spread to either
// side. On the 2D and the 3D display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "battle_screens.h"
#include "display/interface_cursor.h"
#include "display/map_view.h"
#include "platform/sdl_events.h"
#include "screens/game_screen.h"
#include "screens/shot_preview.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/hot_seat_mode.h"
#include "sim/action_resolver.h"
#include "sim/event_list.h"
#include "sim/projectile.h"
#include "sim/projectile_events.h"
#include "sim/projectile_system.h"
#include "sim/world.h"
#include "support/hot_seat_driver.h"
#include "support/screen_harness.h"
#include "support/shipped_world.h"
#include "support/temp_folder.h"
#include "ui/text_widgets.h"
#include "units/attack_orders.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order.h"
#include "units/order_list.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "world/weapon.h"

namespace {

using testing_screens::ScreenHarness;

// What the turn's throw did: where its round went off, and the first
// surface it met and where (none when it went off in the air).
struct TTurnThrow {
  TVector3 burst;
  bool inHands = false;
  std::optional<TVector3> firstAt;
  std::string firstSurface;
};

// The unit throws at the point as the turn's attack fires (aimed from
// where it stands, then turned aside: here by the amount given, sideways,
// where the turn draws its turn at random), and the turn's projectile pass
// flies the round tick by tick until it goes off.
TTurnThrow ThrowAsTheTurnDoes(TBattleSession& session, Combatant& unit, const TVector3& target, float sideways) {
  TWorld& world = session.GetWorld();
  TTurnThrow result;
  TVector3 direction = TActionResolver::AimFrom(world, unit, unit.Position(), target);
  TActionResolver::TurnSideways(direction, sideways);
  unit.Fire(direction, 0.0f, &world.GetMap());
  TNewObjects made;
  unit.GetWeapon()->ReleaseShots(made, 0.0f, nullptr);
  EXPECT_EQ(made.size(), 1u);
  if (made.empty()) return result;
  TGameObject* shot = made.front().get();
  world.AddObjects(made);
  auto* round = dynamic_cast<Projectile*>(shot);
  if (round == nullptr) {
    // The blast of a grenade that went off in the thrower's hands.
    result.inHands = true;
    result.burst = shot->Position();
    return result;
  }
  TEventList events;
  TProjectileSystem pass(world, events);
  pass.Reset(0.0f);
  int32_t read = 0;
  for (int64_t k = 1; !round->IsDestroyed() && k < 2000; ++k) {
    pass.Update(static_cast<float>(k) * TShotProbe::kServerTick);
    for (; read < events.GetEventCount(); ++read) {
      const TEvent* event = events.GetEvent(read);
      if (event->TypeName() != TBounceEvent::kTypeName || result.firstAt) continue;
      const auto* bounce = static_cast<const TBounceEvent*>(event);
      TVector3 at;
      round->PositionAt(at, bounce->GetTime());
      result.firstAt = at;
      result.firstSurface = bounce->GetName();
    }
  }
  EXPECT_TRUE(round->IsDestroyed());
  result.burst = round->Position();
  return result;
}

// A round met first by anything but the ground strikes cover and falls back.
bool StruckCover(const TTurnThrow& turn) { return turn.firstAt && turn.firstAt->z >= 2.0f * Projectile::kRadius; }

enum class TScene {
  kOpen,
  kWallNearThrower,
  kWallBesideThrower,
  kWallNearTarget,
  kCourtyard,
  kUnitBehindCover,
  // The thrower walks away first and throws back over its first square.
  kWalkAway,
  // The lesson's map: past the corner of the house's wall, and into the
  // ruined house.
  kLessonCorner,
  kLessonHouse,
};

struct TThrowCase {
  const char* what;
  TScene scene;
  // Along the line of throw, squares from the thrower.
  float distance;
  // A shot at the unit there rather than at the ground.
  bool atUnit;
  // What the help line says first (a regular expression); empty for no
  // warning.
  std::string warning;
  // The flights at the spread's edges end otherwise than the one aimed.
  bool spreadTold = false;
};

// Where a case's units stand and the thrower throws from and at.
struct TPlaces {
  const char* map;
  TVector3 thrower;
  TVector3 from;
  TVector3 target;
  TVector3 enemy;
};

// The thrower stands where it lands and throws along +y.
const TVector3 kThrower(8.0f, 18.0f, 0.0f);
// The enemy stands out of every throw's way, unless it is thrown at.
const TVector3 kEnemyAside(3.0f, 31.0f, 0.0f);
// Where it stands when it is thrown at.
const TVector3 kEnemyAt(8.0f, 31.0f, 0.0f);

TVector3 Along(float distance) { return TVector3(kThrower.x, kThrower.y + distance, 0.0f); }
// Along the thrower's row of its landing ground, open on either side.
TVector3 Across(float distance) { return TVector3(kThrower.x + distance, kThrower.y, 0.0f); }

// The lesson's Grenadier lands on its side's ground north of the house.
const TVector3 kLessonThrower(10.0f, 4.0f, 0.0f);
const TVector3 kLessonEnemy(14.0f, 25.0f, 0.0f);
constexpr float kWalkAwayBy = 4.0f;

TPlaces PlacesOf(const TThrowCase& c) {
  switch (c.scene) {
    case TScene::kLessonCorner:
      return {"TutorialMaps/Tutorial4", kLessonThrower, kLessonThrower, TVector3(11.0f, 11.5f, 0.0f), kLessonEnemy};
    case TScene::kLessonHouse:
      return {"TutorialMaps/Tutorial4", kLessonThrower, kLessonThrower, TVector3(15.5f, 10.5f, 0.0f), kLessonEnemy};
    case TScene::kWalkAway:
      return {"Foundry", kThrower, Across(kWalkAwayBy), Across(kWalkAwayBy - c.distance), kEnemyAside};
    default: break;
  }
  if (c.atUnit) return {"Foundry", kThrower, TVector3(kEnemyAt.x, kEnemyAt.y - c.distance, 0.0f), kEnemyAt, kEnemyAt};
  return {"Foundry", kThrower, kThrower, Along(c.distance), kEnemyAside};
}

class LobbedThrowTest : public ::testing::TestWithParam<const char*> {
 protected:
  static testing_screens::HarnessSetup HarnessFor() {
    testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
    setup.harnessPictures = true;
    setup.userSettings += std::string("  WindowWidth = 1024\n  WindowHeight = 768\n  DisplayType = ") + GetParam() + "\n";
    return setup;
  }

  void StartBattle(const TPlaces& places) {
    harness_ = std::make_unique<ScreenHarness>(HarnessFor());
    harness_->Frame();
    auto mode = std::make_unique<THotSeatMode>();
    mode_ = mode.get();
    TGame::Instance()->AdoptMode(std::move(mode));
    driver_ = std::make_unique<THotSeatDriver>(*mode_);
    ASSERT_TRUE(driver_->StartGame(places.map, 400, 100)) << mode_->GetFailure();
    ASSERT_TRUE(driver_->Deploy("marn", {{"Grenadier", places.thrower}}));
    ASSERT_TRUE(driver_->SendOrders()) << driver_->Session().GetFailure();
    ASSERT_TRUE(driver_->Deploy("mech", {{"Spiker", places.enemy}}));
    ASSERT_TRUE(driver_->SendOrders()) << driver_->Session().GetFailure();
    harness_->Frame();
    for (int32_t i = 0; i < 20 && harness_->ScreenName() == "Splash Screen"; ++i) {
      harness_->ClickElement("Continue");
      harness_->Frame(2);
    }
    screen_ = dynamic_cast<TGameScreen*>(&harness_->Screen());
    ASSERT_NE(screen_, nullptr) << harness_->ScreenName();
    harness_->Frame();
    harness_->Press('O');
    harness_->Frame();
    ASSERT_EQ(screen_->GetMode(), TGameScreen::kOrders);
  }

  TBattleSession& Session() { return driver_->Session(); }
  TWorld& World() { return Session().GetWorld(); }

  Combatant* UnitOf(int32_t owner) {
    const TCombatantList& units = World().GetUnits();
    for (int32_t i = 0; i < units.Count(); ++i) {
      Combatant* unit = units.UnitAt(i);
      if (unit != nullptr && !unit->IsDestroyed() && unit->GetOwner() == owner) return unit;
    }
    return nullptr;
  }

  // The ground there cleared of whatever stood on it, a wall put up
  // where the scene has one.
  void Tile(const char* type, float x, float y) {
    const TTerrainType* kind = World().GetGameData().FindTerrainType(type);
    ASSERT_NE(kind, nullptr) << type;
    test_world::Place(World(), std::make_unique<TTerrainObject>(*kind, TVector3(std::floor(x) + 0.5f,
                                                                                std::floor(y) + 0.5f, 0.0f),
                                                                0.0f));
  }
  void WallAcross(float distance) {
    for (float dx = -2.0f; dx <= 2.0f; dx += 1.0f) Tile("Wall", kThrower.x + dx, kThrower.y + distance);
  }
  void Build(const TThrowCase& c) {
    switch (c.scene) {
      case TScene::kOpen: break;
      case TScene::kWallNearThrower: WallAcross(2.0f); break;
      case TScene::kWallBesideThrower: WallAcross(1.0f); break;
      case TScene::kWallNearTarget: WallAcross(c.distance - 1.0f); break;
      case TScene::kUnitBehindCover: WallAcross(kEnemyAt.y - kThrower.y - 2.0f); break;
      case TScene::kCourtyard:
        // A ring of wall about the target, two squares out.
        for (float d = -2.0f; d <= 2.0f; d += 1.0f) {
          Tile("Wall", kThrower.x + d, kThrower.y + c.distance - 2.0f);
          Tile("Wall", kThrower.x + d, kThrower.y + c.distance + 2.0f);
          Tile("Wall", kThrower.x - 2.0f, kThrower.y + c.distance + d);
          Tile("Wall", kThrower.x + 2.0f, kThrower.y + c.distance + d);
        }
        break;
      case TScene::kWalkAway:
      case TScene::kLessonCorner:
      case TScene::kLessonHouse: break;
    }
  }

  // Pieces of a preview join into one course that starts at the muzzle.
  static void ExpectOneCourse(const TShotPreview& preview) {
    const auto& pieces = preview.GetPieces();
    ASSERT_FALSE(pieces.empty());
    for (std::size_t k = 1; k < pieces.size(); ++k) EXPECT_LT(pieces[k].first.DistanceTo(pieces[k - 1].second), 0.01f);
  }

  std::unique_ptr<ScreenHarness> harness_;
  THotSeatMode* mode_ = nullptr;
  std::unique_ptr<THotSeatDriver> driver_;
  TGameScreen* screen_ = nullptr;
};

const std::vector<TThrowCase>& Throws() {
  static const std::vector<TThrowCase> cases = {
      {"open ground near", TScene::kOpen, 4.0f, false, "^The grenade would bounce on and burst past the place - "},
      {"open ground far", TScene::kOpen, 9.5f, false, ""},
      {"a wall near the thrower", TScene::kWallNearThrower, 8.0f, false,
       "^The grenade would strike cover and fall back; its burst would reach the"},
      {"a wall near the target", TScene::kWallNearTarget, 8.0f, false,
       "^The grenade would strike cover and fall back"},
      {"a courtyard", TScene::kCourtyard, 9.0f, false, "^The grenade would strike cover and fall back"},
      {"beyond reach", TScene::kOpen, 16.0f, false, "^The grenade would burst (in the air )?short of the place - "},
      {"a unit behind cover", TScene::kUnitBehindCover, 8.0f, true, "^The attack would not fire: "},
      // Into a wall one square ahead: the grenade comes back onto the
      // thrower, who stands in its way.
      {"a wall beside the thrower", TScene::kWallBesideThrower, 6.0f, false,
       "^The grenade would strike cover and fall back; its burst would reach the thrower"},
      // Back over the square the thrower has left by the time it throws.
      {"back over the square walked from", TScene::kWalkAway, 4.5f, false,
       "^The grenade would bounce on and burst past the place - "},
      {"the lesson's house corner", TScene::kLessonCorner, 0.0f, false, "^The grenade would strike cover", true},
      // Over the house's wall: the steep throw's time runs out in the air.
      {"into the lesson's ruined house", TScene::kLessonHouse, 0.0f, false,
       "^The grenade would burst in the air short of the place - "},
  };
  return cases;
}

// What the preview showed of a flight, kept past the button's release.
struct TShownFlight {
  TVector3 end;
  std::optional<TVector3> firstAt;
  bool fallsBack = false;
};

TShownFlight Shown(const TShotPreview& preview) {
  TShownFlight shown{preview.GetEnd(), std::nullopt, preview.FallsBack()};
  if (preview.GetFirstContact()) shown.firstAt = preview.GetFirstContact()->at;
  return shown;
}

void ExpectTheTurnsFlight(const TShownFlight& shown, const TTurnThrow& turn) {
  EXPECT_LT(turn.burst.DistanceTo(shown.end), 0.25f) << "turn " << turn.burst.x << "," << turn.burst.y << ","
                                                       << turn.burst.z << " preview " << shown.end.x << ","
                                                       << shown.end.y << "," << shown.end.z;
  ASSERT_EQ(turn.firstAt.has_value(), shown.firstAt.has_value());
  if (shown.firstAt) {
    EXPECT_LT(turn.firstAt->DistanceTo(*shown.firstAt), 0.25f);
  }
  EXPECT_EQ(StruckCover(turn), shown.fallsBack);
}

TEST_P(LobbedThrowTest, ThePreviewEndsWhereTheTurnsGrenadeBurstsAndMarksWhatItStrikesFirst) {
  for (const TThrowCase& c : Throws()) {
    SCOPED_TRACE(c.what);
    const TPlaces places = PlacesOf(c);
    const TVector3& from = places.from;
    const TVector3& target = places.target;
    driver_.reset();
    harness_.reset();
    ASSERT_NO_FATAL_FAILURE(StartBattle(places));
    Combatant* thrower = UnitOf(0);
    Combatant* enemy = UnitOf(1);
    // On the lesson's map the enemy lands out of the thrower's sight.
    ASSERT_TRUE(thrower != nullptr && (enemy != nullptr || !c.atUnit));
    ASSERT_NO_FATAL_FAILURE(Build(c));
    ASSERT_TRUE(harness_->ScrollIntoView(places.thrower, 60, 200, 60));
    harness_->ClickWorld(places.thrower);
    harness_->Frame(2);
    ASSERT_EQ(Session().GetCombatantList().GetSelected(), thrower);
    // A thrower that walks first throws from where its walk ends.
    if (from.DistanceTo(places.thrower) > 0.5f) {
      ASSERT_TRUE(harness_->ScrollIntoView(from, 60, 200, 60));
      harness_->ClickWorld(from);
      harness_->Frame(2);
      ASSERT_LT(screen_->GetOrdersEndPoint().DistanceTo(from), 0.5f);
    }
    ASSERT_TRUE(harness_->ScrollIntoView(target, 60, 200, 60));

    harness_->MoveMouseToWorld(target);
    harness_->Frame(2);
    const std::string hint = screen_->GetShownHint();
    if (c.warning.empty()) {
      EXPECT_EQ(hint.find("grenade"), std::string::npos) << hint;
    } else {
      EXPECT_TRUE(std::regex_search(hint, std::regex(c.warning))) << hint;
    }
    // Shown whole, on one line or two, each inside the window: to its last
    // words, what a click does.
    EXPECT_EQ(hint.find("..."), std::string::npos) << hint;
    const std::string clickHalf = "Left click: walk here - Right click: fire here";
    if (!c.atUnit) {
      EXPECT_EQ(hint.substr(std::max(hint.size(), clickHalf.size()) - clickHalf.size()), clickHalf) << hint;
    }
    for (const TText* line : {&screen_->GetHintLine(), &screen_->GetHintAbove()}) {
      EXPECT_LE(line->ScreenPosition().x + line->GetWidth(), static_cast<float>(TMapView::Instance()->GetScreenWidth()))
          << line->GetText();
    }
    const auto [x, y] = ScreenHarness::DisplayPointOf(target);
    harness_->Send(platform::WM_RBUTTONDOWN, 0, platform::MakeLParam(x, y));
    harness_->Frame();
    const TShotPreview* preview = screen_->GetShotPreview();
    ASSERT_NE(preview, nullptr);
    ExpectOneCourse(*preview);
    const TVector3 aimed = TMapViewScreen::GetCursor()->GetTopPosition();
    TVector3 aim(aimed.x, aimed.y, TAttackPositionOrder::kAimHeight);
    if (c.atUnit) enemy->GetAimPoint(aim);

    if (c.atUnit) {
      // Cover in the line of fire keeps the grenade from being thrown: the
      // line shows what blocks it, and the turn refuses the throw.
      const std::optional<TUnfiredReason> refused =
          TAttackElementOrder::ShotRefusal(World(), nullptr, *thrower, screen_->GetOrdersEndPoint(), *enemy);
      ASSERT_TRUE(refused.has_value());
      ASSERT_NE(preview->GetHit(), nullptr);
      EXPECT_NE(preview->GetHit(), enemy);
      // What is not thrown has no spread to show.
      EXPECT_TRUE(screen_->GetSpreadEdges().empty());
      harness_->Send(platform::WM_RBUTTONUP, 0, platform::MakeLParam(x, y));
      harness_->Frame();
      continue;
    }
    const TShownFlight middle = Shown(*preview);
    const std::optional<TShotPreview::TFirstContact> first = preview->GetFirstContact();
    const TGameObject* tinted = screen_->GetPreviewHit();
    // The edges of the spread, left then right, each drawn beside the
    // flight aimed.
    std::vector<TShownFlight> edges;
    for (const std::unique_ptr<TShotPreview>& edge : screen_->GetSpreadEdges()) {
      ExpectOneCourse(*edge);
      edges.push_back(Shown(*edge));
    }
    ASSERT_EQ(edges.size(), 2u);
    // The placed order is drawn along the same course.
    harness_->Send(platform::WM_RBUTTONUP, 0, platform::MakeLParam(x, y));
    harness_->Frame(2);
    const TOrder* placed = Session().GetOrderList().LastOrder(thrower->GetId());
    ASSERT_NE(placed, nullptr);
    const auto* attack = dynamic_cast<const TAttackOrder*>(placed);
    ASSERT_NE(attack, nullptr);
    const std::vector<TVector3>& course = attack->GetCourse();
    ASSERT_GE(course.size(), 2u);
    EXPECT_LT(course.back().DistanceTo(middle.end), 0.1f);

    // The turn throws from where the orders leave the thrower: its first
    // square is empty then.
    thrower->SetPosition(screen_->GetOrdersEndPoint());
    const float spread = thrower->GetAccuracy();
    ASSERT_GT(spread, 0.0f);
    const TTurnThrow turn = ThrowAsTheTurnDoes(Session(), *thrower, attack->GetTargetPoint(), 0.0f);
    {
      SCOPED_TRACE("as aimed");
      ExpectTheTurnsFlight(middle, turn);
    }
    if (first) {
      const auto* tile = dynamic_cast<const TTerrainObject*>(first->object);
      ASSERT_NE(tile, nullptr);
      // What the turn's round met first stands where it met it: the ground
      // is met at the round's size above it, cover higher up.
      EXPECT_EQ(turn.firstAt->z < 2.0f * Projectile::kRadius, tile->IsGround()) << turn.firstAt->z;
      // Cover struck first is tinted; the ground is not.
      EXPECT_EQ(tinted, tile->IsGround() ? nullptr : first->object);
    }
    bool endsOtherwise = false;
    for (std::size_t k = 0; k < edges.size(); ++k) {
      SCOPED_TRACE(k == 0 ? "the spread's left edge" : "the spread's right edge");
      const TTurnThrow aside =
          ThrowAsTheTurnDoes(Session(), *thrower, attack->GetTargetPoint(), k == 0 ? spread : -spread);
      ExpectTheTurnsFlight(edges[k], aside);
      endsOtherwise = endsOtherwise || StruckCover(aside) != StruckCover(turn);
    }
    EXPECT_EQ(endsOtherwise, c.spreadTold);
    // The line tells it when one flight strikes cover and another passes.
    const bool toldPasses = hint.find("spread may carry it past the cover") != std::string::npos;
    const bool toldStrikes = hint.find("spread may make it strike cover and fall back") != std::string::npos;
    EXPECT_EQ(toldPasses, endsOtherwise && StruckCover(turn)) << hint;
    EXPECT_EQ(toldStrikes, endsOtherwise && !StruckCover(turn)) << hint;
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, LobbedThrowTest, ::testing::Values("DIRECTDRAW_2D", "DD8_3D"));

}  // namespace
