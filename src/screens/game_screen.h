// The battle screen: a received turn is played back on it, the player gives
// the next turn's orders to his units, may try them out, and finishes the
// turn. The screen's mode (results playback, orders, test orders) changes
// through its commands and takes effect on the next Think, which sets the
// battle's clock and simulator up for it and carries out the switch to the
// screen that follows a finished turn or a game that is over.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screens/map_view_screen.h"

class Combatant;
class TBattleSession;
class TCompoundVisual;
class TGameObject;
class TObjectRef;
class TShotPreview;
class TOrderList;
class TText;
class TWorld;
enum class TUnfiredReason : int32_t;

// The shots a unit's orders fire against its rounds: how many it is
// ordered, how many find rounds, and whether one more would.
struct TShotsOrdered {
  int32_t ordered = 0;
  int32_t withRounds = 0;
  bool nextHasRounds = true;
};

class TGameScreen : public TMapViewScreen {
 public:
  static constexpr std::string_view kTypeName = "TGameScreen";
  static const char* const kScreenName;
  // The name of the finish confirmation while it is part of the screen.
  static const char* const kConfirmationName;
  // The line of help above the panel, by its element name (a lesson keeps
  // its notes off it).
  static constexpr const char* kHintLineName = "HintLine";
  // The line above it that holds the start of a help too long for one.
  static constexpr const char* kHintAboveName = "HintLineAbove";

  enum TMode : int32_t { kResults = 0, kOrders = 1, kTestOrders = 2 };
  enum TFireMode : int32_t { kFireDirect = 0, kFireTerrain = 1, kFireOpportunity = 2 };
  // Vision checking gathers one highlight set over this many frames.
  static constexpr int32_t kVisionSteps = 5;
  // The height of an aim point that means there is nothing to aim at.
  static constexpr float kNoAimHeight = -100.0f;
  // The last moment of the turn that ended the battle stays this long
  // before the game-over screen follows.
  static constexpr double kEndingHoldSeconds = 2.0;
  // The keys the screen reads itself: D lets the selected unit go, tab
  // selects the next unit, B redraws the units. Held at a click, control
  // aims at the point rather than at what stands there, shift attacks the
  // terrain and space sets an opportunity attack.
  static constexpr const char* kLetGoKey = "D";
  static constexpr const char* kNextUnitKey = "tab";
  static constexpr const char* kRedrawKey = "B";
  static constexpr const char* kAtPointKey = "control";
  static constexpr const char* kTerrainKey = "shift";
  static constexpr const char* kOpportunityKey = "space";
  // Under the finish confirmation: yes.
  static constexpr const char* kConfirmKey = "return";

  // Starts in results playback with the change pending, so that the first
  // Think rewinds the battle to the start of the received turn.
  TGameScreen();
  ~TGameScreen() override;

  std::string_view GetTypeName() const override { return kTypeName; }
  void Draw() override;
  void Update() override;
  void HandleKeys() override;
  void Think() override;
  void OnShown() override;
  // The battle is set to its turn by the screen's first think: until then
  // a frame would show no turn, the view off the player's units and every
  // button, and on a large map for a while.
  bool IsReadyToDraw() const override { return thought_; }

  // The computer opponent reads it to know when its orders may be given.
  int32_t GetMode() const { return mode_; }
  // Runs the rest of the received turn at once (the first time) and sets
  // the battle at the start of the orders turn.
  void FinishTurnPlayback();
  // The two answers of the finish confirmation.
  void ConfirmFinish();
  void CancelFinish();
  // Escape or the panel's menu button: the player may leave the battle (the
  // game stays as it stood at the start of the turn) or concede it; each
  // asks first.
  void GameMenu();

  // --- playback ------------------------------------------------------------------
  void FirstTurn();
  void LastTurn();
  int32_t AdjustTurn(int32_t delta);
  bool NoPlayBack() const { return mode_ == kOrders; }
  bool NoTurnBack() const { return mode_ != kResults; }
  void SetPaused();
  bool GetPaused() const;
  void SetPlay();
  bool GetPlay() const;
  void SetHalfPlay();
  bool GetHalfPlay() const;
  void SetQuarterPlay();
  bool GetQuarterPlay() const;

