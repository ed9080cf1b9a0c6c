// The map-view screens' camera and hover, driven as a player drives them on
// the first screen of a received battle: keys and script commands scroll,
// keys and the wheel zoom through the levels, a middle-button drag scrolls
// towards the mouse, and the object under the mouse is highlighted and can
// be picked through the camera.
#include "screens/map_view_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/config_parser.h"
#include "battle_screens.h"
#include "display/interface_cursor.h"
#include "display/map_view.h"
#include "platform/window.h"
#include "screens/commands/game_command_table.h"
#include "screens/map_picking.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "sim/world.h"
#include "support/screen_harness.h"
#include "ui/commands/command.h"
#include "ui/commands/command_interpreter.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/sight_test_world.h"
#include "world/ammo_dump.h"
#include "world/deploy_tile.h"

namespace {

using testing_screens::ScreenHarness;

// --- the zoom levels ------------------------------------------------------------

TEST(ZoomLevelsTest, LevelsAreReadUpToTheFirstMissingOrUnusableKey) {
  struct TCase {
    const char* text;
    std::vector<float> levels;
    std::size_t standard;
    bool loaded;
  };
  std::string many = "[Zoom]\nStandardLevel = 40\n";
  for (int i = 0; i < 40; ++i) many += "level" + std::to_string(i) + " = " + std::to_string(1 + i) + "\n";
  std::vector<float> first32;
  for (int i = 0; i < 32; ++i) first32.push_back(static_cast<float>(1 + i));
  const TCase cases[] = {
      {"[Zoom]\nlevel0 = 0.5\nlevel1 = 1.0\nlevel2 = 2.0\nStandardLevel = 1\n", {0.5f, 1.0f, 2.0f}, 1, true},
      {"[Zoom]\nlevel0 = 0.5\nlevel1 = 1.0\nlevel3 = 2.0\n", {0.5f, 1.0f}, 0, false},
      // A level of no size ends the list; so does a missing section.
      {"[Zoom]\nlevel0 = 0.5\nlevel1 = 0\nlevel2 = 2.0\nStandardLevel = 0\n", {0.5f}, 0, true},
      {"[Other]\nlevel0 = 3.0\n", {1.0f}, 0, false},
      // Every step indexes the list: it is never empty, and the standard
      // index stays inside it.
      {"[Zoom]\nStandardLevel = 3\n", {1.0f}, 0, true},
      {"[Zoom]\nlevel0 = 0.5\nlevel1 = 1.0\nStandardLevel = 7\n", {0.5f, 1.0f}, 1, true},
      {"[Zoom]\nlevel0 = 0.5\nStandardLevel = -2\n", {0.5f}, 0, true},
      {many.c_str(), first32, 31, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    TZoomLevels zoom;
    TConfigParser config{std::string(c.text)};
    EXPECT_EQ(zoom.Load(config), c.loaded);
    EXPECT_EQ(zoom.Levels(), c.levels);
    EXPECT_EQ(zoom.GetStandardIndex(), c.standard);
    EXPECT_EQ(zoom.GetCurrentIndex(), c.standard);
    EXPECT_EQ(zoom.Current(), c.levels[c.standard]);
  }
}

TEST(ZoomLevelsTest, StepsStayInsideTheListAndTheTwoDimensionalDisplayHasTwo) {
  std::unique_ptr<TZoomLevels> twoD = TZoomLevels::ForDisplay(true);
  EXPECT_EQ(twoD->Levels(), (std::vector<float>{0.5f, 1.0f}));
  EXPECT_EQ(twoD->Current(), 1.0f);
  twoD->StepIn();
  EXPECT_EQ(twoD->Current(), 1.0f);
  twoD->StepOut();
  EXPECT_EQ(twoD->Current(), 0.5f);
  twoD->StepOut();
  EXPECT_EQ(twoD->Current(), 0.5f);
  twoD->ToStandard();
  EXPECT_EQ(twoD->Current(), 1.0f);
}

TEST(MapViewScreenTest, TheHighlightPulsesOnceASecondBetweenHalfAndFull) {
  const std::pair<double, float> cases[] = {{0.0, -0.5f},  {0.25, -0.75f}, {0.5, -1.0f},
                                            {0.75, -0.75f}, {3.9, -0.6f},   {12.1, -0.6f}};
  for (const auto& [seconds, value] : cases) EXPECT_NEAR(TMapViewScreen::PulseAt(seconds), value, 1e-5f) << seconds;
}

// --- on the first screen of a battle ------------------------------------------------

// --- picking ---------------------------------------------------------------------

// A unit and an ammunition store side by side, half a square apart: a point
// between them picks the nearer, and at equal distance the unit.
class MapPickingOrderTest : public sight_test::SightWorldTest {};

TEST_F(MapPickingOrderTest, TheNearerObjectIsPickedAndAUnitBeforeAStoreAtEqualDistance) {
  const TVector3 unitAt(10.5f, 10.5f, 0.0f);
  const TVector3 storeAt(11.0f, 10.5f, 0.0f);
  Combatant* unit = PlaceUnit(unitAt.x, unitAt.y, 0);
  const TUnitType* storeType = world_->GetGameData().FindUnitType("Marine HQ");
  ASSERT_NE(storeType, nullptr);
  TGameObject* store = Place(std::make_unique<AmmoDump>(storeAt, *storeType, 0));
  struct TCase {
    float x;  // of the point picked at, on the line through both
    const char* picked;
  };
  const TCase cases[] = {{10.625f, "unit"}, {10.75f, "unit"}, {10.875f, "store"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.x);
    const TVector3 point(c.x, 10.5f, 0.0f);
    ASSERT_EQ(world_->GetUnits().FindAtPoint(point), unit) << "the unit stands under the point";
    ASSERT_EQ(world_->GetAmmoDumps().FindAtPoint(point), store) << "and so does the store";
    const TGameObject* picked = TMapViewScreen::PickObjectAt(*world_, point);
    EXPECT_EQ(picked, std::string(c.picked) == "unit" ? static_cast<TGameObject*>(unit) : store);
  }
}

class MapViewScreenBattleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { battle_screens::ServerGame(); }
  void SetUp() override {
    ASSERT_TRUE(battle_screens::OpenFirstTurn(harness_));
    screen_ = dynamic_cast<TMapViewScreen*>(&harness_.Screen());
    ASSERT_NE(screen_, nullptr);
  }

  static TVector3 Camera() { return TMapView::Instance()->GetCameraPosition(); }
  static TBattleSession& Session() { return *TGame::Instance()->GetSession(); }

  // A unit of the player in the middle of its deployment area, placed as
  // the deployment screen places one; null when it could not be.
  static Combatant* DeployUnit() {
    TBattleSession& session = Session();
    TVector3 zone;
    session.GetWorld().GetDeployTiles().ZoneCentre(zone, session.GetPlayerNumber());
    const TVector3 place(std::floor(zone.x + 0.5f), std::floor(zone.y + 0.5f), 0.0f);
    session.GetGameRecord().SetRace("marn");
    if (!session.GiveDeployOrder("Grunt", place)) return nullptr;
    return session.GetWorld().GetUnits().FindAtPoint(place);
  }

  // Runs a script line on the screen as a widget of it would.
  void RunLine(const std::string& line) {
    TGameCommandInterpreter interpreter(GetGameCommandTable(), screen_, &Session(),
                                        "# probe\n[Probe]\n" + line + "\n");
    std::unique_ptr<TCommand> command = interpreter.Run("Probe");
    ASSERT_NE(command, nullptr);
    ASSERT_FALSE(command->IsNull()) << line;
    command->Execute();
  }

  ScreenHarness harness_{battle_screens::ShippedInterface()};
  TMapViewScreen* screen_ = nullptr;
};

void ExpectMoved(const TVector3& before, const TVector3& after, float dx, float dy) {
  EXPECT_NEAR(after.x - before.x, dx, 1e-4f);
  EXPECT_NEAR(after.y - before.y, dy, 1e-4f);
}

TEST_F(MapViewScreenBattleTest, ArrowKeysAndScrollCommandsMoveTheCamera) {
  const struct {
    uint32_t key;
    float dx;
    float dy;
  } keys[] = {{38, -0.5f, -0.5f}, {40, 0.5f, 0.5f}, {37, -0.5f, 0.5f}, {39, 0.5f, -0.5f}};
  for (const auto& key : keys) {
    SCOPED_TRACE(key.key);
    const TVector3 before = Camera();
    harness_.Press(key.key);
    ExpectMoved(before, Camera(), key.dx, key.dy);
  }
  const struct {
    const char* word;
    float dx;
    float dy;
  } words[] = {{"UpLeft", -1.0f, 0.0f}, {"UpRight", 0.0f, -1.0f}, {"DownLeft", 0.0f, 1.0f},
               {"DownRight", 1.0f, 0.0f}, {"Sideways", 0.0f, 0.0f}};
  for (const auto& word : words) {
    SCOPED_TRACE(word.word);
    const TVector3 before = Camera();
    RunLine(std::string("Scroll | ") + word.word);
    ExpectMoved(before, Camera(), word.dx, word.dy);
  }
}

TEST_F(MapViewScreenBattleTest, KeysAndTheWheelStepThroughTheZoomLevels) {
  TZoomLevels& zoom = screen_->GetZoomLevels();
  const std::vector<float> levels = zoom.Levels();
  ASSERT_GE(levels.size(), 2u);
  const std::size_t standard = zoom.GetStandardIndex();
  EXPECT_EQ(TMapView::Instance()->GetZoom(), levels[standard]);
  const auto at = [&levels](std::size_t index) { return levels[std::min(index, levels.size() - 1)]; };

  harness_.Press(107);  // "+"
  EXPECT_EQ(TMapView::Instance()->GetZoom(), at(standard + 1));
  harness_.Press('Z');
  EXPECT_EQ(TMapView::Instance()->GetZoom(), levels[standard]);
  // Out to the first level and no further.
  for (std::size_t i = 0; i <= levels.size(); ++i) harness_.Press(109);  // "-"
  EXPECT_EQ(TMapView::Instance()->GetZoom(), levels[0]);
  EXPECT_EQ(zoom.GetCurrentIndex(), 0u);

  // A notch of the wheel in, over the middle of the screen: one level.
  const int32_t x = TMapView::Instance()->GetScreenWidth() / 2;
  const int32_t y = TMapView::Instance()->GetScreenHeight() / 2;
  harness_.MoveMouse(x, y);
  harness_.Send(platform::WM_MOUSEWHEEL, uintptr_t{120} << 16, platform::MakeLParam(x, y));
  EXPECT_EQ(TMapView::Instance()->GetZoom(), levels[1]);
  harness_.Send(platform::WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<uint16_t>(-120)) << 16,
                platform::MakeLParam(x, y));
  EXPECT_EQ(TMapView::Instance()->GetZoom(), levels[0]);
}

