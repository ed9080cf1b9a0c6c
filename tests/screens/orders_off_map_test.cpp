// Orders by the mouse over the dark beside the map, as a player meets it in
// a hot-seat battle on the Foundry: the marker is not drawn there, the help
// line says that a click gives no order there and why, and a click gives
// none; back on the map a click walks the unit to the very place clicked.
// All input goes in as window messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle_screens.h"
#include "display/interface_cursor.h"
#include "display/map_view.h"
#include "display/visuals/visual.h"
#include "platform/sdl_events.h"
#include "platform/sdl_keys.h"
#include "screens/game_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/hot_seat_mode.h"
#include "sim/world.h"
#include "support/hot_seat_driver.h"
#include "support/screen_harness.h"
#include "ui/text_widgets.h"
#include "ui/widget.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/walk_orders.h"
#include "units/order.h"
#include "units/order_list.h"

namespace {

using testing_screens::ScreenHarness;

// The seated side's grunt stands by the Foundry's west edge.
const TVector3 kGruntAt(3.0f, 18.0f, 0.0f);

class OrdersOffMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness_.Frame();
    auto mode = std::make_unique<THotSeatMode>();
    mode_ = mode.get();
    TGame::Instance()->AdoptMode(std::move(mode));
    driver_ = std::make_unique<THotSeatDriver>(*mode_);
    ASSERT_TRUE(driver_->StartGame("Foundry", 40, 20)) << mode_->GetFailure();
    ASSERT_TRUE(driver_->Deploy("marn", {{"Grunt", kGruntAt}}));
    ASSERT_TRUE(driver_->SendOrders()) << driver_->Session().GetFailure();
    ASSERT_TRUE(driver_->Deploy("marn", {{"Grunt", TVector3(8.0f, 31.0f, 0.0f)}}));
    ASSERT_TRUE(driver_->SendOrders()) << driver_->Session().GetFailure();
    ASSERT_EQ(mode_->GetFailure(), "");
    harness_.Frame();
    for (int32_t i = 0; i < 20 && harness_.ScreenName() == "Splash Screen"; ++i) {
      harness_.ClickElement("Continue");
      harness_.Frame(2);
    }
    screen_ = dynamic_cast<TGameScreen*>(&harness_.Screen());
    ASSERT_NE(screen_, nullptr) << harness_.ScreenName();
    harness_.Frame();
    harness_.Press('O');
    harness_.Frame();
    ASSERT_EQ(screen_->GetMode(), TGameScreen::kOrders);
    ASSERT_TRUE(harness_.ScrollIntoView(kGruntAt, 60, 200, 60));
    const Combatant* grunt = Session().GetWorld().GetUnits().FindLivingAtPoint(kGruntAt);
    ASSERT_NE(grunt, nullptr);
    gruntId_ = grunt->GetId();
    MouseAt(ScreenHarness::DisplayPointOf(kGruntAt));
    harness_.Click(x_, y_);
    harness_.Frame();
    ASSERT_EQ(Session().GetCombatantList().GetSelectedId(), gruntId_);
  }

  TBattleSession& Session() { return driver_->Session(); }

  void MouseAt(std::pair<int32_t, int32_t> pixel) {
    x_ = pixel.first;
    y_ = pixel.second;
    harness_.MoveMouse(x_, y_);
    harness_.Frame(2);
  }

  std::size_t Orders() {
    std::size_t count = 0;
    for (const TOrder* order : Session().GetOrderList().CollectOrders()) count += order->GetUnitId() == gruntId_;
    return count;
  }

  std::string Hint() { return screen_->GetHintLine().GetText(); }

  // The hold key pressed until the grunt has all the orders a unit takes
  // in a turn.
  void HoldUntilFull() {
    const auto most = static_cast<std::size_t>(TOrderList::kMaxOrdersPerUnit);
    for (std::size_t given = Orders(); given < most; given = Orders()) {
      harness_.Press('H');
      harness_.Frame();
      ASSERT_EQ(Orders(), given + 1) << "the hold key gave no order";
    }
  }

  bool MarkerShown() {
    const TInterfaceCursor& cursor = *Session().GetCursor();
    return cursor.GetTopVisual() != nullptr && !cursor.GetTopVisual()->IsHidden();
  }

  // The shipped pictures, the map cursor's marker among them, in the
  // window a player has.
  static testing_screens::HarnessSetup WindowSetup() {
    testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
    setup.harnessPictures = false;
    setup.userSettings += "  WindowWidth = 1024\n  WindowHeight = 768\n";
    return setup;
  }

  ScreenHarness harness_{WindowSetup()};
  THotSeatMode* mode_ = nullptr;
  std::unique_ptr<THotSeatDriver> driver_;
  TGameScreen* screen_ = nullptr;
  int32_t gruntId_ = -1;
  int32_t x_ = 0;
  int32_t y_ = 0;
};

