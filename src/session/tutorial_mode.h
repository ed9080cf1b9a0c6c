// Mode 4: the tutorial. A hot-seat battle computed on this machine in which
// the player commands the first side ("Marines") against a scripted
// opponent on the second ("Machina"), while the tutorial's directions walk
// the player through the interface: dialogues, highlights of interface
// elements and map points, elements switched off and on, and conditions
// the player has to meet (an order given, on the square the note marks or
// within its weapon's reach where the direction says so; a unit selected,
// a moment of the turn, a button pressed, a delay) before the directions go
// on. The last direction returns to the "Tutorial Menu".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/visual_registry.h"
#include "session/battle_session.h"
#include "session/hot_seat_mode.h"
#include "session/player_act.h"

class TTutorialMode : public THotSeatMode {
 public:
  static constexpr const char* kMenuScreen = "Tutorial Menu";
  // The element of a dialogue whose press lets the directions go on.
  static constexpr const char* kDialogueElement = "Dialogue";
  static constexpr const char* kDialogueNode = "StandardDialogueID";
  // Every tutorial battle starts the random numbers from here, so that the
  // same orders give the same battle.
  static constexpr uint32_t kBattleSeed = 539;
  // The lessons' battles lie apart from the hot-seat game's: a lesson
  // starts by emptying its game folder, and that must never be a hot-seat
  // game left for later.
  static constexpr const char* kLessonsFolder = "Tutorial\\";
  // The language section of the texts the lessons share with the interface.
  static constexpr const char* kInterfaceTexts = "Interface";
  // The line that tells a refused press or order, by the note.
  static constexpr const char* kRefusalNode = "TutorialRefusal";

  TTutorialMode();
  ~TTutorialMode() override;

  void Update() override;
  void Render() override;
  void OnKeyEvent() override;
  void OnMouseEvent() override;
  void OnRedraw() override;
  // While the directions wait on the player, a step takes only what it asks
  // for: a note that waits for its button takes nothing else, a step that
  // asks for a unit type or a unit takes that one alone.
  bool Allows(const TPlayerAct& act, bool tell = true) override;
  std::string GetPlayer1Name() const override { return "Marines"; }
  std::string GetPlayer2Name() const override { return "Machina"; }
  // None on the tutorial menu: the battle is shown only once a tutorial has
  // started it. (A mode switch from the menu then leaves the menu to the
  // screens' own switch, instead of taking it away under its button.)
  TBattleSession* GetSession() const override;

  // The "Tutorial" command: the tutorial of the number from its first
  // direction, against a fresh scripted opponent.
  void StartTutorial(int32_t tutorial);
  // The tutorial menu opened: no directions, no highlights, fresh battles.
  void Reset() override;
  // "Configs\tutorial" + the number + ".cfg".
  std::string ScriptFileName() const;
  // The directions of the script file and the battle of the tutorial.
  void LoadTutorial();
  // Asks the player whether to leave the lesson for the tutorial menu (the
  // Escape key and the game menu's button on a lesson's screens).
  void AskToLeave();
  // Whether a lesson's battle is on one of its screens (not the menu).
  bool IsInLesson() const;
  // Runs the direction of the step when the player is on a tutorial screen,
  // the step is within the directions, the player's side is current and no
  // dialogue waits for its button. At most one direction per call.
  void RunScript();

  // --- reading back ---------------------------------------------------------
  int32_t GetStep() const { return step_; }
  int32_t GetTutorialNumber() const { return tutorial_; }
  const std::vector<std::string>& GetScriptLines() const { return script_; }
  const std::string& GetSetupText() const { return setup_; }
  bool HasInterfaceHighlight() const { return interfaceHighlight_ != nullptr; }
  bool HasMapHighlight() const { return mapHighlight_ != nullptr; }
  const std::string& GetHighlightedElement() const { return highlightedElement_; }
  // Where the highlights stand: a screen point and a world point.
  TVector3 GetInterfaceHighlightPosition() const;
  TVector3 GetMapHighlightPosition() const;

 private:
  // What a direction did: the step goes on, or the same line runs again.
  enum class TOutcome { kAdvance, kWait };

