// The player's side of one game. The session reads the turn files the
// server sent into its battle, plays turns back, lets the player give orders
// to the selected unit and writes, saves or mails the orders file. It keeps
// its own files (gamestate copies, the events of the game so far, orders) in
// the game folder "Games/<game id>/".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/vector3.h"
#include "session/battle.h"

class Combatant;
class TInterfaceCursor;
enum class TUnfiredReason : int32_t;
class TReactionSettings;
struct TVisualPreload;
class TDataStream;
class TGameRecord;
class TGameObject;
class TOrder;
struct TEventFactoryContext;
struct TOrdersSentMark;
struct TRequestRefusal;

class TBattleSession : public TBattle {
 public:
  static constexpr const char* kGamesFolder = "Games\\";
  static constexpr const char* kFirstTurnTag = "General Information";
  static constexpr const char* kNextTurnTag = "Events";
  static constexpr const char* kChallengeFile = "DVX Game Request.dvx";

  // A session for the player index (0 or 1): the simulator in playback, the
  // record carrying the player's number and account strings.
  explicit TBattleSession(int32_t player);
  ~TBattleSession() override;

  // Draws the battle; until the display exists there is nothing to draw.
  void Update() override;

  // --- names and folders -------------------------------------------------------
  int32_t GetPlayerNumber() const;
  // Games folder + battle name + "\".
  std::string GameFolder() const;
  std::string OrdersFolder() const;
  // "_G" + battle name + "_T" + the clock's turn + ".dvx".
  std::string TurnFileName() const;
  std::string TurnFileNameFor(int32_t turn) const;
  // False when a folder could not be made.
  bool CreateFolders() const;

  // --- selection and the tutorial's order filter ----------------------------------
  bool HasSelectedUnit() const;
  bool SelectedUnitHasCloseCombatWeapon() const;
  // A unit, else an ammunition dump, else an egg of the player with the id;
  // the first found is selected and the two other selections are cleared.
  bool SelectById(int32_t id);
  // The same for the first of the player's objects at the point (a unit,
  // else an ammunition dump, else an egg); nothing changes when the player
  // has none there.
  bool SelectAtPoint(const TVector3& point);
  void ClearSelection();
  void RefreshObjectVisuals();
  // What a lesson asks of an order beyond its name and fields: where it
  // ends, whether its shot reaches.
  using TOrderCheck = std::function<bool(const TOrder&)>;
  void SetOrderFilter(std::vector<std::string> filter, TOrderCheck check = nullptr) {
    orderFilter_ = std::move(filter);
    orderCheck_ = std::move(check);
  }
  void ClearOrderFilter() {
    orderFilter_.clear();
    orderCheck_ = nullptr;
  }
  const std::vector<std::string>& GetOrderFilter() const { return orderFilter_; }
  // The tutorial's test of a new order: an empty filter lets every order by.
  bool PassesOrderFilter(const TOrder& order) const;

  // --- playback and the turn's set-up ----------------------------------------------
  void ReplayTurn(int32_t turn);
  void ReplayLatestTurn();
  void RewindToNextTurn();
  // The orders phase of the next turn: the player's orders are tried out in
  // simulating mode.
  void PrepareNextTurn();
  // The local run of the whole turn to its end; its state is stored and the
  // orders phase of the next turn prepared. A turn already run only has its
  // orders phase prepared again.
  void PlayClientTurn();
  // The same run and store while the playback of the received turn stands
  // at its end: the next turn's file opens on this machine whether or not
  // the player turns to the orders. The playback stays at its end.
  void StoreTurnEnd();
  // Whether the playback of the received turn has run to its end.
  bool IsPlaybackAtItsEnd() const;
  // Whether the session stands on the orders phase of the turn after the
  // received one (the turn its orders file orders).
  bool IsOnOrdersTurn() const;
  // Ends the playback of the received turn where it stands, as the way to
  // the orders does; nothing changes on the orders phase.
  void StandOnOrdersTurn();