// Two and four squares west of the map's edge, level with the grunt: no
// marker, the help line says why no click gives an order there (with Ctrl
// named when held), and neither button nor Ctrl gives one.
TEST_F(OrdersOffMapTest, AClickInTheDarkBesideTheMapGivesNoOrderAndTheHelpLineSaysWhy) {
  const std::string refused = "Left or right click gives no order here: off the map";
  const int32_t width = TMapView::Instance()->GetScreenWidth();
  const int32_t height = TMapView::Instance()->GetScreenHeight();
  const std::size_t before = Orders();
  for (const float x : {-2.0f, -4.0f}) {
    SCOPED_TRACE(x);
    const auto pixel = ScreenHarness::DisplayPointOf(TVector3(x, kGruntAt.y, 0.0f));
    ASSERT_TRUE(pixel.first > 0 && pixel.first < width && pixel.second > 0 && pixel.second < height - 200)
        << pixel.first << ", " << pixel.second;
    MouseAt(pixel);
    EXPECT_FALSE(MarkerShown()) << "the marker is drawn over the dark";
    EXPECT_EQ(Hint(), refused);
    harness_.KeyDown(platform::VK_CONTROL);
    harness_.Frame();
    EXPECT_EQ(Hint(), "Ctrl + left or right click gives no order here: off the map");
    harness_.Click(x_, y_);
    harness_.Frame();
    harness_.KeyUp(platform::VK_CONTROL);
    harness_.Frame();
    EXPECT_EQ(Orders(), before) << "Ctrl + left click gave an order";
    harness_.Click(x_, y_);
    harness_.Frame();
    EXPECT_EQ(Orders(), before) << "a left click gave an order";
    EXPECT_EQ(Hint(), "No order given: off the map");
    harness_.RightClick();
    harness_.Frame();
    EXPECT_EQ(Orders(), before) << "a right click gave an order";
    EXPECT_EQ(Hint(), "No order given: off the map");
  }
  // Back on the map, one square in from its edge: the marker follows, and
  // a left click walks the grunt to the very place clicked.
  const TVector3 inside(1.0f, kGruntAt.y, 0.0f);
  MouseAt(ScreenHarness::DisplayPointOf(inside));
  EXPECT_TRUE(MarkerShown());
  EXPECT_EQ(Hint().rfind("Left click: walk here", 0), 0u) << Hint();
  harness_.Click(x_, y_);
  harness_.Frame();
  ASSERT_EQ(Orders(), before + 1);
  const TOrder* walk = Session().GetOrderList().LastOrder(gruntId_);
  ASSERT_NE(walk, nullptr);
  const auto* movement = dynamic_cast<const TMovementOrder*>(walk);
  ASSERT_NE(movement, nullptr) << walk->Name();
  EXPECT_EQ(movement->GetDestination().x, inside.x);
  EXPECT_EQ(movement->GetDestination().y, inside.y);
}

// A unit takes at most 64 orders in a turn: a click past them gives none,
// and the notice names that limit rather than another cause.
TEST_F(OrdersOffMapTest, AClickPastTheOrdersAUnitTakesInATurnNamesTheLimit) {
  const std::size_t most = TOrderList::kMaxOrdersPerUnit;
  ASSERT_NO_FATAL_FAILURE(HoldUntilFull());
  const std::string full = "No order given: the unit has 64 orders, the most a unit takes in a turn";
  MouseAt(ScreenHarness::DisplayPointOf(TVector3(1.0f, kGruntAt.y, 0.0f)));
  harness_.Click(x_, y_);
  harness_.Frame();
  EXPECT_EQ(Orders(), most);
  EXPECT_EQ(Hint(), full);
  // A right click on the ground, which would aim a shot there.
  harness_.KeyDown(platform::VK_SHIFT);
  harness_.Frame();
  harness_.RightClick();
  harness_.Frame();
  harness_.KeyUp(platform::VK_SHIFT);
  EXPECT_EQ(Orders(), most);
  EXPECT_EQ(Hint(), full);
}

// Past the 64 orders a unit takes in a turn, the hold key and the panel's
// buttons give none either, and the help line names that limit where a
// click's refusal is told: with the mouse on the map for the key, over the
// button pressed for a button (in place of its tooltip).
TEST_F(OrdersOffMapTest, AKeyOrButtonPastTheOrdersAUnitTakesInATurnNamesTheLimit) {
  const std::size_t most = TOrderList::kMaxOrdersPerUnit;
  ASSERT_NO_FATAL_FAILURE(HoldUntilFull());
  const std::string full = "No order given: the unit has 64 orders, the most a unit takes in a turn";
  ASSERT_NE(Hint(), full);
  harness_.Press('H');
  harness_.Frame();
  EXPECT_EQ(Orders(), most);
  EXPECT_EQ(Hint(), full);
  for (const char* button : {"Hold", "CombatHoldFire"}) {
    SCOPED_TRACE(button);
    const TWidget* element = harness_.Screen().FindByName(button);
    ASSERT_NE(element, nullptr);
    const int32_t x = static_cast<int32_t>(element->ScreenPosition().x) + 2;
    const int32_t y = static_cast<int32_t>(element->ScreenPosition().y) + 2;
    harness_.MoveMouse(x, y);
    harness_.Frame(2);
    ASSERT_NE(Hint(), full) << "the refusal told before is still shown";
    harness_.Click(x, y);
    harness_.Frame();
    EXPECT_EQ(Orders(), most);
    EXPECT_EQ(Hint(), full);
  }
}

}  // namespace
