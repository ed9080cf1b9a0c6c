// The screen on show, the screen asked for and the history of the screens
// left. Screens are addressed by name; a request is carried out at the end
// of the manager's next Think, after the old screen's own Think, so that no
// screen is destroyed while one of its commands runs. The manager also owns
// the state of the one message dialogue, which blocks every switch while it
// is part of the screen.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "session/screen_host.h"
#include "ui/screen_position.h"

class TNode;
class TScreen;

// Makes a screen by name: a plain screen of that name's section.
class TScreenFactory {
 public:
  virtual ~TScreenFactory() = default;
  virtual std::unique_ptr<TScreen> Create(const std::string& screenName);
};

// The screen classes of the game by their names; any other name gives a
// plain screen.
class TGameScreenFactory : public TScreenFactory {
 public:
  std::unique_ptr<TScreen> Create(const std::string& screenName) override;
};

class TScreenManager {
 public:
  // The element name of the message dialogue inside the current screen.
  static const char* const kDialogueName;

  static TScreenManager* Instance();
  static void Free();
  static bool Exists();

  ~TScreenManager();
  TScreenManager(const TScreenManager&) = delete;
  TScreenManager& operator=(const TScreenManager&) = delete;

  // Stores the name and adds the screen on show to the history; always 0.
  int RequestScreen(const std::string& name);
  // The last screen of the history becomes the one asked for; nothing with
  // an empty history.
  void RequestPreviousScreen();

  // Once a frame: a closed dialogue goes, the screen thinks, a pending
  // switch is carried out.
  void Think();
  void ApplyPendingSwitch();
  // For each mouse or key event: the dialogue when it is shown, else the
  // screen, unless a switch is pending.
  void Update();
  void HandleKeys();
  void Draw();
  bool IsReadyToDraw() const;
  // The current screen's next step by the clock (TScreen::NextStepTime).
  double NextStepTime(double now) const;
  void Relayout();

  // Puts the dialogue over the current screen (replacing one already
  // shown). The positions are those of the box, its far corner, the text,
  // the text's far corner, the button and its label.
  void ShowMessageDialogue(const std::string& text, const TScreenPosition& boxPos, const TScreenPosition& boxExtent,
                           const TScreenPosition& textPos, const TScreenPosition& textExtent,
                           const TScreenPosition& buttonPos, const TScreenPosition& labelPos);
  // The dialogue goes at the start of the next Think.
  void CloseMessageDialogue();
  // A question in the place of the message dialogue: the text and a button
  // per answer ("Choice1", "Choice2" ... from the top). Asked while an answer
  // runs, it waits for the next Think, when the answered one has gone.
  void ShowChoiceDialogue(const std::string& text, std::vector<TScreenHost::TChoice> choices);
  // The player's answer (from 0): the question closes, then the answer's
  // action runs. Only the first answer to a question counts.
  void Answer(std::size_t choice);
  bool IsQuestionShown() const { return dialogueShown_ && !choices_.empty(); }
  // The text of the question on show, or of the one waiting to be shown;
  // empty for none.
  std::string GetQuestionText() const;
  // The action waits until no dialogue is on show or waiting and no screen
  // is asked for (the dialogue answered, and what its answer asked for
  // done), then runs at the end of a Think. One waits at a time: a newer
  // one takes its place.
  void RunAfterDialogue(std::function<void()> action);

  TScreen& GetCurrentScreen() const { return *currentScreen_; }
  // False before the first switch.
  bool HasScreen() const { return currentScreen_ != nullptr; }
  const std::string& GetRequestedName() const { return requestedName_; }
  bool IsSwitchPending() const { return !requestedName_.empty(); }
  const std::vector<std::string>& GetHistory() const { return history_; }
  bool IsDialogueShown() const { return dialogueShown_; }
  bool IsDialogueClosePending() const { return dialogueClosePending_; }
  // Whether the current screen holds the dialogue (it blocks switches).
  bool HasDialogue() const;

  // Replaces the factory (tests).
  void SetFactory(std::unique_ptr<TScreenFactory> factory);

 private:
  TScreenManager();
  void RemoveDialogue();
  void ShowQuestion(const std::string& text, std::vector<TScreenHost::TChoice> choices);
  // Escape gives the last answer of a question on show, return the first;
  // either closes a message.
  void HandleDialogueKeys();
  // The action kept for after the dialogue, once its time has come.
  void RunActionAfterDialogue();

  std::unique_ptr<TScreen> currentScreen_;
  std::unique_ptr<TScreenFactory> factory_;
  std::string requestedName_;
  std::vector<std::string> history_;
  // The history as it stood before the first request since the last switch:
  // a request the dialogue drops leaves no trace in it.
  std::optional<std::vector<std::string>> historyBeforeRequest_;
  bool dialogueShown_ = false;
  bool dialogueClosePending_ = false;
  TNode* dialogue_ = nullptr;
  // The answers of the question on show; none for a plain message.
  std::vector<TScreenHost::TChoice> choices_;
  bool answering_ = false;
  struct TQuestion {
    std::string text;
    std::vector<TScreenHost::TChoice> choices;
  };
  std::optional<TQuestion> pendingQuestion_;
  // The text of the question on show.
  std::string questionText_;
  std::function<void()> afterDialogue_;
};
