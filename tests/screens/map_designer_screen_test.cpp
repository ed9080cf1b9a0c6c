// The map designer driven as a player drives it: the program starts with
// "designer", a 40 x 40 map is made on the start screen, and on the
// designer's screen keys, clicks, drags and the wheel paint terrain, fill
// and move boxes, mark the sides' deployment boxes, a vision area, the
// points of each kind and the movement node graph; the map is saved with
// the screen's button.
#include "screens/map_designer_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ai/designer_graph.h"
#include "app/files.h"
#include "app/mouse.h"
#include "display/bounding_box.h"
#include "display/interface_cursor.h"
#include "display/map_view.h"
#include "platform/file_system.h"
#include "platform/sdl_keys.h"
#include "platform/window.h"
#include "screens/commands/game_command_table.h"
#include "screens/designer_screens.h"
#include "session/battle_session.h"
#include "session/designer_node_graph.h"
#include "session/game.h"
#include "session/map_designer_mode.h"
#include "sim/world.h"
#include "support/screen_harness.h"
#include "ui/command_answers.h"
#include "ui/commands/command.h"
#include "ui/commands/command_interpreter.h"
#include "world/deploy_tile.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "world/terrain_type.h"

namespace {

using designer_screens::DeployTilesOf;
using designer_screens::Mode;
using designer_screens::Names;
using designer_screens::NamesAt;
using designer_screens::World;
using testing_screens::HarnessSetup;

// A small terrain set of its own: type 1 fills a new map, and the grass has
// three variants for random fill. Ground palette (table index): Floor 0,
// Grass_1 1, Grass_2 5, Grass_3 6, Mud 7, Sand 8, Rock 9.
const char* const kDesignerTerrain =
    "# terrain of the designer tests\n[Terrain Data]\n"
    "[Floor]\n  Type = ground\n"
    "[Grass_1]\n  Type = ground\n"
    "[Wall]\n  Type = wall\n  LOS Shape = Box | -0.5,-0.5,0 | 0.5,0.5,2\n"
    "[Wall_window]\n  Type = wall\n"
    "[Crate]\n  Type = object\n"
    "[Grass_2]\n  Type = ground\n"
    "[Grass_3]\n  Type = ground\n"
    "[Mud]\n  Type = ground\n"
    "[Sand]\n  Type = ground\n"
    "[Rock]\n  Type = ground\n"
    "[Door]\n  Door Type = closed\n  Type = wall\n"
    "[Barrel]\n  Type = object\n  LOS Shape = Box | -0.5,-0.5,0 | 0.5,0.5,1.5\n";

std::string ReadShipped(const std::string& relative) {
  std::ifstream in(std::filesystem::path(DVX_DATA_DIR) / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

HarnessSetup DesignerSetup() {
  HarnessSetup setup;
  setup.interfaceText = ReadShipped("Configs/Interface.cfg");
  setup.commandText = ReadShipped("Configs/Command.cfg");
  setup.arguments = {"designer"};
  setup.prepare = [](TTempFolder& folder) { folder.Write("Configs/designerData.cfg", kDesignerTerrain); };
  return setup;
}

class MapDesignerScreenTest : public ::testing::Test, protected designer_screens::TDesignerDriver {
 protected:
  MapDesignerScreenTest() : TDesignerDriver(DesignerSetup()) {}
  static void SetUpTestSuite() { InstallDesignerGraph(); }
  static void TearDownTestSuite() { InstallDesignerNodeGraphMaker(nullptr); }

  void SetUp() override {
    harness_.Frame();
    ASSERT_NO_FATAL_FAILURE(CreateMap("fortyfield", 40, "designer"));
    ASSERT_EQ(World().GetMap().GetWidth(), 40);
    ASSERT_EQ(World().GetMap().GetHeight(), 40);
    ASSERT_EQ(NamesAt(5, 5), Names{"Grass_1"});
  }
};

TEST_F(MapDesignerScreenTest, SingleTilesArePaintedWallsOnTheirCornerAndTheRightButtonErases) {
  ChooseTiles("GroundTiles");
  EXPECT_EQ(Tile(), "Floor");
  HoldAt(5, 5);
  EXPECT_EQ(NamesAt(5, 5), Names{"Floor"});
  ChooseTiles("WallTiles");
  EXPECT_EQ(Tile(), "Wall");
  HoldAt(8, 8);
  EXPECT_EQ(NamesAt(7.5f, 7.5f), Names{"Wall"});
  EXPECT_EQ(NamesAt(8, 8), Names{"Grass_1"});
  // With a wall chosen the right button takes walls only.
  HoldAt(8, 8, false);
  EXPECT_TRUE(NamesAt(7.5f, 7.5f).empty());
  EXPECT_EQ(NamesAt(8, 8), Names{"Grass_1"});
  ChooseTiles("GroundTiles");
  HoldAt(6, 6, false);
  EXPECT_TRUE(NamesAt(6, 6).empty());
  EXPECT_EQ(NamesAt(7, 6), Names{"Grass_1"});
}

// The cursor outlines the square under the mouse, and a press anywhere
// inside that square paints it, however far off its middle.
TEST_F(MapDesignerScreenTest, APressPaintsTheSquareTheCursorOutlines) {
  ChooseTiles("GroundTiles");
  const struct {
    float x, y;  // the mouse's ground point
    float cellX, cellY;
  } presses[] = {{5.3f, 5.3f, 5, 5}, {7.45f, 6.6f, 7, 7}, {9.6f, 8.4f, 10, 8}, {11.2f, 10.55f, 11, 11}};
  for (const auto& p : presses) {
    SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
    HoldAt(p.x, p.y);
    const TInterfaceCursor* cursor = TMapViewScreen::GetCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->GetBottomPosition().x, p.cellX) << "the outline is not on the square under the mouse";
    EXPECT_EQ(cursor->GetBottomPosition().y, p.cellY);
    EXPECT_EQ(NamesAt(p.cellX, p.cellY), Names{"Floor"});
  }
}

TEST_F(MapDesignerScreenTest, AClickOverWithinAFramePaintsAndErasesLikeAHeldButton) {
  ChooseTiles("GroundTiles");
  ASSERT_EQ(Tile(), "Floor");
  // Pressed and released before the next frame: the button is never seen
  // held, the click paints all the same.
  ClickAt(5, 5);
  EXPECT_EQ(NamesAt(5, 5), Names{"Floor"});
  EXPECT_EQ(NamesAt(6, 5), Names{"Grass_1"});
  RightClickAt(9, 9);
  EXPECT_TRUE(NamesAt(9, 9).empty());
  EXPECT_EQ(NamesAt(9, 10), Names{"Grass_1"});
}

TEST_F(MapDesignerScreenTest, SpaceGivesThePaintToolBackFromAnyOtherTool) {
  ChooseTiles("GroundTiles");
  ASSERT_EQ(Tile(), "Floor");
  for (const char key : {'V', 'N', 'Y', 'P', 'X'}) {
    Key(key);
    ASSERT_NE(screen_->GetTool(), TMapDesignerScreen::kPaint) << key;
    Key(' ');
    EXPECT_EQ(screen_->GetTool(), TMapDesignerScreen::kPaint) << key;
  }
  HoldAt(12, 12);
  EXPECT_EQ(NamesAt(12, 12), Names{"Floor"});
  ClickAt(13, 12);
  EXPECT_EQ(NamesAt(13, 12), Names{"Floor"});
}

TEST_F(MapDesignerScreenTest, ADeploymentBoxDraggedOutOverTheMapsEdgeEndsAtTheEdge) {
  Key('T');
  ASSERT_EQ(screen_->GetCurrentSide(), 1);
  // Released a little past the far corner of the 40 x 40 map.
  harness_.KeyDown('D');
  HoldDrag(36, 37, 40.3f, 40.3f);
  harness_.KeyUp('D');
  ASSERT_NE(Mode().GetPointList(1), nullptr);
  ASSERT_EQ(Mode().GetPointList(1)->Count(), 1u);
  // Cells 36..39 by 37..39.
  EXPECT_EQ(DeployTilesOf(1), 12);
  EXPECT_EQ(DeployTilesOf(0), 0);
  EXPECT_EQ(screen_->GetTool(), TMapDesignerScreen::kPaint);
}

TEST_F(MapDesignerScreenTest, PlusAndMinusOfBothKeyboardsZoom) {
  struct TCase {
    const char* what;
    uint32_t key;
    bool in;
  };
  const TCase cases[] = {
      {"main keyboard minus", platform::VK_OEM_MINUS, false},
      {"main keyboard plus", platform::VK_OEM_PLUS, true},
      {"pad minus", platform::VK_SUBTRACT, false},
      {"pad plus", platform::VK_ADD, true},
  };
  for (const TCase& c : cases) {
    const float before = TMapView::Instance()->GetZoom();
    harness_.Press(c.key);
    harness_.Frame();
    const float after = TMapView::Instance()->GetZoom();
    if (c.in) {
      EXPECT_GT(after, before) << c.what;
    } else {
      EXPECT_LT(after, before) << c.what;
    }
  }
}

TEST_F(MapDesignerScreenTest, HeldKeysChooseTheirToolsAndGiveThemBackOnlyWhileStillCurrent) {
  struct TCase {
    char key;
    int32_t tool;
  };
  const TCase cases[] = {{'F', 1}, {'R', 5}, {'C', 2}, {'D', 3}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.key);
    harness_.KeyDown(c.key);
    EXPECT_EQ(screen_->GetTool(), c.tool);
    harness_.KeyUp(c.key);
    EXPECT_EQ(screen_->GetTool(), 0);
  }
  for (const TCase& c : cases) {
    for (const TCase& other : cases) {
      if (other.key == c.key) continue;
      SCOPED_TRACE(std::string(1, c.key) + " then " + other.key);
      harness_.KeyDown(c.key);
      harness_.KeyDown(other.key);
      EXPECT_EQ(screen_->GetTool(), other.tool);
      // The first key's tool is no longer current: its release leaves the
      // other's.
      harness_.KeyUp(c.key);
      EXPECT_EQ(screen_->GetTool(), other.tool);
      harness_.KeyUp(other.key);
      EXPECT_EQ(screen_->GetTool(), 0);
    }
  }
  // Over a tool chosen to stay, a held key gives that tool back, also after
  // a second held key took over from the first.
  for (const char chosen : {'V', 'N', 'P'}) {
    Key(chosen);
    const int32_t stays = screen_->GetTool();
    ASSERT_NE(stays, 0) << chosen;
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(1, chosen) + " then " + c.key);
      harness_.KeyDown(c.key);
      EXPECT_EQ(screen_->GetTool(), c.tool);
      harness_.KeyUp(c.key);
      EXPECT_EQ(screen_->GetTool(), stays);
    }
    harness_.KeyDown('F');
    harness_.KeyDown('C');
    harness_.KeyUp('F');
    EXPECT_EQ(screen_->GetTool(), 2);
    harness_.KeyUp('C');
    EXPECT_EQ(screen_->GetTool(), stays) << chosen;
  }
}

