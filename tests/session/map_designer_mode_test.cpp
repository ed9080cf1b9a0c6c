// The map designer mode: its start values, new and opened maps, deployment
// boxes and their squares, areas, points, the node graph, and the five files
// of a map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "app/command_line.h"
#include "app/data_stream.h"
#include "app/message_stream.h"
#include "app/version_info.h"
#include "display/bounding_box.h"
#include "session/battle_session.h"
#include "session/designer_map.h"
#include "session/designer_node_graph.h"
#include "session/game.h"
#include "session/map_designer_mode.h"
#include "sim/world.h"
#include "world/deploy_tile.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/terrain_object.h"

namespace {

namespace fs = std::filesystem;
using designer_map::DesignerFixture;

// Each square of the world as (owner, x, y), sorted.
std::vector<std::tuple<int32_t, int32_t, int32_t>> Squares(const TMapDesignerMode& mode) {
  // Sorting lets a test compare squares without depending on the order they were laid in.
  // Duplicates are kept, so a square laid twice for one side shows as a longer list.
  std::vector<std::tuple<int32_t, int32_t, int32_t>> squares;
  const TDeployTileList& tiles = mode.GetDesignerSession().GetWorld().GetDeployTiles();
  for (int32_t i = 0; i < tiles.Count(); ++i) {
    // The cast is unchecked: it relies on the deploy tile list holding nothing but DeployTile
    // objects.
    const auto* tile = static_cast<const DeployTile*>(tiles.At(i));
    squares.emplace_back(tile->GetOwner(), static_cast<int32_t>(tile->Position().x),
                         static_cast<int32_t>(tile->Position().y));
  }
  std::sort(squares.begin(), squares.end());
  return squares;
}

// A file that cannot be opened gives an empty vector, not an error. A caller comparing two files
// must therefore check that one of them is not empty, or two missing files would count as equal.
std::vector<uint8_t> MapFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MapDesignerModeTest : public DesignerFixture {};

TEST_F(MapDesignerModeTest, DimensionsAreTakenOnlyWithinThirtyToSixty) {
  struct TCase {
    const char* text;
    int32_t width;
  };
  // 50 is the size a new mode starts with, and the loop reads it as "refused", so a valid "50"
  // cannot stand in this table. Fractions are cut before the range check: "60.9" becomes 60 and is
  // taken, while "61" is not.
  const TCase cases[] = {{"29", 50}, {"61", 50}, {"30", 30}, {"60", 60}, {"45.9", 45}, {"60.9", 60},
                         {"0", 50},  {"abc", 50}, {"nan", 50}, {"inf", 50}, {"-45", 50}, {"", 50}};
  for (const TCase& c : cases) {
    TMapDesignerMode mode;
    const bool taken = c.width != 50;
    EXPECT_EQ(mode.SetXDimension(c.text), taken) << c.text;
    EXPECT_EQ(mode.GetWidth(), c.width) << c.text;
    mode.SetYDimension(c.text);
    EXPECT_EQ(mode.GetHeight(), c.width) << c.text;
    // The start screen's field shows the size a map is made with: a text
    // refused leaves the size taken before.
    EXPECT_EQ(mode.GetXDimension(), std::to_string(c.width)) << c.text;
    EXPECT_EQ(mode.GetYDimension(), std::to_string(c.width)) << c.text;
    // A refused text leaves a problem to be told even though the size itself is still valid. The
    // problem lasts until good values are set, as the "40" by "40" below shows.
    EXPECT_EQ(mode.SizeProblem().empty(), taken) << c.text;
    mode.SetXDimension("40");
    mode.SetYDimension("40");
    EXPECT_EQ(mode.GetXDimension(), "40");
    EXPECT_EQ(mode.SizeProblem(), "");
  }
}

// The name becomes part of the paths of the map's files.
TEST_F(MapDesignerModeTest, OnlyAPlainNameNamesTheMap) {
  // Each refused name must leave "default" in place, so the loop can use one mode throughout: a
  // name that slipped through would also fail the checks of the names after it.
  TMapDesignerMode mode;
  EXPECT_EQ(mode.GetDesignerName(), "default");
  for (const char* name : {"../Configs/cityData", "..", "a/b", "a\\b", "", "x..y", "C:name", "tab\tname"}) {
    EXPECT_FALSE(mode.SetDesignerName(name)) << name;
    EXPECT_EQ(mode.GetDesignerName(), "default") << name;
  }
  EXPECT_TRUE(mode.SetDesignerName("Harbour 2"));
  EXPECT_EQ(mode.MapFilePath(".map"), "Map\\Harbour 2.map");
  // LoadMapSet takes a name too and must refuse the same path parts, without losing the name set
  // before.
  EXPECT_FALSE(mode.LoadMapSet("../Map/Foundry"));
  EXPECT_EQ(mode.GetDesignerName(), "Harbour 2");
}

// With no Map/Fresh.map in the folder, CreateMap builds a new grid in place of opening one. The
// sizes differ (40 by 33) so that swapped width and height would be noticed.
TEST_F(MapDesignerModeTest, ANewMapIsFilledWithTheSetsSecondTerrainTypeOneObjectPerCell) {
  TMapDesignerMode mode;
  mode.SetDesignerName("Fresh");
  mode.SetXDimension("40");
  mode.SetYDimension("33");
  ASSERT_TRUE(mode.CreateMap());
  const TMap& map = mode.GetDesignerSession().GetWorld().GetMap();
  EXPECT_EQ(map.GetWidth(), 40);
  EXPECT_EQ(map.GetHeight(), 33);
  ASSERT_EQ(map.Count(), 40 * 33);
  const TTerrainType* fill = mode.GetDesignerSession().GetWorld().GetGameData().GetTerrainType(1);
  ASSERT_NE(fill, nullptr);
  // The city set's basic floor comes second, so a new map can be walked on.
  EXPECT_EQ(fill->GetName(), "Floor");
  // The first cell, the last cell (39, 32) and one inside. Each must hold exactly one object
  // standing on its own cell, which the total of 1320 alone would not prove.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{39, 32}, std::pair{17, 5}}) {
    std::vector<TGameObject*> cell;
    map.CollectAt(cell, x, y);
    ASSERT_EQ(cell.size(), 1u) << x << "," << y;
    EXPECT_EQ(static_cast<TTerrainObject*>(cell[0])->GetTypeName(), "Floor");
    EXPECT_EQ(cell[0]->Position(), TVector3(static_cast<float>(x), static_cast<float>(y), 0.0f));
  }
  // Nothing is written until the map is saved.
  EXPECT_FALSE(fs::exists("Map/Fresh.map"));
}

