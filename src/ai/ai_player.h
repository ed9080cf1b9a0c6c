// The computer opponent of the single-player missions. It plays side 1 as a
// person would: each computer turn it brings its unit records up to date,
// runs the mission's script for the turn, plans every free unit, turns the
// plans into orders through the battle session's order-giving operations
// after selecting the unit, and ends the turn with the game screen's keys.
// It never touches the world: what it does is recorded and replayable.
//
// The class is large; its sources follow its concerns:
//   ai_player.cpp          the turn driver, lookups and the progress display
//   ai_player_files.cpp    the mission files: scenario, routes, groups,
//                          "AI.dat", "Node.dat" and the map's point lists
//   ai_script.cpp          the script interpreter and its field checks
//   ai_commands.cpp        the script's command executors and the walks
//   ai_units.cpp           unit bookkeeping and the movement upkeep
//   ai_measures.cpp        tactical measures and firing positions
//   ai_aim.cpp             aim choice for splash weapons and missiles
//   ai_planner.cpp         the unit planner
//   ai_orders.cpp          the order assignment
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "ai/ai_group.h"
#include "ai/ai_unit_record.h"
#include "ai/first_name_index.h"
#include "app/vector3.h"
#include "session/player_controller.h"

class Combatant;
class TBattle;
class TBattleSession;
class TConfigParser;
class TDataStream;
class TGameObject;
class TNodeGraph;
class TPatrolRoute;
class TProgressBar;
class TSightingMemory;
class TText;
struct TSightingRecord;

// Where the opponent draws its chances. The game's one random source in
// play; tests put a scripted one in its place to pin a score.
class TAIRandomSource {
 public:
  virtual ~TAIRandomSource() = default;
  // Uniform in [0, n].
  virtual int32_t Int(int32_t n) = 0;
  // Uniform in [0, f).
  virtual float Float(float f) = 0;
  // The computer's turn begins: its draws start from a state that only the
  // turn decides, so that a level continued after the program was closed
  // plays on as it would have.
  virtual void StartTurn(int32_t /*turn*/) {}
};

// The game's random source (RandomInt and RandomFloat of the player input).
std::unique_ptr<TAIRandomSource> MakeGameRandomSource();

// Where the script's errors go: a message box in a window, the log when the
// program runs headless. Each text is the message with the rebuilt line.
using TAIErrorSink = std::function<void(const std::string& text)>;

// The value of a keyed script field ("key = value"): the key's first
// occurrence and then the first "=" taken out of a copy, the rest trimmed
// on the left.
std::string GetFieldValue(const std::string& field, const std::string& key);
// Text the script may use as a number: any finite value but 0, or exactly
// "0" or "0.0" (texts that are no number read as 0).
bool IsNumberText(const std::string& text);

class TAIPlayer : public TPlayerController {
 public:
  static constexpr const char* kStateFile = "AI.dat";
  static constexpr const char* kNodeFile = "Node.dat";
  // The computer's side and its enemy.
  static constexpr int32_t kOwnPlayer = 1;
  static constexpr int32_t kEnemyPlayer = 0;
  // The most orders one count field of the script may queue.
  static constexpr int32_t kMaxCommandCount = 100;
  // The most points a ".pts" list may hold.
  static constexpr int32_t kMaxPoints = 100000;
  // The most lines a section of the script may have; the rest are not read.
  // Each line is read anew every turn, and a unit that arrives looks at
  // every "Deploy" line: far more than any mission says.
  static constexpr int32_t kMaxSectionLines = 2048;
  // The most deployment places a seeker looks at: each costs a look from
  // every own unit once a turn, and a crafted areas file may hold thousands.
  static constexpr std::size_t kMaxDeploymentPlaces = 64;

  TAIPlayer();
  ~TAIPlayer() override;
  TAIPlayer(const TAIPlayer&) = delete;
  TAIPlayer& operator=(const TAIPlayer&) = delete;

  // --- the controller ---------------------------------------------------------------
  bool IsIdle(TBattleSession& /*battle*/) override { return false; }
  void Update(TBattleSession& battle) override { TakeTurn(battle); }

  // --- the turn driver (ai_player.cpp) ---------------------------------------------
  void TakeTurn(TBattleSession& battle);
  // 'D', 'S', the next turn's set-up pending, the state saved.
  void EndTurn();
  void SetProgress(float percent);
  bool IsGameModeBusy() const;
  // The mission's difficulty level: the current game mode's level number.
  int32_t GetDifficulty() const;
  // The first match, exact and case-sensitive; -1 when none.
  int32_t FindGroup(const std::string& name) const;
  int32_t FindUnitById(const std::string& scriptId) const;
  int32_t FindUnitRecord(int32_t objectId) const;
  // The battle of the whole game (the enemy's count and queued orders are
  // read there): the one set, else the game mode's where it computes the
  // game here, else the computer's own.
  const TBattle& GameBattle(const TBattle& battle) const;
  // For a computer playing outside a game mode (a benchmark, a tool); null
  // gives the game mode's back.
  void SetGameBattle(const TBattle* battle) { gameBattle_ = battle; }