  TOutcome RunLine(const std::vector<std::string>& fields);
  TOutcome StartGame();
  TOutcome Highlight(const std::vector<std::string>& fields);
  TOutcome Condition(const std::vector<std::string>& fields);
  // Waits for the last order given to pass the filter (and the check): till
  // then only such an order can be given.
  TOutcome OrderCondition(const std::vector<std::string>& filter, const TBattleSession::TOrderCheck& check = nullptr);
  // "OrderOnSquare | order | x,y": the order ends on the marked square.
  TOutcome OrderOnSquareCondition(const std::vector<std::string>& fields);
  // "OrderInReach | AttackElement | type": a shot at a unit of the type
  // that the weapon reaches from where the unit's orders leave it.
  TOutcome OrderInReachCondition(const std::vector<std::string>& fields);
  TOutcome SelectedCondition(const std::string& typeName) const;
  TOutcome TimeCondition(const std::string& time) const;
  TOutcome Delay(const std::string& seconds);
  TOutcome Centre(const std::string& point) const;
  // Builds the element lines after the "Node" line into the dialogue and
  // moves the step past the line that ended them.
  void ShowDialogue();
  void DestroyDialogue();
  // A note over the map stands where it covers none of what its step talks
  // about: the ring and its square, the units on show, the lines of the
  // player's orders, the landing ground while the force lands, the line of
  // help. As written, else high under the information strip, else low over
  // the line of help, else lowest over the panel; in the middle, else at
  // the left or the right.
  void KeepNoteClear();
  enum class TNoteSide { kMiddle, kLeft, kRight };
  // How far the note moves across to stand at the side on a screen this wide.
  float SideShift(TNoteSide side, float width) const;
  // The lines of the note or of its refusal line, at the note's place.
  std::vector<std::string> Placed(const std::vector<std::string>& lines) const;
  struct TScreenBox {
    float left;
    float top;
    float right;
    float bottom;
    // What covering it costs: a unit or the ring far more than a point of
    // a way, so that where nothing is clear the unit stays in view.
    int32_t weight = 0;
  };
  std::vector<TScreenBox> WhatTheNoteTalksAbout() const;
  // Whether the step asks for a shot or a watch, whose line the screen draws.
  bool AsksForAim() const;
  // The box of the element lines about the screen's middle; none for lines
  // that place nothing.
  static std::optional<TScreenBox> ExtentOf(const std::vector<std::string>& lines);
  // The lines of the refusal line of refusalText_, beside the note.
  std::vector<std::string> PlacedRefusalLines() const;
  bool ElementOnOrAbsent(const std::string& name) const;
  static bool IsPlayersTurn();
  bool IsOnTutorialScreen() const;
  void DeleteHighlights();
  void RenderHighlights();
  void HighlightElement(const std::string& name);
  // Where the ring about the element stands: on it, kept whole on the screen.
  TVector3 RingPlaceOf(const std::string& name) const;
  void HighlightPoint(const std::string& point);
  // The Escape key let go on a lesson's screen with no question open.
  bool IsLeaveKey() const;
  // Whether the direction of the step asks for a landing.
  // Whether the direction at the step is "Condition | kind | what", and
  // whether one such lies past the current step.
  bool IsConditionStep(int32_t step, const char* kind, const char* what) const;
  bool IsConditionAhead(const char* kind, const char* what) const;
  bool IsLandingStep(int32_t step) const;
  // The fields of the direction at the step; none past the directions.
  std::vector<std::string> StepFields() const;
  // Whether the directions wait on the player now: a lesson's battle on
  // its screens, the player's turn, directions left to run.
  bool IsDirecting() const;
  bool StepTakes(const TPlayerAct& act) const;
  // Whether the direction waits for something the player does: a press, a
  // unit selected, an order (not a moment of the turn).
  static bool WaitsOnThePlayer(const std::vector<std::string>& fields);
  // No order is given that the step does not ask for: a step that asks for
  // an order sets its own filter; the step that waits for the landing's
  // Send leaves the landings to the player (once the lesson has none left
  // to ask for); every other step holds all orders. A landing out of turn
  // would leave the marked square or the points the lesson needs taken,
  // and the landing cannot be sent before they are all made: its note
  // would never come.
  void HoldUnaskedOrders();
  // Past the last direction the battle is the player's.
  void ReleaseHeldOrders();
  // The switches of the battle screen's mode that the step does not ask
  // for wait while the directions wait on the player; released otherwise.
  void HoldUnaskedModes(bool directing = true);
  void HoldEarlySend(bool landingDue);
  void HoldUnaskedSend();
  // A press or an order held back since the last look: the error sound and
  // a line over the note; the line goes when the directions go on.
  void TellRefusals();
  // What the player is told of the last refusal: what was wrong with it.
  std::string RefusalText() const;
  // An order as the refusal names it: its button's label or what it does.
  static std::string OrderWords(const std::string& name, const std::string& value);
  // What the player pressed, clicked or chose that the step did not ask
  // for, when the step asks for a press or a choice.
  std::string OffTheStepText(const std::vector<std::string>& fields) const;
  // A unit type as the screens name it, by its name in the data.
  std::string TypeShownName(const std::string& typeName) const;
  void RemoveRefusalNote();
  // The key of the landing's Send on the screen on show; empty off the landing.
  static std::string LandingSendKey();
  // A direction with fewer fields than its command reads holds the script
  // there; the log tells it once.
  TOutcome Incomplete(std::size_t needed, std::size_t given);

  std::string gameId_ = kGameId;
  std::vector<std::string> script_;
  std::string setup_;
  TMapVisualPtr interfaceHighlight_;
  std::string highlightedElement_;
  TMapVisualPtr mapHighlight_;
  bool delayRunning_ = false;
  double delayStart_ = 0.0;
  int32_t step_ = 0;
  int32_t tutorial_ = 0;
  bool battleStarted_ = false;
  std::string dialogueNode_ = kDialogueNode;
  uint64_t seenRefusals_ = 0;
  // The step the refusal line was shown at; -1 for none.
  int32_t refusalStep_ = -1;
  // The step whose missing fields the log has told; -1 for none.
  int32_t toldIncomplete_ = -1;
  // The landing's send button is held off until the lesson's landings are made.
  bool sendHeld_ = false;
  // The battle's Send is held off until the lesson asks for it.
  bool ordersSendHeld_ = false;
  // The switches of the screen's mode held off by HoldUnaskedModes.
  std::vector<std::string> heldModes_;
  // The lines the note on show was built from, and where it stands.
  enum class TNotePlace { kWritten, kHigh, kLow, kLowest };
  std::vector<std::string> noteLines_;
  std::optional<TScreenBox> noteExtent_;
  TNotePlace notePlace_ = TNotePlace::kWritten;
  TNoteSide noteSide_ = TNoteSide::kMiddle;
  // The screen's width when the note went to a side.
  float noteWidth_ = 0.0f;
  std::string refusalText_;
  // The last act refused, and the refusal count it made.
  TPlayerAct refusedAct_;
  uint64_t refusedActAt_ = 0;
};