TEST_F(MapDesignerModeTest, ATerrainSetOfFewerThanTwoTypesMakesNoMap) {
  folder_.Write("Configs/bareData.cfg", "# one type\n[Terrain Data]\n[Floor]\nType = ground\nDestroyed = none\n");
  // "bare" has a configuration with a single type, "missing" has no configuration file at all.
  // Both end in the same message, because a fill needs the terrain type at index 1.
  for (const char* set : {"bare", "missing"}) {
    // The message stream is shared by the whole process, so it is emptied first; otherwise the
    // text from the case before would satisfy the search below.
    TMessageStream::Instance()->Clear();
    TMapDesignerMode mode;
    // The map shown before goes with the set its tiles belong to.
    mode.SetDesignerName("Foundry");
    // The Foundry map is opened first so that there are tiles to lose. Without it the final count
    // of 0 would hold even if a failed CreateMap left the old map standing.
    ASSERT_TRUE(mode.CreateMap());
    mode.SetDesignerName("Fresh");
    mode.SetTerrainType(set);
    EXPECT_FALSE(mode.CreateMap()) << set;
    EXPECT_NE(TMessageStream::Instance()->GetText().find("fewer than two terrain types"), std::string::npos) << set;
    EXPECT_EQ(mode.GetDesignerSession().GetWorld().GetMap().Count(), 0) << set;
  }
}

TEST_F(MapDesignerModeTest, DeploymentBoxesLaySquaresAtTheRoundedPointsOfTheirWalk) {
  struct TCase {
    TVector3 a;
    TVector3 b;
    std::vector<std::tuple<int32_t, int32_t, int32_t>> squares;
  };
  // The first number of each square is its owner, here side 1. In the second case x runs 2, 3, 3.5
  // and y runs 3, 4; rounding gives columns 2, 3 and 4 over two rows, so six squares.
  const TCase cases[] = {
      {{2, 3, 0}, {4, 3, 0}, {{1, 2, 3}, {1, 3, 3}, {1, 4, 3}}},
      // The last step is clamped onto the far side, 3.5, which rounds up.
      {{2, 3, 0}, {3.5f, 4, 0}, {{1, 2, 3}, {1, 2, 4}, {1, 3, 3}, {1, 3, 4}, {1, 4, 3}, {1, 4, 4}}},
      // Corners given the other way round make the same box.
      {{4, 3, 0}, {2, 3, 0}, {{1, 2, 3}, {1, 3, 3}, {1, 4, 3}}},
  };
  for (const TCase& c : cases) {
    TMapDesignerMode mode;
    ASSERT_NE(mode.AddPoint(1, c.a, c.b), nullptr);
    EXPECT_EQ(Squares(mode), c.squares);
    EXPECT_EQ(mode.GetPointList(1)->Count(), 1u);
    EXPECT_EQ(mode.GetPointList(0)->Count(), 0u);
  }
}

TEST_F(MapDesignerModeTest, ABoxAlreadyHeldByAnySideIsRefusedAndAnOverlappingOneTaken) {
  TMapDesignerMode mode;
  EXPECT_EQ(mode.CountPointLists(), 2);
  // The two sides have the indexes 0 and 1. Index 2 gives a null list, and adding to it gives a
  // null box; neither makes a new side.
  EXPECT_EQ(mode.GetPointList(2), nullptr);
  EXPECT_EQ(mode.AddPoint(2, {0, 0, 0}, {1, 1, 0}), nullptr);
  ASSERT_NE(mode.AddPoint(0, {2, 2, 0}, {6, 6, 0}), nullptr);
  // This box lies inside side 0's box except for 0.0005 at the far x, which is within the
  // tolerance, so it counts as held although it is offered for the other side.
  EXPECT_EQ(mode.AddPoint(1, {3, 3, 0}, {6.0005f, 5, 0}), nullptr);
  EXPECT_EQ(mode.AddPoint(0, {2, 2, 0}, {6, 6, 0}), nullptr);
  // This one shares the corner from (5, 5) to (6, 6) with side 0's box but reaches on to x = 8.
  // Overlap alone is no reason to refuse a box.
  EXPECT_NE(mode.AddPoint(1, {5, 5, 0}, {8, 6, 0}), nullptr);
  EXPECT_EQ(mode.GetPointList(0)->Count(), 1u);
  EXPECT_EQ(mode.GetPointList(1)->Count(), 1u);
}

