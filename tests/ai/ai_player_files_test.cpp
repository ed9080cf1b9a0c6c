// The computer opponent's mission files: the scenario's routes and groups,
// the saved state "AI.dat" at old and new versions, the node graph beside
// it, and the map's point lists, whole and damaged.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_player.h"
#include "ai/controller_factory.h"
#include "ai/node_graph.h"
#include "ai/patrol_route.h"
#include "ai/sighting_memory.h"
#include "app/config_parser.h"
#include "app/data_stream.h"
#include "app/version_info.h"
#include "session/player_controller.h"
#include "support/temp_folder.h"

namespace {

const char* const kScenario =
    "# mission\n"
    "[Description]\nMap = Map\\Test\nAI Race = grey\n"
    "[Patrol Routes]\n"
    "Route|id = north|type = circular|1,1|5,1|5,5\n"
    "Route|id = short|type = reverse\n"
    "Route|id = bad|type = plain|1,x|2,2|inf,3\n"
    "Route|id = cut\n"
    "Waypoint|id = other|type = plain|3,3\n"
    "[Groups]\n"
    "Group|id = scouts|id = s1|id = s2|id = s3\n"
    "Group|id = scouts|id = s9\n"
    "Group\n"
    "Squad|id = other|id = x\n";

void WritePoints(const std::string& path, const std::vector<TVector3>& a, const std::vector<TVector3>& b,
                 int64_t claimedB = -1) {
  TDataStream stream(kVersionTag);
  stream.WriteInt(static_cast<uint32_t>(a.size()));
  for (const TVector3& point : a) point.Write(stream);
  stream.WriteInt(static_cast<uint32_t>(claimedB >= 0 ? claimedB : static_cast<int64_t>(b.size())));
  for (const TVector3& point : b) point.Write(stream);
  ASSERT_TRUE(stream.SaveToFile(path));
}

class AIPlayerFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    player_.SetErrorSink([this](const std::string& text) { errors_.push_back(text); });
    folder_.Write("mission.cfg", kScenario);
    folder_.MakeFolder("Map");
    folder_.MakeFolder("Level1");
  }

  // Some of everything the state file holds.
  void FillState() {
    player_.Records().push_back(std::make_unique<TAIUnitRecord>(12, "s1"));
    player_.Records().back()->SetState(kAIExplore);
    player_.Records().back()->SetPoint(TVector3(4.0f, 5.0f, 0.0f));
    player_.GetSightingMemory().RefreshFromWorld(TSighting{7, TVector3(3.0f, 2.0f, 0.0f), 20.0f, 12.0f}, 5.0f);
    player_.GetNodeGraph().AddNode(TVector3(1.0f, 1.0f, 0.0f));
    player_.GetNodeGraph().AddNode(TVector3(4.0f, 1.0f, 0.0f));
    player_.GetNodeGraph().Connect(0, 1);
  }

  TTempFolder folder_;
  TAIPlayer player_;
  std::vector<std::string> errors_;
};

TEST_F(AIPlayerFilesTest, RoutesAndGroupsTakeEveryFurtherField) {
  player_.LoadMission("mission.cfg", "Level1\\");
  const auto& routes = player_.Routes();
  ASSERT_EQ(routes.size(), 3U);
  EXPECT_EQ(routes[0]->Name(), "north");
  EXPECT_EQ(routes[0]->Type(), "circular");
  EXPECT_EQ(routes[0]->PointCount(), 3);
  EXPECT_EQ(routes[1]->Name(), "short");
  EXPECT_EQ(routes[1]->PointCount(), 0);
  // A bad point is told and still taken (as 1,0), unless it lies nowhere.
  EXPECT_EQ(routes[2]->PointCount(), 2);
  EXPECT_EQ(errors_, std::vector<std::string>({"Invalid Position: Route | id = bad | type = plain | 1,x | 2,2 | inf,3",
                                               "Not enough fields in: Route | id = cut"}));
  const auto& groups = player_.Groups();
  ASSERT_EQ(groups.size(), 2U);
  EXPECT_EQ(groups[0]->GetMemberCount(), 3);
  EXPECT_EQ(groups[0]->GetMember(2), "s3");
  EXPECT_EQ(player_.FindGroup("scouts"), 0);
  EXPECT_EQ(groups[1]->GetMember(0), "s9");
  EXPECT_FALSE(player_.IsStarted());
  EXPECT_TRUE(player_.IsSetUpPending());
  EXPECT_EQ(player_.GetFolder(), "Level1\\");
}

