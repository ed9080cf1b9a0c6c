/*
 * Checks the shared mouse, namely its clamped position, the event code left by each button or
 * wheel message and the listeners it calls, and then the conversion between screen and map
 * positions. A message updates the state first and then calls the listeners, which read the event
 * code and wheel delta back from the mouse. The fixture destroys the mouse around each test, so
 * buttons start up and the listener list empty. The conversions are free functions and need no
 * mouse.
 */
#include "app/mouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override { DestroyMouse(); }
  void TearDown() override { DestroyMouse(); }
};

// Records what the mouse reports during each call, because the wheel delta is back at 0 once the
// message has been handled. Constructing a recorder registers it.
class EventRecorder : public TMouseListener {
 public:
  EventRecorder(std::vector<std::string>& log, std::string name)
      : log_(log), name_(std::move(name)) {}
  void OnMouseEvent() override {
    log_.push_back(name_);
    codes.push_back(GetMouse()->GetEventCode());
    wheel.push_back(GetMouse()->GetWheelDelta());
    // Deletes another listener in the middle of a round; the pointer is cleared so that the next
    // event does not delete it again.
    if (victim) {
      delete victim;
      victim = nullptr;
    }
  }
  std::vector<int32_t> codes;
  std::vector<int32_t> wheel;
  EventRecorder* victim = nullptr;

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

TEST_F(MouseTest, PositionIsClampedToTheDisplay) {
  struct Case {
    int32_t x, y, expectedX, expectedY;
  };
  // The last valid position is one less than the size: on an 800 x 600 display 800 becomes 799 and
  // 600 becomes 599. Negative values become 0.
  const Case cases[] = {
      {-5, 10000, 0, 599}, {400, 300, 400, 300}, {800, 600, 799, 599}, {799, 0, 799, 0},
      {10000, -1, 799, 0},
  };
  for (const Case& c : cases) {
    GetMouse()->SetPosition(c.x, c.y, 800, 600);
    EXPECT_EQ(GetMouse()->GetX(), c.expectedX) << c.x;
    EXPECT_EQ(GetMouse()->GetY(), c.expectedY) << c.y;
  }
}

TEST_F(MouseTest, ButtonEventCodes) {
  struct Step {
    // The setter to call, as a member pointer, so that one loop covers all three buttons.
    void (TMouse::*set)(bool);
    bool down;
    int32_t code;
  };
  // The steps share one mouse, so their order matters. A code other than 0 needs a change of
  // state: the first left press gives 1, the repeated one 0.
  const Step steps[] = {
      {&TMouse::SetLeftButton, true, 1},   {&TMouse::SetLeftButton, true, 0},
      {&TMouse::SetLeftButton, false, 2},  {&TMouse::SetLeftButton, false, 0},
      {&TMouse::SetRightButton, true, 3},  {&TMouse::SetRightButton, false, 4},
      {&TMouse::SetMiddleButton, true, 6}, {&TMouse::SetMiddleButton, false, 7},
  };
  std::vector<std::string> log;
  EventRecorder recorder(log, "recorder");
  for (const Step& step : steps) {
    (GetMouse()->*step.set)(step.down);
    EXPECT_EQ(GetMouse()->GetEventCode(), step.code);
  }
  // Every message reaches the listeners, also those that change nothing.
  ASSERT_EQ(recorder.codes.size(), std::size(steps));
  // The codes seen inside the calls must equal those read afterwards, so the code has to be set
  // before the listeners are told.
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(recorder.codes[i], steps[i].code) << i;
  }
}

TEST_F(MouseTest, ButtonStatesAreKeptApart) {
  TMouse& mouse = *GetMouse();
  EXPECT_FALSE(mouse.IsAnyButtonDown());
  mouse.SetRightButton(true);
  EXPECT_TRUE(mouse.IsRightButtonDown());
  EXPECT_FALSE(mouse.IsLeftButtonDown());
  EXPECT_FALSE(mouse.IsMiddleButtonDown());
  EXPECT_TRUE(mouse.IsAnyButtonDown());
  mouse.SetLeftButton(false);  // left was up: no release, right stays down
  EXPECT_EQ(mouse.GetEventCode(), 0);
  EXPECT_TRUE(mouse.IsRightButtonDown());
}