TEST_F(MapDesignerModeTest, RemovingABoxKeepsTheSquaresOfTheBoxesThatStay) {
  TMapDesignerMode mode;
  ASSERT_NE(mode.AddPoint(0, {2, 2, 0}, {4, 2, 0}), nullptr);
  ASSERT_NE(mode.AddPoint(0, {4, 2, 0}, {5, 2, 0}), nullptr);
  ASSERT_NE(mode.AddPoint(1, {4, 5, 0}, {4, 6, 0}), nullptr);
  // The point lies in the first box only. Its squares were x = 2, 3 and 4, but the second box
  // covers 4 as well, so the square at (4, 2) has to survive the removal.
  mode.RemovePointAt({2.5f, 2, 0});
  EXPECT_EQ(Squares(mode), (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{0, 4, 2}, {0, 5, 2}, {1, 4, 5}, {1, 4, 6}}));
  // A point in both sides' boxes removes one box of each side.
  ASSERT_NE(mode.AddPoint(1, {4, 1, 0}, {4, 3, 0}), nullptr);
  // Side 0's remaining box and the new box of side 1 both contain (4, 2), so both go. The box of
  // side 1 at y = 5 to 6 does not contain it and keeps its two squares.
  mode.RemovePointAt({4, 2, 0});
  EXPECT_EQ(mode.GetPointList(0)->Count(), 0u);
  EXPECT_EQ(mode.GetPointList(1)->Count(), 1u);
  EXPECT_EQ(Squares(mode), (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{1, 4, 5}, {1, 4, 6}}));
}

// Boxes from files may be vast: the squares of all boxes stay within what a
// battle lays, and a box beyond that is kept without squares.
TEST_F(MapDesignerModeTest, TheSquaresOfAllBoxesStayBounded) {
  TMapDesignerMode mode;
  // 64 by 64 points make 4096 squares, and these still fit. The second box would need as many
  // again, so it is added to its list but the number of squares does not change.
  ASSERT_NE(mode.AddPoint(0, {0, 0, 0}, {63, 63, 0}), nullptr);
  EXPECT_EQ(Squares(mode).size(), 4096u);
  EXPECT_NE(mode.AddPoint(1, {300, 0, 0}, {363, 63, 0}), nullptr);
  EXPECT_EQ(Squares(mode).size(), 4096u);
  // Walking this box would mean some two thousand million squares. It has to be turned down by its
  // extent before squares are laid, or the test would run out of time or memory.
  EXPECT_NE(mode.AddPoint(1, {0, 500, 0}, {1e9f, 501, 0}), nullptr);
  EXPECT_EQ(Squares(mode).size(), 4096u);
  // Removing the first box makes room for the second's squares.
  mode.RemovePoint(mode.GetPointList(0)->At(0));
  EXPECT_EQ(Squares(mode).size(), 4096u);
  // The list is sorted by owner, so a first entry of side 1 proves that no square of side 0 is
  // left. The count alone could not tell, as it is 4096 before and after.
  EXPECT_EQ(std::get<0>(Squares(mode).front()), 1);
}

TEST_F(MapDesignerModeTest, AreasAreAddedUnlessHeldAndRemovedByAPointOrByTheBox) {
  TMapDesignerMode mode;
  TBoundingBox* first = mode.AddArea({0, 0, 0}, {5, 5, 0});
  ASSERT_NE(first, nullptr);
  // Lies wholly inside the first area and is refused; the next one, from (4, 4) to (9, 9), only
  // overlaps it and is taken.
  EXPECT_EQ(mode.AddArea({1, 1, 0}, {4, 4, 0}), nullptr);
  TBoundingBox* second = mode.AddArea({4, 4, 0}, {9, 9, 0});
  ASSERT_NE(second, nullptr);
  // Deployment boxes are not areas.
  EXPECT_NE(mode.AddPoint(0, {1, 1, 0}, {2, 2, 0}), nullptr);
  EXPECT_EQ(mode.GetAreaList()->Count(), 2u);
  mode.RemoveAreaAt({1, 1, 0});
  ASSERT_EQ(mode.GetAreaList()->Count(), 1u);
  // Comparing the pointer shows that the right area went and that the one returned by AddArea
  // stays valid when another is removed.
  EXPECT_EQ(mode.GetAreaList()->At(0), second);
  mode.RemoveAreaAt({20, 20, 0});
  EXPECT_EQ(mode.GetAreaList()->Count(), 1u);
  mode.RemoveArea(second);
  EXPECT_EQ(mode.GetAreaList()->Count(), 0u);
}

