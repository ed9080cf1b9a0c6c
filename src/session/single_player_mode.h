// Mode 6: one level of a single-player campaign against the computer. A
// hot-seat game whose side 1 is played by the computer opponent (the
// controller of side 1, made by the installed controller factory), whose
// turn files live in the level's own folder, and whose level adds the
// "[GameStart]" text of its scenario, the way back into a level in
// progress, and the level's directions: dialogue boxes shown at given
// turns and units deployed for the player at given turns and difficulties.
// The campaign screens choose the level; the mode never does.
//
// A level's files, from its scenario folder S:
//   S\scenario*.cfg (or .dat)      the scenario configuration
//   S\Level<difficulty>\           the level folder, the games folder
//   S\Level<difficulty>\00000001\  the game folder: the turn files and the
//                                  computer's "AI.dat" and "Node.dat"
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "session/hot_seat_mode.h"

class TConfigParser;

// The scenario configuration of a scenario folder: folder + "\" + the first
// entry of its listing whose name begins with "scenario" and holds ".cfg"
// or ".dat"; empty when there is none.
std::string FindScenarioFile(const std::string& folder);
// The configuration text of a scenario file: a ".cfg" text, or the first
// string of a ".dat" data stream; empty when it does not read.
std::string ReadScenarioText(const std::string& scenarioFile);
// The "[GameStart]" text of a mission at a level, with the names its
// "Description" gives (translated in the "SinglePlayer" texts); empty when
// the level is not 1 to 3 or has no force points in the list.
std::string MissionGameStartText(const std::string& configText, int32_t level);

class TSinglePlayerMode : public THotSeatMode {
 public:
  // The language section of the campaigns' titles, names and dialogues.
  static constexpr const char* kTextsSection = "SinglePlayer";
  static constexpr const char* kDialogueNode = "StandardDialogueID";
  // The button of a direction's dialogue box.
  static constexpr const char* kDialogueElement = "Dialogue";
  // The computer buys what its instructions deploy: its points never run
  // short, and its units cost at most this many points each.
  static constexpr int32_t kComputerPoints = 1000;
  static constexpr int32_t kPointsPerUnit = 4;
  // A campaign is played at levels 1 to 3; a force points list may run
  // longer, but what lies past the third is read by no level.
  static constexpr int32_t kDifficulties = 3;
  // The force points the player lands with at a difficulty, from those its
  // list gives there. One rule for every mission: a player who lands and
  // waits at Normal must lose nearly every game, and the lists, set on few
  // games, left that player too strong there; so at Normal the player lands
  // four fifths of the listed points (rounded), at the other levels all.
  static int32_t LandedForcePoints(int32_t listed, int32_t difficulty);

  TSinglePlayerMode();
  ~TSinglePlayerMode() override;

  // --- the mode ---------------------------------------------------------------
  // The computer opponent takes side 1.
  void Enter() override;
  void Update() override;
  void OnKeyEvent() override;
  void OnMouseEvent() override;
  void OnRedraw() override {}
  // The computer reads its difficulty here.
  int32_t GetCurrentModeData() const override { return difficulty_; }
  std::string GetPlayer1Name() const override { return GetPlayerName(); }
  std::string GetPlayer2Name() const override { return GetAIName(); }

  // --- the campaign screens' operations ------------------------------------------
  // The choice holds for the menu's next visits in this run.
  void SetDifficulty(int32_t difficulty);
  // The player's choice on the menu: set, and kept for the runs that follow.
  void ChooseDifficulty(int32_t difficulty);
  bool IsDifficulty(int32_t difficulty) const { return difficulty_ == difficulty; }
  int32_t GetDifficulty() const { return difficulty_; }
  // A new game of the level of the scenario folder at the difficulty, up to
  // the player's deployment. False, with GetFailure and a message, when the
  // level cannot start (its force points list no value for the difficulty,
  // or the game's first turn is not computed).
  bool LoadLevel(const std::string& scenarioFolder);
  // The level of the scenario folder from its last computed turn, on the
  // game screen. False when a side's turn file did not load.
  bool ContinueLevel(const std::string& scenarioFolder);
  // The campaign menu opened: no directions, fresh battles.
  void Reset() override;
  // The names from the level's "Description", else the hot-seat ones.
  std::string GetPlayerName() const;
  std::string GetAIName() const;
  // "Scenario folder\Level<difficulty>\".
  std::string LevelFolder(const std::string& scenarioFolder) const;