  // --- the mission files (ai_player_files.cpp) -------------------------------------
  void LoadMission(const std::string& scenarioFile, const std::string& folder) override;
  void LoadScenarioConfig(const std::string& path);
  // The scenario configuration from its text.
  void SetScenarioText(const std::string& configText);
  void LoadPatrolRoutes();
  void LoadGroups();
  // "AI.dat" and "Node.dat" of the folder, then the map's point lists.
  // False when "AI.dat" cannot be read whole (the state is then fresh).
  bool LoadState() override;
  // False when a file could not be written.
  bool SaveState() const;
  void Clear();
  // The body of "AI.dat" of the stream's version; a damaged body leaves a
  // fresh state and answers false.
  bool ReadStateBody(TDataStream& stream, float version);
  void WriteStateBody(TDataStream& stream) const;
  // The map's ".pts" point lists; a damaged file gives two empty lists.
  bool LoadPointLists(const std::string& path);
  // The same from the file's stream: each list's count is checked against
  // the bytes left and kMaxPoints, and every point must be finite.
  bool ReadPointLists(TDataStream& stream);
  // The middle of the enemy's deployment areas from the map's areas file
  // (its first list), and the places a seeker looks at in them; none when
  // the file does not read.
  void LoadEnemyDeployment(const std::string& path);
  const std::optional<TVector3>& EnemyDeployment() const { return enemyDeployment_; }
  const std::vector<TVector3>& EnemyDeploymentPlaces() const { return enemyDeploymentPlaces_; }

  // --- the script (ai_script.cpp) --------------------------------------------------
  void RunInstructions(TBattleSession& battle);
  void ExecuteCommand(const std::vector<std::string>& fields, TBattleSession& battle);
  void ExecuteDeployLine(const std::vector<std::string>& fields, TBattleSession& battle);
  // The turn field checked, then whether it names the battle's turn.
  bool PassesTurnFilter(const std::string& field, const std::vector<std::string>& fields, const TBattle& battle);
  bool ParseTurnField(const std::string& field, const std::vector<std::string>& fields);
  bool ParseIdField(const std::string& field, const std::vector<std::string>& fields);
  bool ParsePositionField(const std::string& field, const std::vector<std::string>& fields);
  bool ParseSightingCode(const std::string& field, const std::vector<std::string>& fields);
  bool ParseCombatCode(const std::string& field, const std::vector<std::string>& fields);
  bool ParseNumberField(const std::string& field, const std::vector<std::string>& fields);
  bool ParseDifficultyField(const std::string& field, const std::vector<std::string>& fields);
  bool ParseUnitTypeField(const std::string& field, const std::vector<std::string>& fields,
                          const TBattle& battle);
  // A count field as the executors take it: truncated toward zero, at most
  // kMaxCommandCount (a larger one is reported as an invalid number).
  int32_t ParseCount(const std::string& field, const std::vector<std::string>& fields);
  // The message with the line rebuilt from its fields (" | " between them)
  // in place of its "%s"; the line is never read as a format.
  void ReportAIScriptError(const std::string& message, const std::vector<std::string>& fields);
  void SetErrorSink(TAIErrorSink sink) { errorSink_ = std::move(sink); }

  // --- the command executors (ai_commands.cpp) ------------------------------------
  void CmdMove(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle);
  void CmdPatrol(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle);
  void CmdSightingReaction(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle);
  void CmdCombatReaction(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle);
  void CmdDeactivate(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle);
  void CmdActivate(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle);
  void CmdFire(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle);
  void CmdOpportunityFire(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle);
  void CmdTerrainFire(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle);
  void CmdHold(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle);
  void CmdResupply(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle);
  void CmdLay(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle);
  void CmdEat(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle);
  void CmdExplode(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle);
  void CmdShieldOn(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle);
  void CmdShieldOff(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle);
  void CmdMoveObjective(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle);
  void CmdRelease(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle);
  // Out of every patrol route, then the state.
  void SetUnitState(int32_t record, int32_t state);
  void MoveAlongNodePath(int32_t unitId, const TVector3& target, TBattleSession& battle, bool direct);
  void StepTo(int32_t unitId, const TVector3& point, TBattleSession& battle);

