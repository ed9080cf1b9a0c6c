// The player of the lessons in the screen tests: reads what the current
// direction asks for and does it through the window's messages (closes a
// dialogue with its button, clicks the highlighted button, lands and moves
// units on the highlighted square, picks a unit with the Tab key, fires at
// an enemy with the right button), and, once the directions are done,
// plays its own turns.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/text_utils.h"
#include "battle_screens.h"
#include "platform/sdl_keys.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/tutorial_mode.h"
#include "sim/clock.h"
#include "sim/world.h"
#include "support/local_game_files.h"
#include "support/screen_harness.h"
#include "ui/button.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/map.h"
#include "world/sides.h"
#include "world/unit_type.h"

namespace tutorial_player {

using testing_screens::ScreenHarness;

constexpr const char* kMenu = "Tutorial Menu";
// A lesson is a few hundred frames; a direction the player cannot meet
// stops the test here instead of hanging it.
constexpr int32_t kMaxFrames = 6000;
// Frames a direction is given to run before the player acts again.
constexpr int32_t kPatience = 3;
// Deployments may be sent once fewer points than this are left.
constexpr int32_t kSendLimit = 6;

inline TTutorialMode* Tutorial() { return dynamic_cast<TTutorialMode*>(TGame::Instance()->GetCurrentMode()); }
inline int32_t Side() { return TSides::Instance()->GetCurrentSide(); }

inline std::vector<std::string> Fields(const std::string& line) { return SplitString(line, "|"); }

// What a lesson left behind.
struct TPlayed {
  local_game::TFolderFiles files;
  // The opponent's keys and mouse events, in order.
  std::vector<std::string> opponentKeys;
  std::vector<int32_t> opponentMouse;
  // The orders files' bodies by player (1, 2) and turn.
  std::map<std::pair<int32_t, int32_t>, std::string> orders;
  std::string lastScreen;
  // The labels the menu drew marked as finished, once the lesson ended.
  std::vector<std::string> markedLabels;
  bool scriptDone = false;
  bool sawGameOver = false;
  int32_t frames = 0;
  int32_t turn = 0;
  int32_t side = 0;
};

// The keys the game's screens give their buttons, as the notes and the
// README offer them.
inline const std::map<std::string, uint32_t>& ButtonKeys() {
  static const std::map<std::string, uint32_t> keys = {
      {"RaceMarine", '1'},   {"DeploySlot0", '0'}, {"DeploySlot1", '1'}, {"DeploySlot2", '2'},
      {"DeploymentSend", 'D'}, {"Orders", 'O'},    {"SendOrders", 'S'},  {"Undo", 'U'},
      {"Hold", 'H'}};
  return keys;
}

class TutorialPlayer {
 public:
  explicit TutorialPlayer(ScreenHarness& harness) : h_(harness) {}

  // A left click on the square, as a landing is made.
  void LandOn(const TVector3& square) { Land(square); }

  // The player presses a button's key where it has one instead of clicking.
  void UseKeys() { byKeys_ = true; }
  // The names of the buttons pressed by their keys, in order.
  const std::vector<std::string>& KeyedButtons() const { return keyedButtons_; }

  // From the intro screen into the tutorial menu, then the lesson's button.
  void Start(int32_t tutorial) {
    tutorial_ = tutorial;
    h_.Frame();
    ASSERT_EQ(h_.ScreenName(), "Intro Screen");
    ASSERT_TRUE(h_.ClickElement("TutorialMenu"));
    h_.Frame(2);
    ASSERT_EQ(h_.ScreenName(), kMenu);
    ASSERT_NE(Tutorial(), nullptr);
    ASSERT_TRUE(h_.ClickElement("Tutorial" + std::to_string(tutorial)));
    h_.Frame();
    ASSERT_EQ(Tutorial()->GetTutorialNumber(), tutorial);
    ASSERT_FALSE(Tutorial()->GetScriptLines().empty());
  }

  // Frames, and the player's answer to whatever holds the directions, until
  // the lesson is over (or, when given, until the stop says so).
  void PlayToTheEnd(TPlayed& played, const std::function<bool()>& stop = nullptr) {
    int32_t lastStep = -1;
    int32_t still = 0;
    for (int32_t frame = 0; frame < kMaxFrames; ++frame) {
      h_.Frame();
      if (stop && stop()) break;
      played.frames = frame;
      TTutorialMode* mode = Tutorial();
      ASSERT_NE(mode, nullptr) << "the tutorial mode was left";
      ASSERT_EQ(mode->GetFailure(), "");
      const std::string screen = h_.ScreenName();
      played.sawGameOver = played.sawGameOver || screen == "Game Over Screen";
      const bool scriptDone = mode->GetStep() >= static_cast<int32_t>(mode->GetScriptLines().size());
      if (screen == kMenu && scriptDone) {
        played.scriptDone = true;
        break;
      }
      if (Side() != 0 || mode->IsComputing()) continue;
      if (screen == "Game Over Screen") {
        ASSERT_TRUE(h_.ClickElement("MainMenu"));
        continue;
      }
      if (scriptDone) {
        ASSERT_NO_FATAL_FAILURE(PlayOwnTurn());
        continue;
      }
      // A direction that has not run on by itself waits for the player.
      still = mode->GetStep() == lastStep ? still + 1 : 0;
      lastStep = mode->GetStep();
      if (still < kPatience) continue;
      still = 0;
      ASSERT_NO_FATAL_FAILURE(Answer(*mode));
    }
    played.lastScreen = h_.ScreenName();
    played.side = Side();
    if (TGame::Instance()->GetSession() != nullptr) played.turn = Seated().GetTurnClock().GetTurn();
  }

