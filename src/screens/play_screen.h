// The menu of the single-player campaigns ("Play"). Everything on it but
// what its interface section adds is built here from the scenario folders
// under "SinglePlayer\": a difficulty selector, up to five scenarios for
// each of four campaigns, help and the way back to the main menu. A scenario's status at the chosen
// difficulty is worked out from the files in its folder every frame; the
// campaigns keep no progress file of their own.
//
// Folders, from a scenario folder S (SinglePlayer\Campaign<m>\Scenario<s>):
//   S\scenario*.cfg (or .dat)           its configuration, "Description"
//   S\Level<n>\00000001\                the one game at difficulty n
//   ...\results1_G00000001_T<k>.dvx     turn k's results for the player
//   ...\status_G00000001_T<k>.dvx       "gameover = t", "winner = 1" ...
//   ...\marker.dat                      the scenario before was won at n
//
// Picking a scenario starts it, asks first (in progress or won) or does
// nothing (locked). Starting and continuing are the single-player mode's
// (mode 6); in any other mode the menu calls nothing and the log says so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screens/screen.h"
#include "session/single_player_mode.h"

class TConfigParser;
class TSinglePlayerMode;

class TPlayScreen : public TScreen {
 public:
  static constexpr std::string_view kTypeName = "TPlayScreen";
  static constexpr const char* kScreenName = "Play";
  static constexpr const char* kHelpScreenName = "Campaign Screen Help";
  static constexpr const char* kHelpButtonName = "CampaignHelp";
  static constexpr const char* kMainMenuButtonName = "MainMenu";
  // The roots of the confirmation dialogue and of the wait message.
  static constexpr const char* kConfirmationName = "ConfirmationID";
  static constexpr const char* kWaitName = "WaitID";
  static constexpr int32_t kCampaigns = 4;
  static constexpr int32_t kScenariosPerCampaign = 5;
  static constexpr int32_t kDifficulties = TSinglePlayerMode::kDifficulties;
  static constexpr int32_t kRowSpacing = 30;

  // The status words of a scenario at a difficulty.
  static constexpr const char* kStart = "Start";
  static constexpr const char* kContinue = "Continue";
  static constexpr const char* kFinished = "Finished";
  static constexpr const char* kUnable = "Unable";
  // The row's state: which of its four titles shows.
  enum TLevelState : int32_t { kStateFinished = 0, kStateStart = 1, kStateContinue = 2, kStateUnable = 3 };

  TPlayScreen();
  ~TPlayScreen() override;

  std::string_view GetTypeName() const override { return kTypeName; }
  // Starts the single-player mode's battles afresh once the screen before
  // (which may show one) is gone.
  void OnShown() override;

  // An open dialogue alone hears the mouse and the keys.
  void Update() override;
  void HandleKeys() override;
  // A closed dialogue goes here, then every element thinks.
  void Think() override;

  // --- the menu ------------------------------------------------------------------
  // The row's state of the scenario at the current difficulty.
  int32_t GetLevelState(const std::string& scenarioFolder);
  // Back to the front end. It needs no menu: the command "QuitTutorial"
  // reaches it from any screen.
  static void QuitTutorial();
  void ShowHelp();
  void BuildMenu();
  void BuildLevelSelector();
  // "SinglePlayer\Campaign<campaign>\Scenario<scenario>".
  static std::string ScenarioFolder(int32_t campaign, int32_t scenario);

  // --- status and unlocking (play_screen_status.cpp) --------------------------------
  // Loads the first "scenario*" entry of the folder holding ".cfg" (a text)
  // or ".dat" (a stream's first string) into the parser; false, the parser
  // untouched, when the folder has none.
  static bool ReadScenarioConfig(const std::string& scenarioFolder, TConfigParser& parser);
  // The scenario's title as its "Title" gives it, a text of the campaigns'
  // own section; empty when the folder has none.
  static std::string MissionTitle(const std::string& scenarioFolder);
  // kStart, kContinue, kFinished or kUnable at the current difficulty (the
  // single-player mode's; 1 in any other mode).
  static std::string GetLevelStatus(std::string scenarioFolder);
  static std::string GetLevelStatusAt(const std::string& scenarioFolder, int32_t difficulty);
  // The turn a game under way at the current difficulty goes on at, as its
  // game screen counts it: the newest turn whose results the player has;
  // 0 for a game not begun.
  static int32_t TurnUnderWay(const std::string& scenarioFolder);
  // That turn in words, "(turn 3)".
  static std::string TurnUnderWayText(const std::string& scenarioFolder);
  // The game folder's last status file tells a game won by the player.
  static bool IsLevelWon(const std::string& gameFolder);
  // For every scenario won at a difficulty, the marker that opens the next
  // scenario of its campaign at that difficulty.
  static void WriteUnlockMarkers();
  // "S\Level<difficulty>\00000001\".
  static std::string GameFolder(const std::string& scenarioFolder, int32_t difficulty);
  static int32_t CurrentDifficulty();

  // --- picking and the dialogues (play_screen_dialogues.cpp) -------------------------
  // The action of a scenario's button; answers 0.
  int32_t SelectLevel(std::string scenarioFolder);
  void ShowContinueDialogue(std::string scenarioFolder);
  void ShowFinishedDialogue(std::string scenarioFolder);
  void ContinueSelectedLevel();
  void RestartSelectedLevel();
  void CloseDialogue();
  // Puts the wait message on the screen and draws a frame at once: the
  // level then loads before the next frame, with the message in sight.
  void ShowWaitMessage();

  bool IsDialogueOpen() const { return dialogueOpen_; }
  bool IsClosePending() const { return closePending_; }
  bool IsOpenGuarded() const { return openGuard_; }
  const std::string& GetSelectedLevel() const { return selectedLevel_; }

 private:
  using TLevelLoad = bool (TSinglePlayerMode::*)(const std::string&);
  void ShowConfirmation(const std::string& scenarioFolder, const char* question, const char* firstLabel);
  // A locked scenario was picked: the player hears what opens it.
  void TellLocked(const std::string& scenarioFolder);
  // The wait message, then the mode starts or continues the level; `what`
  // names the step in the log when the mode is not the single-player one.
  void HandOver(const std::string& scenarioFolder, const char* what, TLevelLoad load);
  // The scenarios of one campaign, from the first missing folder on none.
  void BuildCampaign(int32_t campaign);
  // The current mode when it is the single-player mode; else null, and the
  // log tells what was not done.
  static TSinglePlayerMode* SinglePlayerMode(const std::string& what);

  bool dialogueOpen_ = false;
  bool closePending_ = false;
  // The click that opened a dialogue reaches the dialogue in the same pass;
  // while this is set its buttons do nothing.
  bool openGuard_ = false;
  std::string selectedLevel_;
};
