/*
 * Checks the panels and the progress bar by what they draw and by the size and place of their
 * pictures. A test adds a widget to the fixture's screen, runs frames or mouse input through the
 * input driver, and reads the journal of drawn pictures, whose entries have the form "name@x,y".
 * Numbers and texts that commands give are set in the interpreter beforehand and may change
 * between frames. The journal keeps growing until it is cleared, so counts cover the frames run so
 * far.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_fixture.h"
#include "platform/clock.h"
#include "display/visuals/visual_node.h"
#include "ui/dialogue_panel.h"
#include "ui/panel.h"
#include "ui/progress_bar.h"

namespace testing_ui {
namespace {

using Strings = std::vector<std::string>;
using PanelTest = ControlTest;

float Width(const TVisual* visual) {
  // Starts at -1, which is no real size, so a size that was never filled in does not pass for a
  // measured one.
  float width = -1.0f;
  float height = -1.0f;
  GetVisualSize(visual, width, height);
  return width;
}

float Height(const TVisual* visual) {
  float width = -1.0f;
  float height = -1.0f;
  GetVisualSize(visual, width, height);
  return height;
}

TEST_F(PanelTest, PanelDrawsItsPictureAndIsHitOverIt) {
  auto& panel = Add(std::make_unique<TPanel>("Logo", TScreenPosition(-150, 10), "Plain"));
  // Placed on the screen, not projected onto the map.
  ASSERT_NE(panel.GetVisual(), nullptr);
  EXPECT_TRUE(panel.GetVisual()->IsOnTop());
  input.Frame();
  // -150 counts back from the right edge of a display 800 wide: 800 - 150 = 650.
  EXPECT_EQ(journal.drawn, Strings({"plain@650,10"}));
  input.MoveMouse(700, 40);
  EXPECT_TRUE(panel.IsUnderMouse());
  // The plain picture is 100 by 50, so from (650, 10) it ends at 60 down. The mouse at 40 is over
  // it, at 70 it is below.
  input.MoveMouse(700, 70);
  EXPECT_FALSE(panel.IsUnderMouse());
}

// Widgets and the map draw from the one library the map view holds: what
// replaces it there is what the next widget is built from.
TEST_F(PanelTest, PicturesFollowTheMapViewsLibrary) {
  auto& before = Add(std::make_unique<TPanel>("Before", TScreenPosition(0, 0), "Plain"));
  EXPECT_NE(before.GetVisual(), nullptr);
  before.SetVisual(std::string());

  auto other = std::make_unique<TVisualLibrary>("2D.cfg");
  other->SetDefinitionText("Interface", "# no pictures\n");
  TMapView::Instance()->ReplaceVisualLibrary(std::move(other));
  EXPECT_EQ(InterfaceVisualLibrary(), TMapView::Instance()->GetVisualLibrary());
  auto& unknown = Add(std::make_unique<TPanel>("Unknown", TScreenPosition(0, 0), "Plain"));
  EXPECT_EQ(unknown.GetVisual(), nullptr);

  // A map view without a library is allowed: the panel is still built, only without a picture.
  TMapView::Instance()->ReplaceVisualLibrary(nullptr);
  EXPECT_EQ(InterfaceVisualLibrary(), nullptr);
  auto& none = Add(std::make_unique<TPanel>("None", TScreenPosition(0, 0), "Plain"));
  EXPECT_EQ(none.GetVisual(), nullptr);
  input.Frame();
  EXPECT_TRUE(journal.drawn.empty());
}

TEST_F(PanelTest, AnimatedPictureRunsOnRealTime) {
  uint64_t milliseconds = 0;
  // The source reads a local variable by reference, so it has to be taken back before the test
  // ends; otherwise later clock reads would use a variable that is gone.
  platform::SetTickSource([&milliseconds] { return milliseconds; });
  Add(std::make_unique<TPanel>("Spinner", TScreenPosition(5, 5), "Animated"));
  for (uint64_t ms : {0u, 100u, 200u, 300u, 450u}) {
    milliseconds = ms;
    input.Frame();
  }
  platform::SetTickSource({});
  // Three pictures of 100 ms each fit these times: 300 wraps round to the first, and 450 lies 150
  // ms into the second round, which is the second picture.
  EXPECT_EQ(journal.drawn, Strings({"frame0@5,5", "frame1@5,5", "frame2@5,5", "frame0@5,5", "frame1@5,5"}));
}

TEST_F(PanelTest, BackgroundDrawsOnThreeCallsAfterEachLayout) {
  auto& background = Add(std::make_unique<TBackgroundPanel>("Back", TScreenPosition(0, 0), "Plain"));
  display.Recorder().ClearCalls();
  // Five frames give only three drawings, each with its own clearing. A new layout starts the
  // count again, so the four frames after it give three more.
  input.Frame(5);
  EXPECT_EQ(journal.drawn.size(), 3u);
  EXPECT_EQ(display.Recorder().CallsOf("Clear").size(), 3u);
  EXPECT_EQ(background.GetDrawCount(), 3);
  screen.Relayout();
  journal.drawn.clear();
  input.Frame(4);
  EXPECT_EQ(journal.drawn.size(), 3u);
}

TEST_F(PanelTest, InteractivePanelShowsTheLookItsCommandNumbers) {
  interpreter.numbers["Status"] = 2;
  auto& panel = Add(std::make_unique<TInteractivePanel>("State", TScreenPosition(10, 10), "Looks", Command("Status")));
  EXPECT_EQ(SelectedLook(panel.GetVisual()), 0);
  input.Frame();
  EXPECT_EQ(SelectedLook(panel.GetVisual()), 2);
  EXPECT_EQ(journal.drawn, Strings({"grey@10,10"}));
  // An inactive panel no longer follows its command: the number is now 1, but look 2 stays.
  panel.SetActive(false);
  interpreter.numbers["Status"] = 1;
  input.Frame();
  EXPECT_EQ(SelectedLook(panel.GetVisual()), 2);
}

TEST_F(PanelTest, DialogueFrameIsPlacedBetweenItsCorners) {
  auto& dialogue = Add(std::make_unique<TDialoguePanel>("Dialogue", TScreenPosition(100, 100),
                                                        TScreenPosition(300, 200), "Frame"));
  struct Expected {
    TDialoguePanel::EPiece piece;
    float x, y, width, height;
  };
  // The edges are what the two corner pieces of 16 leave over: 300 - 100 - 32 = 168 across and 200
  // - 100 - 32 = 68 down. Edges and middle are placed halfway, at 200 and 150.
  const Expected expected[] = {
      {TDialoguePanel::kTopLeft, 100, 100, 16, 16},    {TDialoguePanel::kTopRight, 300, 100, 16, 16},
      {TDialoguePanel::kBottomRight, 300, 200, 16, 16}, {TDialoguePanel::kBottomLeft, 100, 200, 16, 16},
      {TDialoguePanel::kTop, 200, 100, 168, 16},       {TDialoguePanel::kRight, 300, 150, 16, 68},
      {TDialoguePanel::kBottom, 200, 200, 168, 16},    {TDialoguePanel::kLeft, 100, 150, 16, 68},
      {TDialoguePanel::kMiddle, 200, 150, 168, 68},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(TDialoguePanel::kPieceSuffixes[e.piece]);
    const TVisual* piece = dialogue.GetPiece(e.piece);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->GetPosition().x, e.x);
    EXPECT_EQ(piece->GetPosition().y, e.y);
    EXPECT_EQ(Width(piece), e.width);
    EXPECT_EQ(Height(piece), e.height);
    EXPECT_TRUE(piece->IsOnTop());
  }
  // The panel's own position is the point halfway between its two corners, not the first corner it
  // was given.
  TVector3 at;
  dialogue.GetScreenPosition(at);
  EXPECT_EQ(at.x, 200.0f);
  EXPECT_EQ(at.y, 150.0f);
}

TEST_F(PanelTest, DialogueDrawsFrameThenChildrenAndIsHitOnItsFrame) {
  auto dialogue =
      std::make_unique<TDialoguePanel>("Dialogue", TScreenPosition(100, 100), TScreenPosition(300, 200), "Frame");
  dialogue->AddChild(std::make_unique<TPanel>("Inside", TScreenPosition(150, 120), "Other"));
  auto& added = Add(std::move(dialogue));
  input.Frame();
  // Nine pieces of the frame and one child. The middle piece is the last of the frame, at index 8,
  // so the child comes out on top of it.
  ASSERT_EQ(journal.drawn.size(), 10u);
  EXPECT_EQ(journal.drawn.front(), "Frame_TL@100,100");
  EXPECT_EQ(journal.drawn[8], "Frame_M@200,150");
  EXPECT_EQ(journal.drawn.back(), "other@150,120");
  input.MoveMouse(205, 155);
  EXPECT_TRUE(added.IsUnderMouse());
  input.MoveMouse(50, 50);
  EXPECT_FALSE(added.IsUnderMouse());
}

TEST_F(PanelTest, ResizeBoxIsFramedByItsCornerAndSize) {
  // Given as corner and size, so the far corner is 50 + 200 = 250 and 60 + 100 = 160.
  TResizeBox box("Box", 50, 60, 200, 100);
  EXPECT_EQ(box.GetPiece(TDialoguePanel::kBottomRight)->GetPosition().x, 250.0f);
  EXPECT_EQ(box.GetPiece(TDialoguePanel::kBottomRight)->GetPosition().y, 160.0f);
  box.Draw();
  // The pieces are named after "ResizeBox" and not after the widget's own name, "Box".
  EXPECT_EQ(journal.drawn.front(), "ResizeBox_TL@50,60");
}

TEST_F(PanelTest, StretchyPanelReachesItsFarCornerOrKeepsItsSize) {
  auto& stretched = Add(std::make_unique<TStretchyPanel>("Wide", TScreenPosition(100, 100), "Plain",
                                                         TScreenPosition(400, 180)));
  EXPECT_EQ(Width(stretched.GetVisual()), 300.0f);
  EXPECT_EQ(Height(stretched.GetVisual()), 80.0f);
  // The far corner lies left of the near one, 50 against 100, so the width would be negative. Both
  // measures then stay as the picture has them, even the height, which alone could have become 80.
  auto& kept = Add(std::make_unique<TStretchyPanel>("Back", TScreenPosition(100, 100), "Plain",
                                                    TScreenPosition(50, 180)));
  EXPECT_EQ(Width(kept.GetVisual()), 100.0f);
  EXPECT_EQ(Height(kept.GetVisual()), 50.0f);
}

TEST_F(PanelTest, ProgrammablePanelBuildsThePictureItsCommandNamesOnce) {
  interpreter.texts["PictureName"] = "Plain";
  auto& panel = Add(std::make_unique<TProgrammablePanel>("Prog", TScreenPosition(20, 30), Command("PictureName"),
                                                         Command("Clicked")));
  // The command is not asked when the panel is built. The name stays "Null" until the first frame.
  EXPECT_EQ(panel.GetVisualName(), "Null");
  input.Frame();
  const TVisual* first = panel.GetVisual();
  ASSERT_NE(first, nullptr);
  input.Frame(3);
  // The same pointer after three more frames: the picture is rebuilt only when the command gives
  // another name.
  EXPECT_EQ(panel.GetVisual(), first);
  EXPECT_EQ(journal.drawn.size(), 4u);
  interpreter.texts["PictureName"] = "Other";
  input.Frame();
  EXPECT_EQ(panel.GetVisualName(), "Other");
  EXPECT_EQ(journal.drawn.back(), "other@20,30");

  // Cleared so that only the mouse input below counts. The right button must run nothing, the
  // click after it runs the command once.
  log.executed.clear();
  input.MoveMouse(25, 35);
  input.Mouse(UiInputDriver::kRightPress);
  input.Mouse(UiInputDriver::kRightRelease);
  EXPECT_TRUE(log.executed.empty());
  input.Click(25, 35);
  EXPECT_EQ(log.executed, Strings({"Clicked"}));
}

TEST_F(PanelTest, ProgressBarFillReachesThePercentage) {
  auto& bar = Add(std::make_unique<TProgressBar>("Progress", TScreenPosition(100, 200), TScreenPosition(300, 220),
                                                 "Bars"));
  auto* node = dynamic_cast<TVisualNode*>(bar.GetVisual());
  ASSERT_NE(node, nullptr);
  auto* trough = dynamic_cast<TWorldBar*>(node->GetChild(0));
  auto* fill = dynamic_cast<TWorldBar*>(node->GetChild(1));
  ASSERT_NE(trough, nullptr);
  ASSERT_NE(fill, nullptr);
  // Before progress is set, the fill ends where it begins, at 100.
  EXPECT_EQ(fill->GetEndCorner().x, 100.0f);
  struct Case {
    float percent, endX, endY;
  };
  // The fill ends at start + (end - start) * percent / 100, and the percentage is not limited: 150
  // gives 100 + 300 = 400 and 200 + 30 = 230, past the trough, and -50 gives 0 and 190, before its
  // start. The trough keeps its corners throughout.
  for (const Case& c : {Case{50, 200, 210}, Case{100, 300, 220}, Case{150, 400, 230}, Case{-50, 0, 190}}) {
    SCOPED_TRACE(c.percent);
    bar.SetProgress(c.percent);
    EXPECT_EQ(trough->GetStartCorner().x, 100.0f);
    EXPECT_EQ(trough->GetEndCorner().x, 300.0f);
    EXPECT_EQ(trough->GetEndCorner().y, 220.0f);
    EXPECT_EQ(fill->GetStartCorner().x, 100.0f);
    EXPECT_EQ(fill->GetStartCorner().y, 200.0f);
    EXPECT_EQ(fill->GetEndCorner().x, c.endX);
    EXPECT_EQ(fill->GetEndCorner().y, c.endY);
  }
}

}  // namespace
}  // namespace testing_ui
