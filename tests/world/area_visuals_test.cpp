// The drawings the world lays on the map as bars between points: the
// outlines of map areas and the segment markers of routes, built from the
// interface visuals of the map view's library.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "display/bounding_box.h"
#include "display/colour.h"
#include "display/visual_registry.h"
#include "display/visuals/visual_node.h"
#include "display/visuals/world_bar.h"
#include "support/counting_world_bar.h"
#include "support/map_view_library.h"

namespace {

// AreaBar is a single bar and Route a compound of two, which is why a route marker below has two
// children to stretch while an area is made of separate bars.
const char* const kInterfaceDefinitions =
    "# interface of the tests\n"
    "[AreaBar]\n  DirectDrawWorldBar | 0,0 | 1,0 | 1 | 1,1,1,1\n"
    "[Route]\n  Compound\n    DirectDrawWorldBar | 0,0 | 1,0 | 1 | 1,1,1,1\n"
    "    DirectDrawWorldBar | 0,0 | 1,0 | 1 | 1,1,1,1\n  End\n";

class MapBarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view_.Library().SetDefinitionText("Interface", kInterfaceDefinitions);
    draws_ = testing_display::CountWorldBarDraws(view_.Library());
  }

  testing_display::MapViewWithLibrary view_;
  std::shared_ptr<int> draws_;
};

// A reference cast throws std::bad_cast when the visual is not a bar, so a wrong kind fails the
// test and does not go on with null.
const TWorldBar& Bar(const TVisual& visual) { return dynamic_cast<const TWorldBar&>(visual); }

TEST_F(MapBarsTest, AnAreaIsOutlinedOnTheGroundCornerToCorner) {
  // The high corner is given first, and the heights differ. The outline still has to start at the
  // low corner (1, 2) and lie at height 0, so neither the order of the corners nor their heights
  // may reach the bars.
  const TBoundingBox box(TVector3(4.0f, 6.0f, 3.0f), TVector3(1.0f, 2.0f, 0.5f));
  const TColour colour(0.5f, 0.25f, 0.0f, 1.0f);
  const std::vector<TMapVisualPtr> bars = TAreaList::DrawArea(box, &colour);
  ASSERT_EQ(bars.size(), 4U);
  // Each bar sits at one corner and spans to the next, so its end is an offset and not a place:
  // from (4, 6) the span (-3, 0) leads to (1, 6), where the fourth bar starts.
  const struct {
    TVector3 from;
    TVector3 span;
  } expected[] = {{TVector3(1.0f, 2.0f, 0.0f), TVector3(3.0f, 0.0f, 0.0f)},
                  {TVector3(4.0f, 2.0f, 0.0f), TVector3(0.0f, 4.0f, 0.0f)},
                  {TVector3(4.0f, 6.0f, 0.0f), TVector3(-3.0f, 0.0f, 0.0f)},
                  {TVector3(1.0f, 6.0f, 0.0f), TVector3(0.0f, -4.0f, 0.0f)}};
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const TWorldBar& bar = Bar(*bars[i]);
    EXPECT_EQ(bar.GetPosition(), expected[i].from) << i;
    EXPECT_EQ(bar.GetStartCorner(), TVector3()) << i;
    EXPECT_EQ(bar.GetEndCorner(), expected[i].span) << i;
    ASSERT_NE(bar.GetColour(), nullptr);
    EXPECT_EQ(bar.GetColour()->r, 0.5f);
    EXPECT_EQ(bar.GetColour()->g, 0.25f);
    EXPECT_EQ(bar.GetColour()->b, 0.0f);
  }
}

TEST_F(MapBarsTest, AListDrawsFourBarsPerBoxAndKeepsNoneInTheLayers) {
  TAreaList areas;
  areas.SetColour(std::make_unique<TColour>(0.0f, 1.0f, 0.0f, 1.0f));
  areas.Draw();
  EXPECT_EQ(*draws_, 0);
  areas.Add(std::make_unique<TBoundingBox>(TVector3(0.0f, 0.0f, 0.0f), TVector3(2.0f, 2.0f, 0.0f)));
  areas.Add(std::make_unique<TBoundingBox>(TVector3(5.0f, 5.0f, 0.0f), TVector3(6.0f, 9.0f, 0.0f)));
  areas.Draw();
  // Two boxes of four sides make eight draws. The bars last just for the drawing, as the layer
  // holds no entry afterwards.
  EXPECT_EQ(*draws_, 8);
  EXPECT_EQ(view_.Layer().EntryCount(), 0U);
}

TEST_F(MapBarsTest, WithoutALibraryOrADefinitionNothingIsDrawn) {
  view_.Library().SetDefinitionText("Interface", "# nothing\n");
  // The cache is cleared after the text is replaced, so that nothing kept from the old definitions
  // can answer.
  view_.Library().ClearCache();
  const TBoundingBox box(TVector3(), TVector3(1.0f, 1.0f, 0.0f));
  EXPECT_TRUE(TAreaList::DrawArea(box, nullptr).empty());
  view_.DropLibrary();
  EXPECT_TRUE(TAreaList::DrawArea(box, nullptr).empty());
  EXPECT_EQ(BuildRouteMarker("Route", TVector3(), TVector3(1.0f, 0.0f, 0.0f)), nullptr);
}

TEST_F(MapBarsTest, ARouteSegmentMarkerSpansItsSegmentAboveTheFloor) {
  // Neither height given here is used: the marker is put at 0.75, and both of its bars get the
  // level span (2 - 1, 3 - 1, 0).
  const TMapVisualPtr marker = BuildRouteMarker("Route", TVector3(1.0f, 1.0f, 0.0f), TVector3(2.0f, 3.0f, 0.5f));
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->GetPosition(), TVector3(1.0f, 1.0f, 0.75f));
  const auto& parts = dynamic_cast<const TVisualNode&>(*marker);
  ASSERT_EQ(parts.GetChildCount(), 2);
  for (int32_t i = 0; i < parts.GetChildCount(); ++i) {
    EXPECT_EQ(Bar(*parts.GetChild(i)).GetEndCorner(), TVector3(1.0f, 2.0f, 0.0f)) << i;
  }
  // Laid again along the next segment.
  StretchMapBar(marker.get(), TVector3(2.0f, 3.0f, 0.75f), TVector3(2.0f, 5.0f, 0.75f));
  // The name parts still refers to the same marker, so stretching moves it and resets its bars in
  // place: (2, 5) less (2, 3) gives the span (0, 2).
  EXPECT_EQ(marker->GetPosition(), TVector3(2.0f, 3.0f, 0.75f));
  EXPECT_EQ(Bar(*parts.GetChild(0)).GetEndCorner(), TVector3(0.0f, 2.0f, 0.0f));
  EXPECT_EQ(BuildRouteMarker("", TVector3(), TVector3(1.0f, 0.0f, 0.0f)), nullptr);
}

}  // namespace