  // --- the screen's mode -------------------------------------------------------------
  void SetResults();
  void SetOrders();
  // Before the screen's first think: it starts at the orders instead of
  // the playback; later as SetOrders.
  void OpenAtOrders();
  void SetTestOrders();
  bool GetResults() const { return mode_ == kResults; }
  bool GetOrders() const { return mode_ == kOrders; }
  bool GetTestOrders() const { return mode_ == kTestOrders; }
  void SendOrders();
  // Whether the seated side's player is asked before the turn is finished.
  static bool SeatAsksBeforeFinishing();

  // --- orders that need no place on the map -----------------------------------------
  void Hold();
  void LayEgg();
  void CommitSuicide();
  void Eat();
  void Undo();
  int32_t Shield(const std::string& onOff);
  int32_t WarpMode(const std::string& onOff);
  int32_t SetSightingReaction(const std::string& code);
  int32_t SetCombatReaction(const std::string& policy);

  // --- fire mode, vision checking, warp ----------------------------------------------
  int32_t SetFireMode(const std::string& name);
  bool GetFireMode(const std::string& name) const;
  void ToggleVisionChecking() { visionChecking_ = !visionChecking_; }
  bool CanTurnWarpOn() const;
  bool CanTurnWarpOff() const;
  // Every highlight of vision checking goes, and the gathering starts over.
  void ResetVisionHighlights();

  // --- the mouse: selection and orders -------------------------------------------------
  // Where the selected unit's planned orders leave it: the last point of a
  // closing warp attack, else the end of its chain, else where it stands.
  TVector3 GetOrdersEndPoint() const;
  // What a right release on the map gives the selected unit, read as the
  // release reads it: what lies under the cursor, the keys held, the fire
  // mode, the warp mode and the reach of the weapon from where the unit's
  // orders end. The release gives it and the help line tells it.
  struct TRightClick {
    enum TKind : int32_t {
      kNothing, kResupply, kFollow, kAttack, kAttackTerrain, kAttackPosition, kOpportunity,
      kPsychic, kPsychicAttack, kNewWarpAttack, kWarpAttack,
    };
    TKind kind = kNothing;
    // The friend, the target or the terrain object; null for an order at a
    // place.
    TGameObject* object = nullptr;
    // Where an order at a place is given.
    TVector3 point;
    // An attack on the ground strikes where the cursor is, off the tile's
    // middle.
    std::optional<TVector3> offset;
    // Why a click that gives nothing gives nothing, with a unit selected.
    enum TRefusal : int32_t { kNotRefused, kOutOfReach, kNothingToAttack, kNoWeapon, kOffTheMap };
    TRefusal refusal = kNotRefused;
  };
  TRightClick PlanRightClick() const;

  // --- state ---------------------------------------------------------------------------
  int32_t GetFireModeValue() const { return fireMode_; }
  bool IsModeChangePending() const { return modeChangePending_; }
  bool IsFinishPending() const { return finishPending_; }
  bool IsGameOverPending() const { return gameOverPending_; }
  // The turn that ended the battle is being played back.
  bool IsShowingEnding() const { return showingEnding_; }
  bool IsWarpMode() const { return warpMode_; }
  bool IsVisionChecking() const { return visionChecking_; }
  int32_t GetVisionStep() const { return visionStep_; }
  std::size_t ShownHighlightCount() const { return shownHighlights_.size(); }
  const TText& GetSelectedName() const { return *selectedName_; }
  const TText& GetHoverName() const { return *hoverName_; }
  // The line of help above the panel: the tooltip of the button under the
  // mouse, else what a click on the map does there.
  const TText& GetHintLine() const { return *hintLine_; }
  // The start of a help too long for that line, on the line above it;
  // empty while the help fits one line.
  const TText& GetHintAbove() const { return *hintAbove_; }
  // The help as the two lines show it, read as one.
  std::string GetShownHint() const;
  bool IsPressOnGround() const { return pressOnGround_; }
  bool IsRightHeld() const { return rightHeld_; }