  // The Tab key until a unit of the type is selected.
  void SelectOwn(const std::string& type) {
    for (int32_t i = 0; i < 8; ++i) {
      const Combatant* unit = Seated().GetWorld().GetUnits().GetSelected();
      if (unit != nullptr && unit->GetType().GetName() == type) return;
      h_.Press(platform::VK_TAB);
      h_.Frame();
    }
    FAIL() << "no " << type << " to select";
  }

 private:
  TBattleSession& Seated() { return *TGame::Instance()->GetSession(); }

  // The world point of the last "Highlight | Position" run before the step.
  bool HighlightedPoint(const TTutorialMode& mode, TVector3& point) const {
    const std::vector<std::string>& lines = mode.GetScriptLines();
    for (int32_t i = std::min<int32_t>(mode.GetStep(), static_cast<int32_t>(lines.size())) - 1; i >= 0; --i) {
      const std::vector<std::string> f = Fields(lines[static_cast<std::size_t>(i)]);
      if (f.size() >= 3 && f[0] == "Highlight" && f[1] == "Position") {
        point = ParseVector3(f[2]);
        return true;
      }
    }
    return false;
  }

  // The button by its key when the player uses keys and it has one, else
  // by a click.
  void PressButton(const std::string& name) {
    const auto key = ButtonKeys().find(name);
    if (byKeys_ && key != ButtonKeys().end()) {
      keyedButtons_.push_back(name);
      h_.Press(key->second);
      return;
    }
    ASSERT_TRUE(h_.ClickElement(name));
  }

  void ClickGround(const TVector3& point) { h_.ClickWorld(TVector3(point.x + 0.1f, point.y + 0.1f, 0.0f)); }

  void RightClickAt(const TVector3& point) {
    h_.MoveMouseToWorld(TVector3(point.x + 0.1f, point.y + 0.1f, 0.0f));
    h_.Frame();
    h_.RightClick();
  }

  bool IsButton(const std::string& name) { return dynamic_cast<TButton*>(h_.Screen().FindByName(name)) != nullptr; }



  const Combatant* Enemy(const std::string& type) {
    const TCombatantList& units = Seated().GetWorld().GetUnits();
    for (int32_t i = 0; i < units.Count(); ++i) {
      const Combatant* unit = units.UnitAt(i);
      if (unit == nullptr || unit->IsDestroyed() || unit->GetOwner() == Seated().GetPlayerNumber()) continue;
      if (type.empty() || unit->GetType().GetName() == type) return unit;
    }
    return nullptr;
  }

  void Land(const TVector3& square) {
    h_.MoveMouseToWorld(TVector3(square.x + 0.1f, square.y + 0.1f, 0.0f));
    h_.Frame();
    ClickGround(square);
    h_.Frame();
  }

  // A unit on the square the note marks, when none stands there, then more
  // on free squares of the landing ground until fewer points than the send
  // limit are left.
  void LandTheForce(const TTutorialMode& mode) {
    TVector3 marked;
    if (HighlightedPoint(mode, marked) && Seated().GetWorld().GetUnits().FindAtPoint(marked) == nullptr) {
      Land(marked);
    }
    for (const TVector3& square : battle_screens::SpacedDeployPoints(Seated())) {
      if (Seated().GetScenarioForcePoints() < kSendLimit) return;
      if (Seated().GetWorld().GetUnits().FindAtPoint(square) == nullptr) Land(square);
    }
  }

