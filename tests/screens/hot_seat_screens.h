// A hot-seat game played as two people at one machine play it, by clicks
// and keys through the screens only: the set-up from the intro screen, both
// sides' race choice and deployment, and the way onto the game screen's
// orders; and the first mission, from its button on the campaign menu to
// its first turn.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "battle_screens.h"
#include "screens/deployment_screen.h"
#include "screens/game_screen.h"
#include "screens/message_dialogue.h"
#include "screens/play_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "support/screen_harness.h"
#include "ui/button.h"
#include "world/sides.h"

namespace hot_seat_screens {

using battle_screens::Seated;

// The round button of the first campaign's first mission on the campaign
// menu; null on another screen.
inline TButton* FirstMissionButton(TScreen& menu) {
  for (std::size_t i = 0; i < menu.ChildCount(); ++i) {
    auto* button = dynamic_cast<TButton*>(menu.ChildAt(i));
    if (button != nullptr && button->GetPositionSpec().GetX() == -320.0f &&
        button->GetPositionSpec().GetY() == -140.0f) {
      return button;
    }
  }
  return nullptr;
}

class TSeats {
 public:
  explicit TSeats(testing_screens::ScreenHarness& harness) : h_(harness) {}

  bool QuestionShown() { return h_.Manager().IsQuestionShown(); }

  // The answer's button of the question on show, by its place from 0.
  void Answer(std::size_t choice) {
    ASSERT_TRUE(QuestionShown());
    ASSERT_TRUE(h_.ClickElement(ChoiceButtonName(choice)));
    h_.Frame(2);
  }

  // "Hot Seat" on the intro screen, the Foundry and 40 points on the set-up.
  void StartNewGame() {
    ASSERT_EQ(h_.ScreenName(), "Intro Screen");
    ASSERT_TRUE(h_.ClickElement("HotseatGame"));
    h_.Frame(2);
    ASSERT_EQ(h_.ScreenName(), "Scenario Screen");
    ASSERT_TRUE(h_.ClickElement("ScenarioMapFoundry"));
    h_.Frame();
    ASSERT_TRUE(h_.ClickElement("FP40"));
    h_.Frame();
    ASSERT_TRUE(h_.ClickElement("Continue"));
    h_.Frame(2);
    ASSERT_EQ(TGame::Instance()->GetModeFailure(), "");
  }

  // The race by its key, then each slot key followed by clicks on fresh
  // squares; then "D".
  void Deploy(uint32_t raceKey, const std::vector<std::pair<uint32_t, int32_t>>& buys) {
    ASSERT_NO_FATAL_FAILURE(Place(raceKey, buys));
    h_.Press('D');
    h_.Frame(2);
  }

  // The same, the landing left placed and not sent.
  void Place(uint32_t raceKey, const std::vector<std::pair<uint32_t, int32_t>>& buys) {
    ASSERT_EQ(h_.ScreenName(), "Choose Race Screen");
    h_.Press(raceKey);
    h_.Frame(2);
    ASSERT_EQ(h_.ScreenName(), TDeploymentScreen::kScreenName);
    const std::vector<TVector3> squares = battle_screens::SpacedDeployPoints(Seated());
    std::size_t next = 0;
    for (const auto& [slotKey, count] : buys) {
      h_.Press(slotKey);
      h_.Frame();
      for (int32_t i = 0; i < count; ++i) {
        ASSERT_LT(next, squares.size());
        const TVector3 at(squares[next].x + 0.1f, squares[next].y + 0.1f, 0.0f);
        ++next;
        h_.MoveMouseToWorld(at);
        h_.Frame();
        const int32_t before = Seated().GetScenarioForcePoints();
        h_.ClickWorld(at);
        h_.Frame();
        ASSERT_LT(Seated().GetScenarioForcePoints(), before) << "placed";
      }
    }
  }

