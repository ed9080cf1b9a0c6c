// Node graph files beyond what a map needs: a graph of more nodes than the
// bound, more connections in all than the bound, or a queue of nodes longer
// than the graph is refused whole and leaves the graph empty; a graph at the
// bounds loads. A crowd of nodes about a point costs a start node search no
// more than the nearest 64 of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ai/movement_class.h"
#include "ai/node_graph.h"
#include "app/data_stream.h"
#include "sim/world.h"
#include "support/shipped_world.h"
#include "support/temp_folder.h"
#include "world/game_data.h"
#include "world/terrain_object.h"

namespace {

// A graph of `nodes` nodes in a row, each with `links` connections to the
// nodes after it (round to the front), with `pending` nodes queued.
std::string WriteGraph(TTempFolder& folder, int32_t nodes, int32_t links, int32_t pending) {
  TNodeGraph graph;
  for (int32_t i = 0; i < nodes; ++i) graph.AddNode(TVector3(static_cast<float>(i), 1.0f, 0.0f));
  for (int32_t i = 0; i < nodes; ++i) {
    for (int32_t k = 1; k <= links; ++k) {
      const int32_t target = (i + k) % nodes;
      graph.Node(i)->AddConnection(target, graph.NodePosition(target));
    }
  }
  for (int32_t i = 0; i < pending; ++i) graph.QueueNodesNear(graph.NodePosition(i % nodes), false);
  const std::string path = (folder.Path() / "graph.nde").string();
  EXPECT_TRUE(graph.Save(path));
  return path;
}

TEST(NodeGraphBoundsTest, GraphsBeyondTheBoundsAreRefusedWholeAndThoseAtThemLoad) {
  static_assert(TNodeGraph::kMaxNodes == 16384 && TNodeGraph::kMaxLinks == 524288);
  struct TCase {
    const char* what;
    int32_t nodes;
    int32_t links;
    int32_t pending;
    bool loads;
  };
  const std::vector<TCase> cases = {
      {"16,384 nodes in a chain", 16384, 1, 0, true},
      {"16,385 nodes in a chain", 16385, 1, 0, false},
      {"524,288 connections", 4096, 128, 0, true},
      {"524,289 connections and more", 4097, 128, 0, false},
      {"every node queued", 8, 1, 8, true},
  };
  TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteGraph(folder, c.nodes, c.links, c.pending);
    TNodeGraph graph;
    EXPECT_EQ(graph.Load(path), c.loads);
    EXPECT_EQ(graph.NodeCount(), c.loads ? c.nodes : 0);
    EXPECT_EQ(graph.PendingNodes().size(), c.loads ? static_cast<std::size_t>(c.pending) : 0U);
  }
}

// A queue that names a node more often than the graph has nodes.
TEST(NodeGraphBoundsTest, AQueueLongerThanTheGraphIsRefused) {
  TDataStream stream;
  stream.WriteInt(2);
  for (int32_t node = 0; node < 2; ++node) {
    TVector3(static_cast<float>(node), 0.0f, 0.0f).Write(stream);
    stream.WriteInt(0);
    stream.WriteByte(0);
  }
  stream.WriteInt(3);
  for (int32_t i = 0; i < 3; ++i) stream.WriteInt(0);
  stream.Rewind();
  TNodeGraph graph;
  EXPECT_FALSE(graph.ReadBody(stream));
  EXPECT_EQ(graph.NodeCount(), 0);
  EXPECT_TRUE(graph.PendingNodes().empty());
}

class NodeGraphCrowdTest : public test_world::ShippedWorldTest {
 protected:
  void Tile(const std::string& typeName, float x, float y) {
    const TTerrainType* type = world_->GetGameData().FindTerrainType(typeName);
    ASSERT_NE(type, nullptr) << typeName;
    Place(std::make_unique<TTerrainObject>(*type, TVector3(x, y, 0.0f), 0.0f));
  }
};

// Nodes crowded in a closed room 6 from the point, and one the point's
// walker reaches 7 from it: the reachable node is found behind 63 crowded
// ones, but not behind 64.
TEST_F(NodeGraphCrowdTest, AStartNodeIsSoughtAmongTheNearest64Candidates) {
  static_assert(TNodeGraph::kMaxStartCandidates == 64);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) Tile("Floor", static_cast<float>(x), static_cast<float>(y));
  }
  // The room: walls around (10, 10).
  for (float at = 8.0f; at <= 12.0f; at += 1.0f) {
    Tile("Wall", 8, at);
    Tile("Wall", 12, at);
    Tile("Wall", at, 8);
    Tile("Wall", at, 12);
  }
  const TVector3 point(4.0f, 10.0f, 0.0f);
  struct TCase {
    int32_t crowd;
    int32_t expected;
  };
  for (const TCase& c : std::vector<TCase>{{63, 63}, {64, -1}}) {
    SCOPED_TRACE(c.crowd);
    TNodeGraph graph;
    for (int32_t i = 0; i < c.crowd; ++i) {
      const float x = 10.0f + 0.01f * static_cast<float>(i % 8);
      graph.AddNode(TVector3(x, 10.0f + 0.01f * static_cast<float>(i / 8), 0.0f));
    }
    graph.AddNode(TVector3(4.0f, 3.0f, 0.0f));
    EXPECT_EQ(graph.NearestReachableNode(point, kSmallWalker, *world_), c.expected);
  }
}

}  // namespace
