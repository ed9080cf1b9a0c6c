// The screen on which the player at this machine buys the force of the
// chosen race with force points and places it, unit by unit, on the
// player's deployment squares before the first turn. A cursor steps over
// the unit types the player may buy; its preview follows the mouse, and a
// click places the previewed unit as a Deploy order (or, on one of the
// player's own units, takes that unit back). Newly placed units take a name
// from "Configs\name.cfg"; a small window renames them. Sending ends the
// deployment once the player cannot afford any of the first unit types.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/interface_visual.h"
#include "screens/map_picking.h"
#include "screens/map_view_screen.h"
#include "session/landing_rule.h"

class AmmoDump;
class Combatant;
class TEditBox;
class TGameData;
class TGameObject;
class TWidget;

// The deployment's slots: the unit types of the shown battle's game data.
// A slot is valid when its type is of the player's race and selectable while
// the scenario lets the player buy one more of it; the set is empty once no
// force point is left.
class TDeploymentSlots : public TSelectionSlots {
 public:
  int32_t SlotCount() const override;
  bool IsValidSlot(int32_t index) const override;
  bool IsSelectableSlot(int32_t index) const override;
  // The index of the choice-th valid slot; the first type when there are
  // fewer, and -1 when the table holds no type at all.
  int32_t SlotForChoice(int32_t choice) const override;
  // How many unit types the player's race has.
  int32_t ValidSlotCount() const;
  // An ammunition store or a unit of the type for the player, not part of
  // the world, at the map cursor's square; null without the type.
  std::unique_ptr<TGameObject> MakeSelected(int32_t index, const TVector3& position) override;

  // The race the player chose on the race screen.
  static std::string PlayerRace();
};

class TDeploymentScreen : public TMapViewScreen {
 public:
  static constexpr std::string_view kTypeName = "TDeploymentScreen";
  static const char* const kScreenName;
  static const char* const kNamesFile;
  // Names are cut to this many characters.
  static constexpr std::size_t kMaxNameLength = 20;
  // The send rule reads this many entries from the start of the unit table.
  static constexpr int32_t kSendRuleTypes = 5;
  static constexpr int32_t kPanelSlots = 6;
  // The panel's help line, and the line that stands in its place from a
  // refused send until the force points change.
  static const char* const kHelpLineName;
  static const char* const kSendRefusedName;
  // The panel's line that tells what a click took back, and its text.
  static const char* const kTakenBackName;
  static const char* const kTakenBackTextName;
  // The panel's line that tells why a unit type cannot be chosen, and its
  // text.
  static const char* const kChoiceRefusedName;
  static const char* const kChoiceRefusedTextName;
  // The text of the line that tells no unit can be bought any more.
  static const char* const kNoPointsTextName;
  // The text of the line that tells a unit does not fit by a wall or by
  // another object, which it names.
  static const char* const kNearWallTextName;
  static const char* const kNotYoursTextName;
  static const char* const kOffMapTextName;
  // The notice over the panel that tells that the rounds the units placed
  // fire cannot be refilled, and its text.
  static const char* const kNoResupplyName;
  static const char* const kNoResupplyTextName;
  // The panel's lines that tell why a click landed nothing, by the refusal.
  static const char* LandingRefusedName(TLandingRefusal refusal);
  static const char* const kRenameWindowName;
  static const char* const kRenameBoxName;
  // The keys the screen reads itself: B redraws the units, Q and A step the
  // cursor through the unit types, N opens the rename window, in which tab
  // goes to the next unit and esc closes it; without the window esc asks to
  // leave the deployment.
  static constexpr const char* kRedrawKey = "B";
  static constexpr const char* kNextTypeKey = "Q";
  static constexpr const char* kPreviousTypeKey = "A";
  static constexpr const char* kRenameKey = "N";
  static constexpr const char* kNextUnitKey = "tab";
  static constexpr const char* kCloseRenameKey = "esc";
  // The battle screen's Send key, which a player who knows it reaches for
  // on the landing: taken as a press of the landing's Send that the key does
  // not give, refused (a lesson names the landing's own key for it).
  static constexpr const char* kBattleSendKey = "S";
  static constexpr const char* kSendElement = "DeploymentSend";

  TDeploymentScreen();
  ~TDeploymentScreen() override;

  std::string_view GetTypeName() const override { return kTypeName; }
  // The preview follows the mouse, then the widgets.
  void Draw() override;
  // The widgets, then a press on the map places, takes back, or picks the
  // unit to rename.
  void Update() override;
  // The accelerators, then B, Q, A, N, esc and tab; esc without the rename
  // window asks to leave the deployment.
  void HandleKeys() override;
  // The preview follows the mouse; a pending send is carried out; the
  // cursor is given a preview.
  void Think() override;

  // --- commands ------------------------------------------------------------
  // The table index of the n-th unit type of the player's race; 0 when there
  // are not that many.
  int32_t UnitType(int32_t n) const;
  std::string UnitText(int32_t n) const;
  std::string UnitFPText(int32_t n) const;
  // Bought "/" most allowed as the game record sets them, "-" for a count it
  // does not set; empty when it sets neither.
  std::string UnitLimitText(int32_t n) const;
  int32_t SetDeploy(int32_t n);
  // 2 not buyable, 1 selected, 0 otherwise.
  int32_t GetDeploy(int32_t n) const;
  std::string DeployText() const;
  int32_t DeployGraphic() const;
  // Marks the send when the player can afford none of the first unit types
  // of the table any more, or can no longer buy a unit and place it on a
  // free square; otherwise tells the player why the deployment goes on.
  void DeploymentSend();

