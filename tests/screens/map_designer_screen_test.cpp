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
#include "display/map_view.h"
#include "platform/file_system.h"
#include "platform/window.h"
#include "session/battle_session.h"
#include "session/designer_node_graph.h"
#include "session/game.h"
#include "session/map_designer_mode.h"
#include "screens/commands/game_command_table.h"
#include "support/screen_harness.h"
#include "ui/command_answers.h"
#include "ui/commands/command.h"
#include "ui/commands/command_interpreter.h"
#include "world/bounding_box.h"
#include "world/deploy_tile.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "world/terrain_type.h"
#include "world/world.h"

namespace {

using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

constexpr uint32_t kTab = 0x09;
constexpr uint32_t kBack = 0x08;
constexpr uint32_t kDelete = 0x2E;
constexpr uint32_t kLeft = 0x25;
constexpr uint32_t kUp = 0x26;
constexpr uint32_t kRight = 0x27;
constexpr uint32_t kDown = 0x28;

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

TMapDesignerMode& Mode() {
  auto* mode = dynamic_cast<TMapDesignerMode*>(TGame::Instance()->GetCurrentMode());
  EXPECT_NE(mode, nullptr);
  return *mode;
}

TWorld& World() { return Mode().GetDesignerSession().GetWorld(); }

// The names of the map's objects standing at the point.
std::vector<std::string> NamesAt(float x, float y) {
  const TVector3 point(x, y, 0.0f);
  std::vector<TGameObject*> found;
  World().GetMap().CollectAt(found, static_cast<int32_t>(x), static_cast<int32_t>(y));
  std::vector<std::string> names;
  for (const TGameObject* object : found) {
    const TVector3& at = object->Position();
    if (std::fabs(at.x - point.x) < 0.0001f && std::fabs(at.y - point.y) < 0.0001f) {
      names.push_back(static_cast<const TTerrainObject*>(object)->GetTypeName());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

using Names = std::vector<std::string>;

class MapDesignerScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallDesignerGraph(); }
  static void TearDownTestSuite() { InstallDesignerNodeGraphMaker(nullptr); }

  void SetUp() override {
    harness_.Frame();
    ASSERT_EQ(harness_.ScreenName(), "Map Designer Start");
    ASSERT_TRUE(harness_.ClickElement("DesignerName"));
    harness_.Type("fortyfield");
    harness_.Press(kTab);
    ReplaceField("XDimension", "40");
    ReplaceField("YDimension", "40");
    ReplaceField("TerrainType", "designer");
    ASSERT_TRUE(harness_.ClickElement("CreateMap"));
    harness_.Frame(2);
    ASSERT_EQ(harness_.ScreenName(), "Map Designer");
    screen_ = dynamic_cast<TMapDesignerScreen*>(&harness_.Screen());
    ASSERT_NE(screen_, nullptr);
    ASSERT_EQ(World().GetMap().GetWidth(), 40);
    ASSERT_EQ(World().GetMap().GetHeight(), 40);
    ASSERT_EQ(NamesAt(5, 5), Names{"Grass_1"});
  }

  void ReplaceField(const std::string& name, const std::string& text) {
    ASSERT_TRUE(harness_.ClickElement(name));
    for (int i = 0; i < 12; ++i) {
      harness_.Press(kBack);
      harness_.Press(kDelete);
    }
    harness_.Type(text);
    harness_.Press(kTab);
  }

  // The mouse over the middle of the cell, where the cursor takes the cell;
  // the arrow keys first scroll the cell clear of the screen's strips.
  void MoveTo(float x, float y) {
    const TVector3 point(x + 0.5f, y + 0.5f, 0.0f);
    const int32_t width = TMapView::Instance()->GetScreenWidth();
    const int32_t height = TMapView::Instance()->GetScreenHeight();
    for (int i = 0; i < 400; ++i) {
      const auto [px, py] = ScreenHarness::DisplayPointOf(point);
      uint32_t key = 0;
      if (py > height - 80) {
        key = kDown;
      } else if (py < 100) {
        key = kUp;
      } else if (px > width - 40) {
        key = kRight;
      } else if (px < 40) {
        key = kLeft;
      }
      if (key == 0) break;
      harness_.Press(key);
      harness_.Frame();
    }
    harness_.MoveMouseToWorld(point);
  }
  void ClickAt(float x, float y) {
    MoveTo(x, y);
    harness_.Frame();
    harness_.Click(Mouse().first, Mouse().second);
    harness_.Frame();
  }
  void RightClickAt(float x, float y) {
    MoveTo(x, y);
    harness_.Frame();
    harness_.RightClick();
    harness_.Frame();
  }
  // A press, a frame with the button held and a release.
  void HoldAt(float x, float y, bool left = true) {
    MoveTo(x, y);
    harness_.Frame();
    const auto [px, py] = Mouse();
    harness_.Send(left ? platform::WM_LBUTTONDOWN : platform::WM_RBUTTONDOWN, 0, platform::MakeLParam(px, py));
    harness_.Frame();
    harness_.Send(left ? platform::WM_LBUTTONUP : platform::WM_RBUTTONUP, 0, platform::MakeLParam(px, py));
    harness_.Frame();
  }
  // Pressed over one cell, released over another.
  void HoldDrag(float x1, float y1, float x2, float y2) {
    MoveTo(x1, y1);
    harness_.Frame();
    harness_.Send(platform::WM_LBUTTONDOWN, 0, platform::MakeLParam(Mouse().first, Mouse().second));
    harness_.Frame();
    MoveTo(x2, y2);
    harness_.Frame();
    harness_.Send(platform::WM_LBUTTONUP, 0, platform::MakeLParam(Mouse().first, Mouse().second));
    harness_.Frame();
  }
  void Wheel(int32_t notches) {
    const auto [px, py] = Mouse();
    harness_.Send(platform::WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<uint16_t>(notches * 120)) << 16,
                  platform::MakeLParam(px, py));
    harness_.Frame();
  }
  std::pair<int32_t, int32_t> Mouse() const { return {GetMouse()->GetX(), GetMouse()->GetY()}; }
  void Key(char key) {
    harness_.Press(static_cast<uint32_t>(key));
    harness_.Frame();
  }
  // Chooses tiles of the type word with the strip's button.
  void ChooseTiles(const std::string& element) {
    ASSERT_TRUE(harness_.ClickElement(element));
    harness_.Frame();
  }
  std::string Tile() const {
    const TTerrainType* type = World().GetGameData().GetTerrainType(screen_->GetPlacementIndex());
    return type != nullptr ? type->GetName() : "none";
  }

  ScreenHarness harness_{DesignerSetup()};
  TMapDesignerScreen* screen_ = nullptr;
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
  Key('L');
  EXPECT_TRUE(screen_->IsLightingOn());
  Key('L');
  EXPECT_FALSE(screen_->IsLightingOn());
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

// The main menu button leaves the designer: the mode and its terrain types
// go before the screen does, and the screen draws nothing of them after.
TEST_F(MapDesignerScreenTest, TheMainMenuButtonLeavesForTheFrontEndWithATileChosen) {
  ChooseTiles("WallTiles");
  MoveTo(12, 9);
  harness_.Frame();
  ASSERT_NE(screen_->GetPreview(), nullptr);
  ASSERT_TRUE(harness_.ClickElement("MainMenu"));
  harness_.Frame(3);
  EXPECT_EQ(harness_.ScreenName(), "Intro Screen");
  EXPECT_EQ(TGame::Instance()->GetCurrentMode()->GetModeNumber(), 0);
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

int32_t DeployTilesOf(int32_t owner) {
  int32_t count = 0;
  const TObjectList& tiles = World().GetDeployTiles();
  for (int32_t i = 0; i < tiles.Count(); ++i) {
    const auto* tile = static_cast<const DeployTile*>(tiles.At(i));
    if (tile->GetOwner() == owner && !tile->IsRemoved()) ++count;
  }
  return count;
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
  const auto bytesOf = [](const std::string& path) {
    std::ifstream in(platform::ResolvePath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  std::map<std::string, std::string> saved;
  for (const char* extension : {".map", ".ara", ".pts", ".vsn", ".nde"}) {
    EXPECT_TRUE(FileExists(Mode().MapFilePath(extension))) << extension;
    saved[extension] = bytesOf(Mode().MapFilePath(extension));
  }
  // The saved files load back as they were: opened again and saved again,
  // not a byte changes.
  ASSERT_TRUE(Mode().LoadMapSet(Mode().GetDesignerName()));
  EXPECT_EQ(Mode().GetAreaList()->Count(), 1u);
  EXPECT_EQ(Mode().GetNodeGraph()->NodeCount(), 2);
  ASSERT_TRUE(Mode().SaveMap());
  for (const auto& [extension, bytes] : saved) {
    EXPECT_FALSE(bytes.empty()) << extension;
    EXPECT_TRUE(bytesOf(Mode().MapFilePath(extension)) == bytes) << extension << " changed";
  }
}

}  // namespace