  // --- unit bookkeeping and movement upkeep (ai_units.cpp) ---------------------------
  void UpdateUnitRecords(TBattleSession& battle);
  void SetUpUnit(const TGameObject& object, TBattleSession& battle);
  void ResetCommandedUnits();
  void ScanDoorsAndFields(TBattleSession& battle);
  void FollowPatrolRoutes(TBattleSession& battle);
  void ContinueObjectiveMoves(TBattleSession& battle);

  // --- tactical measures (ai_measures.cpp) -----------------------------------------
  bool HasClearLine(const TGameObject& unit, const TVector3& point, float raise, const TBattle& battle) const;
  bool IsLineOfFireClear(const TVector3& from, const TVector3& to, const TGameObject& shooter, int32_t targetId,
                         const TBattle& battle) const;
  bool AnyOwnUnitSees(const TVector3& point, const TBattle& battle) const;
  bool AnyOwnUnitWithin(const TVector3& point, float reach, const TBattle& battle) const;
  int32_t CountExploring(const TBattle& battle) const;
  int32_t CountAttackers(int32_t targetId, const TBattle& battle) const;
  bool OtherUnitHeadingTo(const TVector3& point, const Combatant& unit, const TBattle& battle) const;
  int32_t CountCoveringUnits(const TVector3& aimPoint, const TGameObject& target, const TBattle& battle) const;
  float Threat(const TVector3& point, const TBattle& battle) const;
  float RememberedDanger(const TVector3& point, const Combatant& unit, const TBattle& battle) const;
  float Support(const TVector3& point, const TBattle& battle) const;
  float NearestThreatDistance(const Combatant& unit, const TBattle& battle) const;
  void NudgeToFreePlace(TVector3& point, const Combatant& unit, const TBattle& battle) const;
  float ScoreFiringPosition(const TVector3& point, const Combatant& unit, const TSightingRecord& record,
                            const TBattle& battle);
  bool FindFiringPosition(const Combatant& unit, const TSightingRecord& record, TVector3& point,
                          const TBattle& battle);
  float ScoreRefuge(TVector3& point, const Combatant& unit, int32_t startNode, const TBattle& battle);
  void FindRetreatPoint(TVector3& point, const Combatant& unit, const TBattle& battle);

  // --- aim choice (ai_aim.cpp) -------------------------------------------------------
  int32_t ChooseAimObject(const Combatant& unit, const TVector3& firePoint, const TGameObject& target,
                          int32_t& expectedHitId, const TBattle& battle);
  float ScoreHit(const Combatant& unit, int32_t hitId, const TBattle& battle) const;
  // Where the unit's shot at the target, fired from firePoint, would go off,
  // flown ahead by the shot probe: the object it went off at, else for a
  // blast the terrain where it went off; null when it would hit nothing.
  const TGameObject* PredictHit(const Combatant& unit, const TVector3& firePoint, const TGameObject& target,
                                const TBattle& battle) const;
  int32_t AimBeyondTarget(const Combatant& unit, const TVector3& firePoint, const TGameObject& target,
                          int32_t& expectedHitId, const TBattle& battle) const;

  // --- the planner (ai_planner.cpp) --------------------------------------------------
  void PlanUnits(TBattleSession& battle);
  bool IsPlanStillValid(int32_t record, const TBattle& battle) const;
  // One record's plan: the candidates scored in their order, the best
  // written into the record when it beats what the record's plan keeps.
  void PlanUnit(int32_t record, const TBattle& battle);
  // The units sent somewhere in the last computer turn that stand where they
  // stood then, or are no nearer their plan's point along the way: their way
  // is barred, and the same orders would bar it again.
  void FindStuckUnits(const TBattle& battle);
  bool MadeHeadway(const Combatant& unit, const TVector3& from, const TBattle& battle) const;
  // Along the node graph, with the steps onto it and off it; none without a way.
  std::optional<float> WayLength(const TVector3& from, const TVector3& to, const Combatant& unit,
                                 const TBattle& battle) const;
  bool IsStuck(int32_t unitId) const { return stuckUnits_.count(unitId) > 0; }
  // Once a turn, from the turn and the whole game's scores: whether the free
  // armed units close in on the enemy (ai_scores::IsClosingIn).
  void CheckClosingIn(const TBattle& battle, const TBattle& gameBattle);
  bool IsClosingIn() const { return closingIn_; }

  // --- the order assignment (ai_orders.cpp) ----------------------------------------
  void AssignOrders(TBattleSession& battle);
  bool SidestepAfterShot(const Combatant& unit, const TGameObject& target, const TVector3& firePoint,
                         TBattleSession& battle);
  // One record's orders by its state.
  void AssignUnitOrders(TAIUnitRecord& record, Combatant& unit, TBattleSession& battle);

