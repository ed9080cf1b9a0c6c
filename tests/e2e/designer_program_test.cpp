// The real program with a designed map: `dvx designer` opens the designer on
// its start screen, and the game server creates a game on a map the designer
// saved and computes its turns from the players' orders; a map made on the
// designer's screens is played both at one machine and by the server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "screens/battle_screens.h"    // tests/screens
#include "screens/designer_screens.h"  // tests/screens
#include "session/designer_map.h"      // tests/session
#include "session/designer_node_graph.h"
#include "session/map_designer_mode.h"
#include "sim/game_record.h"
#include "session/server_game.h"  // tests/session
#include "session/turn_file_reader.h"
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "support/headless_run.h"
#include "support/program_copy.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/map.h"

namespace {

namespace fs = std::filesystem;

// The sample orders of the infantry battle deploy where the designed map's
// boxes lie.
using server_game::kInfantry;

class DesignerProgramTest : public designer_map::DesignerFixture {
 protected:
  void SetUp() override {
    designer_map::DesignerFixture::SetUp();
    program_ = folder_.Path() / "bin" / "dvx";
    fs::create_directories(program_.parent_path());
    test_program::PlaceProgram(program_);
    fs::copy(DVX_DATA_DIR, program_.parent_path(), fs::copy_options::recursive);
  }

  // Runs the program from the test's folder, headless, for a few frames;
  // standard error goes to `errors_`. Returns the exit status.
  int Run(const std::vector<std::string>& arguments) {
    const int status =
        test_program::RunHeadless(program_.string(), arguments, folder_.Path(), folder_.Path() / "stderr.txt");
    errors_ = folder_.Read("stderr.txt");
    return status;
  }

  // The designed map saved in the program's map folder and in the test's
  // (where the players' side reads it).
  void DesignMapInProgramFolder() {
    const fs::path here = fs::current_path();
    fs::current_path(program_.parent_path());
    {
      TMapDesignerMode mode;
      ASSERT_TRUE(designer_map::Build(mode));
    }
    fs::current_path(here);
    for (const char* extension : {".map", ".ara", ".pts", ".vsn", ".nde"}) {
      const std::string name = std::string(designer_map::kName) + extension;
      fs::copy_file(program_.parent_path() / "Map" / name, folder_.Path() / "Map" / name,
                    fs::copy_options::overwrite_existing);
    }
  }

  // A game of the scripted infantry battle on the map: made by the server,
  // two turns computed from the players' orders; player 1 then reads back
  // the map with both sides' units placed in their boxes.
  void PlayServerGame(const std::string& map) {
    const std::string setup = std::string("start_") + kInfantry + ".cfg";
    folder_.Write(setup, "# a battle on the designed map\n[GameStart]\nscenario = WipeOut\nmap = " + map +
                             "\nplayer1 = Marines\nplayer2 = Machina\nforcePoints1 = 30\nforcePoints2 = 30\n"
                             "maxFPPerUnit1 = 8\nmaxFPPerUnit2 = 8\nturnLimit = 25\n");
    fs::create_directories("T0");
    ASSERT_EQ(Run({"--server", setup, "T0"}), 0) << errors_;
    for (int32_t turn = 1; turn <= 2; ++turn) {
      std::string error;
      ASSERT_TRUE(server_game::WriteOrders(kInfantry, turn, error)) << error;
      fs::create_directories(server_game::Folder(turn));
      ASSERT_EQ(Run({"--server", server_game::FileOf(kInfantry, "gamestate", turn - 1), server_game::OrdersFile(0, turn),
                     server_game::OrdersFile(1, turn), server_game::Folder(turn)}),
                0)
          << errors_;
    }
    TTurnSimulator sim;
    TGameRecord record;
    TTurnFileHead head;
    std::string error;
    for (const std::string& file : server_game::ReceivedFiles(kInfantry, 0, 3)) {
      ASSERT_TRUE(LoadTurnFile(sim, record, file, head, error)) << error;
    }
    EXPECT_EQ(head.turn, 2);
    EXPECT_EQ(sim.GetWorld().GetMap().GetWidth(), designer_map::kSize);
    int32_t own = 0;
    const TCombatantList& units = sim.GetWorld().GetUnits();
    for (int32_t i = 0; i < units.Count(); ++i) {
      const Combatant* unit = units.UnitAt(i);
      if (unit != nullptr && unit->GetOwner() == 0) ++own;
    }
    EXPECT_EQ(own, 3);
  }

