// The node graphs and point lists built for the shipped maps: what ships
// lets a walker cross the whole graph and start from every deploy square,
// the files read back as the opponent and the designer read them, and they
// are what the builder makes of the map today. Maps the builder cannot use
// are refused with their reason and leave no file.
#include "ai/node_graph_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/movement_class.h"
#include "ai/node_graph.h"
#include "app/data_stream.h"
#include "display/bounding_box.h"
#include "sim/world.h"
#include "support/shipped_world.h"
#include "support/temp_folder.h"
#include "world/map.h"
#include "world/volume.h"

namespace {

using test_world::ShippedWorldTest;

class NodeGraphBuilderTest : public ShippedWorldTest {
 protected:
  // The map into the world, with its deploy squares box by box.
  std::vector<std::vector<TVector3>> LoadMap(const std::string& name) {
    std::vector<std::vector<TVector3>> areas;
    EXPECT_TRUE(world_->LoadMapFile("Map/" + name + ".map")) << name;
    EXPECT_TRUE(ReadStartAreas("Map/" + name + ".ara", areas)) << name;
    return areas;
  }

  std::vector<uint8_t> Bytes(const std::string& relative) const { return folder_.ReadBytes(relative); }
};

// Every connection of a shipped graph has its six costs, nothing waits to be
// costed, a walker reaches every node from every other, and from every
// deploy square of both sides a walker reaches a node within 8.
TEST_F(NodeGraphBuilderTest, ShippedGraphsAreWholeAndReachedFromEveryStartPlace) {
  for (const std::string name : {"Foundry", "Outpost", "Refinery", "Causeway", "Citadel"}) {
    SCOPED_TRACE(name);
    const std::vector<std::vector<TVector3>> areas = LoadMap(name);
    TNodeGraph graph;
    ASSERT_TRUE(graph.Load("Map/" + name + ".nde"));
    ASSERT_GT(graph.NodeCount(), 20);
    EXPECT_TRUE(graph.PendingNodes().empty());
    for (int32_t i = 0; i < graph.NodeCount(); ++i) {
      const TAINode& node = *graph.Node(i);
      EXPECT_GT(node.ConnectionCount(), 0) << i;
      for (int32_t c = 0; c < node.ConnectionCount(); ++c) {
        EXPECT_EQ(node.ConnectionCosts(c).size(), static_cast<std::size_t>(kMovementClassCount)) << i;
      }
    }
    EXPECT_EQ(CountConnectedParts(graph, kSmallWalker), 1);
    std::size_t squares = 0;
    for (const std::vector<TVector3>& area : areas) {
      for (const TVector3& square : area) {
        ++squares;
        const int32_t node = graph.NearestReachableNode(square, kSmallWalker, *world_);
        ASSERT_GE(node, 0) << square.x << "," << square.y;
        EXPECT_LT(graph.NodePosition(node).DistanceTo(square), TNodeGraph::kCandidateRadius);
      }
    }
    // Both sides' boxes.
    EXPECT_GE(squares, 24U);
    // A route over the graph from one side's ground to the other's.
    std::vector<TVector3> route;
    EXPECT_TRUE(graph.FindRouteBetween(areas.front().front(), areas.back().back(), "Grunt", *world_, route));
  }
}

// The point lists read as the opponent reads them (two lists) and as the
// designer reads them (four kinds, the last two empty); each point is a
// place a walker stands on.
TEST_F(NodeGraphBuilderTest, ShippedPointListsHoldWalkablePlaces) {
  for (const std::string name : {"Foundry", "Outpost", "Refinery", "Causeway", "Citadel"}) {
    SCOPED_TRACE(name);
    LoadMap(name);
    TDataStream stream;
    ASSERT_TRUE(stream.LoadFromFile("Map/" + name + ".pts"));
    std::vector<std::vector<TVector3>> kinds(4);
    for (std::vector<TVector3>& kind : kinds) {
      const auto count = static_cast<int32_t>(stream.ReadInt());
      ASSERT_GE(count, 0);
      for (int32_t i = 0; i < count; ++i) kind.emplace_back(stream);
    }
    ASSERT_FALSE(stream.HasFailed());
    EXPECT_EQ(stream.Remaining(), 0U);
    EXPECT_GE(kinds[0].size(), 10U);
    // Each side's start area, and the switches of a map that has them.
    EXPECT_GE(kinds[1].size(), 2U);
    EXPECT_TRUE(kinds[2].empty());
    EXPECT_TRUE(kinds[3].empty());
    for (const std::vector<TVector3>* list : {&kinds[0], &kinds[1]}) {
      for (const TVector3& point : *list) {
        TVector3 place = point;
        TCompoundVolume shape;
        BuildClassShape(shape, &place, kSmallWalker);
        EXPECT_TRUE(world_->GetMap().IsPlaceFreeFor(point, shape, "any")) << point.x << "," << point.y;
      }
    }
  }
}

// The shipped files are the builder's work on the map as it is now: built
// again they come out byte for byte the same (a map changed without its
// files built again fails here).
TEST_F(NodeGraphBuilderTest, TheShippedFilesAreWhatTheBuilderMakesOfTheMap) {
  const std::vector<uint8_t> nodes = Bytes("Map/Outpost.nde");
  const std::vector<uint8_t> points = Bytes("Map/Outpost.pts");
  std::filesystem::remove("Map/Outpost.nde");
  std::filesystem::remove("Map/Outpost.pts");
  TNodeFilesReport report;
  ASSERT_EQ(BuildNodeFiles("Map/Outpost.map", report), "");
  EXPECT_EQ(report.summary.walkingParts, 1);
  EXPECT_EQ(report.summary.uncoveredStartPlaces, 0);
  EXPECT_EQ(Bytes("Map/Outpost.nde"), nodes);
  EXPECT_EQ(Bytes("Map/Outpost.pts"), points);
}

// A locked door and a force field keep their links while they stop a
// walker, costed closed, so that the opponent's requeue finds them to cost
// once they open.
TEST_F(NodeGraphBuilderTest, LinksAcrossALockedDoorWaitClosedForIt) {
  LoadMap("Outpost");
  TNodeGraph graph;
  ASSERT_TRUE(graph.Load("Map/Outpost.nde"));
  // The red door pair of the east building's south wall stands at
  // (21.5, 12.5) and (22.5, 12.5).
  int32_t closed = 0;
  for (int32_t i = 0; i < graph.NodeCount(); ++i) {
    const TAINode& node = *graph.Node(i);
    for (int32_t c = 0; c < node.ConnectionCount(); ++c) {
      const TVector3 to = graph.NodePosition(node.ConnectionTarget(c));
      const bool acrossDoor = node.Position().y < 12.5f && to.y > 12.5f && node.Position().x > 19.0f &&
                              node.Position().x < 25.0f && to.x > 19.0f && to.x < 25.0f;
      if (acrossDoor && !node.Connection(c)->IsOpenFor(kTinyFlyer)) ++closed;
    }
  }
  EXPECT_GT(closed, 0);
}

struct TRefusalCase {
  const char* name;
  // What is laid in "Map/" before the build.
  std::function<void(TTempFolder&)> prepare;
  const char* reason;
};

TEST_F(NodeGraphBuilderTest, MapsThatCannotBeUsedAreRefusedWithTheirReasonAndLeaveNoFile) {
  const std::vector<TRefusalCase> cases = {
      {"missing", [](TTempFolder&) {}, "cannot be read"},
      {"garbage", [](TTempFolder& f) { f.Write("Map/Broken.map", "this is no map"); }, "is not a map that loads"},
      {"no areas",
       [](TTempFolder& f) { f.WriteBytes("Map/Broken.map", f.ReadBytes("Map/Outpost.map")); },
       "its deployment areas Map/Broken.ara do not read"},
      {"too many sides",
       [](TTempFolder& f) {
         f.WriteBytes("Map/Broken.map", f.ReadBytes("Map/Outpost.map"));
         TDataStream stream;
         stream.WriteInt(40);
         ASSERT_TRUE(stream.SaveToFile("Map/Broken.ara"));
       },
       "its deployment areas Map/Broken.ara do not read"},
      {"more squares than a deployment lays",
       [](TTempFolder& f) {
         f.WriteBytes("Map/Broken.map", f.ReadBytes("Map/Outpost.map"));
         TDataStream stream;
         stream.WriteInt(2);
         for (int32_t side = 0; side < 2; ++side) {
           TAreaList list;
           list.Add(std::make_unique<TBoundingBox>(TVector3(0, 0, 0), TVector3(200, 200, 0)));
           list.Save(stream);
         }
         ASSERT_TRUE(stream.SaveToFile("Map/Broken.ara"));
       },
       "its deployment areas Map/Broken.ara do not read"},
      {"start off the map",
       [](TTempFolder& f) {
         f.WriteBytes("Map/Broken.map", f.ReadBytes("Map/Outpost.map"));
         // Side 2's box lies beyond the map's edge, where no node can be.
         TDataStream stream;
         stream.WriteInt(2);
         TAreaList north;
         north.Add(std::make_unique<TBoundingBox>(TVector3(14, 0, 0), TVector3(25, 1, 0)));
         north.Save(stream);
         TAreaList beyond;
         beyond.Add(std::make_unique<TBoundingBox>(TVector3(60, 60, 0), TVector3(61, 60, 0)));
         beyond.Save(stream);
         ASSERT_TRUE(stream.SaveToFile("Map/Broken.ara"));
       },
       "a start place has no node within reach"},
  };
  for (const TRefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("Map/Broken.map");
    std::filesystem::remove("Map/Broken.ara");
    c.prepare(folder_);
    TNodeFilesReport report;
    EXPECT_EQ(BuildNodeFiles("Map/Broken.map", report), c.reason);
    EXPECT_FALSE(std::filesystem::exists("Map/Broken.nde"));
    EXPECT_FALSE(std::filesystem::exists("Map/Broken.pts"));
  }
}

}  // namespace