TEST_F(MapDesignerModeTest, PointsOfEachKindAreKeptOncePerTile) {
  TMapDesignerMode mode;
  for (int32_t kind = 0; kind < TMapDesignerMode::kPointKindCount; ++kind) {
    // The first point's y is the kind's own number, so each kind holds a different point, and a
    // lookup in the wrong kind's list would show below.
    EXPECT_TRUE(mode.AddMapPoint(kind, {3, static_cast<float>(kind), 0}));
    EXPECT_TRUE(mode.AddMapPoint(kind, {7, 7, 0}));
    // Rounded, (7.2, 6.9) falls on the tile (7, 7), which is taken. Cutting the fractions would
    // give (7, 6) and wrongly allow the point.
    EXPECT_FALSE(mode.AddMapPoint(kind, {7.2f, 6.9f, 0}));
    EXPECT_EQ(mode.CountMapPoints(kind), 2);
  }
  EXPECT_FALSE(mode.AddMapPoint(TMapDesignerMode::kPointKindCount, {1, 1, 0}));
  EXPECT_FALSE(mode.AddMapPoint(-1, {1, 1, 0}));
  EXPECT_TRUE(mode.RemoveMapPointAt(TMapDesignerMode::kHQPoint, {7, 7, 0}));
  EXPECT_FALSE(mode.RemoveMapPointAt(TMapDesignerMode::kHQPoint, {7, 7, 0}));
  EXPECT_EQ(mode.CountMapPoints(TMapDesignerMode::kHQPoint), 1);
  // (3, 1) was added first for kind 1, so after (7, 7) is gone it is at index 0. An index past the
  // end gives null, and the other kinds keep their two points.
  EXPECT_EQ(*mode.GetMapPoint(TMapDesignerMode::kHQPoint, 0), TVector3(3, 1, 0));
  EXPECT_EQ(mode.GetMapPoint(TMapDesignerMode::kHQPoint, 1), nullptr);
  EXPECT_EQ(mode.CountMapPoints(TMapDesignerMode::kMovementPoint), 2);
}

// Old point files hold hot points and HQ points only; files before 1.059
// carry a component count before each point.
TEST_F(MapDesignerModeTest, PointFilesOfEachVersionReadTheirKinds) {
  struct TCase {
    const char* tag;
    int32_t kinds;
    bool counted;
  };
  const TCase cases[] = {{"Vorhelm-1-05", 2, true}, {"Vorhelm-2-21", 2, false}, {"Vorhelm-2-22", 4, false},
                         {kVersionTag, 4, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.tag);
    TDataStream stream(c.tag);
    // Kind k gets k + 1 points, (0, k) up to (k, k), so every list has its own length. For kind 2
    // the file holds a count of 3 and then (0, 2), (1, 2) and (2, 2); the check below reads the
    // last one.
    for (int32_t kind = 0; kind < c.kinds; ++kind) {
      stream.WriteInt(static_cast<uint32_t>(kind + 1));
      for (int32_t i = 0; i <= kind; ++i) {
        // The component count, three floats per point, that only the oldest of these file forms
        // carries. A reader that skipped this word wrongly would take it for a coordinate.
        if (c.counted) stream.WriteInt(3);
        stream.WriteFloat(static_cast<float>(i));
        stream.WriteFloat(static_cast<float>(kind));
        stream.WriteFloat(0.0f);
      }
    }
    ASSERT_TRUE(stream.SaveToFile("points.pts"));
    TMapDesignerMode mode;
    ASSERT_TRUE(mode.LoadPoints("points.pts"));
    for (int32_t kind = 0; kind < TMapDesignerMode::kPointKindCount; ++kind) {
      ASSERT_EQ(mode.CountMapPoints(kind), kind < c.kinds ? kind + 1 : 0) << kind;
      if (kind < c.kinds) {
        EXPECT_EQ(*mode.GetMapPoint(kind, kind), TVector3(static_cast<float>(kind), static_cast<float>(kind), 0));
      }
    }
  }
}

