// The designer's saves as the player meets them when the disk fails him: a
// save that finds no room names every file it could not write and leaves
// the map's files as they were, and a save the program was killed in the
// middle of leaves, at the next open, the old set of files or the new one
// whole, never a mix.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "ai/designer_graph.h"
#include "app/message_stream.h"
#include "platform/file_system.h"
#include "platform/sdl_keys.h"
#include "screens/battle_screens.h"
#include "screens/designer_screens.h"
#include "screens/map_designer_screen.h"
#include "session/designer_node_graph.h"
#include "session/map_designer_mode.h"
#include "support/no_file_growth.h"
#include "support/screen_harness.h"

namespace {

namespace fs = std::filesystem;

using designer_screens::Mode;
using testing_screens::HarnessSetup;

const char* const kMapName = "savedfield";
const char* const kExtensions[] = {".map", ".ara", ".nde"};

HarnessSetup DesignerSetup() {
  HarnessSetup setup = battle_screens::ShippedInterface();
  setup.arguments = {"designer"};
  return setup;
}

using TFileSet = std::map<std::string, std::string>;

class DesignerSavesTest : public ::testing::Test, protected designer_screens::TDesignerDriver {
 protected:
  DesignerSavesTest() : TDesignerDriver(DesignerSetup()) {}
  static void SetUpTestSuite() { InstallDesignerGraph(); }
  static void TearDownTestSuite() { InstallDesignerNodeGraphMaker(nullptr); }

  void SetUp() override {
    harness_.Frame();
    ASSERT_NO_FATAL_FAILURE(CreateMap(kMapName, 40, "city"));
  }

  // A deployment box of the first side and a movement node at the cell:
  // the map then has its ".ara" and ".nde" besides the ".map".
  void MarkAt(float x, float y) {
    harness_.KeyDown('D');
    HoldDrag(x, y, x + 1, y + 1);
    harness_.KeyUp('D');
    while (screen_->GetTool() != TMapDesignerScreen::kAddNode) Key('N');
    ClickAt(x + 4, y);
    Key(' ');
  }

  void SaveWithTheButton() {
    ASSERT_TRUE(harness_.ClickElement("SaveMap"));
    harness_.Frame(2);
    ASSERT_TRUE(harness_.Manager().IsDialogueShown());
    harness_.Press(platform::VK_RETURN);
    harness_.Frame(2);
  }

  static std::string PathOf(const std::string& extension) { return Mode().MapFilePath(extension); }
  // The same as the disk spells it.
  static fs::path DiskPath(const std::string& extension) { return platform::ResolvePath(PathOf(extension)); }

  // Every file of the map folder that belongs to the map, by name.
  static TFileSet MapFiles() {
    TFileSet files;
    for (const auto& entry : fs::directory_iterator(DiskPath("").parent_path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(kMapName, 0) == 0) files[name] = designer_screens::FileBytes(entry.path().string());
    }
    return files;
  }

  // Back to the home screen and the map opened again from the start screen.
  void OpenAgain() {
    ASSERT_TRUE(harness_.ClickElement("MainMenu"));
    harness_.Frame(3);
    ASSERT_NO_FATAL_FAILURE(OpenStartScreen());
    ASSERT_NO_FATAL_FAILURE(CreateMap(kMapName, 40, "city"));
  }

  static void Write(const std::string& extension, const std::string& bytes) {
    std::ofstream(DiskPath(extension), std::ios::binary) << bytes;
  }
};

TEST_F(DesignerSavesTest, ASaveOnAFullDiskNamesEachFileAndKeepsTheOldOnes) {
  MarkAt(3, 3);
  ASSERT_NO_FATAL_FAILURE(SaveWithTheButton());
  const TFileSet before = MapFiles();
  for (const char* extension : kExtensions) ASSERT_EQ(before.count(kMapName + std::string(extension)), 1u) << extension;

  MarkAt(20, 20);
  {
    NoFileGrowth full;
    ASSERT_TRUE(harness_.ClickElement("SaveMap"));
    harness_.Frame(2);
  }
  ASSERT_TRUE(harness_.Manager().IsDialogueShown());
  // Named as the player finds them on this system.
  const std::string map = "Map/" + std::string(kMapName);
  const std::string told = "The map files " + map + ".map, " + map + ".ara and " + map + ".nde" +
                           " could not be written: the disk is full";
  const std::string messages = TMessageStream::Instance()->GetText();
  EXPECT_NE(messages.find(told), std::string::npos) << messages;
  EXPECT_EQ(MapFiles(), before);
}

// Killed before the list of the new set was written: the old set opens,
// and the new set's parts are gone.
TEST_F(DesignerSavesTest, ASaveKilledBeforeItsFilesTookTheirNamesLeavesTheOldSet) {
  MarkAt(3, 3);
  ASSERT_NO_FATAL_FAILURE(SaveWithTheButton());
  const TFileSet old = MapFiles();
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  Write(".map.part", "the new map, whole");
  Write(".ara.part.tmp" + std::to_string(gone) + ".1", "the new areas, cut short");

  ASSERT_NO_FATAL_FAILURE(OpenAgain());
  EXPECT_EQ(MapFiles(), old);
  ASSERT_NE(Mode().GetPointList(0), nullptr);
  EXPECT_EQ(Mode().GetPointList(0)->Count(), 1u);
}

// Killed while the new set's files took their names: the list of the set
// stands, and the next open gives the rest of the set its names.
TEST_F(DesignerSavesTest, ASaveKilledWhileItsFilesTookTheirNamesIsFinishedAtTheNextOpen) {
  MarkAt(3, 3);
  ASSERT_NO_FATAL_FAILURE(SaveWithTheButton());
  const TFileSet old = MapFiles();
  MarkAt(20, 20);
  ASSERT_NO_FATAL_FAILURE(SaveWithTheButton());
  const TFileSet fresh = MapFiles();
  ASSERT_NE(fresh, old);
  // The new ".map" has its name; the new ".ara" and ".nde" are still parts
  // beside the old ones.
  for (const char* extension : {".ara", ".nde"}) {
    const std::string name = kMapName + std::string(extension);
    Write(std::string(extension) + ".part", fresh.at(name));
    Write(extension, old.at(name));
  }
  Write(".saving", "# the files of a map being saved\nnamed .map\nnamed .ara\nnamed .nde\n");

  ASSERT_NO_FATAL_FAILURE(OpenAgain());
  EXPECT_EQ(MapFiles(), fresh);
  ASSERT_NE(Mode().GetPointList(0), nullptr);
  EXPECT_EQ(Mode().GetPointList(0)->Count(), 2u);
}

}  // namespace