  // --- what the opponent holds -------------------------------------------------------
  TConfigParser* GetConfig() const { return config_.get(); }
  const std::string& GetFolder() const { return folder_; }
  bool IsStarted() const { return started_ != 0; }
  bool IsSetUpPending() const { return setUpPending_ != 0; }
  TAIUnitRecordList& Records() { return records_; }
  const TAIUnitRecordList& Records() const { return records_; }
  std::vector<std::unique_ptr<TPatrolRoute>>& Routes() { return routes_; }
  const std::vector<std::unique_ptr<TPatrolRoute>>& Routes() const { return routes_; }
  std::vector<std::unique_ptr<TAIGroup>>& Groups() { return groups_; }
  const std::vector<std::unique_ptr<TAIGroup>>& Groups() const { return groups_; }
  TNodeGraph& GetNodeGraph() const { return *nodeGraph_; }
  TSightingMemory& GetSightingMemory() const { return *sightingMemory_; }
  // The map's firing positions.
  const std::vector<std::unique_ptr<TVector3>>& FiringPoints() const { return firingPoints_; }
  std::vector<std::unique_ptr<TVector3>>& FiringPoints() { return firingPoints_; }
  TAIRandomSource& Random() const { return *random_; }
  void SetRandomSource(std::unique_ptr<TAIRandomSource> random) { random_ = std::move(random); }

 private:
  // Side 1's race for the mission, then the deployment screen.
  void StartMission(TBattleSession& battle);
  // The lines of a section, each split into its trimmed, non-empty fields;
  // at most kMaxSectionLines. Split once for each scenario configuration.
  const std::vector<std::vector<std::string>>& SectionLines(const std::string& section) const;
  // The map path of the "Description" section, without extension.
  std::string MissionMap() const;

  // --- the planner's candidates (ai_planner.cpp) --------------------------------------
  struct TPlanChoice;
  // The graph's nodes within reach of the point, in the graph's order.
  std::vector<int32_t> NodesWithinReach(const TVector3& from, float reach) const;
  void OfferExplore(const Combatant& unit, int32_t state, TPlanChoice& choice, const TBattle& battle);
  // Where a unit with nothing else to do goes to look for the enemy: where
  // it was last seen, else the place of the enemy's deployment areas
  // nearest it that no own unit sees (unseenDeployment_).
  std::optional<TVector3> SeekGoal(const TVector3& from) const;
  // The deployment places out of every own unit's sight, once a turn.
  void FindUnseenDeployment(const TBattle& battle);
  void OfferSeek(const Combatant& unit, TPlanChoice& choice, const TBattle& battle);
  // Where a unit closing in walks: the nearest remembered armed enemy, else
  // the seek's goal.
  std::optional<TVector3> CloseInGoal(const TVector3& from) const;
  void OfferCloseIn(const Combatant& unit, TPlanChoice& choice, const TBattle& battle);
  // An explore walk along the node graph towards the goal, if it has one
  // and the unit is not there yet.
  void OfferWalkTowards(const Combatant& unit, const std::optional<TVector3>& goal, float score, TPlanChoice& choice,
                        const TBattle& battle);
  // Whether the game is won by kills, where a store's fall scores nothing.
  static bool IsWonByKills(const TBattle& battle);
  // The last seen place is forgotten once an own unit has stood on it.
  void ForgetLookedAtPlace(const TBattle& battle);
  // Whether an armed enemy unit is remembered: a record's danger is its
  // weapon's, a store's none.
  bool RemembersArmedEnemy() const;
  // A store whose walls would only eat the rounds: the game is won by kills
  // and an armed enemy is known to be about.
  bool IsStoreNotWorthRounds(const TGameObject& target, const TBattle& battle) const;
  void OfferAttacks(const Combatant& unit, int32_t state, TPlanChoice& choice, const TBattle& battle);
  void OfferAttack(const Combatant& unit, int32_t state, const TSightingRecord& record, TPlanChoice& choice,
                   const TBattle& battle);
  void OfferRetreat(const Combatant& unit, TPlanChoice& choice, const TBattle& battle);
  void OfferHunts(const Combatant& unit, TPlanChoice& choice, const TBattle& battle);
  void OfferHunt(const Combatant& unit, const TSightingRecord& record, TPlanChoice& choice, const TBattle& battle);
  void OfferResupply(const Combatant& unit, TPlanChoice& choice, const TBattle& battle);
  void OfferHeal(const Combatant& unit, TPlanChoice& choice, const TBattle& battle);
  void OfferEatCorpse(const Combatant& unit, TPlanChoice& choice, const TBattle& battle);
  void OfferLayEgg(Combatant& unit, TPlanChoice& choice, const TBattle& battle);
  void CommitPlan(TAIUnitRecord& record, const TPlanChoice& choice, float keep);
  // Threat and remembered danger over a node path's second to fourth points.
  float PathSum(const std::vector<TVector3>& path, const Combatant& unit, const TBattle& battle) const;
  // The node path from the node nearest the first point to the node nearest
  // the second, for the unit's movement class; empty when there is none.
  bool FindNodePath(const TVector3& from, const TVector3& to, const Combatant& unit, const TBattle& battle,
                    std::vector<TVector3>& path) const;