// A mistyped kind is told; the route is still there to patrol.
TEST_F(AIPlayerFilesTest, AnUnknownRouteKindIsTold) {
  folder_.Write("kinds.cfg",
                "[Patrol Routes]\n"
                "Route|id = a|type = cycle|1,1|5,1\n"
                "Route|id = b|type = cycel|1,1|5,1\n");
  player_.LoadMission("kinds.cfg", "Level1\\");
  ASSERT_EQ(player_.Routes().size(), 2U);
  EXPECT_EQ(errors_, std::vector<std::string>({"Unknown Route Type: Route | id = b | type = cycel | 1,1 | 5,1"}));
}

// Every patroller of every shipped mission walks on from its route's last
// point: each arrival gives it a new point to go to, round after round.
TEST(ShippedPatrolRoutesTest, EveryPatrollerMovesPastItsLastPoint) {
  std::vector<std::filesystem::path> scenarios;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(DVX_DATA_DIR) + "/SinglePlayer")) {
    if (entry.path().extension() == ".cfg" && entry.path().filename().string().rfind("scenario", 0) == 0) {
      scenarios.push_back(entry.path());
    }
  }
  ASSERT_GE(scenarios.size(), 10U);
  int32_t routesSeen = 0;
  for (const auto& scenario : scenarios) {
    TAIPlayer player;
    std::vector<std::string> errors;
    player.SetErrorSink([&errors](const std::string& text) { errors.push_back(text); });
    player.LoadMission(scenario.string(), "Level1\\");
    EXPECT_TRUE(errors.empty()) << scenario << ": " << (errors.empty() ? "" : errors[0]);
    for (const auto& route : player.Routes()) {
      SCOPED_TRACE(scenario.string() + " " + route->Name());
      ++routesSeen;
      ASSERT_GE(route->PointCount(), 2);
      ASSERT_TRUE(route->AddUnit(1, TVector3(0.0f, 0.0f, 0.0f)));
      // Three rounds of the route, arriving at each point in turn.
      for (int32_t arrival = 0; arrival < 3 * route->PointCount(); ++arrival) {
        const TVector3 here = *route->GetCurrentPoint(1);
        route->UpdateFromEvents(1, {here});
        route->MarkTurnStart();
        EXPECT_GT(route->GetCurrentPoint(1)->DistanceTo(here), TPatrolRoute::kArrivalDistance)
            << "parked at " << here.x << "," << here.y << " after arrival " << arrival;
      }
    }
  }
  EXPECT_GE(routesSeen, 12);
}

// A packed scenario holds the text as the first item of a data stream.
TEST_F(AIPlayerFilesTest, PackedScenariosHoldTheirTextFirst) {
  TDataStream packed(kVersionTag);
  packed.WriteString(kScenario);
  ASSERT_TRUE(packed.SaveToFile("mission.dat"));
  player_.LoadScenarioConfig("mission.dat");
  ASSERT_NE(player_.GetConfig(), nullptr);
  player_.LoadGroups();
  EXPECT_EQ(player_.Groups().size(), 2U);
  // Neither ".cfg" nor ".dat": no configuration.
  player_.LoadScenarioConfig("mission.txt");
  EXPECT_EQ(player_.GetConfig(), nullptr);
  // A packed file without its text gives an empty one.
  TDataStream empty(kVersionTag);
  ASSERT_TRUE(empty.SaveToFile("empty.dat"));
  player_.LoadScenarioConfig("empty.dat");
  ASSERT_NE(player_.GetConfig(), nullptr);
  EXPECT_TRUE(player_.GetConfig()->GetText().empty());
}