  fs::path program_;
  std::string errors_;
};

TEST_F(DesignerProgramTest, TheDesignerOptionOpensTheDesignersStartScreen) {
  // A player who has chosen a language: a first run asks that first.
  folder_.Write("bin/Configs/UserData.cfg", "# the player's settings\n[APP]\n  Language = ENG\n");
  ASSERT_EQ(Run({"designer"}), 0) << errors_;
  const std::string log = folder_.Read("bin/VorhelmDocs/DVX.log");
  EXPECT_NE(log.find("Map designer\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Screen shown: Map Designer Start\n"), std::string::npos) << log;
  EXPECT_NE(log.find("First loop completed\n"), std::string::npos) << log;
}

TEST_F(DesignerProgramTest, TheServerPlaysAGameOnADesignedMap) {
  DesignMapInProgramFolder();
  if (HasFatalFailure()) return;
  PlayServerGame(designer_map::kName);
}

// The whole road of a map made on the designer's screens, opened from the
// front end: painted tile by tile, by box fill and random fill, walls on
// their corners, a box of objects moved, both sides' deployment boxes, a
// vision area, a point of each kind and linked nodes marked, and saved with
// the strip's button. The saved files open and save again to the same
// bytes, and a hot-seat game and the server's game are played on them.
TEST_F(DesignerProgramTest, AMapMadeOnTheScreensIsSavedWholeAndPlayedHotSeatAndOnTheServer) {
  using designer_screens::Mode;
  using designer_screens::Names;
  using designer_screens::NamesAt;
  const char* const name = "Screened";
  std::map<std::string, std::string> saved;
  int32_t objects = 0;
  {
    designer_screens::TDesignerDriver d(battle_screens::ShippedInterface());
    d.harness_.Frame();
    ASSERT_EQ(d.harness_.ScreenName(), "Intro Screen");
    // The front end's buttons stand closer than the harness's pictures are
    // tall: the button is clicked below the one above it.
    const TWidget* designerButton = d.harness_.Screen().FindByName("StartMapDesigner");
    ASSERT_NE(designerButton, nullptr);
    const TVector3& at = designerButton->ScreenPosition();
    d.harness_.Click(static_cast<int32_t>(at.x) + 2, static_cast<int32_t>(at.y) + 12);
    d.harness_.Frame(2);
    ASSERT_NO_FATAL_FAILURE(d.CreateMap(name, designer_map::kSize, "city"));
    ASSERT_EQ(designer_screens::World().GetMap().GetWidth(), designer_map::kSize);
    ASSERT_EQ(designer_screens::World().GetMap().GetHeight(), designer_map::kSize);
    ASSERT_EQ(NamesAt(20, 5), Names{"Floor"});

    // Single tiles, a wall on its cell's corner, a box filled.
    d.ChooseTiles("GroundTiles");
    d.MoveTo(20, 5);
    d.Wheel(1);
    d.Wheel(1);
    ASSERT_EQ(d.Tile(), "conduit_cross");
    d.HoldAt(20, 5);
    EXPECT_EQ(NamesAt(20, 5), Names{"conduit_cross"});
    d.ChooseTiles("WallTiles");
    ASSERT_EQ(d.Tile(), "Wall");
    d.HoldAt(22, 8);
    EXPECT_EQ(NamesAt(21.5f, 7.5f), Names{"Wall"});
    EXPECT_EQ(NamesAt(22, 8), Names{"Floor"});
    d.ChooseTiles("GroundTiles");
    d.Wheel(1);
    ASSERT_EQ(d.Tile(), "conduit_ne");
    d.HeldClicks('F', 24, 10, 26, 12);
    for (int x = 24; x <= 26; ++x) {
      for (int y = 10; y <= 12; ++y) EXPECT_EQ(NamesAt(x, y), Names{"conduit_ne"}) << x << ", " << y;
    }
    EXPECT_EQ(NamesAt(27, 12), Names{"Floor"});
    // The force fields come in two kinds: random fill lays both over the
    // floor. The last step holds at the end of the palette.
    d.ChooseTiles("ObjectTiles");
    for (int i = 0; i < 4; ++i) d.Key('A');
    ASSERT_EQ(d.Tile(), "field_001");
    d.HeldClicks('R', 30, 4, 33, 7);
    std::set<std::string> fields;
    for (int x = 30; x <= 33; ++x) {
      for (int y = 4; y <= 7; ++y) {
        const Names names = NamesAt(x, y);
        ASSERT_EQ(names.size(), 2u) << x << ", " << y;
        EXPECT_EQ(names[0], "Floor");
        fields.insert(names[1]);
      }
    }
    EXPECT_EQ(fields, (std::set<std::string>{"field_000", "field_001"}));

    // A box of rubble and floor moved twice; at the map's edge the part that
    // would fall off stays where it was.
    d.Key('Q');
    d.Key('Q');
    d.Key('Q');
    d.Key('Q');
    ASSERT_EQ(d.Tile(), "Rubble");
    d.HoldAt(28, 20);
    d.harness_.KeyDown('C');
    d.ClickAt(28, 20);
    d.ClickAt(29, 21);
    EXPECT_EQ(d.screen_->CollectedCount(), 5u);
    d.ClickAt(33, 24);
    EXPECT_EQ(NamesAt(33, 24), (Names{"Floor", "Rubble"}));
    EXPECT_EQ(NamesAt(34, 25), Names{"Floor"});
    EXPECT_TRUE(NamesAt(28, 20).empty());
    d.ClickAt(39, 30);
    d.harness_.KeyUp('C');
    EXPECT_EQ(NamesAt(39, 30), (Names{"Floor", "Rubble"}));
    EXPECT_EQ(NamesAt(39, 31), Names{"Floor"});
    EXPECT_TRUE(NamesAt(33, 24).empty());
    EXPECT_EQ(NamesAt(34, 25), Names{"Floor"});

    d.DrawBothSidesBoxes();
    EXPECT_EQ(designer_screens::DeployTilesOf(0), 45);
    EXPECT_EQ(designer_screens::DeployTilesOf(1), 45);
    // A vision area, a point of each kind, three nodes linked in a row.
    d.Key('V');
    d.ClickAt(1, 20);
    d.ClickAt(12, 27);
    EXPECT_EQ(Mode().GetAreaList()->Count(), 1u);
    d.Key('P');
    for (int32_t kind = 0; kind < TMapDesignerMode::kPointKindCount; ++kind) {
      d.ClickAt(static_cast<float>(12 + 2 * kind), 22);
      EXPECT_EQ(Mode().CountMapPoints(kind), 1) << kind;
      d.Key('P');
    }
    d.Key('N');
    for (const TVector3& node : designer_map::kNodes) d.ClickAt(node.x, node.y);
    d.Key('N');
    d.Key('N');
    ASSERT_EQ(d.screen_->GetTool(), TMapDesignerScreen::kLinkNodes);
    for (std::size_t i = 0; i + 1 < std::size(designer_map::kNodes); ++i) {
      d.ClickAt(designer_map::kNodes[i].x, designer_map::kNodes[i].y);
      d.ClickAt(designer_map::kNodes[i + 1].x, designer_map::kNodes[i + 1].y);
    }
    TDesignerNodeGraph* graph = Mode().GetNodeGraph();
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->NodeCount(), 3);
    EXPECT_EQ(graph->ConnectionCount(1), 2);

    d.Key(' ');
    ASSERT_TRUE(d.harness_.ClickElement("SaveMap"));
    d.harness_.Frame();
    for (const char* extension : {".map", ".ara", ".pts", ".vsn", ".nde"}) {
      saved[extension] = designer_screens::FileBytes(Mode().MapFilePath(extension));
      ASSERT_FALSE(saved[extension].empty()) << extension;
    }
    objects = designer_screens::World().GetMap().Count();
    // Opened again and saved again, not a byte changes.
    ASSERT_TRUE(Mode().LoadMapSet(name));
    EXPECT_EQ(designer_screens::World().GetMap().Count(), objects);
    ASSERT_TRUE(Mode().SaveMap());
    for (const auto& [extension, bytes] : saved) {
      EXPECT_TRUE(designer_screens::FileBytes(Mode().MapFilePath(extension)) == bytes) << extension << " changed";
    }
  }
  if (HasFatalFailure()) return;

  // The files as the players' and the server's map folders hold them.
  for (const auto& [extension, bytes] : saved) {
    for (const fs::path& folder : {folder_.Path() / "Map", program_.parent_path() / "Map"}) {
      std::ofstream(folder / (std::string(name) + extension), std::ios::binary) << bytes;
    }
  }
  FreshGame();
  ASSERT_NO_FATAL_FAILURE(designer_map::PlayHotSeat(name, objects));
  PlayServerGame(name);
}

}  // namespace