TEST_F(MapDesignerScreenTest, TheWheelStepsTheTileByFourInsideThePaletteUnlessZIsHeld) {
  ChooseTiles("GroundTiles");
  MoveTo(12, 12);
  harness_.Frame();
  const std::pair<int32_t, const char*> steps[] = {{1, "Mud"}, {1, "Rock"}, {1, "Rock"}, {-1, "Grass_2"},
                                                   {-1, "Floor"}, {-1, "Floor"}};
  for (const auto& [notches, tile] : steps) {
    Wheel(notches);
    EXPECT_EQ(Tile(), tile);
    ASSERT_NE(screen_->GetPreview(), nullptr);
    EXPECT_EQ(screen_->GetPreview()->GetTypeName(), tile);
  }
  // "A" and "Q" step as the wheel does.
  Key('A');
  EXPECT_EQ(Tile(), "Mud");
  Key('Q');
  EXPECT_EQ(Tile(), "Floor");
  const std::size_t zoom = screen_->GetZoomLevels().GetCurrentIndex();
  const std::size_t levels = screen_->GetZoomLevels().Levels().size();
  harness_.KeyDown('Z');
  Wheel(levels > 1 && zoom + 1 < levels ? 1 : -1);
  harness_.KeyUp('Z');
  EXPECT_EQ(Tile(), "Floor");
  if (levels > 1) {
    EXPECT_NE(screen_->GetZoomLevels().GetCurrentIndex(), zoom);
  }
}