  // --- order giving ------------------------------------------------------------
  bool CancelSelectedOrders();
  bool GiveHoldOrder();
  bool GiveLayEggOrder();
  bool GiveCommitSuicideOrder();
  bool GiveToggleShieldOrder(bool activate);
  bool GiveEatOrder();
  bool GiveActivateOrder(const TVector3& target);
  bool GivePsychicAttackOrder(const TVector3& target);
  bool GivePsychicOrder(const TVector3& target);
  bool GiveWarpAttackOrder(const TVector3& point);
  bool GiveNewWarpAttackOrder(const TVector3& point);
  bool GiveAttackOrder(int32_t targetId, const std::optional<TVector3>& path = std::nullopt);
  bool GiveAttackPositionOrder(const TVector3& point);
  bool GiveOpportunityAttackOrder(const TVector3& point);
  // How the selected unit attacks an object: a splatter bursts beside it, a
  // unit of claws or fists strikes it, a gun fires at it; none when the unit
  // has no way to attack (or none is selected).
  enum class TAttackWay : int32_t { kNone, kBurst, kStrike, kFire };
  TAttackWay SelectedAttackWay() const;
  // What an attack at the point or an opportunity attack there falls on for
  // a selected unit without a ranged weapon: the unit at the point (only for
  // an opportunity attack), else the map's top object there; null when there
  // is none, or when the unit fires at the point itself.
  const TGameObject* AttackedInsteadOfPoint(const TVector3& point, bool opportunity) const;
  bool GiveChaseOrder(int32_t targetId);
  bool GiveFollowOrder(int32_t targetId);
  bool GiveResupplyOrder(int32_t targetId);
  bool GiveMovementOrder(const TVector3& point);
  bool GiveDeployOrder(const std::string& unitType, const TVector3& point);
  bool GiveSightingRulesOrder(const std::string& code);
  bool GiveCombatRulesOrder(const std::string& policy);
  // A new rule replaces the earlier rule of its kind back to the last order
  // that stops the walk (a move): a rule given before a move stays, for it
  // holds on the way there. Returns the stopping order's value; 0 when the
  // walk reached an earlier rule or the chain's start.
  int32_t FindUnitOrder(const TOrder& rule);

  // --- the selected unit's reactions and status texts -----------------------------
  // What the reactions hold for the selected unit now.
  bool SelectedHasSightingCode(const std::string& code) const;
  bool SelectedHasCombatPolicy(const std::string& name) const;
  // The setting in force for the selected unit: the last Rules order of
  // that kind that the player gave it, else what its reactions hold, else
  // its type's. So the panel's switches show a choice as soon as it is
  // made, and a unit that has no reaction entry yet shows what it will act
  // on. Empty without a selected unit.
  std::string SelectedSightingCodeInForce() const;
  std::string SelectedCombatPolicyInForce() const;
  bool SelectedSightingCodeIs(const std::string& code) const;
  bool SelectedCombatPolicyIs(const std::string& name) const;
  int32_t SelectedCombatReactionCode() const;
  int32_t SelectedSightingReactionCode() const;
  int32_t SelectedObjectTypeIndex() const;
  std::string SelectedHealthText() const;
  std::string SelectedTypeText() const;

  // --- the orders file -----------------------------------------------------------
  // "orders" + player digit + TurnFileName() in the orders folder.
  std::string OrdersFileName() const;
  bool WriteOrders(TDataStream& stream, TRequestRefusal* refusal = nullptr) const;
  // Ends the orders phase, then mails (send) or saves the orders file.
  bool FinishOrders(bool send);
  bool SendOrders();
  bool SaveOrders();
  bool ChallengeSend(const TGameRecord& record);
  bool ChallengeSave(const TGameRecord& record);
  bool HaveOrdersBeenSent() const { return ordersSent_; }
  // Whether the last send stored the orders file (the sent flag is set
  // even when it did not).
  bool HaveOrdersBeenSaved() const { return ordersSaved_; }
  // Whether the last send mailed the orders but could not write their mark:
  // the player was told so, and is not told they were plainly sent.
  bool WereOrdersMailedUnmarked() const { return mailedUnmarked_; }
  // A send whose file could not be stored is taken back: the orders stay
  // given, to be sent again.
  void TakeBackUnstoredSend() {
    if (!ordersSaved_) ordersSent_ = false;
  }
  // The orders a session of this side gave before it was made again (a
  // turn that could not be computed from them), as the order list writes
  // them: they are given again once the received turn is run to its end,
  // for they belong to the turn after it.
  void GiveAgainAfterTurn(std::unique_ptr<TDataStream> orders);

  // --- turn files ---------------------------------------------------------------
  // True for a first-turn file; false for a results file and for every
  // failure (see GetFailure).
  bool LoadTurnFile(const std::string& fileName);
  bool ReadTurnHeader(TDataStream& stream);
  // In a game by e-mail the game folder keeps a copy of the last turn file
  // played here: it names the side this machine plays, and the game goes
  // on from it.
  std::string KeptTurnFileName() const;
  // The side played in the game folder: the kept turn file's, else the one
  // the orders saved there are for; -1 when nothing there tells.
  int32_t SideOfGameFolder() const;
  bool ProcessFirstTurn(TDataStream& stream);
  bool ProcessNextTurn(TDataStream& stream);
  bool ReadFirstTurnBody(TDataStream& stream);
  bool SaveGameState();
  bool LoadGameState(int32_t turn);
  std::string GameStateFileName(int32_t turn) const;
  std::string EventsFileName() const;
  bool OpenEvents();
  bool SaveTurnEvents();
  // Why the last load failed; empty when it did not. A failure that the
  // program cannot go on from (a missing file of its own) also asks the
  // game to quit with a non-zero status.
  const std::string& GetFailure() const { return failure_; }
  // Whether the failure was already shown to the player (a message box, or
  // standard error headless).
  bool IsFailureShown() const { return failureShown_; }

