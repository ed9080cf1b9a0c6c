// The map view's draw layers: layers made on demand by index, the current
// one drawn and lit, and visuals and lights that go away leaving no layer
// holding them, whichever layer is current then.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/map_view.h"
#include "display/mapview/draw_layer.h"
#include "display/mapview/fixed_display.h"
#include "display/mapview/map_view_hooks.h"
#include "display/mapview/probe_visual.h"
#include "display/visual_registry.h"

namespace {

using testing_display::ProbeVisual;
using Names = std::vector<std::string>;

// Each layer of the map view has its own visuals and its own light grid, and one layer is current
// at a time. Adding, drawing, marking ground and toggling light act on the current layer, so the
// tests switch layers to fill one and then look at another. Frame() calls Draw alone and returns
// the probes' names, which leaves the lists free of frame calls. Deleting a visual or a light has
// to clear it from layers that are not current as well, or a later Draw would reach a dead object.
class MapViewLayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto display = std::make_unique<FixedDisplay>("QUIET", 640, 480);
    display_ = display.get();
    view_ = TMapView::Create(std::move(display));
  }
  void TearDown() override { TMapView::Destroy(); }

  // The caller owns the probe and can delete it in mid-test. With y at 0 the sorting key x + y is
  // just the key given.
  std::unique_ptr<ProbeVisual> Make(const std::string& name, float key) {
    return std::make_unique<ProbeVisual>(*display_, name, TVector3(key, 0.0f, 0.0f));
  }
  Names Frame() {
    display_->ClearCalls();
    view_->Draw();
    return testing_display::ProbeNames(*display_);
  }

  FixedDisplay* display_ = nullptr;
  TMapView* view_ = nullptr;
};

TEST_F(MapViewLayersTest, LayersAreMadeUpToTheIndexAskedForAndNeverShrink) {
  EXPECT_EQ(view_->LayerCount(), 1u);
  ASSERT_NE(view_->GetCurrentLayer(), nullptr);
  TDrawLayer* first = view_->GetCurrentLayer();
  EXPECT_TRUE(view_->SetLayer(3));
  // Asking for index 3 makes layers 0 to 3, hence four.
  EXPECT_EQ(view_->LayerCount(), 4u);
  EXPECT_EQ(view_->GetCurrentLayerIndex(), 3u);
  EXPECT_NE(view_->GetCurrentLayer(), first);
  EXPECT_TRUE(view_->SetLayer(1));
  EXPECT_EQ(view_->LayerCount(), 4u);
  EXPECT_TRUE(view_->SetLayer(0));
  // The first layer is still the same object, so making more layers does not move those already
  // there.
  EXPECT_EQ(view_->GetCurrentLayer(), first);

  // The highest index allowed is kMaxLayers - 1.
  EXPECT_FALSE(view_->SetLayer(TMapView::kMaxLayers)) << "no endless run of layers";
  // For the largest 32-bit index, index + 1 wraps round to 0, so a limit check built on that sum
  // would let it through.
  EXPECT_FALSE(view_->SetLayer(0xFFFFFFFFu));
  EXPECT_EQ(view_->LayerCount(), 4u);
  EXPECT_EQ(view_->GetCurrentLayer(), first);
}

TEST_F(MapViewLayersTest, DrawDrawsTheCurrentLayerOnlyAndOnlyWithTheFlag) {
  const auto menu = Make("menu", 1.0f);
  const auto battle = Make("battle", 1.0f);
  view_->AddVisual(battle.get(), 0.0f);
  view_->SetLayer(2);
  view_->AddVisual(menu.get(), 0.0f);
  EXPECT_EQ(Frame(), (Names{"menu"}));
  view_->SetLayer(0);
  EXPECT_EQ(Frame(), (Names{"battle"}));
  view_->SetDrawLayers(false);
  EXPECT_TRUE(Frame().empty());
  // The flag hides the layer without emptying it, so the visuals are there again when it is set
  // back.
  view_->SetDrawLayers(true);

  view_->RemoveVisual(menu.get());  // not in the current layer: ignored
  view_->SetLayer(2);
  EXPECT_EQ(Frame(), (Names{"menu"}));
  view_->RemoveVisual(menu.get());
  EXPECT_TRUE(Frame().empty());
}

TEST_F(MapViewLayersTest, EachLayerLightsItsOwnScene) {
  view_->SetLayer(1);
  TLightGrid& second = view_->GetLightGrid();
  view_->SetLayer(0);
  TLightGrid& first = view_->GetLightGrid();
  ASSERT_NE(&first, &second);
  // Layer 0 is current here, so the marks go to its grid alone.
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 4; ++y) MarkGroundLight(TVector3(static_cast<float>(x), static_cast<float>(y), 0.0f), true);
  }
  // Corner (2, 2) lies between squares 1 and 2 on both axes, all of them inside the 4 by 4 patch.
  EXPECT_FLOAT_EQ(first.CornerValue(2, 2), TLightGrid::kAmbient);
  EXPECT_FLOAT_EQ(second.CornerValue(2, 2), 0.0f) << "the other scene's ground is not stamped";
  EXPECT_FALSE(view_->ToggleLighting());
  EXPECT_FALSE(first.IsEnabled());
  EXPECT_TRUE(second.IsEnabled());

  const auto lit = Make("lit", 1.0f);
  view_->AddVisual(lit.get(), 0.0f);
  Frame();
  // Draw hands each visual the grid of the layer it is drawn in.
  EXPECT_EQ(lit->lastLight, &first);
}