  // --- the scenario configuration --------------------------------------------------
  static std::string FindScenarioFile(const std::string& folder) { return ::FindScenarioFile(folder); }
  // Replaces the level configuration: a ".cfg" text (a file that does not
  // read gives a configuration without sections), the text of a ".dat"
  // stream (none when it does not read), none for any other path.
  void LoadScenarioConfig(const std::string& path);
  bool HasLevelConfig() const { return levelConfig_ != nullptr; }
  // The "[GameStart]" text of the level at the difficulty; empty, with the
  // reason in the problem, when the force points list no value for it.
  std::string BuildSetupText(std::string& problem) const;
  // The text the last LoadLevel started its game from.
  const std::string& GetSetupText() const { return setupText_; }
  // The level's "Debug Mode": no thinking panel while the computer plays,
  // and its turn can be looked at on the game screen.
  bool IsDebugMode() const { return skipThinkingPanel_; }
  void SetDebugMode(bool debug) { skipThinkingPanel_ = debug; }

  // --- the level's directions (single_player_directions.cpp) -----------------------
  // The send of the player's orders (deployment or a turn): the "Deploy"
  // lines of the current turn give their units, at this difficulty.
  void StartDeployment() override;
  // Once a frame: the dialogue whose button was pressed goes, and a
  // "Dialogue Text" line of the current turn opens the next.
  void DeploymentDialogue();
  // The box of a "Dialogue Text" line's fields over the screen on show.
  void BuildDialoguePanel(const std::vector<std::string>& fields);
  void RemoveDialogue();
  // The element of that name on the screen on show is pressed.
  bool IsDialogueOn(const std::string& name) const;
  // Past every line whose turn is not after the turn.
  void SkipDirections(int32_t turn);
  // The value of a "key = value" field: the key's first occurrence and then
  // the first "=" taken out, the rest trimmed on the left.
  static std::string GetKeyValue(const std::string& field, const std::string& key);
  // That value as a number, truncated toward zero (0 for no number).
  static int32_t GetKeyInteger(const std::string& field, const std::string& key);
  static int32_t TruncatedNumber(const std::string& text);
  // A text or a text reference of the "SinglePlayer" texts.
  static std::string Translate(const std::string& text);
  // The element lines of a direction's dialogue box, in the order they are
  // added; none when the fields cannot make a box.
  static std::vector<std::string> DialoguePanelLines(const std::vector<std::string>& fields);

  // The first line of directions that a level played from its start never
  // reaches, as their order holds it back: a line of another kind or
  // without its fields, one of turn 0 (the level starts at turn 1), or one
  // due before the line ahead of it (a deployment comes when the turn's
  // orders are sent, after its dialogues). -1 when every line is reached.
  static int32_t FirstBlockedDirection(const std::vector<std::string>& lines);
  // The lines of a "Directions" section's body, from the first.
  void SetDirections(const std::string& sectionBody);
  uint32_t GetDirectionIndex() const { return directionIndex_; }
  const std::vector<std::string>& GetDirections() const { return directions_; }

 private:
  // The first steps of a start and of a return: the level folder, the
  // computer's mission, the configuration and the debug switch.
  void PrepareLevel(const std::string& scenarioFolder);
  // A value of the level's "Description"; empty when absent.
  std::string DescriptionValue(const std::string& key) const;
  bool DescriptionBool(const std::string& key) const;
  std::string DirectionsText() const;
  std::string NameOr(const std::string& key, std::string fallback) const;
  bool Refuse(const std::string& why);
  // The mission's title in the player's language; its scenario folder
  // when it has none.
  std::string MissionName() const;
  // A level whose map lacks a file its start reads: false, the player told
  // which file of which mission to restore.
  bool RefuseMissingMapFile(const std::string& path);
  std::string StartFailureText(const std::string& reason) const override;
  // Whether a unit type of the game's data belongs to the race.
  static bool HasUnitsOfRace(const std::string& race);
  // A level whose files do not take up again: false, the player told why and
  // offered to start the level again.
  bool RefuseContinue(const std::string& scenarioFolder);
  // The turn shown to the player, by which the directions are timed.
  int32_t ViewedTurn() const;
  std::vector<std::string> DirectionFields(uint32_t index) const;
  // A direction line without the fields of its kind is passed over, and
  // the log says so.
  bool SkipIncomplete(const std::vector<std::string>& fields);
  void GiveDeployment(const std::vector<std::string>& fields);
  // The computer's turn with the debug switch on: the "S" key and the send
  // button turn the game screen to the orders rather than reaching it.
  bool IsDebugComputerTurn() const;
  void SkipComputerPlayback();

  int32_t difficulty_ = 1;
  uint32_t directionIndex_ = 0;
  std::vector<std::string> directions_;
  // Shared by the const lookups, which select its sections.
  std::unique_ptr<TConfigParser> levelConfig_;
  std::string setupText_;
  // The scenario folder of the level last prepared.
  std::string scenarioFolder_;
};