  // What the current direction asks of the player.
  void Answer(const TTutorialMode& mode) {
    if (h_.Screen().FindByName(TTutorialMode::kDialogueElement) != nullptr) {
      ASSERT_TRUE(h_.ClickElement(TTutorialMode::kDialogueElement));
      return;
    }
    const std::string line = mode.GetScriptLines()[static_cast<std::size_t>(mode.GetStep())];
    const std::vector<std::string> f = Fields(line);
    SCOPED_TRACE("tutorial " + std::to_string(tutorial_) + ", direction " + std::to_string(mode.GetStep() + 1) +
                 ": " + line + " on " + h_.ScreenName());
    ASSERT_GE(f.size(), 3U) << "the directions wait on a line that is no condition";
    ASSERT_EQ(f[0], "Condition");
    TVector3 marked;
    if (f[1] == "InterfaceObject") {
      // A panel named here waits for its screen to go, which frames bring.
      if (!IsButton(f[2])) return;
      if (f[2] == "DeploymentSend") LandTheForce(mode);
      PressButton(f[2]);
    } else if (f[1] == "Selected") {
      SelectOwn(f[2]);
    } else if (f[2] == "Deploy" || f[2] == "Movement") {
      ASSERT_TRUE(HighlightedPoint(mode, marked)) << "no square is shown for the order";
      ClickGround(marked);
    } else if (f[2] == "AttackElement") {
      const Combatant* enemy = Enemy(f.size() > 3 ? f[3] : std::string());
      ASSERT_NE(enemy, nullptr) << "no enemy in sight to fire at";
      RightClickAt(enemy->Position());
    } else if (f[2] == "OpportunityAttack") {
      ASSERT_TRUE(HighlightedPoint(mode, marked));
      RightClickAt(marked);
    } else {
      // An order of the panel: its button is the one highlighted.
      ASSERT_FALSE(mode.GetHighlightedElement().empty());
      PressButton(mode.GetHighlightedElement());
    }
  }

  // Once the directions are done the battle is the player's: to orders,
  // each unit fires at an enemy in sight or else walks toward the enemy's
  // ground, and the orders are sent.
  void PlayOwnTurn() {
    // The directions' last line may have asked for the menu already.
    if (h_.ScreenName() != "Game Screen" || h_.Manager().IsSwitchPending()) return;
    if (TGame::Instance()->GetSession() == nullptr) return;
    if (Seated().GetTurnClock().GetTurn() == turnPlayed_) {
      // The send key pressed while the screen was still busy: again.
      if (++framesSinceSend_ % 60 == 0) h_.Press('S');
      return;
    }
    framesSinceSend_ = 0;
    turnPlayed_ = Seated().GetTurnClock().GetTurn();
    h_.Press('O');
    h_.Frame(2);
    const int32_t own = Seated().GetPlayerNumber();
    int32_t count = 0;
    for (int32_t i = 0; i < Seated().GetWorld().GetUnits().Count(); ++i) {
      const Combatant* unit = Seated().GetWorld().GetUnits().UnitAt(i);
      if (unit != nullptr && !unit->IsDestroyed() && unit->GetOwner() == own) ++count;
    }
    for (int32_t i = 0; i < count; ++i) {
      h_.Press(platform::VK_TAB);
      h_.Frame();
      const Combatant* unit = Seated().GetWorld().GetUnits().GetSelected();
      if (unit == nullptr) continue;
      if (const Combatant* enemy = Enemy(std::string())) {
        RightClickAt(enemy->Position());
      } else {
        ClickGround(Seated().GetMap().ClampToMap(TVector3(unit->Position().x, unit->Position().y + 3.0f, 0.0f)));
      }
      h_.Frame();
    }
    h_.Press('S');
  }

  ScreenHarness& h_;
  bool byKeys_ = false;
  std::vector<std::string> keyedButtons_;
  int32_t tutorial_ = 0;
  int32_t turnPlayed_ = -1;
  int32_t framesSinceSend_ = 0;
};

// The shipped screens with the display's own pictures and fonts.
inline testing_screens::HarnessSetup AsThePlayerSeesIt() {
  testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
  setup.harnessPictures = false;
  setup.fixedFonts = false;
  return setup;
}

// Plays the lesson until the direction of the step starts with the text.
inline bool PlayUntilDirection(ScreenHarness& harness, TutorialPlayer& player, const std::string& start) {
  const auto there = [&start] {
    const TTutorialMode* mode = Tutorial();
    const auto step = static_cast<std::size_t>(mode->GetStep());
    return step < mode->GetScriptLines().size() && mode->GetScriptLines()[step].rfind(start, 0) == 0 &&
           Side() == 0 && !mode->IsComputing();
  };
  TPlayed played;
  player.PlayToTheEnd(played, there);
  harness.Frame(2);
  return there();
}


// Plays the lesson until its orders are sent and the turn comes back to the
// battle screen under the player's note; false when it never does.
inline bool PlayUntilBackWithANote(ScreenHarness& harness, TutorialPlayer& player) {
  const std::vector<std::string>& lines = Tutorial()->GetScriptLines();
  const auto sent = std::find(lines.begin(), lines.end(), "Condition | InterfaceObject | SendOrders");
  if (sent == lines.end()) return false;
  const auto sentStep = static_cast<int32_t>(sent - lines.begin());
  const auto backWithANote = [&harness, sentStep] {
    return Tutorial()->GetStep() > sentStep && Side() == 0 && !Tutorial()->IsComputing() &&
           harness.ScreenName() == "Game Screen" &&
           harness.Screen().FindByName(TTutorialMode::kDialogueElement) != nullptr;
  };
  TPlayed played;
  player.PlayToTheEnd(played, backWithANote);
  return backWithANote();
}

}  // namespace tutorial_player