  // --- the shot preview, the hit chance and the finish confirmation --------------------
  // (game_screen_preview.cpp)
  // The dialogue that asks whether the turn is finished; shown once.
  void ShowFinishConfirmation();
  bool IsConfirmationShown() const { return dialogueShown_; }
  // The shot drawn last; null when none is shown.
  const TShotPreview* GetShotPreview() const { return preview_.get(); }
  // The markers that show it; 0 without the visuals to draw them.
  int32_t GetPreviewMarkerCount() const;
  // A lobbed throw's flights at its spread's two edges, drawn beside the
  // shot; empty when none are shown.
  const std::vector<std::unique_ptr<TShotPreview>>& GetSpreadEdges() const { return previewEdges_; }
  // The fainter markers that show them.
  int32_t GetEdgeMarkerCount() const;
  // The markers that draw the selected unit's placed lobbed attacks along
  // their courses; 0 without the visuals to draw them.
  int32_t GetCourseMarkerCount() const;
  // The object the shown shot hits first; null when none.
  TGameObject* GetPreviewHit() const;
  // The label drawn in the last frame; empty when none was.
  const std::string& GetHitChanceText() const { return hitChanceText_; }
  // The marks over the player's units out of rounds drawn in the last frame.
  int32_t GetRoundsMarkCount() const;
  // The unit's orders, shot by shot from its rounds now: a resupply among
  // them fills the magazine. A unit whose rounds recover, or whose weapon
  // takes none, counts no shot.
  static TShotsOrdered CountShotsOrdered(const TOrderList& orders, const Combatant& unit);
  // (game_screen_walks.cpp)
  // Where the selected unit stops when the turn ends, in orders mode while
  // its planned walk runs past the turn's end; none otherwise.
  std::optional<TVector3> TurnEndStop() const;
  // The marks of that place drawn in the last frame; 0 without the visuals.
  int32_t GetTurnEndMarkCount() const;
  // The marks under what the selected unit sees, drawn in the last frame.
  int32_t GetSeenMarkCount() const;

 private:
  using TRefList = std::vector<std::unique_ptr<TObjectRef>>;

  std::vector<std::string> OwnKeys() const override;