  void DeployBoth() {
    ASSERT_NO_FATAL_FAILURE(DeployFirst());
    ASSERT_NO_FATAL_FAILURE(DeploySecond());
  }

  // Marines: four grenadiers and four grunts spend all 40 points; the
  // screen between the seats follows.
  void DeployFirst() {
    ASSERT_NO_FATAL_FAILURE(Deploy('1', kFirstForce));
    ASSERT_EQ(h_.ScreenName(), "MidDeploySplash Screen");
  }

  // The same force placed and not sent.
  void PlaceFirst() { ASSERT_NO_FATAL_FAILURE(Place('1', kFirstForce)); }

  // Past the screen between the seats. Greys: three psykers and two warp
  // gunners.
  void DeploySecond() {
    ASSERT_TRUE(h_.ClickElement("Continue"));
    h_.Frame(2);
    ASSERT_NO_FATAL_FAILURE(Deploy('3', {{'0', 3}, {'1', 2}}));
  }

  // Frames until the screen of that name is on show; false after the
  // frames (a mode that never hands the screen over).
  bool FramesUntil(const std::string& screen, int32_t frames = 600) {
    for (int32_t i = 0; i < frames; ++i) {
      if (h_.ScreenName() == screen && !h_.Manager().IsSwitchPending()) return true;
      h_.Frame();
    }
    return false;
  }

  // "Single Player", the first mission of the first campaign: its note on
  // the landing closed, Grunts placed until the points are spent, and sent;
  // the computer plans its turn and the player's first turn opens on the
  // game screen.
  void DeployFirstMission() {
    ASSERT_EQ(h_.ScreenName(), "Intro Screen");
    h_.Frame();
    ASSERT_TRUE(h_.ClickElement("PlayMenu"));
    ASSERT_TRUE(FramesUntil(TPlayScreen::kScreenName, 5)) << h_.ScreenName();
    TButton* first = FirstMissionButton(h_.Screen());
    ASSERT_NE(first, nullptr);
    h_.Click(static_cast<int32_t>(first->ScreenPosition().x) + 2, static_cast<int32_t>(first->ScreenPosition().y) + 2);
    ASSERT_TRUE(FramesUntil(TDeploymentScreen::kScreenName, 5)) << h_.ScreenName();
    EXPECT_EQ(TSides::Instance()->GetCurrentSide(), 0);
    h_.Frame();
    ASSERT_TRUE(h_.ClickElement("Dialogue"));
    h_.Frame();
    h_.Press('1');
    h_.Frame();
    for (const TVector3& square : battle_screens::SpacedDeployPoints(Seated())) {
      if (Seated().GetScenarioForcePoints() == 0) break;
      const TVector3 at(square.x + 0.1f, square.y + 0.1f, 0.0f);
      h_.MoveMouseToWorld(at);
      h_.Frame();
      h_.ClickWorld(at);
      h_.Frame();
    }
    ASSERT_EQ(Seated().GetScenarioForcePoints(), 0);
    h_.Press('D');
    ASSERT_TRUE(FramesUntil(TGameScreen::kScreenName, 3000)) << h_.ScreenName();
  }

  // From the splash screen onto the game screen, where the turn plays back.
  void OpenPlayback() {
    ASSERT_EQ(h_.ScreenName(), "Splash Screen");
    ASSERT_TRUE(h_.ClickElement("Continue"));
    h_.Frame(3);
    ASSERT_EQ(h_.ScreenName(), TGameScreen::kScreenName);
  }

  // From the splash screen onto the game screen, in orders mode.
  void OpenOrders() {
    ASSERT_NO_FATAL_FAILURE(OpenPlayback());
    h_.Press('O');
    h_.Frame(2);
  }

 private:
  // The first seat's force by slot key and count.
  static inline const std::vector<std::pair<uint32_t, int32_t>> kFirstForce = {{'0', 4}, {'1', 4}};

  testing_screens::ScreenHarness& h_;
};

}  // namespace hot_seat_screens