TEST_F(AIPlayerFilesTest, TheStateRoundTripsThroughItsFiles) {
  player_.LoadMission("mission.cfg", "Level1\\");
  FillState();
  ASSERT_TRUE(player_.SaveState());
  TAIPlayer again;
  again.LoadMission("mission.cfg", "Level1\\");
  ASSERT_TRUE(again.LoadState());
  ASSERT_EQ(again.Records().size(), 1U);
  EXPECT_EQ(again.Records()[0]->Name(), "s1");
  EXPECT_EQ(again.Records()[0]->State(), kAIExplore);
  EXPECT_EQ(again.Routes().size(), 3U);
  EXPECT_EQ(again.Groups().size(), 2U);
  ASSERT_EQ(again.GetSightingMemory().Count(), 1);
  EXPECT_EQ(again.GetSightingMemory().At(0)->objectId, 7);
  EXPECT_EQ(again.GetNodeGraph().NodeCount(), 2);
  // Saved again, the state is the same bytes.
  TDataStream first(kVersionTag);
  TDataStream second(kVersionTag);
  player_.WriteStateBody(first);
  again.WriteStateBody(second);
  EXPECT_EQ(first.Body(), second.Body());
}

// The sighting memory follows the groups from version 2.25 on; older
// bodies end after the groups, and what follows them there is not read.
TEST_F(AIPlayerFilesTest, OldStateBodiesHaveNoSightingMemory) {
  player_.LoadMission("mission.cfg", "Level1\\");
  FillState();
  for (const char* tag : {"Vorhelm-2-249", "Vorhelm-2-25", "Vorhelm-3-10"}) {
    SCOPED_TRACE(tag);
    TDataStream stream(tag);
    player_.WriteStateBody(stream);
    const bool withMemory = stream.GetVersion() > 2.249f;
    const std::size_t stateBytes = stream.Body().size();
    if (!withMemory) player_.GetSightingMemory().Write(stream);
    const std::size_t trailing = stream.Body().size() - stateBytes;
    stream.Rewind();
    TAIPlayer read;
    read.GetSightingMemory().RefreshFromWorld(TSighting{3, TVector3(), 1.0f, 1.0f}, 1.0f);
    ASSERT_TRUE(read.ReadStateBody(stream, stream.GetVersion()));
    EXPECT_EQ(read.Records().size(), 1U);
    EXPECT_EQ(read.Groups().size(), 2U);
    EXPECT_EQ(read.GetSightingMemory().Count(), withMemory ? 1 : 0);
    EXPECT_EQ(stream.Remaining(), trailing);
  }
}