  // The mode asked for; nothing while another change is pending. A game
  // that is over leads to its own screen instead.
  void RequestMode(int32_t mode, bool refusedWhenOver);
  // The start of the mode set last: the battle's clock and simulator.
  void StartMode();
  // The tested turn from its start again, at the pace it was played.
  static void RestartTest(TBattleSession& session);
  void KeepStillPicture();
  // After the finish or the end of the game: the turn is closed once, and
  // the screen that follows is asked for on every frame until it shows.
  void Leave();
  std::string FinishTurn();
  // In orders mode the order is given, and one the unit refuses for the
  // orders it has in a turn is told as a click's is; during playback the
  // first press only switches to orders, when a unit is selected.
  void OrderCommand(bool (TBattleSession::*give)());
  template <class Give>
  void GiveOrder(Give give);
  void StepVisionHighlights();
  void ShowHoverName();
  void AskConcession();
  static void Concede();
  void ShowSelectedName();
  static void PlaceUnderUnit(TText& name, const Combatant& unit);
  // The view on the middle of the player's living units; false when he has
  // none on the map.
  bool CentreOnOwnForce();
  void CentreOnForceOnceThere();
  // (game_screen_hints.cpp)
  void ShowHint();
  // What a left and a right click on the map would do now, the key held
  // named (Ctrl, Shift or Space); empty when a click there does nothing.
  std::string ClickHint() const;
  // Why the right click's attack (on a target, or at a place) would not
  // fire, or would fall short (from where and when the selected unit's
  // orders end); nothing where it would reach or the click attacks nothing.
  std::optional<TUnfiredReason> AttackWarning() const;
  // (game_screen_lobs.cpp)
  // Whether the unit's shots are lobbed rounds that fly their own curve.
  static bool ThrowsLobbedRound(const Combatant& unit);
  // Whether the right click throws the selected unit's lobbed round.
  bool ThrowsLobbed(const TRightClick& click) const;
  // Each of the player's lobbed attacks is drawn along the curve its round
  // will fly from where the attack starts, traced again when that changes.
  void TraceLobbedCourses();
  // (game_screen_preview.cpp) The selected unit's coursed attacks, drawn
  // with the preview's markers.
  void DrawPlacedCourses();
  void ClearPlacedCourses();
  // The flight the turn would give the round the right click throws; null
  // where it throws none.
  std::unique_ptr<TShotPreview> LobbedFlight() const;
  // Its flights at the spread's two edges; empty where none is thrown.
  std::vector<std::unique_ptr<TShotPreview>> LobbedEdges() const;
  // What that round would do that the player should know first: strike
  // cover and fall back, go off in the thrower's hands, burst short of the
  // place or bounce on past it, and burst within reach of the thrower or
  // its side; empty
  // when none of it.
  std::string LobWarning() const;
  std::string LobWarningFor(const TBattleSession& session, const Combatant& unit) const;
  // The label of an order button that its condition hides goes with it.
  void ShowOrderLabels();
  void ShowTurnButtons();
  bool IsGameOver() const;
  // The playback of a battle's last turn: started with the screen, and
  // once it has stood at its end for the hold, the game-over screen.
  void StartEnding();
  void WatchEnding();
  // The battle ended because a side gave it up.
  static bool EndedByConcession();
  bool HasSelectedUnit() const;
  // Selected and of a warp gunner's type.
  bool SelectedIsWarpGunner() const;
  bool WarpAllowed() const;
  // The mouse step of Update: presses, selection on a left release, and
  // the order of a release in orders mode.
  void HandleMouse();
  bool TrySelect(int32_t event);
  // Whether the game's mode lets the player select the unit (a lesson
  // takes only the unit its step asks for); told, a refusal is made known.
  static bool ModeAllowsSelecting(const Combatant& unit, bool tell);
  // A left release over one of the player's units that the mode refuses
  // to have selected: refused and told, and nothing else is done with it.
  bool SelectionRefused(int32_t event);
  // The next unit the mode lets be selected; the refusal is told when
  // there is none.
  bool SelectNextAllowedUnit(TBattleSession& session);
  void GiveOrderAtCursor(int32_t event);
  // The psychic and warp attacks of a right release, within the weapon's
  // reach from where the unit's orders end.
  TRightClick PlanSpecialAttack(const TBattleSession& session, const Combatant& unit, const TVector3& top) const;
  // The text reference of the help line's half that tells the right click;
  // null where a right click gives nothing.
  const char* RightClickHint(const TRightClick& click) const;
  // Why the right click gives no order there, as the help line says it
  // with the key held named; empty where it gives one, or where nothing is
  // selected to give it to.
  std::string RightClickRefusal() const;
  // The reason alone.
  std::string RightClickRefusalReason() const;
  // "No order given: " and the reason.
  static std::string NoOrderNotice(const std::string& reason);
  // The reason when the unit refuses an order the click planned.
  static std::string RefusedByTheUnit();
  // The reason when the click is in the dark beside the map.
  static std::string OffTheMapReason();
  // The reason when one more order of the unit would pass what a unit
  // takes in a turn, or a side gives, naming the limit; empty while there
  // is room.
  static std::string OrderLimitReason(const TOrderList& orders, int32_t unitId);
  // Why neither button gives an order over the dark beside the map, with
  // Ctrl named when held.
  static std::string OffTheMapRefusal();
  // The point a right click would aim at now; z is kNoAimHeight where there
  // is none.
  TVector3 GetShotAimPoint() const;
  bool HasNoAim(const TVector3& aim) const;
  // "shift", or the terrain fire mode while neither "space" nor "control" is
  // held.
  bool AimsAtTerrain() const;
  void ClearPreview();
  void DrawFirePreview();
  // The preview of a lobbed weapon's right click on a unit, dump or egg
  // whose line of fire is blocked: that line, which keeps the round from
  // being thrown; null for any other shot.
  std::unique_ptr<TShotPreview> LinePreviewOfAttack(TWorld& world, const Combatant& unit) const;
  void DrawHitChance();
  // (game_screen_rounds.cpp)
  // The marks of one kind drawn over the map this frame, one at each point;
  // none without the visuals to draw them.
  static void DrawMarks(TCompoundVisual& marks, const char* visualName, const std::vector<TVector3>& points);
  void DrawRoundsMarks();
  // (game_screen_walks.cpp)
  // After an order by the mouse: the help line tells of a walk given that
  // runs past the turn's end, or of an attack given beyond the unit's
  // rounds, while the mouse stays there.
  void NoteOrderGiven();
  void ForgetOrderNoticeAwayFromIt();
  // The telling: how long the orders take against the turn, and where the
  // unit stops; empty when there is nothing to tell.
  std::string WalkNotice() const;
  // The telling: how many of the attacks ordered find rounds; empty when
  // there is nothing to tell.
  std::string RoundsNotice() const;
  // The telling of a click, key or button that gave no order, and why.
  std::string RefusalNotice() const;
  // Tells that no order was given to the unit, and why, while the mouse
  // stays where it is.
  void TellNoOrder(int32_t unitId, const std::string& reason);
  void DrawTurnEndMark();
  // The help line's text cut at a word to the room it has on the screen.
  void FitHintLine(const std::string& text);
  // While vision checking is on: what the selected unit sees, counted from
  // the highlight set shown, or that a unit must be selected first.
  std::string VisionReport() const;
  // The units, dumps and eggs of the highlight set shown.
  std::vector<const TGameObject*> SeenMovers() const;
  void DrawSeenMarks();