TEST_F(MapDesignerScreenTest, BoxFillAndRandomFillCoverEveryCellOfTheBox) {
  ChooseTiles("GroundTiles");
  harness_.KeyDown('F');
  ClickAt(10, 10);
  ClickAt(12, 11);
  harness_.KeyUp('F');
  for (int x = 10; x <= 12; ++x) {
    for (int y = 10; y <= 11; ++y) EXPECT_EQ(NamesAt(x, y), Names{"Floor"}) << x << ", " << y;
  }
  EXPECT_EQ(NamesAt(13, 11), Names{"Grass_1"});
  EXPECT_EQ(NamesAt(12, 12), Names{"Grass_1"});
  // Walls fill the corners of the box's cells.
  ChooseTiles("WallTiles");
  harness_.KeyDown('F');
  ClickAt(14, 12);
  ClickAt(15, 12);
  harness_.KeyUp('F');
  EXPECT_EQ(NamesAt(13.5f, 11.5f), Names{"Wall"});
  EXPECT_EQ(NamesAt(14.5f, 11.5f), Names{"Wall"});
  EXPECT_EQ(NamesAt(14, 12), Names{"Grass_1"});
  // Random fill varies the grass among its three kinds.
  ChooseTiles("GroundTiles");
  Wheel(1);
  Wheel(1);
  Wheel(-1);
  ASSERT_EQ(Tile(), "Grass_2");
  harness_.KeyDown('R');
  ClickAt(4, 4);
  ClickAt(7, 7);
  harness_.KeyUp('R');
  std::set<std::string> seen;
  for (int x = 4; x <= 7; ++x) {
    for (int y = 4; y <= 7; ++y) {
      const Names names = NamesAt(x, y);
      ASSERT_EQ(names.size(), 1u) << x << ", " << y;
      EXPECT_EQ(names[0].rfind("Grass_", 0), 0u) << names[0];
      seen.insert(names[0]);
    }
  }
  EXPECT_GT(seen.size(), 1u);
}