  // --- rebuilding a game from its turn files -------------------------------------
  // Saves the files of a packed game (the stream placed after its header) in
  // the games folder and rebuilds the game they belong to. True when the
  // game has no played turn yet; false for a later turn and for a failure.
  // A packed game with any name that is no stored turn file is refused
  // whole: nothing of it is saved.
  bool UnpackGame(TDataStream& stream);
  // Rebuilds the first game, by name ignoring case, whose stored turn files
  // lie in the games folder; false when there is none.
  bool RebuildGames();
  // Rebuilds the game from its stored turn files. Turn 00 is read before the
  // game folder is emptied, and the turn files are deleted only once the
  // whole game is rebuilt. False, with nothing deleted, when turn 00 is
  // missing or a file does not read.
  bool RebuildGame(const std::string& gameId);
  // "buildgame" + game id: rebuilds from the local server code's results
  // files. True when the game has no played turn yet.
  bool BuildGame(const std::string& fileName);
  // The screen the session's last rebuild or load asked for; empty for none.
  const std::string& GetRequestedScreen() const { return requestedScreen_; }

  // --- command targets of the battle screens -----------------------------------------
  // This player's name, text @322, the opponent's name.
  std::string PlayerText() const;
  // What the screen that hands this seat over tells: that the seat is to
  // see the last turn and give orders, or, once the battle is over, only
  // how it ended.
  std::string HandOverText() const;
  // @324 while the game is undecided, else @323 and the winner's name.
  std::string ResultText() const;
  // The end reason's text; where the defeated force could no longer fight
  // because its units were out of rounds, a text that says so.
  std::string ReasonText() const;
  // Which of this player's units are out of rounds and, where the player
  // has a supplier (a unit that resupplies, an ammunition dump), where to
  // take rounds; empty while no unit is out.
  std::string RoundsWarningText() const;
  // At the landing: when this player's units fire rounds that only a
  // supplier refills and none is placed (no unit that resupplies, no
  // ammunition dump), that the rounds spent cannot be refilled, and which
  // of the race's types would refill them; empty otherwise.
  std::string LandingResupplyText() const;
  // One line for each of this player's ordered attacks that the turn played
  // so far left unfired, with its reason: "<unit> did not fire: <reason>".
  std::string UnfiredAttacksText() const;
  // The reason's text of the language.
  static std::string UnfiredReasonText(TUnfiredReason reason);
  // A selected queen's food value; empty otherwise.
  std::string FoodText() const;
  // @325 (grey race) or @326 when the selected unit's weapon is spent;
  // empty for a weapon that carries no ammunition at all.
  std::string OutOfAmmoText() const;
  std::string GetMapName() const;
  std::string GetPlayerName() const;
  std::string GetPrimaryEmail() const;
  std::string GetPassword() const;
  // The selected unit's reaction record for a command to change; null
  // without a selection.
  TReactionSettings* SetSighting() const;
  TReactionSettings* SetCombat() const;
  bool CanLayEgg() const;
  bool CanCommitSuicide() const;
  bool HasShield() const;
  bool CanEat() const;
  // Selects this player's next unit (direction above 0) or previous one and
  // centres the view on it; false when the player has no unit.
  bool NextUnit(int32_t direction) { return NextUnitWhere(direction, nullptr); }
  // The same, passing over the units the test does not take.
  bool NextUnitWhere(int32_t direction, const std::function<bool(const Combatant&)>& takes);
  // Zooms by the step, keeping the map point under the cursor where it is
  // on the screen. 0.
  int32_t Scale(float zoom) const;
  void ToggleWallView() const;
  // Stores the concession; a conceded mail game goes to the orders screen
  // (the concession travels with the orders), any other back to its first
  // screen.
  void Concede(bool concede);
  void SetGamesFolderName(const std::string& folder);
  // Asks the visual library to load the terrain visuals and both players'
  // unit visuals; returns the requests made, in order.
  std::vector<TVisualPreload> CreateTerrainVisuals() const;

  // --- state --------------------------------------------------------------------
  int32_t GetTurn() const { return turn_; }
  bool IsTurnCommitted() const { return turnCommitted_; }
  TGameRecord& GetGameRecord() const { return *record_; }
  // The map cursor; null when the session was made without a map view.
  TInterfaceCursor* GetCursor() const { return cursor_.get(); }