// A damaged body leaves nothing half read: the counts are checked against
// the bytes left.
TEST_F(AIPlayerFilesTest, DamagedStateBodiesLeaveAFreshState) {
  player_.LoadMission("mission.cfg", "Level1\\");
  FillState();
  TDataStream whole(kVersionTag);
  player_.WriteStateBody(whole);
  const std::vector<uint8_t> body = whole.Body();
  std::vector<std::vector<uint8_t>> damaged;
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{5}, body.size() / 2, body.size() - 1}) {
    damaged.emplace_back(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  // A record count no file can hold.
  std::vector<uint8_t> huge = body;
  huge[1] = huge[2] = huge[3] = huge[4] = 0x7F;
  damaged.push_back(huge);
  for (const std::vector<uint8_t>& bytes : damaged) {
    SCOPED_TRACE(bytes.size());
    TDataStream stream(kVersionTag);
    stream.Body() = bytes;
    TAIPlayer read;
    EXPECT_FALSE(read.ReadStateBody(stream, stream.GetVersion()));
    EXPECT_FALSE(read.IsStarted());
    EXPECT_TRUE(read.Records().empty());
    EXPECT_TRUE(read.Routes().empty());
    EXPECT_TRUE(read.Groups().empty());
    EXPECT_EQ(read.GetSightingMemory().Count(), 0);
  }
}

// Continuing a mission whose state file is damaged goes on from what the
// scenario declares, past the deployment.
TEST_F(AIPlayerFilesTest, AContinuedMissionWithADamagedStateGoesOnFromTheScenario) {
  folder_.Write("Level1/AI.dat", "not a data stream");
  player_.LoadMission("mission.cfg", "Level1\\");
  EXPECT_FALSE(player_.LoadState());
  EXPECT_TRUE(player_.IsStarted());
  EXPECT_TRUE(player_.Records().empty());
  EXPECT_EQ(player_.Routes().size(), 3U);
  EXPECT_EQ(player_.Groups().size(), 2U);
}

TEST_F(AIPlayerFilesTest, TheMapsPointListsAndGraphComeWithTheMission) {
  WritePoints("Map\\Test.pts", {TVector3(1.0f, 2.0f, 0.0f), TVector3(3.0f, 4.0f, 0.0f)}, {TVector3(5.0f, 6.0f, 0.0f)});
  TNodeGraph graph;
  graph.AddNode(TVector3(2.0f, 2.0f, 0.0f));
  ASSERT_TRUE(graph.Save("Map\\Test.nde"));
  player_.LoadMission("mission.cfg", "Level1\\");
  ASSERT_EQ(player_.FiringPoints().size(), 2U);
  EXPECT_EQ(*player_.FiringPoints()[0], TVector3(1.0f, 2.0f, 0.0f));
  EXPECT_EQ(*player_.FiringPoints()[1], TVector3(3.0f, 4.0f, 0.0f));
  EXPECT_EQ(player_.GetNodeGraph().NodeCount(), 1);
  // Continued without a "Node.dat", the map's graph serves.
  EXPECT_FALSE(player_.LoadState());
  EXPECT_EQ(player_.GetNodeGraph().NodeCount(), 1);
  EXPECT_EQ(player_.FiringPoints().size(), 2U);
}

TEST_F(AIPlayerFilesTest, DamagedPointFilesGiveNoPoints) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<TVector3> two = {TVector3(1.0f, 2.0f, 0.0f), TVector3(3.0f, 4.0f, 0.0f)};
  WritePoints("long.pts", two, two, 3);
  WritePoints("huge.pts", two, two, 0x7FFFFFFF);
  WritePoints("negative.pts", two, two, 0xFFFFFFFB);
  WritePoints("infinite.pts", two, {TVector3(inf, 0.0f, 0.0f)});
  folder_.Write("text.pts", "hello");
  for (const char* file : {"long.pts", "huge.pts", "negative.pts", "infinite.pts", "text.pts", "missing.pts"}) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(player_.LoadPointLists(file));
    EXPECT_TRUE(player_.FiringPoints().empty());
  }
  WritePoints("good.pts", two, {});
  EXPECT_TRUE(player_.LoadPointLists("good.pts"));
  EXPECT_EQ(player_.FiringPoints().size(), 2U);
}

// A map name that would reach out of the maps' folder is read nowhere.
TEST_F(AIPlayerFilesTest, AMapNameOutsideTheMapsFolderIsNotRead) {
  folder_.Write("escape.cfg", "# mission\n[Description]\nMap = ..\\Test\n");
  WritePoints("Test.pts", {TVector3(1.0f, 2.0f, 0.0f)}, {});
  player_.LoadMission("escape.cfg", "Level1\\");
  EXPECT_TRUE(player_.FiringPoints().empty());
  EXPECT_EQ(player_.GetNodeGraph().NodeCount(), 0);
}

// The single-player mode knows the computer player only as side 1's
// controller: it is made and given its mission through that interface.
TEST_F(AIPlayerFilesTest, TheComputerPlayerIsMadeAndGivenItsMissionAsAController) {
  InstallPlayerControllerFactory(nullptr);
  EXPECT_EQ(MakeComputerPlayer(), nullptr);
  InstallPlayerControllerFactory(MakeControllerFactory());
  std::unique_ptr<TPlayerController> controller = MakeComputerPlayer();
  InstallPlayerControllerFactory(nullptr);
  auto* computer = dynamic_cast<TAIPlayer*>(controller.get());
  ASSERT_NE(computer, nullptr);
  controller->LoadMission("mission.cfg", "Level1\\");
  EXPECT_EQ(computer->Groups().size(), 2U);
  EXPECT_EQ(computer->GetFolder(), "Level1\\");
  ASSERT_TRUE(computer->SaveState());
  EXPECT_TRUE(controller->LoadState());
}

}  // namespace
