// The maps a local game may be played on, as the map folder holds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/map_choice.h"
#include "support/temp_folder.h"

namespace {

TEST(MapChoiceTest, EveryMapFileOfTheFolderButTheLessonsIsListedSortedWithoutRegardToCase) {
  TTempFolder folder;
  for (const char* file : {"Map/outpost.map", "Map/Foundry.map", "Map/Foundry.ara", "Map/zeta.MAP", "Map/Alpha.map",
                           "Map/BasicTutorial.map", "Map/.map", "Map/readme.txt", "Map/map"}) {
    folder.Write(file, "x");
  }
  std::filesystem::create_directories("Map/Folder.map");
  EXPECT_EQ(PlayableMaps("Map\\"), (std::vector<std::string>{"Alpha", "Foundry", "outpost", "zeta"}));
  EXPECT_TRUE(PlayableMaps("Nowhere\\").empty());
}

}  // namespace