  // --- the orders of each state (ai_orders.cpp) ---------------------------------------
  // Selects the unit, then its sighting and combat rules.
  void GiveRules(const Combatant& unit, const std::string& sighting, const std::string& combat,
                 TBattleSession& battle);
  void GiveStandardRules(const Combatant& unit, TBattleSession& battle);
  // State 0, then the standing assignment of the script, if any.
  static void FinishPlan(TAIUnitRecord& record);
  void OrderExplore(TAIUnitRecord& record, const Combatant& unit, TBattleSession& battle);
  void OrderAttack(TAIUnitRecord& record, const Combatant& unit, TBattleSession& battle);
  void OrderShots(const Combatant& unit, const TGameObject& target, const TVector3& firePoint,
                  TBattleSession& battle);
  void OrderCloseCombat(const Combatant& unit, const TGameObject& target, TBattleSession& battle);
  void OrderRetreat(TAIUnitRecord& record, const Combatant& unit, TBattleSession& battle);
  void OrderHunt(TAIUnitRecord& record, const Combatant& unit, TBattleSession& battle);
  // Orders of a walk to the record's point, then one action on the target.
  void OrderWalkAndAct(TAIUnitRecord& record, const Combatant& unit, TBattleSession& battle);
  // A psychic or warp unit's two blasts at the point; false for other units.
  bool OrderPsychicOrWarpBlasts(const Combatant& unit, const TVector3& point, TBattleSession& battle);
  // Out to the side point when the unit fits there, a shot at the target
  // from there, and back to the firing point; false when it does not fit.
  bool TrySidestep(const Combatant& unit, const TVector3& side, const TVector3& firePoint, const TGameObject& target,
                   TBattleSession& battle);

  std::unique_ptr<TConfigParser> config_;
  std::string folder_;
  // Where each unit given move orders in this computer turn stood then;
  // a step shorter than this does not count as one.
  static constexpr float kLeastWalk = 0.5f;
  std::map<int32_t, TVector3> sentFrom_;
  std::unordered_set<int32_t> stuckUnits_;
  uint8_t started_ = 0;
  uint8_t setUpPending_ = 1;
  TAIUnitRecordList records_;
  std::vector<std::unique_ptr<TPatrolRoute>> routes_;
  std::unique_ptr<TNodeGraph> nodeGraph_;
  std::vector<std::unique_ptr<TAIGroup>> groups_;
  std::unique_ptr<TSightingMemory> sightingMemory_;
  // The firing positions of the map's points file, which the attack
  // planner scores; the file's second list is read only to check it.
  std::vector<std::unique_ptr<TVector3>> firingPoints_;
  std::unique_ptr<TProgressBar> progressBar_;
  std::unique_ptr<TText> progressText_;
  bool endGame_ = false;
  bool closingIn_ = false;
  // The middle of the enemy's (side 0's) deployment areas on the mission's
  // map, where a passive enemy is found; none when the map has no areas.
  std::optional<TVector3> enemyDeployment_;
  // The middle, and each area's middle and corners a square inside it: a
  // force that waits in a corner of a wide area is found there.
  std::vector<TVector3> enemyDeploymentPlaces_;
  std::vector<TVector3> unseenDeployment_;
  std::unique_ptr<TAIRandomSource> random_;
  TAIErrorSink errorSink_;
  const TBattle* gameBattle_ = nullptr;
  // The error texts told in the current turn.
  std::unordered_set<std::string> reportedErrors_;
  // The units the script's deployment lines have landed in the current turn.
  int32_t scriptDeployments_ = 0;
  // The configuration's sections as SectionLines gives them, by name.
  mutable std::map<std::string, std::vector<std::vector<std::string>>> sectionLines_;
  mutable TFirstNameIndex<TAIGroup> groupIndex_;
  mutable TFirstNameIndex<TAIUnitRecord> recordIndex_;
};