TEST_F(MapViewScreenBattleTest, AMiddleButtonDragScrollsTowardsTheMouseUntilLetGo) {
  const int32_t x = TMapView::Instance()->GetScreenWidth() / 2;
  const int32_t y = TMapView::Instance()->GetScreenHeight() / 2;
  // At the middle of the screen nothing moves.
  harness_.MoveMouse(x, y);
  harness_.Send(platform::WM_MBUTTONDOWN, 0, platform::MakeLParam(x, y));
  TVector3 before = Camera();
  harness_.Frame();
  ExpectMoved(before, Camera(), 0.0f, 0.0f);
  harness_.Send(platform::WM_MBUTTONUP, 0, platform::MakeLParam(x, y));

  // To the right of the middle: the map moves along screen x, which is +x
  // and -y on the map.
  harness_.MoveMouse(x + x / 2, y);
  harness_.Send(platform::WM_MBUTTONDOWN, 0, platform::MakeLParam(x + x / 2, y));
  before = Camera();
  harness_.Frame();
  const TVector3 moved = Camera();
  EXPECT_GT(moved.x - before.x, 0.01f);
  EXPECT_LT(moved.y - before.y, -0.01f);
  harness_.Send(platform::WM_MBUTTONUP, 0, platform::MakeLParam(x + x / 2, y));
  harness_.Frame();
  ExpectMoved(moved, Camera(), 0.0f, 0.0f);
}