  int32_t mode_ = kResults;
  int32_t fireMode_ = kFireDirect;
  bool modeChangePending_ = true;
  bool thought_ = false;
  bool finishPending_ = false;
  bool gameOverPending_ = false;
  bool showingEnding_ = false;
  // The shots and sparks are hidden and the firing units drawn aiming.
  bool pictureStill_ = false;
  // The real time the ending's playback reached its end; below 0 before.
  double endingReachedAt_ = -1.0;
  std::unique_ptr<TCompoundVisual> markers_;
  // The fainter markers of a throw's spread edges, drawn under the shot's.
  std::unique_ptr<TCompoundVisual> edgeMarks_;
  std::unique_ptr<TCompoundVisual> courseMarks_;
  // The courses the marks were built for.
  std::string placedCoursesKey_;
  std::unique_ptr<TCompoundVisual> roundsMarks_;
  std::unique_ptr<TCompoundVisual> turnEndMark_;
  std::unique_ptr<TCompoundVisual> seenMarks_;
  // What the help line tells of the order just given, and of which unit
  // (-1 for none).
  enum class TOrderNotice { kWalkPastTurn, kShotsPastRounds, kNoOrder };
  TOrderNotice noticeKind_ = TOrderNotice::kWalkPastTurn;
  int32_t noticeUnit_ = -1;
  // Where the mouse gave that order.
  TVector3 noticeAt_;
  // What a right click that gave no order was told.
  std::string refusalNotice_;
  std::unique_ptr<TShotPreview> preview_;
  std::vector<std::unique_ptr<TShotPreview>> previewEdges_;
  // The help line's warning of a lobbed throw, and the throw it was told of.
  mutable std::string lobWarningKey_;
  mutable std::string lobWarning_;
  int32_t previewHitId_ = -1;
  // The world the hit belongs to, and the game mode's serial then: a screen
  // outlives the sessions of a computed turn.
  const TWorld* previewWorld_ = nullptr;
  uint64_t previewModeSerial_ = 0;
  std::unique_ptr<TText> hitChance_;
  std::string hitChanceText_;
  bool visionChecking_ = false;
  TRefList shownHighlights_;
  TRefList pendingHighlights_;
  int32_t visionStep_ = 0;
  // The unit whose highlight set is shown; -1 before a set is gathered.
  int32_t visionSetUnit_ = -1;
  bool dialogueShown_ = false;
  // The player's units were not yet on the map when the screen opened; the
  // camera as it was left then.
  bool forceCentrePending_ = false;
  TVector3 forceCentreCamera_;
  bool dialogueClosePending_ = false;
  bool warpMode_ = false;
  // The last press hit no unit, ammo dump or egg.
  bool pressOnGround_ = false;
  // The right button went down on the map and has not come up.
  bool rightHeld_ = false;
  TText* selectedName_ = nullptr;
  TText* hoverName_ = nullptr;
  TText* hintLine_ = nullptr;
  TText* hintAbove_ = nullptr;
  // The help line's whole text, before any cut to fit.
  std::string shownHint_;
  // The screen that follows once the turn is closed; empty while the
  // screen stays.
  std::string leavingFor_;
};