TEST_F(MouseTest, WheelDeltaIsSeenByListenersThenReset) {
  std::vector<std::string> log;
  EventRecorder recorder(log, "recorder");
  // The delta lasts only while the listeners run, but event code 5 remains readable after the
  // message.
  GetMouse()->OnWheel(-240);
  ASSERT_EQ(recorder.wheel.size(), 1u);
  EXPECT_EQ(recorder.wheel[0], -240);
  EXPECT_EQ(recorder.codes[0], 5);
  EXPECT_EQ(GetMouse()->GetWheelDelta(), 0);
  EXPECT_EQ(GetMouse()->GetEventCode(), 5);
}

TEST_F(MouseTest, ListenersAreToldInOrderAndMayRemoveOthers) {
  std::vector<std::string> log;
  EventRecorder first(log, "first");
  // On the heap because the first listener deletes it in the second round.
  auto* doomed = new EventRecorder(log, "doomed");
  EventRecorder last(log, "last");

  GetMouse()->SetLeftButton(true);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "doomed", "last"}));

  log.clear();
  // Set only after one full round, so the first log shows that doomed was really listed. In the
  // second round it is deleted before its turn, and last must still be reached.
  first.victim = doomed;
  GetMouse()->SetLeftButton(false);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "last"}));
}

TEST_F(MouseTest, RemovalTakesTheFirstOfDuplicateEntries) {
  std::vector<std::string> log;
  EventRecorder recorder(log, "recorder");
  GetMouse()->AddListener(&recorder);  // no duplicate test: now listed twice
  GetMouse()->SetLeftButton(true);
  EXPECT_EQ(log.size(), 2u);

  log.clear();
  // Only one of the two entries may go, 2 - 1 = 1, so the next message is logged once.
  GetMouse()->RemoveListener(&recorder);
  GetMouse()->SetLeftButton(false);
  EXPECT_EQ(log.size(), 1u);
}

TEST(MouseWorldTest, ScreenPositionsMapToMapSquares) {
  struct Case {
    int32_t x, y;
    float zoom, worldX, worldY;
  };
  // The ground point drawn at the screen position, relative to the camera,
  // and back.
  const Case cases[] = {
      {0, 0, 1.0f, -2.5f, -1.5f},   {64, 0, 1.0f, -1.5f, -2.5f},  {0, 32, 1.0f, -1.5f, -0.5f},
      {64, 32, 1.0f, -0.5f, -1.5f}, {128, 64, 2.0f, -0.5f, -1.5f}, {32, 48, 0.5f, 1.5f, 0.5f},
      {32, 64, 1.0f, 0.0f, 0.0f},
  };
  // At zoom 1, 64 pixels to the right add 1 to world x and take 1 from world y, and 32 pixels down
  // add 1 to both. Zoom divides the pixels first: 128, 64 at zoom 2 counts as 64, 32 and gives
  // -2.5 + 1 + 1 = -0.5 and -1.5 - 1 + 1 = -1.5.
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(ScreenToWorldX(c.x, c.y, c.zoom), c.worldX) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(ScreenToWorldY(c.x, c.y, c.zoom), c.worldY) << c.x << "," << c.y;
    // The way back must land on the same pixel, so a change to one direction needs the matching
    // change in the other.
    EXPECT_FLOAT_EQ(WorldToScreenX(c.worldX, c.worldY, c.zoom), static_cast<float>(c.x)) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(WorldToScreenY(c.worldX, c.worldY, c.zoom), static_cast<float>(c.y)) << c.x << "," << c.y;
  }
}

}  // namespace