  // --- placing ---------------------------------------------------------------
  // Places the previewed unit where it stands, when the landing rule allows
  // it; otherwise "Error" and the panel says why. A placed unit is selected
  // and named.
  void PlaceAtCursor();
  // The landing rule's answer for the previewed object where it stands.
  TLandingRefusal PlaceRefusal(TGameObject& preview) const;
  bool IsPlaceAllowed(TGameObject& preview) const { return PlaceRefusal(preview) == TLandingRefusal::kNone; }
  // The answer for the ghost under the cursor (no points left without one);
  // a refused ghost is drawn with the refused tint and its square crossed.
  TLandingRefusal GetGhostRefusal() const { return ghostRefusal_; }
  // Why the last click landed nothing, as the panel tells it; none while
  // the help line shows.
  TLandingRefusal GetToldRefusal() const { return toldRefusal_; }
  // What the last click took back, as the panel tells it; empty for none.
  const std::string& GetToldTakeBack() const { return toldTakeBack_; }
  // Why the type last asked for could not be chosen, as the panel tells
  // it; empty for none.
  const std::string& GetToldChoice() const { return toldChoice_; }
  // Whether some unit type the player may still buy has a square of the
  // player's where the cursor could put it.
  bool CanPlaceAnotherUnit();
  // The first name of the unit type's list in name.cfg (cut to the longest
  // name) that no unit bears yet goes to the unit and its Deploy order.
  void AssignDefaultName(Combatant& unit);
  // "Undo", and the selected objects' Deploy orders are taken back.
  void Undo();
  // A cursor without a slot starts at the player's first type; one without
  // a preview steps to the next selectable type.
  void EnsureCursor();

  // --- renaming -----------------------------------------------------------------
  void OpenRenameWindow();
  void CloseRenameWindow();
  void SelectNextUnit();
  std::string GetRenameText() const;
  // Cut to the longest name, for the selected unit. 0.
  int32_t SetRenameText(const std::string& text);
  void RenameSelected(const std::string& text);

  // --- state -----------------------------------------------------------------------
  TMapSelection& GetCursorSelection() { return *selection_; }
  bool IsSendPending() const { return sendPending_; }
  bool IsSendRefusalShown() const { return refusedAtPoints_.has_value(); }
  TWidget* GetRenameWindow() const { return renameWindow_; }
  TEditBox* GetRenameEditBox() const { return renameEditBox_; }

  // The text cut to at most `length` characters; every byte of a name is a
  // character of its own, so the cut never splits one.
  static std::string CutName(const std::string& text, std::size_t length = kMaxNameLength);

 private:
  std::vector<std::string> OwnKeys() const override;
  void FollowMouse();
  void CarryOutSend();
  // The panel's places of the race's unit types; the rest stay hidden.
  void ShowPanel(bool shown);
  bool CanAffordOneOfTheFirstTypes() const;
  // The ghost's answer and tint where the cursor stands now; the ghost and
  // its cross are drawn only over the map's ground, where its answer is
  // kOffTheMap.
  void JudgeGhost();
  bool IsOnTheMap(const TVector3& square) const;
  // The name, as the player is shown it, of the object that keeps the
  // ghost off its square; empty for none, and for a wall.
  std::string BlockerText() const;
  // Why the unit does not fit: by a wall, or by the object named.
  std::string NearWallText() const;
  // The panel's line: the help, or why a send, a click or a choice was
  // refused.
  void ShowPanelLine();
  void TellLandingRefusal(TLandingRefusal refusal);
  // The notice stands while the force placed has no supplier for the
  // rounds it fires.
  void ShowResupplyNotice();
  // Whether the points left and the game's limits let any unit type of the
  // race be bought.
  bool CanBuyAUnit() const;
  // Why no unit lands for want of points: what the points left are against
  // the cheapest unit the force may still buy.
  std::string NoPointsText() const;
  // Why the type at the table index cannot be chosen now, in the
  // scenario's figures.
  std::string ChoiceRefusalText(int32_t index) const;
  // Whether the game's mode lets the player choose the type of the choice
  // (a lesson takes only the type its step asks for).
  bool ModeAllowsChoice(int32_t choice, bool tell) const;
  // The type keys: the next type in the direction that the mode allows.
  void StepType(int32_t delta);
  // The selected piece's Deploy order taken back, and the panel says which
  // piece and how many force points it returned.
  void TakeBackSelected();
  // The selected unit's name and type, or the selected store's type.
  std::string SelectedPieceText() const;
  // The refusal goes once the player has placed or taken back a unit.
  void ForgetSendRefusal();
  void FillRenameBox();
  TVector3 CursorPoint() const;

  std::unique_ptr<TDeploymentSlots> slots_;
  std::unique_ptr<TMapSelection> selection_;
  static constexpr const char* kRefusedMarkVisual = "Landing Refused";
  TWidget* renameWindow_ = nullptr;
  TEditBox* renameEditBox_ = nullptr;
  bool sendPending_ = false;
  // The force points left when a send was refused; none while the help
  // line shows.
  std::optional<int32_t> refusedAtPoints_;
  TLandingRefusal ghostRefusal_ = TLandingRefusal::kNone;
  TLandingRefusal toldRefusal_ = TLandingRefusal::kNone;
  // What kept the unit of the last click off its square, when not a wall;
  // empty for none.
  std::string toldBlocker_;
  // What the last click took back, as the panel tells it; empty for none.
  std::string toldTakeBack_;
  // Why the type last asked for could not be chosen; empty for none.
  std::string toldChoice_;
  // A red cross over the square where the ghost cannot land: the 2D
  // display draws no tint. The place outlives the mark that follows it.
  TVector3 refusedAt_;
  TInterfaceVisualPtr refusedMark_;
};