 private:
  // The rest of the received turn run at the client's step, its end state
  // stored (gamestate copy of the next turn, events file); the clock then
  // stands on the next turn.
  void RunTurnToItsEnd();
  // Offers a built order to the tutorial's filter and adds it when it
  // passes; false (the order deleted) otherwise.
  bool AddOrder(std::unique_ptr<TOrder> order);
  bool AddRulesOrder(const std::string& kind, const std::string& value);
  // An order's button pressed with no unit selected to take the order: a
  // lesson that holds the orders tells the player why nothing happened.
  // Always false.
  bool RefuseWithoutUnit(std::string_view name, std::string_view value = {}) const;
  Combatant* Selected() const;
  int32_t SelectedId() const;
  bool SelectedIsRanged() const;
  // Outside the mail game each player's files carry the player's digit.
  std::string PlayerDigitOutsideMail() const;
  bool Fail(const std::string& message, bool fatal);
  // A challenge whose request could not be built (a value that cannot stand
  // on its line): told to the player, nothing written or mailed.
  bool RefuseChallenge(const TRequestRefusal& refusal);
  bool FailToAttach(const std::string& fileName);
  bool PutBackMailedOrders(const std::string& fileName, const std::vector<uint8_t>& bytes);
  // Before other orders are written over a mailed set: false, told, when a
  // mark of an older program could not be made to name that set.
  bool MayWriteOverMailedOrders(const std::string& fileName);
  // A fatal failure shown to the player at once.
  bool FailShown(const std::string& message);
  TEventFactoryContext EventContext() const;
  void ApplyGameDataText(const std::string& text);
  struct TRebuildSource;
  bool OpenRebuildFile(const TRebuildSource& source, int32_t turn, TDataStream& stream, const char* tag);
  // Reads turn 0 and every later turn file up to the first gap, replaying
  // each; `turnsRead` counts the files read.
  bool ReplayTurnFiles(const TRebuildSource& source, int32_t& turnsRead);
  void RequestScreen(const std::string& screen);
  // A turn file for the side that another player plays is refused before
  // anything of the game folder changes.
  bool RefuseOtherPlayersTurn(const std::string& fileName);
  // A later turn of a game whose turns before it were never opened here
  // cannot follow on from them: refused before the game folder is made.
  bool RefuseTurnWithoutItsStart(const std::string& fileName);
  // Refuses the file being opened: its turn was played here before. Says
  // which file and game, the newest turn of the game here, and whether that
  // game is over or another of the same name.
  bool RefusePlayedTurn();
  void KeepTurnFile(const std::string& fileName);
  void GiveOrdersAgain();

  bool ordersSent_ = false;
  // The turn file read last names this account as the opponent of its
  // player.
  bool forOpponentOfAccount_ = false;
  // The file opened is the game folder's kept copy: the game is taken up
  // again where it stood, its first turn too.
  bool openingKeptTurn_ = false;
  // The turn file being opened, as the player is told of it.
  std::string openingFile_;
  bool ordersSaved_ = false;
  bool mailedUnmarked_ = false;
  std::unique_ptr<TDataStream> stateStream_;
  std::unique_ptr<TDataStream> ordersToGiveAgain_;
  int32_t turn_ = 0;
  int32_t loadedGameStateTurn_ = -1;
  std::unique_ptr<TGameRecord> record_;
  bool turnCommitted_ = false;
  // The scores as the run of the turn left them: a replay of the turn sets
  // the record's scores back with the turn's events, and the orders of the
  // next turn start from the end of the turn, wherever the replay stood.
  std::vector<float> turnEndScores_;
  std::vector<std::string> orderFilter_;
  TOrderCheck orderCheck_;
  std::string gamesFolder_ = kGamesFolder;
  std::string failure_;
  bool failureShown_ = false;
  std::string requestedScreen_;
  // The side an end reason says could no longer fight; -1 for other reasons.
  int32_t SideThatCouldNotFight(int32_t reason) const;
  // The foot of the unit, ammunition dump or egg whose picture the map view
  // drew front-most over the view pixel.
  std::optional<TVector3> FrontPictureFoot(int32_t x, int32_t y);

  std::unique_ptr<TInterfaceCursor> cursor_;
  // The record's map name and the name shown for it: the info line asks
  // every frame, and the map folder is read only when the name changes.
  mutable std::string shownMapOf_;
  mutable std::string shownMap_;
};

// The copy of the last turn file received for a game by e-mail, in its game
// folder (which ends in a separator).
std::string KeptTurnFilePath(const std::string& gameFolder, const std::string& game);

// The value shown: v rounded up to a whole number, a fraction of 0.0001 or
// less counting as none.
std::string CeilToText(float value);