TEST_F(MapViewLayersTest, AVisualDeletedWhileInLayersLeavesThemAll) {
  auto doomed = Make("doomed", 2.0f);
  const auto keeper = Make("keeper", 1.0f);
  view_->AddVisual(doomed.get(), 0.0f);
  // Adding the same visual twice makes two entries, so with the keeper this layer holds 3, and
  // both entries must go when the visual does.
  view_->AddVisual(doomed.get(), -10000.0f);
  view_->AddVisual(keeper.get(), 0.0f);
  view_->SetLayer(1);
  view_->AddVisual(doomed.get(), 0.0f);
  TDrawLayer* other = view_->GetCurrentLayer();
  view_->SetLayer(0);
  TDrawLayer* current = view_->GetCurrentLayer();
  EXPECT_EQ(current->EntryCount(), 3u);

  // Kept as an address to compare with; nothing reads through it once the visual is deleted.
  const TVisual* gone = doomed.get();
  doomed.reset();
  EXPECT_FALSE(current->Contains(gone));
  EXPECT_FALSE(other->Contains(gone));
  EXPECT_EQ(current->EntryCount(), 1u);
  EXPECT_EQ(other->EntryCount(), 0u);
  // Drawing now touches only the living (the sanitizers would catch a read
  // of the deleted visual).
  EXPECT_EQ(Frame(), (Names{"keeper"}));
  view_->SetLayer(1);
  EXPECT_TRUE(Frame().empty());
}

TEST_F(MapViewLayersTest, TheWorldsDoorTakesAVisualOutOfEveryLayer) {
  const auto shown = Make("shown", 1.0f);
  view_->AddVisual(shown.get(), 0.0f);
  view_->SetLayer(1);
  view_->AddVisual(shown.get(), 0.0f);
  // Unlike the map view's RemoveVisual, which looks in the current layer, this searches them all.
  RemoveVisualFromMapView(shown.get());
  EXPECT_EQ(view_->GetCurrentLayer()->EntryCount(), 0u);
  view_->SetLayer(0);
  EXPECT_EQ(view_->GetCurrentLayer()->EntryCount(), 0u);
  // Null is accepted and ignored.
  RemoveVisualFromMapView(nullptr);
}

TEST_F(MapViewLayersTest, ALightLeavesItsLayerEvenWhenAnotherIsCurrent) {
  TLightGrid& first = view_->GetLightGrid();
  const TLight* seen = nullptr;
  {
    const TVector3 position(2.0f, 2.0f, 0.0f);
    TMapLight light(position, 1.0f);
    seen = &light.GetLight();
    EXPECT_TRUE(first.HasLight(seen));
    // The layer is switched while the light lives, so the light ends with a different grid current
    // from the one it joined.
    view_->SetLayer(1);
  }
  EXPECT_EQ(first.LightCount(), 0u);
  view_->SetLayer(0);
  view_->Draw();  // moves the lights of the layer: none may be left
  EXPECT_FALSE(first.HasLight(seen));
}

TEST_F(MapViewLayersTest, AScopedLayerTakesWhatIsBuiltAndGivesTheShownLayerBack) {
  const auto shown = Make("shown", 1.0f);
  const auto elsewhere = Make("elsewhere", 2.0f);
  ShowMapLayer(1);
  {
    // The scope makes layer 2 current and puts layer 1 back when it ends, so the probe added
    // inside lands in layer 2 without being shown.
    TMapLayerScope scope(2);
    EXPECT_EQ(view_->GetCurrentLayerIndex(), 2u);
    AddVisualToMapView(elsewhere.get(), 0.0f);
  }
  EXPECT_EQ(view_->GetCurrentLayerIndex(), 1u);
  AddVisualToMapView(shown.get(), 0.0f);
  EXPECT_EQ(Frame(), (Names{"shown"}));
  {
    // A layer past the last there can be changes nothing, and its end
    // gives nothing back.
    TMapLayerScope refused(TMapView::kMaxLayers);
    EXPECT_EQ(view_->GetCurrentLayerIndex(), 1u);
    view_->SetLayer(0);
  }
  // Had the refused scope restored anything, the index would be 1 again; the switch to 0 made
  // inside it stands.
  EXPECT_EQ(view_->GetCurrentLayerIndex(), 0u);
  ShowMapLayer(2);
  EXPECT_EQ(Frame(), (Names{"elsewhere"}));
}

TEST_F(MapViewLayersTest, TheShownLayerKeepsThePlayersLightingChoice) {
  // Lighting switched off in one seat's scene stays off in the next shown.
  EXPECT_FALSE(view_->ToggleLighting());
  // Showing a layer carries the present lighting state over to it: layer 1 comes up dark, and
  // later layer 0 comes up lit although it was switched off before.
  ShowMapLayer(1);
  EXPECT_FALSE(view_->GetLightGrid().IsEnabled());
  EXPECT_TRUE(view_->ToggleLighting());
  ShowMapLayer(0);
  EXPECT_TRUE(view_->GetLightGrid().IsEnabled());
  // A scope lends a layer for building only: the lighting is left alone.
  view_->SetLayer(3);
  EXPECT_FALSE(view_->ToggleLighting());
  // SetLayer does not carry the state over, so layer 0 stays lit while layer 3 stays off.
  view_->SetLayer(0);
  {
    TMapLayerScope scope(3);
    EXPECT_FALSE(view_->GetLightGrid().IsEnabled());
  }
  EXPECT_TRUE(view_->GetLightGrid().IsEnabled());
}

}  // namespace