// The screen's vertical is squeezed to half on the map's diagonal, so a
// drag scrolls twice as fast up and down as across. On a display of 4 by 3
// a quarter of the height below the middle scrolls a frame by (0.1875, 0.5)
// and a quarter of the width to its right by (0.25, -0.6667).
TEST_F(MapViewScreenBattleTest, AMiddleButtonDragScrollsTwiceAsFastUpAndDownAsAcross) {
  const int32_t width = TMapView::Instance()->GetScreenWidth();
  const int32_t height = TMapView::Instance()->GetScreenHeight();
  ASSERT_EQ(width * 3, height * 4) << width << " x " << height;
  struct TCase {
    int32_t x;
    int32_t y;
    float dx;
    float dy;
  };
  const TCase cases[] = {{width / 2, height * 3 / 4, 0.1875f, 0.5f},
                         {width * 3 / 4, height / 2, 0.25f, -0.6667f},
                         {width / 2, height / 4, -0.1875f, -0.5f}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    harness_.MoveMouse(c.x, c.y);
    harness_.Send(platform::WM_MBUTTONDOWN, 0, platform::MakeLParam(c.x, c.y));
    const TVector3 before = Camera();
    harness_.Frame();
    const TVector3 after = Camera();
    EXPECT_NEAR(after.x - before.x, c.dx, 1e-3f);
    EXPECT_NEAR(after.y - before.y, c.dy, 1e-3f);
    harness_.Send(platform::WM_MBUTTONUP, 0, platform::MakeLParam(c.x, c.y));
    harness_.Frame();
  }
}