TEST_F(MapDesignerScreenTest, ABoxMovesWithItsOffsetsAndLeavesWhatWouldFallOffTheMap) {
  ChooseTiles("ObjectTiles");
  ASSERT_EQ(Tile(), "Crate");
  HoldAt(14, 14);
  ChooseTiles("GroundTiles");
  HoldAt(15, 15);
  ASSERT_EQ(NamesAt(14, 14), (Names{"Crate", "Grass_1"}));
  ASSERT_EQ(NamesAt(15, 15), Names{"Floor"});
  harness_.KeyDown('C');
  ClickAt(14, 14);
  ClickAt(15, 15);
  EXPECT_TRUE(screen_->HasBoxSelection());
  EXPECT_EQ(screen_->CollectedCount(), 5u);
  ClickAt(18, 13);
  EXPECT_EQ(NamesAt(18, 13), (Names{"Crate", "Grass_1"}));
  EXPECT_EQ(NamesAt(19, 14), Names{"Floor"});
  EXPECT_TRUE(NamesAt(14, 14).empty());
  EXPECT_TRUE(NamesAt(15, 15).empty());
  // The moved objects are found again where they went: a further click
  // moves them on from there; what would leave the map stays.
  ClickAt(39, 2);
  EXPECT_EQ(NamesAt(39, 2), (Names{"Crate", "Grass_1"}));
  EXPECT_EQ(NamesAt(19, 14), Names{"Floor"});
  EXPECT_TRUE(NamesAt(18, 13).empty());
  harness_.KeyUp('C');
  EXPECT_FALSE(screen_->HasBoxSelection());
}

TEST_F(MapDesignerScreenTest, LeavingTheScreenWithABoxCollectedKeepsTheMapsObjects) {
  harness_.KeyDown('C');
  ClickAt(20, 20);
  ClickAt(21, 21);
  ASSERT_TRUE(screen_->HasBoxSelection());
  const int32_t objects = World().GetMap().Count();
  harness_.Manager().RequestScreen("Map Designer Start");
  harness_.Frame(2);
  harness_.KeyUp('C');
  EXPECT_EQ(World().GetMap().Count(), objects);
  EXPECT_EQ(NamesAt(20, 20), Names{"Grass_1"});
  EXPECT_EQ(NamesAt(21, 21), Names{"Grass_1"});
}

