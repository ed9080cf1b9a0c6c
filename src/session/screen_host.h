// What the game modes and the sessions need of the screens. The screens sit
// above the session, so the session only knows this interface; the
// program's entry installs the screens' implementation. With none installed
// (the server, tools, tests of the rules) requests are only logged and the
// frame steps do nothing.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/vector3.h"
#include "ui/screen_position.h"

class TScreenHost {
 public:
  // The screen that tells a player how a battle ended: the game modes and
  // the battle screen ask for it by this name.
  static constexpr const char* kGameOverScreen = "Game Over Screen";
  // Box, box extent, text, text extent, button and label, in that order.
  using DialoguePositions = std::array<TScreenPosition, 6>;

  virtual ~TScreenHost() = default;

  // The switch happens at the end of the frame's Think.
  virtual void RequestScreen(const std::string& name) = 0;
  // Switches now when a switch is pending and nothing blocks it.
  virtual void ApplyPendingSwitch() = 0;
  // Once a frame.
  virtual void Think() = 0;
  // For each mouse event and each key event.
  virtual void Update() = 0;
  virtual void HandleKeys() = 0;
  // Draws the screen on show into the frame that the map view has begun.
  virtual void Draw() = 0;
  // False while the screen on show has nothing to show yet: no frame is
  // drawn then, and the last one stays up.
  virtual bool IsReadyToDraw() const { return true; }
  // The system clock's time (seconds) after `now` at which the screen on
  // show changes by the clock alone (an animated marker's next picture), so
  // that a still screen is drawn again then and no sooner; infinity when
  // nothing on it does.
  virtual double NextStepTime(double /*now*/) const { return std::numeric_limits<double>::infinity(); }
  // The display changed size: the screen lays itself out again.
  virtual void Relayout() = 0;
  virtual void ShowMessageDialogue(const std::string& text, const DialoguePositions& positions) = 0;
  // One answer of a question put to the player: its label (a text of the
  // "Interface" section or plain text) and what it does; an empty action
  // only closes the question.
  struct TChoice {
    std::string label;
    std::function<void()> action;
  };
  // A question over the screen on show that the player must answer before
  // anything else: the text and one button per answer, top to bottom.
  // Escape gives the last answer (the one that changes nothing). Without
  // screens the question is only logged and nothing is chosen.
  virtual void ShowChoiceDialogue(const std::string& /*text*/, std::vector<TChoice> /*choices*/) {}
  // Whether such a question waits for its answer.
  virtual bool IsQuestionShown() const { return false; }
  // A sound of the interface ("Error", "Selection", ...); nothing without
  // screens.
  virtual void PlayInterfaceSound(const std::string& /*name*/) {}
  // The dialogue that asks the player to wait while a turn is computed on
  // this machine, over the screen on show (once); it goes with that screen,
  // or with HideWaitDialogue.
  virtual void ShowWaitDialogue() = 0;
  virtual void HideWaitDialogue() = 0;
  // Into the frame that the map view has begun, while the other side's
  // turn is worked out here: the thinking panel when asked for, the box of
  // the lines (none when there are none) and the thinking text.
  virtual void DrawThinking(bool withPanel, const std::vector<std::string>& lines) = 0;
  // The name of the screen on show; empty before the first switch.
  virtual std::string GetScreenName() const = 0;

  // --- the elements of the screen on show, by name (the tutorial's directions) ---
  // Without a screen on show there is no element: nothing changes, and the
  // answers are false and (0, 0, 0).
  virtual bool HasElement(const std::string& name) const = 0;
  virtual bool IsElementOn(const std::string& name) const = 0;
  virtual void SetElementActive(const std::string& name, bool active) = 0;
  virtual TVector3 GetElementExtent(const std::string& name) const = 0;
  // The label a button of the current screen shows; empty for none.
  virtual std::string GetElementLabel(const std::string& /*name*/) const { return std::string(); }
  // The key that presses a button of the current screen; empty for none.
  virtual std::string GetElementKey(const std::string& /*name*/) const { return std::string(); }
  // Whether the element takes presses; false for none.
  virtual bool IsElementActive(const std::string& /*name*/) const { return false; }
  // Switches every control of the screen on or off at once.
  virtual void SetControlsEnabled(bool enabled) = 0;
  // Builds element lines, in the syntax of the interface definitions, into
  // a node of the name over the screen on show, from the first line up to
  // the first that builds no element ("End", a type no loader knows). The
  // number of lines built; the node is added even when it is empty.
  virtual std::size_t AddElementLines(const std::string& nodeName, const std::vector<std::string>& lines) = 0;
  // Every element of the name directly on the screen goes.
  virtual void RemoveElement(const std::string& name) = 0;
  // Whether the mouse stands over the element of that name.
  virtual bool IsMouseOverElement(const std::string& /*name*/) const { return false; }

  // --- the battle screen, for a debugging run of the computer's turn -----------
  // Whether the game screen on show gives orders rather than playing a turn
  // back; false on any other screen.
  virtual bool IsGameScreenGivingOrders() const { return false; }
  // Whether the game screen on show still plays the received turn back;
  // false on any other screen.
  virtual bool IsGameScreenPlayingBack() const { return false; }
  // The game screen on show turns to the orders; nothing on another screen.
  virtual void TurnGameScreenToOrders() {}
  // The game screen just put on show opens at the orders rather than the
  // playback of the turn received (a seat given its orders back); one that
  // has run already turns to them. Nothing on another screen.
  virtual void OpenGameScreenAtOrders() {}
  // Destroys the screens (at shutdown); the next use starts afresh.
  virtual void FreeScreens() = 0;
};

// Takes the host; null removes it.
void InstallScreenHost(std::unique_ptr<TScreenHost> host);
// Null when none is installed.
TScreenHost* GetScreenHost();

// Logs the request ("Screen requested: " and the name) and hands it to the
// installed host.
void RequestScreenFromHost(const std::string& name);

// Whether the battle screen is on show: it closes a played-back turn
// itself, when the player turns to the orders, and the modes leave the
// turn to it meanwhile.
bool IsGameScreenShown();