TEST_F(MapViewScreenBattleTest, TheUnitUnderTheMouseIsHighlightedAndPickedThroughTheCamera) {
  TBattleSession& session = Session();
  Combatant* unit = DeployUnit();
  ASSERT_NE(unit, nullptr);
  const TVector3 place = unit->Position();
  // Drawn once: a click picks what the last frame showed.
  harness_.Frame();

  // The mouse over the unit's picture, a little above its foot.
  harness_.ClickWorld(TVector3(place.x - 0.25f, place.y - 0.25f, 0.0f));
  harness_.Frame();
  ASSERT_EQ(screen_->GetHovered(), unit);
  const TColour& own = screen_->GetHighlightColour();
  EXPECT_EQ(own.r, 0.8f);
  EXPECT_EQ(own.g, 0.75f);
  EXPECT_EQ(own.b, 0.2f);
  ASSERT_NE(TMapViewScreen::GetCursor(), nullptr);
  EXPECT_EQ(TMapViewScreen::GetCursor()->GetSetting(), TMapViewScreen::kCursorOwn);
  // The map-point picker's line of sight through the middle of its figure.
  harness_.MoveMouseToWorld(TVector3(place.x - 0.75f, place.y - 0.75f, 0.0f));
  TMapPointPicker picker;
  EXPECT_EQ(picker.PickObject(session.GetWorld().GetUnits()), unit);

  // Away from it: nothing is hovered and nothing picked.
  harness_.ClickWorld(TVector3(place.x + 4.0f, place.y + 4.0f, 0.0f));
  harness_.Frame();
  EXPECT_EQ(screen_->GetHovered(), nullptr);
  EXPECT_EQ(picker.PickObject(session.GetWorld().GetUnits()), nullptr);
}

TEST_F(MapViewScreenBattleTest, AHoveredObjectOfABattleNoLongerShownIsLeftAlone) {
  Combatant* unit = DeployUnit();
  ASSERT_NE(unit, nullptr);
  harness_.ClickWorld(unit->Position());
  harness_.Frame();
  ASSERT_NE(screen_->GetHovered(), nullptr);
  // The battle goes with its mode while the screen stays on show: its
  // hover must not reach into the old world, in its frames or when it goes.
  ASSERT_TRUE(TGame::Instance()->SetMode(0));
  EXPECT_EQ(screen_->GetHovered(), nullptr);
  harness_.Frame(2);
  ASSERT_EQ(&harness_.Screen(), screen_);
  EXPECT_EQ(screen_->GetHovered(), nullptr);
  harness_.Manager().RequestScreen("Intro Screen");
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), "Intro Screen");
}

}  // namespace

namespace {

// A standard level other than 1.0 is the zoom the battle opens at, before
// any zoom key or wheel is touched.
TEST(MapViewScreenStartTest, TheBattleOpensAtTheStandardLevel) {
  testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
  setup.userSettings += "  DisplayType = DD8_3D\n";
  setup.prepare = [](TTempFolder& folder) {
    folder.Write("Configs/Display.cfg", "[Zoom]\nlevel0 = 0.5\nlevel1 = 1.0\nlevel2 = 2.0\nStandardLevel = 2\n");
  };
  testing_screens::ScreenHarness harness(setup);
  ASSERT_TRUE(battle_screens::OpenFirstTurn(harness));
  auto* screen = dynamic_cast<TMapViewScreen*>(&harness.Screen());
  ASSERT_NE(screen, nullptr);
  harness.Frame(2);
  ASSERT_EQ(screen->GetZoomLevels().Levels().size(), 3u);
  EXPECT_EQ(screen->GetZoomLevels().GetStandardIndex(), 2u);
  EXPECT_EQ(screen->GetZoomLevels().GetCurrentIndex(), 2u);
  EXPECT_EQ(TMapView::Instance()->GetZoom(), 2.0f);
}

}  // namespace