TEST_F(MapDesignerScreenTest, SidesTurnOverTheLightTogglesAndGPicksTheTileUnderTheMouse) {
  for (const int32_t side : {1, 0, 1}) {
    Key('T');
    EXPECT_EQ(screen_->GetCurrentSide(), side);
  }
  // The map view's lighting follows the toggle.
  Key('L');
  EXPECT_TRUE(screen_->IsLightingOn());
  EXPECT_TRUE(TMapView::Instance()->GetLightGrid().IsEnabled());
  Key('L');
  EXPECT_FALSE(screen_->IsLightingOn());
  EXPECT_FALSE(TMapView::Instance()->GetLightGrid().IsEnabled());
  ChooseTiles("ObjectTiles");
  Wheel(1);
  ASSERT_EQ(Tile(), "Barrel");
  HoldAt(16, 8);
  ChooseTiles("WallTiles");
  ASSERT_EQ(Tile(), "Wall");
  MoveTo(16, 8);
  harness_.Frame();
  Key('G');
  EXPECT_EQ(Tile(), "Barrel");
  EXPECT_EQ(screen_->GetPlacementTypeWord(), "object");
}

// The strip names the cell under the pointer only when the map has it: one
// cell beyond any of its four edges no cell is named, its corner cells are.
TEST_F(MapDesignerScreenTest, TheStripNamesOnlyCellsOfTheMap) {
  struct TCase {
    float x;
    float y;
    // Empty where no cell is to be named.
    const char* shown;
  };
  const TCase cases[] = {
      {20, -1, ""},  {14, 40, ""}, {-1, 20, ""}, {40, 14, ""},
      {0, 0, "X = 0, Y = 0"}, {39, 39, "X = 39, Y = 39"}, {39, 0, "X = 39, Y = 0"}, {13, 7, "X = 13, Y = 7"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    MoveTo(c.x, c.y);
    // The row is drawn as the frame before worked it out.
    harness_.Frame(3);
    if (std::string(c.shown).empty()) {
      EXPECT_FALSE(harness_.Drew("X = ")) << harness_.DrawnJoined();
    } else {
      EXPECT_TRUE(harness_.Drew(c.shown)) << harness_.DrawnJoined();
    }
  }
}

// The strip shows the side whose deployment boxes "D" draws, as "T" turns
// it over, with the colour its boxes are drawn in, in each language; a box
// drawn then is that side's.
TEST(MapDesignerStripTest, TheStripShowsTheSideWhoseBoxesDDrawsInEachLanguage) {
  struct TCase {
    const char* language;
    const char* first;
    const char* second;
    const char* tool;
  };
  const TCase cases[] = {
      {"ENG", "Deployment boxes go to side 1 (blue); T changes the side.",
       "Deployment boxes go to side 2 (green); T changes the side.", "Deployment box, side 2"},
      {"DEU", "Aufstellfelder gehen an Seite 1 (blau); T wechselt die Seite.",
       "Aufstellfelder gehen an Seite 2 (gr\xfcn); T wechselt die Seite.", "Aufstellfeld, Seite 2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.language);
    HarnessSetup setup = DesignerSetup();
    setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + c.language + "\n";
    designer_screens::TDesignerDriver d(setup);
    d.harness_.Frame();
    ASSERT_NO_FATAL_FAILURE(d.CreateMap("sides", 40, "designer"));
    d.harness_.Frame();
    EXPECT_TRUE(d.harness_.Drew(c.first)) << d.harness_.DrawnJoined();
    d.Key('T');
    d.harness_.Frame();
    EXPECT_TRUE(d.harness_.Drew(c.second)) << d.harness_.DrawnJoined();
    EXPECT_FALSE(d.harness_.Drew(c.first));
    d.harness_.KeyDown('D');
    d.harness_.Frame(2);
    EXPECT_TRUE(d.harness_.Drew(c.tool)) << d.harness_.DrawnJoined();
    d.HoldDrag(12, 12, 14, 13);
    d.harness_.KeyUp('D');
    EXPECT_EQ(DeployTilesOf(0), 0);
    EXPECT_GT(DeployTilesOf(1), 0);
    d.Key('T');
    d.harness_.Frame();
    EXPECT_TRUE(d.harness_.Drew(c.first));
  }
}

// A click that a strip takes, or one beyond the map's edge, reaches no tool.
TEST_F(MapDesignerScreenTest, ClicksOverAStripOrBeyondTheMapDoNothingInAnyTool) {
  ChooseTiles("WallTiles");
  const int32_t objects = World().GetMap().Count();
  struct TCase {
    char key;
    // Held while clicking, or pressed once to choose a tool that stays.
    bool held;
  };
  const TCase cases[] = {{' ', false}, {'F', true}, {'R', true}, {'C', true}, {'D', true},
                         {'N', false}, {'Y', false}, {'V', false}, {'P', false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(1, c.key));
    if (c.held) {
      harness_.KeyDown(static_cast<uint32_t>(c.key));
    } else {
      Key(c.key);
    }
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(harness_.ClickElement("PlacementStrip"));
      harness_.Frame();
      HoldAt(-3, 20);
      RightClickAt(-3, 20);
    }
    if (c.held) harness_.KeyUp(static_cast<uint32_t>(c.key));
    EXPECT_EQ(World().GetMap().Count(), objects);
    EXPECT_EQ(screen_->GetDragStart(), nullptr);
    EXPECT_FALSE(screen_->HasBoxSelection());
    EXPECT_EQ(Mode().GetPointList(0)->Count() + Mode().GetPointList(1)->Count(), 0u);
    EXPECT_EQ(Mode().GetAreaList()->Count(), 0u);
    for (int32_t kind = 0; kind < TMapDesignerMode::kPointKindCount; ++kind) EXPECT_EQ(Mode().CountMapPoints(kind), 0);
    ASSERT_NE(Mode().GetNodeGraph(), nullptr);
    EXPECT_EQ(Mode().GetNodeGraph()->NodeCount(), 0);
    EXPECT_FALSE(Mode().GetNodeGraph()->HasRouteStart());
  }
}

// The main menu button leaves the designer: the mode and its terrain types
// go before the screen does, and the screen draws nothing of them after.
TEST_F(MapDesignerScreenTest, TheMainMenuButtonLeavesForTheFrontEndWithATileChosen) {
  ChooseTiles("WallTiles");
  MoveTo(12, 9);
  harness_.Frame();
  ASSERT_NE(screen_->GetPreview(), nullptr);
  // The designer's own light lights the map while the screen is shown, and
  // goes with it.
  const std::size_t lights = TMapView::Instance()->GetLightGrid().LightCount();
  ASSERT_GE(lights, 1u);
  ASSERT_TRUE(harness_.ClickElement("MainMenu"));
  harness_.Frame(3);
  EXPECT_EQ(harness_.ScreenName(), "Intro Screen");
  EXPECT_EQ(TGame::Instance()->GetCurrentMode()->GetModeNumber(), 0);
  EXPECT_EQ(TMapView::Instance()->GetLightGrid().LightCount(), lights - 1);
}

// The screen's rows as the interface's scripts build them.
TEST_F(MapDesignerScreenTest, TheRowsNameTheTilesOfThePlacementTypeAndTheCursorsCell) {
  const auto run = [this](const std::string& line) {
    TGameCommandInterpreter interpreter(GetGameCommandTable(), screen_, nullptr, "[Script]\n" + line + "\n");
    std::unique_ptr<TCommand> command = interpreter.Run("Script");
    EXPECT_FALSE(command->IsNull()) << line;
    return command;
  };
  EXPECT_TRUE(AskBool(run("GetPlacementType | ground").get()));
  EXPECT_FALSE(AskBool(run("GetPlacementType | wall").get()));
  const std::pair<const char*, const char*> tiles[] = {
      {"SelectedTile | 0", "Floor|Terrain"}, {"SelectedTile | 2", "Grass_2|Terrain"},
      {"SelectedTile | 6", "Rock|Terrain"},  {"SelectedTile | 7", "Null"},
      {"SelectedTile | -1", "Null"},
  };
  for (const auto& [line, text] : tiles) EXPECT_EQ(AskText(run(line).get()), text) << line;
  run("SetPlacementTile | 3")->Execute();
  EXPECT_EQ(Tile(), "Grass_3");
  ASSERT_NE(screen_->GetPreview(), nullptr);
  EXPECT_EQ(screen_->GetPreview()->GetTypeName(), "Grass_3");
  // A place outside the palette keeps the tile.
  run("SetPlacementTile | 40")->Execute();
  EXPECT_EQ(Tile(), "Grass_3");
  run("SetPlacementType | object")->Execute();
  EXPECT_EQ(Tile(), "Crate");
  EXPECT_EQ(AskText(run("SelectedTile | 1").get()), "Barrel|Terrain");
  MoveTo(13, 7);
  harness_.Frame();
  EXPECT_EQ(AskText(run("GetPosition").get()), "X = 13, Y = 7");
}

// The strip says what the keys do: the tile's place in its list shows each
// step and that W on the first tile stays there; the help lines name the
// way each tile key steps and that a deployment box is dragged with D held;
// over a strip no map cell is named.
TEST_F(MapDesignerScreenTest, TheStripTellsWhichWayTheTileKeysStepAndNamesNoCellOverItself) {
  for (int i = 0; i < 3; ++i) Key('Q');
  harness_.Frame();
  EXPECT_TRUE(harness_.Drew("Floor (1/7)"));
  const std::pair<char, const char*> steps[] = {
      {'W', "Floor (1/7)"}, {'S', "Grass_1 (2/7)"}, {'A', "Sand (6/7)"}, {'A', "Rock (7/7)"},
      {'S', "Rock (7/7)"},  {'W', "Sand (6/7)"},    {'Q', "Grass_1 (2/7)"}};
  for (const auto& [key, shown] : steps) {
    Key(key);
    harness_.Frame();
    EXPECT_TRUE(harness_.Drew(shown)) << key << " should show " << shown;
  }
  const std::string help = harness_.DrawnJoined();
  for (const char* told : {"S next", "W previous", "A or wheel up 4 on", "Q or wheel down 4 back",
                           "hold D and drag on the map: deployment box"}) {
    EXPECT_NE(help.find(told), std::string::npos) << told;
  }

  // The row follows the cell a frame after the pointer.
  MoveTo(13, 7);
  harness_.Frame(2);
  EXPECT_TRUE(harness_.Drew("X = ")) << harness_.DrawnJoined();
  const TWidget* strip = screen_->FindByName("PlacementStrip");
  ASSERT_NE(strip, nullptr);
  harness_.MoveMouse(static_cast<int32_t>(strip->ScreenPosition().x) + 40,
                     static_cast<int32_t>(strip->ScreenPosition().y) + 20);
  harness_.Frame(2);
  EXPECT_FALSE(harness_.Drew("X = ")) << "a map cell is named while the pointer is over the strip";
  MoveTo(13, 7);
  harness_.Frame(2);
  EXPECT_TRUE(harness_.Drew("X = "));
}

TEST_F(MapDesignerScreenTest, MarksOfTheModeArePlacedAndTheMapIsSaved) {
  // Both sides' deployment boxes: "D" held, a drag; "T" turns to the other side.
  harness_.KeyDown('D');
  HoldDrag(3, 3, 5, 4);
  harness_.KeyUp('D');
  EXPECT_EQ(screen_->GetTool(), 0);
  Key('T');
  EXPECT_EQ(screen_->GetCurrentSide(), 1);
  harness_.KeyDown('D');
  HoldDrag(10, 3, 11, 4);
  harness_.KeyUp('D');
  ASSERT_NE(Mode().GetPointList(0), nullptr);
  EXPECT_EQ(Mode().GetPointList(0)->Count(), 1u);
  EXPECT_EQ(Mode().GetPointList(1)->Count(), 1u);
  EXPECT_EQ(DeployTilesOf(0), 6);
  EXPECT_EQ(DeployTilesOf(1), 4);
  // A right click with "D" held takes a box away.
  harness_.KeyDown('D');
  RightClickAt(10, 3);
  harness_.KeyUp('D');
  EXPECT_EQ(Mode().GetPointList(1)->Count(), 0u);
  EXPECT_EQ(DeployTilesOf(1), 0);
  harness_.KeyDown('D');
  HoldDrag(10, 3, 11, 4);
  harness_.KeyUp('D');

  // A vision area.
  Key('V');
  EXPECT_EQ(screen_->GetTool(), TMapDesignerScreen::kAddArea);
  ClickAt(12, 6);
  ClickAt(16, 9);
  ASSERT_EQ(Mode().GetAreaList()->Count(), 1u);
  EXPECT_TRUE(Mode().GetAreaList()->At(0)->Contains(TVector3(14, 8, 0)));
  EXPECT_FALSE(Mode().GetAreaList()->At(0)->Contains(TVector3(17, 8, 0)));

  // One point of each kind.
  Key('P');
  for (int32_t kind = 0; kind < TMapDesignerMode::kPointKindCount; ++kind) {
    EXPECT_EQ(screen_->GetPointKind(), kind);
    ClickAt(static_cast<float>(15 + kind), 15);
    EXPECT_EQ(Mode().CountMapPoints(kind), 1) << kind;
    Key('P');
  }

  // Two nodes, linked.
  Key('N');
  EXPECT_EQ(screen_->GetTool(), TMapDesignerScreen::kAddNode);
  ClickAt(20, 5);
  ClickAt(24, 5);
  Key('N');
  Key('N');
  EXPECT_EQ(screen_->GetTool(), TMapDesignerScreen::kLinkNodes);
  ClickAt(20, 5);
  ClickAt(24, 5);
  TDesignerNodeGraph* graph = Mode().GetNodeGraph();
  ASSERT_NE(graph, nullptr);
  ASSERT_EQ(graph->NodeCount(), 2);
  EXPECT_EQ(graph->ConnectionCount(0), 1);
  EXPECT_EQ(graph->ConnectionTarget(0, 0), 1);
  EXPECT_EQ(graph->ConnectionTarget(1, 0), 0);
  // The route preview keeps its first point until the second.
  Key('Y');
  EXPECT_EQ(screen_->GetTool(), TMapDesignerScreen::kRoutePreview);
  ClickAt(20, 5);
  EXPECT_TRUE(graph->HasRouteStart());
  ClickAt(24, 5);
  EXPECT_FALSE(graph->HasRouteStart());
  // The last node tool works out the costs near the point; the second one
  // takes a node away with its links.
  Key('N');
  Key('N');
  Key('N');
  Key('N');
  EXPECT_EQ(screen_->GetTool(), TMapDesignerScreen::kQueueNodes);
  ClickAt(20, 5);
  EXPECT_FALSE(graph->ConnectionCount(0) == 0);
  Key('N');
  Key('N');
  EXPECT_EQ(screen_->GetTool(), TMapDesignerScreen::kRemoveNode);
  ClickAt(24, 5);
  ASSERT_EQ(graph->NodeCount(), 1);
  EXPECT_EQ(graph->ConnectionCount(0), 0);
  ClickAt(24, 5);
  EXPECT_EQ(graph->NodeCount(), 1);
  Key('N');
  Key('N');
  Key('N');
  EXPECT_EQ(screen_->GetTool(), TMapDesignerScreen::kAddNode);
  ClickAt(24, 5);
  EXPECT_EQ(graph->NodeCount(), 2);

  // Saved with the strip's button.
  Key(' ');
  ASSERT_TRUE(harness_.ClickElement("SaveMap"));
  harness_.Frame();
  std::map<std::string, std::string> saved;
  for (const char* extension : {".map", ".ara", ".pts", ".vsn", ".nde"}) {
    EXPECT_TRUE(FileExists(Mode().MapFilePath(extension))) << extension;
    saved[extension] = designer_screens::FileBytes(Mode().MapFilePath(extension));
  }
  // The saved files load back as they were: opened again and saved again,
  // not a byte changes.
  ASSERT_TRUE(Mode().LoadMapSet(Mode().GetDesignerName()));
  EXPECT_EQ(Mode().GetAreaList()->Count(), 1u);
  EXPECT_EQ(Mode().GetNodeGraph()->NodeCount(), 2);
  ASSERT_TRUE(Mode().SaveMap());
  for (const auto& [extension, bytes] : saved) {
    EXPECT_FALSE(bytes.empty()) << extension;
    EXPECT_TRUE(designer_screens::FileBytes(Mode().MapFilePath(extension)) == bytes) << extension << " changed";
  }
}

}  // namespace