TEST_F(MapDesignerModeTest, DamagedPointAndAreaFilesLoadNothing) {
  struct TCase {
    const char* what;
    std::vector<uint32_t> words;
  };
  // 0xFFFFFFFF is -1 when read as a signed count. The short point promises three coordinates and
  // has one. 0x7FC00000 is the bit pattern of a float NaN, and that case has words enough for
  // every kind, so it is not refused for being too short.
  const TCase cases[] = {
      {"a count beyond the bytes", {0x7FFFFFFF}},
      {"a negative count", {0xFFFFFFFF}},
      {"a short point", {1, 0}},
      {"a point that is not finite", {1, 0x7FC00000, 0, 0, 0, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TDataStream stream(kVersionTag);
    for (const uint32_t word : c.words) stream.WriteInt(word);
    ASSERT_TRUE(stream.SaveToFile("bad.pts"));
    TMapDesignerMode mode;
    // A point is placed before loading to show that a damaged file also clears what was there: the
    // result is no points, not the old ones.
    ASSERT_TRUE(mode.AddMapPoint(0, {1, 1, 0}));
    EXPECT_FALSE(mode.LoadPoints("bad.pts"));
    for (int32_t kind = 0; kind < TMapDesignerMode::kPointKindCount; ++kind) EXPECT_EQ(mode.CountMapPoints(kind), 0);
  }
  folder_.Write("bad.vsn", "not a stream");
  TMapDesignerMode mode;
  ASSERT_NE(mode.AddArea({0, 0, 0}, {1, 1, 0}), nullptr);
  EXPECT_FALSE(mode.LoadAreas("bad.vsn"));
  EXPECT_EQ(mode.GetAreaList()->Count(), 0u);
  // A missing file is no failure, since a map without areas has no such file. A file that exists
  // but does not read, as above, is one.
  EXPECT_TRUE(mode.LoadAreas("missing.vsn"));
}

// An area file of one list still gives both sides a list; more lists than
// sides are kept; a damaged file leaves both lists empty.
TEST_F(MapDesignerModeTest, DeploymentFilesArePaddedToOneListPerSide) {
  struct TCase {
    const char* what;
    int32_t lists;
    bool damaged;
    int32_t expectedLists;
  };
  // With three lists, the third is kept with its box and squares although there are only two sides
  // by default. Each list's box runs from x = 1 to 2 on one row, so it lays two squares.
  const TCase cases[] = {{"no list", 0, false, 2}, {"one list", 1, false, 2}, {"three lists", 3, false, 3},
                         {"a cut list", 2, true, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TDataStream stream(kVersionTag);
    stream.WriteInt(static_cast<uint32_t>(c.lists));
    for (int32_t i = 0; i < c.lists; ++i) {
      TAreaList list;
      list.Add(std::make_unique<TBoundingBox>(TVector3(1, static_cast<float>(i), 0), TVector3(2, static_cast<float>(i), 0)));
      list.Save(stream);
    }
    // Cutting three bytes off the end spoils the second list only. The first could still be read,
    // yet both must come back empty, so a damaged file is never half loaded.
    if (c.damaged) stream.Body().resize(stream.Body().size() - 3);
    ASSERT_TRUE(stream.SaveToFile("boxes.ara"));
    TMapDesignerMode mode;
    EXPECT_EQ(mode.LoadPointLists("boxes.ara"), !c.damaged);
    ASSERT_EQ(mode.CountPointLists(), c.expectedLists);
    for (int32_t side = 0; side < c.expectedLists; ++side) {
      // Lists added as padding must have a colour just like those read from the file.
      ASSERT_NE(mode.GetPointList(side)->GetColour(), nullptr);
      const bool holds = !c.damaged && side < c.lists;
      EXPECT_EQ(mode.GetPointList(side)->Count(), holds ? 1u : 0u) << side;
    }
    // The squares are laid again from the loaded boxes.
    EXPECT_EQ(Squares(mode).size(), c.damaged ? 0u : 2u * static_cast<std::size_t>(c.lists));
  }
  // A count beyond every side a battle may have is refused.
  TDataStream stream(kVersionTag);
  // The 40 lists are empty but complete, so the file itself is sound and their number is the
  // reason for refusing it.
  stream.WriteInt(40);
  for (int32_t i = 0; i < 40; ++i) stream.WriteInt(0);
  ASSERT_TRUE(stream.SaveToFile("many.ara"));
  TMapDesignerMode mode;
  EXPECT_FALSE(mode.LoadPointLists("many.ara"));
  EXPECT_EQ(mode.CountPointLists(), 2);
}

TEST_F(MapDesignerModeTest, AMapWithoutPointsAreasOrNodesWritesOnlyItsGridAndBoxes) {
  TMapDesignerMode mode;
  mode.SetDesignerName("Bare");
  mode.SetXDimension("30");
  mode.SetYDimension("30");
  ASSERT_TRUE(mode.CreateMap());
  ASSERT_TRUE(mode.SaveMap());
  EXPECT_TRUE(fs::exists("Map/Bare.map"));
  EXPECT_TRUE(fs::exists("Map/Bare.ara"));
  // The box file is written even without boxes, while points, areas and nodes leave no file when
  // there are none. The words read below are the number of lists, 2, and then a count of 0 for
  // each.
  for (const char* extension : {".pts", ".vsn", ".nde"}) EXPECT_FALSE(fs::exists(std::string("Map/Bare") + extension));
  TDataStream lists;
  ASSERT_TRUE(lists.LoadFromFile("Map/Bare.ara"));
  EXPECT_EQ(lists.ReadInt(), 2u);
  EXPECT_EQ(lists.ReadInt(), 0u);
  EXPECT_EQ(lists.ReadInt(), 0u);
  EXPECT_EQ(lists.Remaining(), 0u);
}

TEST_F(MapDesignerModeTest, NodesAreAddedOncePerPlaceLinkedByTwoClicksAndRemovedWithTheirLinks) {
  TMapDesignerMode mode;
  mode.SetXDimension("30");
  mode.SetYDimension("30");
  ASSERT_TRUE(mode.CreateMap());
  TDesignerNodeGraph* graph = mode.GetNodeGraph();
  ASSERT_NE(graph, nullptr);
  // AddNodeAt returns the new node's index, or -1 when the place already has a node. The indexes
  // follow the order of adding, and the link checks below rely on that.
  EXPECT_EQ(mode.AddNodeAt({5, 5, 0}), 0);
  EXPECT_EQ(mode.AddNodeAt({5, 5, 0}), -1);
  EXPECT_EQ(mode.AddNodeAt({5, 10, 0}), 1);
  EXPECT_EQ(mode.AddNodeAt({12, 10, 0}), 2);
  // A click beside every node drops the start.
  EXPECT_FALSE(mode.LinkNodeAt({5, 5, 0}));
  EXPECT_TRUE(mode.HasLinkStart());
  EXPECT_FALSE(mode.LinkNodeAt({20, 20, 0}));
  EXPECT_FALSE(mode.HasLinkStart());
  // The first click on a node only remembers it and returns false; the second, on another node,
  // makes the link, returns true and forgets the start. The next click on (5, 10) therefore begins
  // a new link, from node 1 to node 2.
  EXPECT_FALSE(mode.LinkNodeAt({5, 5, 0}));
  EXPECT_TRUE(mode.LinkNodeAt({5, 10, 0}));
  EXPECT_FALSE(mode.LinkNodeAt({5, 10, 0}));
  EXPECT_TRUE(mode.LinkNodeAt({12, 10, 0}));
  ASSERT_EQ(graph->ConnectionCount(1), 2);
  // Links run both ways: node 1 is the target seen from node 0 as well as from node 2, which gives
  // node 1 its two connections.
  EXPECT_EQ(graph->ConnectionTarget(0, 0), 1);
  EXPECT_EQ(graph->ConnectionTarget(2, 0), 1);
  // Linking again is refused.
  mode.LinkNodeAt({5, 5, 0});
  EXPECT_FALSE(mode.LinkNodeAt({5, 10, 0}));
  // Removing node 0 moves the others down and takes its links.
  EXPECT_TRUE(mode.RemoveNodeAt({5, 5, 0}));
  EXPECT_FALSE(mode.RemoveNodeAt({5, 5, 0}));
  ASSERT_EQ(graph->NodeCount(), 2);
  EXPECT_EQ(graph->NodePosition(0), TVector3(5, 10, 0));
  ASSERT_EQ(graph->ConnectionCount(0), 1);
  // The old nodes 1 and 2 are now 0 and 1, so the targets stored in their links must be renumbered
  // too. A target left at 2 would point past the end of the list.
  EXPECT_EQ(graph->ConnectionTarget(0, 0), 1);
  EXPECT_EQ(graph->ConnectionTarget(1, 0), 0);
  EXPECT_EQ(graph->NodeAt({12, 10, 0}), 1);
}

TEST_F(MapDesignerModeTest, LinkedNodesOnOpenFloorGetTheirCostsAndARouteIsPreviewed) {
  TMapDesignerMode mode;
  mode.SetXDimension("30");
  mode.SetYDimension("30");
  ASSERT_TRUE(mode.CreateMap());
  ASSERT_EQ(mode.AddNodeAt({5, 5, 0}), 0);
  ASSERT_EQ(mode.AddNodeAt({5, 9, 0}), 1);
  mode.LinkNodeAt({5, 5, 0});
  ASSERT_TRUE(mode.LinkNodeAt({5, 9, 0}));
  TDesignerNodeGraph* graph = mode.GetNodeGraph();
  // A new link has no costs yet and counts as pending until they are computed; computing at one
  // end of it is enough here to bring the count to 0.
  EXPECT_GT(graph->PendingCount(), 0);
  mode.ComputeNodeCostsAt({5, 5, 0});
  EXPECT_EQ(graph->PendingCount(), 0);
  // The route preview: the first click keeps the start, the second finds
  // the route over the graph.
  EXPECT_FALSE(mode.TryRoutePoint({5, 5, 0}));
  EXPECT_TRUE(graph->HasRouteStart());
  EXPECT_TRUE(mode.TryRoutePoint({5, 9, 0}));
  EXPECT_FALSE(graph->HasRouteStart());
  // Without a map view no marker is built, and drawing does nothing.
  mode.RefreshNodeVisuals();
  EXPECT_EQ(graph->NodeVisualCount(), 0);
}

TEST_F(MapDesignerModeTest, WithoutAGraphTheNodeToolsDoNothing) {
  // The maker is set outside the mode, so it has to be cleared before the mode is built; this mode
  // then has no graph from the start.
  InstallDesignerNodeGraphMaker(nullptr);
  TMapDesignerMode mode;
  EXPECT_EQ(mode.GetNodeGraph(), nullptr);
  EXPECT_EQ(mode.AddNodeAt({1, 1, 0}), -1);
  EXPECT_FALSE(mode.LinkNodeAt({1, 1, 0}));
  EXPECT_FALSE(mode.RemoveNodeAt({1, 1, 0}));
  EXPECT_FALSE(mode.TryRoutePoint({1, 1, 0}));
  // These two calls return nothing, so getting past them without a crash is the whole check.
  mode.ComputeNodeCostsAt({1, 1, 0});
  mode.RefreshNodeVisuals();
}

// The whole designed map: saved, opened by a new designer and saved again,
// every file comes back byte for byte, and every part reads back the same.
TEST_F(MapDesignerModeTest, ASavedMapOpensWithEveryPartAndSavesToTheSameBytes) {
  const std::vector<std::string> extensions = {".map", ".ara", ".pts", ".vsn", ".nde"};
  std::vector<std::vector<uint8_t>> first;
  {
    // The first designer lives in its own block, so the map opened below can come from the files
    // alone and not from anything it still holds.
    TMapDesignerMode mode;
    ASSERT_TRUE(designer_map::Build(mode));
    for (const std::string& extension : extensions) {
      first.push_back(MapFileBytes(std::string("Map/") + designer_map::kName + extension));
      // MapFileBytes returns no bytes for a missing file, and the comparison at the end would then
      // pass for two files that were never written.
      EXPECT_FALSE(first.back().empty()) << extension;
    }
  }
  TMapDesignerMode mode;
  ASSERT_TRUE(mode.SetDesignerName(designer_map::kName));
  // Map/ now holds a map of this name, so the same call that made a new grid in other tests opens
  // the saved one here.
  ASSERT_TRUE(mode.CreateMap());
  const TWorld& world = mode.GetDesignerSession().GetWorld();
  EXPECT_EQ(world.GetMap().GetWidth(), designer_map::kSize);
  EXPECT_EQ(world.GetMap().Count(), designer_map::kSize * designer_map::kSize);
  ASSERT_EQ(mode.GetPointList(0)->Count(), 1u);
  EXPECT_EQ(mode.GetPointList(0)->At(0)->Min(), TVector3(2, 15, 0));
  EXPECT_EQ(mode.GetPointList(1)->At(0)->Max(), TVector3(10, 33, 0));
  // Two sides with one box each, 9 by 5 squares: 90 in total.
  EXPECT_EQ(Squares(mode).size(), 2u * 9u * 5u);
  EXPECT_EQ(mode.GetAreaList()->Count(), 2u);
  for (int32_t kind = 0; kind < TMapDesignerMode::kPointKindCount; ++kind) {
    ASSERT_EQ(mode.CountMapPoints(kind), 1);
    // Each kind has one point, two tiles further right than the kind before: x is 12, 14, 16 and
    // 18.
    EXPECT_EQ(*mode.GetMapPoint(kind, 0), TVector3(static_cast<float>(12 + 2 * kind), 22, 0));
  }
  TDesignerNodeGraph* graph = mode.GetNodeGraph();
  ASSERT_NE(graph, nullptr);
  ASSERT_EQ(graph->NodeCount(), 3);
  EXPECT_EQ(graph->ConnectionCount(1), 2);
  EXPECT_EQ(graph->NodePosition(2), designer_map::kNodes[2]);

  ASSERT_TRUE(mode.SaveMap());
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    // Comparing inside EXPECT_TRUE makes a failure name the extension and not print the bytes of
    // both files.
    EXPECT_TRUE(MapFileBytes(std::string("Map/") + designer_map::kName + extensions[i]) == first[i])
        << extensions[i];
  }
}

// Removed parts stay removed: a file left from before would bring them back
// when the map is next opened or played. A file that did not read is kept.
TEST_F(MapDesignerModeTest, SavingAMapWhosePointsAreasAndNodesWereRemovedRemovesTheirFiles) {
  {
    TMapDesignerMode mode;
    ASSERT_TRUE(designer_map::Build(mode));
  }
  // The points file is spoiled after saving, while the other four files stay good, so one damaged
  // part can be told apart from parts the user took out.
  folder_.Write(std::string("Map/") + designer_map::kName + ".pts", "damaged");
  TMapDesignerMode mode;
  mode.SetDesignerName(designer_map::kName);
  // One unreadable part makes the result false, but the other parts are loaded all the same: the
  // areas and nodes removed next come from their files.
  EXPECT_FALSE(mode.CreateMap());
  while (mode.GetAreaList()->Count() > 0) mode.RemoveArea(mode.GetAreaList()->At(0));
  for (const TVector3& node : designer_map::kNodes) EXPECT_TRUE(mode.RemoveNodeAt(node));
  ASSERT_TRUE(mode.SaveMap());
  const std::string base = std::string("Map/") + designer_map::kName;
  EXPECT_FALSE(fs::exists(base + ".vsn"));
  EXPECT_FALSE(fs::exists(base + ".nde"));
  // The mode holds no points because they did not read, not because they were removed, so saving
  // must neither delete nor overwrite this file.
  EXPECT_EQ(folder_.Read(base + ".pts"), "damaged");
  EXPECT_TRUE(fs::exists(base + ".ara"));

  TMapDesignerMode reopened;
  reopened.SetDesignerName(designer_map::kName);
  // Still false because of the damaged points file, which saving left in place. The deployment
  // box, which was never removed, is back.
  EXPECT_FALSE(reopened.CreateMap());
  EXPECT_EQ(reopened.GetAreaList()->Count(), 0u);
  EXPECT_EQ(reopened.GetNodeGraph()->NodeCount(), 0);
  EXPECT_EQ(reopened.GetPointList(0)->Count(), 1u);
}

TEST_F(MapDesignerModeTest, OpeningAnotherMapReplacesTheDeploymentBoxesPointsAndAreas) {
  {
    TMapDesignerMode mode;
    ASSERT_TRUE(designer_map::Build(mode));
  }
  // A single mode opens three maps in a row, as leftovers of one map could only show in a mode
  // that has already held another.
  TMapDesignerMode mode;
  mode.SetDesignerName(designer_map::kName);
  ASSERT_TRUE(mode.CreateMap());
  // A new map starts clean: nothing of the opened one is carried into it.
  mode.SetDesignerName("Other");
  ASSERT_TRUE(mode.CreateMap());
  EXPECT_EQ(mode.GetPointList(0)->Count(), 0u);
  EXPECT_TRUE(Squares(mode).empty());
  EXPECT_EQ(mode.GetAreaList()->Count(), 0u);
  for (int32_t kind = 0; kind < TMapDesignerMode::kPointKindCount; ++kind) EXPECT_EQ(mode.CountMapPoints(kind), 0);
  EXPECT_EQ(mode.GetNodeGraph()->NodeCount(), 0);
  // The shipped Foundry map opens with its two sides' boxes.
  mode.SetDesignerName("Foundry");
  ASSERT_TRUE(mode.CreateMap());
  EXPECT_GT(mode.GetDesignerSession().GetWorld().GetMap().Count(), 0);
  EXPECT_GT(mode.GetPointList(0)->Count(), 0u);
  EXPECT_GT(mode.GetPointList(1)->Count(), 0u);
}

TEST_F(MapDesignerModeTest, ADamagedMapFileIsSaidAndOpensNothing) {
  // The file exists, so CreateMap must try to open it and fail. Falling back to a new grid would
  // let a later save replace the user's file.
  folder_.Write("Map/Broken.map", "garbage");
  TMessageStream::Instance()->Clear();
  TMapDesignerMode mode;
  mode.SetDesignerName("Broken");
  EXPECT_FALSE(mode.CreateMap());
  // The message writes the path with a forward slash, while MapFilePath gives a backslash, so the
  // two texts cannot be compared directly.
  EXPECT_NE(TMessageStream::Instance()->GetText().find("Map/Broken.map could not be opened"), std::string::npos)
      << TMessageStream::Instance()->GetText();
}

// --- the mode in the game object -----------------------------------------------------------

TEST_F(MapDesignerModeTest, TheGameEntersTheDesignerOnItsStartScreenAndLeavesForTheFrontEnd) {
  TGame* game = TGame::Instance();
  game->StartMapDesigner();
  ASSERT_EQ(game->GetModeNumber(), 3);
  EXPECT_EQ(game->GetRequestedScreen(), "Map Designer Start");
  auto* mode = dynamic_cast<TMapDesignerMode*>(game->GetCurrentMode());
  ASSERT_NE(mode, nullptr);
  // The game hands out the designer's own session, so code that asks the game for its session sees
  // the map being designed. There is no local player, hence -1.
  EXPECT_EQ(game->GetSession(), &mode->GetDesignerSession());
  EXPECT_EQ(mode->GetLocalPlayer(), -1);
  // Frames run without a turn: the clock never starts one.
  ASSERT_TRUE(mode->CreateMap());
  // The map is made first so that the frames run over a filled world and not an empty one.
  for (int32_t frame = 0; frame < 5; ++frame) game->Update();
  EXPECT_EQ(game->GetModeNumber(), 3);
  // The mode pointer is not used from here on, since the game changes its mode in this call.
  game->ExitDesigner();
  EXPECT_EQ(game->GetModeNumber(), 0);
  EXPECT_EQ(game->GetRequestedScreen(), "Intro Screen");
}

TEST_F(MapDesignerModeTest, TheDesignerOptionWinsOverEveryOtherStart) {
  // Not a first run, which asks the language before any start.
  folder_.Write("Configs/UserData.cfg", "# the player's settings\n[APP]\n  Language = ENG\n");
  // The word is tried alone, before another start option and after a results file, so neither its
  // place nor its company may matter.
  const std::vector<std::vector<std::string>> lines = {
      {"dvx", "designer"}, {"dvx", "designer", "hotseat"}, {"dvx", "results1_G5_T0.dvx", "designer"}};
  for (const auto& line : lines) {
    // The game is a single shared object; without a fresh one, the second line would find it
    // already in mode 3 and pass whatever Init did.
    TGame::DestroyInstance();
    std::vector<const char*> argv;
    // argv points into the strings of this line, which stay alive and unchanged until Init has
    // run.
    for (const std::string& argument : line) argv.push_back(argument.c_str());
    const TCommandLine commandLine = TCommandLine::FromArguments(static_cast<int>(argv.size()), argv.data());
    TGame::Instance()->Init(&commandLine);
    EXPECT_EQ(TGame::Instance()->GetModeNumber(), 3) << line[1];
    EXPECT_EQ(TGame::Instance()->GetRequestedScreen(), "Map Designer Start") << line[1];
  }
}

}  // namespace
