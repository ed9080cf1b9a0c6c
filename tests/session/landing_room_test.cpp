// Every shipped map gives each side room to land its force, by the landing
// rule the turn applies: on the field before the first turn each unit type
// of every race is landed on the side's squares, one unit after another,
// and the test counts the squares each type can use. Each campaign mission,
// at each level, lets its player land as many units of each type it may buy
// as the level's points buy, and its computer side's landings are all kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/files.h"
#include "app/text_utils.h"
#include "session/landing_rule.h"
#include "session/server_battle.h"
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "support/data_set_folder_test.h"
#include "world/game_data.h"
#include "world/game_object.h"
#include "world/unit_type.h"

namespace {

namespace fs = std::filesystem;

// Units of a type the side's squares take: landed on every square the rule
// lets the unit use on an empty field, and landed one after another.
struct TRoom {
  int32_t usable = 0;
  int32_t landed = 0;
};

class LandingRoomTest : public DataSetFolderTest {
 protected:
  // A new game on the map, loaded as the turn loads it before the first
  // turn's orders.
  static std::unique_ptr<TServerBattle> OpenGame(const std::string& map) {
    std::ofstream("start_room.cfg") << "# test\n[GameStart]\nscenario = WipeOut\nmap = " << map
                                    << "\nplayer1 = A\nplayer2 = B\nforcePoints1 = 100\nforcePoints2 = 100\n"
                                    << "maxFPPerUnit1 = 10\nmaxFPPerUnit2 = 10\nturnLimit = 25\n";
    fs::remove_all("room");
    fs::create_directories("room");
    TServerBattle first;
    EXPECT_TRUE(first.ProcessFile({"start_room.cfg", "room"})) << map << ": " << first.GetError();
    auto battle = std::make_unique<TServerBattle>();
    EXPECT_TRUE(battle->LoadGameState("room/gamestate_Groom_T0.dvx")) << map << ": " << battle->GetError();
    EXPECT_TRUE(battle->LoadDeploySquares()) << map << ": " << battle->GetError();
    return battle;
  }

  static TRoom RoomFor(TServerBattle& battle, int32_t side, const TUnitType& type) {
    TRoom room;
    const std::unique_ptr<TLandingField> empty = battle.MakeLandingField(side);
    const std::unique_ptr<TLandingField> filling = battle.MakeLandingField(side);
    const TWorld& world = battle.GetSimulator().GetWorld();
    for (const TVector3& square : empty->GetSquares()) {
      if (empty->Check(type, square) == TLandingRefusal::kNone) ++room.usable;
      std::unique_ptr<TGameObject> piece = TLandingField::MakePiece(world, type, side, square);
      if (filling->Check(*piece) != TLandingRefusal::kNone) continue;
      filling->Take(std::move(piece));
      ++room.landed;
    }
    return room;
  }

  // The room of every type on every side of the map, told in the output.
  static std::map<std::pair<int32_t, std::string>, TRoom> Rooms(const std::string& map) {
    std::map<std::pair<int32_t, std::string>, TRoom> rooms;
    const std::unique_ptr<TServerBattle> battle = OpenGame(map);
    const TGameData& data = battle->GetSimulator().GetWorld().GetGameData();
    for (int32_t side = 0; side < 2; ++side) {
      std::cout << map << ", side " << side + 1 << ", "
                << battle->MakeLandingField(side)->GetSquares().size() << " squares:";
      for (int32_t i = 0; i < data.GetUnitTypeCount(); ++i) {
        const TUnitType& type = *data.GetUnitType(i);
        const TRoom room = RoomFor(*battle, side, type);
        rooms[{side, type.GetName()}] = room;
        std::cout << " " << type.GetName() << " " << room.usable << "/" << room.landed;
      }
      std::cout << "\n";
    }
    return rooms;
  }
};

// The value of "Key = value" lines of a mission file.
std::string MissionValue(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& line : lines) {
    if (line.rfind(key + " = ", 0) == 0) return line.substr(key.size() + 3);
  }
  return std::string();
}

TEST_F(LandingRoomTest, EveryTypeOfEitherSideHasSquaresOnEveryShippedMap) {
  for (const char* folder : {"Map", "TutorialMaps"}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() != ".map") continue;
      const std::string map = std::string(folder) + "/" + entry.path().stem().string();
      SCOPED_TRACE(map);
      for (const auto& [key, room] : Rooms(map)) {
        // Every unit the race may buy lands somewhere on each side.
        EXPECT_GT(room.landed, 0) << "side " << key.first + 1 << " has no square for a " << key.second;
        EXPECT_LE(room.landed, room.usable);
      }
    }
  }
}

TEST_F(LandingRoomTest, EachMissionLetsItsPlayerLandTheForceItsLevelBuysAndKeepsItsComputersLandings) {
  std::map<std::string, std::map<std::pair<int32_t, std::string>, TRoom>> rooms;
  int32_t missions = 0;
  for (const auto& campaign : fs::directory_iterator("SinglePlayer")) {
    for (const auto& scenario : fs::directory_iterator(campaign.path())) {
      for (const auto& file : fs::directory_iterator(scenario.path())) {
        if (file.path().extension() != ".cfg") continue;
        ++missions;
        SCOPED_TRACE(file.path().string());
        std::ifstream in(file.path());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(TrimText(line));
        std::string map = MissionValue(lines, "Map");
        for (char& c : map) c = c == '\\' ? '/' : c;
        const std::vector<std::string> points = SplitString(MissionValue(lines, "Force Points"), ",");
        const auto costCap = static_cast<float>(StringToFloat(MissionValue(lines, "MaxFPPerUnit")));
        const std::string race = MissionValue(lines, "Player Race");
        ASSERT_EQ(points.size(), 3u);
        if (rooms.count(map) == 0) rooms[map] = Rooms(map);
        const std::unique_ptr<TServerBattle> battle = OpenGame(map);
        const TWorld& world = battle->GetSimulator().GetWorld();
        const TGameData& data = world.GetGameData();
        for (int32_t level = 1; level <= 3; ++level) {
          SCOPED_TRACE("level " + std::to_string(level));
          const auto budget = static_cast<float>(StringToFloat(points[static_cast<std::size_t>(level - 1)]));
          for (int32_t i = 0; i < data.GetUnitTypeCount(); ++i) {
            const TUnitType& type = *data.GetUnitType(i);
            if (type.GetRace() != race || type.GetCost() > costCap) continue;
            const auto bought = static_cast<int32_t>(std::floor(budget / type.GetCost()));
            const TRoom& room = rooms[map][std::make_pair(0, type.GetName())];
            EXPECT_GE(room.landed, bought)
                << "the player cannot land the " << bought << " units of " << type.GetName() << " its points buy";
          }
          // The computer side's landings of the level, one after another.
          const std::unique_ptr<TLandingField> field = battle->MakeLandingField(1);
          for (const std::string& line : lines) {
            const std::vector<std::string> f = SplitString(line, "|");
            if (f.size() < 6 || TrimText(f[0]) != "Deploy") continue;
            const std::string levels = TrimText(f[4]);
            if (levels.find(std::to_string(level)) == std::string::npos) continue;
            const TUnitType* type = data.FindUnitType(TrimText(f[1]));
            ASSERT_NE(type, nullptr) << line;
            std::unique_ptr<TGameObject> piece = TLandingField::MakePiece(world, *type, 1, ParseVector3(TrimText(f[3])));
            EXPECT_EQ(field->Check(*piece), TLandingRefusal::kNone) << line;
            field->Take(std::move(piece));
          }
        }
      }
    }
  }
  EXPECT_EQ(missions, 10);
}

}  // namespace
