#include "screens/game_screen.h"

#include <memory>
#include <string>

#include "app/system_clock.h"
#include "display/interface_cursor.h"
#include "display/map_view.h"
#include "display/unit_visual_hooks.h"
#include "display/visuals/visual.h"
#include "display/visuals/visual_node.h"
#include "screens/game_over_screen.h"
#include "screens/map_picking.h"
#include "screens/message_dialogue.h"
#include "screens/rounds_text.h"
#include "screens/screen_manager.h"
#include "screens/shot_preview.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "app/mouse.h"
#include "session/player_act.h"
#include "sim/clock.h"
#include "sim/game_record.h"
#include "sim/projectile.h"
#include "sim/turn_simulator.h"
#include "sim/victory.h"
#include "sim/world.h"
#include "sim/world_effect.h"
#include "ui/button.h"
#include "ui/screen_position.h"
#include "ui/text_widgets.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order_list.h"
#include "world/object_list.h"
#include "world/object_ref.h"
#include "world/unit_visual_state.h"
#include "world/unit_type.h"

const char* const TGameScreen::kScreenName = "Game Screen";
const char* const TGameScreen::kConfirmationName = "ConfirmationID";

namespace {

// The hover and selected names stand this far below the unit's foot,
// centred under it: at any zoom the name stays under the unit, however
// small the unit is drawn.
constexpr int32_t kHoverNameDrop = 8;
// The help line's left end, from the middle of the screen: the panel's
// left edge.
constexpr float kHintLeft = -312.0f;
// Its baseline, from the screen's bottom: just above the panel.
constexpr float kHintLineRise = -140.0f;
// A help too long for one line starts one line higher.
constexpr float kHintLineHeight = 18.0f;

std::unique_ptr<TText> MakeName(const TScreenPosition& position) {
  return std::make_unique<TText>(std::string(), position, std::string(), true, "^2");
}

// The body animations of the unit visuals: a unit caught firing is drawn
// aiming while the battle stands still.
constexpr int32_t kAimAnimation = 2;
constexpr int32_t kFireAnimation = 3;

// Shots still flying and the sparks and puffs still lit are drawn, or not.
// A shot or an effect that is over stays hidden.
void ShowMovingObjects(TBattleSession& session, bool shown) {
  const auto showEach = [shown](const TObjectList& objects) {
    for (int32_t i = 0; i < objects.Count(); ++i) {
      const TGameObject* object = objects.GetAt(i);
      TVisual* visual = object->GetVisual();
      if (visual == nullptr) continue;
      if (shown && !object->IsDestroyed()) {
        visual->Show();
      } else {
        visual->Hide();
      }
    }
  };
  showEach(session.GetWorld().GetProjectiles());
  showEach(session.GetSpecialEffects());
}

// A unit caught firing is drawn aiming while the battle stands still: its
// weapon is not lit with its flash.
void AimFiringUnits(TBattleSession& session) {
  const TCombatantList& units = session.GetWorld().GetUnits();
  const float now = session.GetTurnClock().GetTime();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit == nullptr || unit->GetAnimator().GetDisplayState().bodyAnimation != kFireAnimation) continue;
    TVisual* body = GetVisualPart(unit->GetVisual(), kBodyPart);
    if (body == nullptr || GetVisualChildCount(body) <= kAimAnimation) continue;
    SelectVisualChild(body, kAimAnimation);
    RestartVisual(GetVisualChild(body, kAimAnimation), now);
  }
}

}  // namespace

TGameScreen::TGameScreen() : TMapViewScreen(kScreenName, kLoadLater) {
  TVector3 origin(0.0f, 0.0f, 0.0f);
  markers_ = std::make_unique<TCompoundVisual>(&origin, true);
  edgeMarks_ = std::make_unique<TCompoundVisual>(&origin, true);
  courseMarks_ = std::make_unique<TCompoundVisual>(&origin, true);
  roundsMarks_ = std::make_unique<TCompoundVisual>(&origin, true);
  turnEndMark_ = std::make_unique<TCompoundVisual>(&origin, true);
  seenMarks_ = std::make_unique<TCompoundVisual>(&origin, true);
  LoadOwnSection();
  auto selectedName = MakeName(TScreenPosition(0.0f, 0.0f));
  auto hoverName = MakeName(TScreenPosition(20.0f, 20.0f));
  // Just above the panel, starting at its left edge: inside the window at
  // every size.
  auto hintLine = std::make_unique<TText>(kHintLineName,
                                          TScreenPosition(kHintLeft, kHintLineRise, "CentrePosX", "RelPosY"),
                                          std::string(), false, "^2");
  auto hintAbove = std::make_unique<TText>(
      kHintAboveName, TScreenPosition(kHintLeft, kHintLineRise - kHintLineHeight, "CentrePosX", "RelPosY"),
      std::string(), false, "^2");
  selectedName_ = selectedName.get();
  hoverName_ = hoverName.get();
  hintLine_ = hintLine.get();
  hintAbove_ = hintAbove.get();
  AddChild(std::move(selectedName));
  AddChild(std::move(hoverName));
  AddChild(std::move(hintLine));
  AddChild(std::move(hintAbove));
}

TGameScreen::~TGameScreen() {
  ClearPreview();
  markers_.reset();
  edgeMarks_.reset();
  courseMarks_.reset();
  roundsMarks_.reset();
  turnEndMark_.reset();
  seenMarks_.reset();
  shownHighlights_.clear();
  pendingHighlights_.clear();
}

// --- the frame -----------------------------------------------------------------------

void TGameScreen::Think() {
  if (dialogueClosePending_) {
    dialogueClosePending_ = false;
    dialogueShown_ = false;
    RemoveChildByName(kConfirmationName);
    Relayout();
  }
  TMapViewScreen::Think();
  thought_ = true;
  if (GetShownSession() == nullptr) return;
  // No marker over the dark beside the map: nothing there answers a click.
  if (TInterfaceCursor* cursor = GetCursor()) {
    cursor->SetVisible(IsOnMap(GetShownSession()->GetMap(), cursor->GetTopPosition()));
  }
  if (modeChangePending_) {
    modeChangePending_ = false;
    StartMode();
  }
  KeepStillPicture();
  if (showingEnding_ && !gameOverPending_) WatchEnding();
  if (gameOverPending_ || finishPending_) Leave();
  CentreOnForceOnceThere();
  StepVisionHighlights();
  ShowHoverName();
  ShowSelectedName();
  ShowOrderLabels();
  ShowTurnButtons();
  ShowHint();
  if (warpMode_ && !SelectedIsWarpGunner()) warpMode_ = false;
}

void TGameScreen::StartMode() {
  noticeUnit_ = -1;
  TBattleSession& session = *GetShownSession();
  TTurnClock& clock = session.GetTurnClock();
  switch (mode_) {
    case kResults:
      // Whoever opens a turn, or asks for it again, watches it play from
      // its start; pausing and slower speeds are the player's own choice.
      session.ReplayLatestTurn();
      clock.Start();
      if (IsGameOver()) StartEnding();
      break;
    case kOrders:
      FinishTurnPlayback();
      clock.Reset();
      session.GetSimulator().ResetTurnState();
      break;
    case kTestOrders:
      FinishTurnPlayback();
      TClockRegistry::Instance()->AdvanceAll();
      clock.Start();
      break;
    default:
      break;
  }
}

// The picture stands still between two turns: through the orders, and at
// the start of a turn's playback until it plays. Only the picture changes:
// the units keep their states, and once the turn plays the shots fly on.
// The battle's objects are made again when a turn is replayed or the orders
// begin, so the shots and sparks are kept hidden on every frame.
void TGameScreen::KeepStillPicture() {
  TBattleSession& session = *GetShownSession();
  const TTurnClock& clock = session.GetTurnClock();
  const bool still = mode_ == kOrders || (mode_ == kResults && clock.IsPaused() && clock.IsAtTurnStart());
  if (still) ShowMovingObjects(session, false);
  if (still && !pictureStill_) AimFiringUnits(session);
  if (!still && pictureStill_) ShowMovingObjects(session, true);
  pictureStill_ = still;
}

// Whoever watches the turn that ended the battle sees how it ended, and is
// then told who won, why and the scores. A battle given up ended as it
// stood: there is nothing to watch, and the player is told at once.
void TGameScreen::StartEnding() {
  if (EndedByConcession()) {
    gameOverPending_ = true;
    return;
  }
  showingEnding_ = true;
  endingReachedAt_ = -1.0;
}

bool TGameScreen::EndedByConcession() {
  const TGameRecord* record = TGame::Instance()->GetGameRecord();
  if (record == nullptr || !record->IsGameOver()) return false;
  const int32_t reason = record->GetEndReason();
  return reason == kReasonConceded || reason == kReasonOpponentConceded;
}

void TGameScreen::WatchEnding() {
  const TTurnClock& clock = GetShownSession()->GetTurnClock();
  // The player may pause it, or step back and watch again: the hold starts
  // only while the playback stands at its end.
  const bool atEnd = mode_ == kResults && clock.IsPaused() && clock.GetTime() >= clock.GetTimeLimit();
  if (!atEnd) {
    endingReachedAt_ = -1.0;
    return;
  }
  const double now = TSystemClock::Instance()->GetSeconds();
  if (endingReachedAt_ < 0.0) endingReachedAt_ = now;
  if (now - endingReachedAt_ < kEndingHoldSeconds) return;
  gameOverPending_ = true;
}

void TGameScreen::Leave() {
  // A switch that something blocks (a message on show) is asked for again
  // on the next frame; the turn itself is closed, and the orders mailed,
  // only once.
  if (leavingFor_.empty()) {
    if (gameOverPending_) {
      FinishTurnPlayback();
      leavingFor_ = TGameOverScreen::kScreenName;
    } else {
      leavingFor_ = FinishTurn();
    }
  }
  TScreenManager::Instance()->RequestScreen(leavingFor_);
}

std::string TGameScreen::FinishTurn() {
  TGameMode* mode = TGame::Instance()->GetCurrentMode();
  // The campaign's deployments of the turn join the player's orders.
  if (mode != nullptr) mode->StartDeployment();
  FinishTurnPlayback();
  if (mode == nullptr || !mode->SendsOrdersFromOrdersScreen()) GetShownSession()->FinishOrders(true);
  return mode != nullptr ? mode->ScreenAfterOrders() : kScreenName;
}

void TGameScreen::FinishTurnPlayback() {
  // From a turn the player went back to, the run goes on to the end of the
  // received turn: the clock stops only there.
  if (TBattleSession* session = GetShownSession()) session->PlayClientTurn();
}

void TGameScreen::ConfirmFinish() {
  finishPending_ = true;
  dialogueClosePending_ = true;
}

void TGameScreen::CancelFinish() { dialogueClosePending_ = true; }

void TGameScreen::Draw() {
  TBattleSession* session = GetShownSession();
  if (session != nullptr && mode_ == kOrders && !modeChangePending_) {
    TraceLobbedCourses();
    session->GetOrderList().ShowMarkers(session->GetCombatantList().GetSelectedId());
    DrawPlacedCourses();
    if (rightHeld_ && !IsUnderMouse()) DrawFirePreview();
    edgeMarks_->Render();
    markers_->Render();
  } else {
    ClearPlacedCourses();
  }
  DrawRoundsMarks();
  DrawTurnEndMark();
  DrawSeenMarks();
  DrawHitChance();
  TNode::Draw();
}

void TGameScreen::Update() {
  if (dialogueShown_) {
    if (TWidget* dialogue = FindByName(kConfirmationName)) dialogue->Update();
    return;
  }
  if (modeChangePending_) return;
  TMapViewScreen::Update();
  ShowSelectedName();
  HandleMouse();
}

// While the finish confirmation is open the keys are its alone: an order key
// or a mode key under it would change the turn the player is asked about.
// Return answers yes, as it gives the first answer of every question.
void TGameScreen::HandleKeys() {
  if (dialogueShown_) {
    if (TWidget* dialogue = FindByName(kConfirmationName)) dialogue->HandleKeys();
    if (dialogueClosePending_) return;
    if (IsCancelKeyReleased()) {
      CancelFinish();
    } else if (IsKeyReleased(kConfirmKey)) {
      ConfirmFinish();
    }
    return;
  }
  TMapViewScreen::HandleKeys();
  TBattleSession* session = GetShownSession();
  if (session == nullptr) return;
  if (IsKeyReleased(kLetGoKey)) session->ClearSelection();
  if (IsKeyReleased(kNextUnitKey) && SelectNextAllowedUnit(*session)) {
    if (const Combatant* unit = session->GetCombatantList().GetSelected(); unit != nullptr && TMapView::Exists()) {
      TMapView::Instance()->CentreOn(unit->Position());
    }
    ShowSelectedName();
  }
  if (IsKeyReleased(kRedrawKey)) session->RefreshObjectVisuals();
}

bool TGameScreen::ModeAllowsSelecting(const Combatant& unit, bool tell) {
  const TPlayerAct act{TPlayerAct::TKind::kSelect, unit.GetType().GetName(), unit.GetType().GetDisplayName()};
  return TGame::Instance()->GetCurrentMode()->Allows(act, tell);
}

bool TGameScreen::SelectionRefused(int32_t event) {
  if (event != TMouse::kLeftReleased || IsKeyDown(kAtPointKey)) return false;
  TBattleSession* session = GetShownSession();
  const TInterfaceCursor* cursor = GetCursor();
  if (session == nullptr || cursor == nullptr) return false;
  // The unit a left release selects: the player's own, living, at the point.
  const Combatant* unit = session->GetWorld().GetUnits().FindLivingAtPoint(cursor->GetBottomPosition());
  if (unit == nullptr || unit->GetOwner() != session->GetPlayerNumber()) return false;
  if (unit == session->GetCombatantList().GetSelected()) return false;
  return !ModeAllowsSelecting(*unit, true);
}

bool TGameScreen::SelectNextAllowedUnit(TBattleSession& session) {
  const Combatant* refused = nullptr;
  const bool selected = session.NextUnitWhere(1, [&refused](const Combatant& unit) {
    if (ModeAllowsSelecting(unit, false)) return true;
    if (refused == nullptr) refused = &unit;
    return false;
  });
  if (!selected && refused != nullptr) ModeAllowsSelecting(*refused, true);
  return selected;
}

std::vector<std::string> TGameScreen::OwnKeys() const {
  return {kLetGoKey, kNextUnitKey, kRedrawKey, kAtPointKey, kTerrainKey, kOpportunityKey};
}

void TGameScreen::OnShown() {
  TMapViewScreen::OnShown();
  if (!TMapView::Exists()) return;
  TMapView::Instance()->GetCamera().CentreOnBounds();
  // The player looks first at his own units, wherever on the map they
  // stand: as the turn he opens on shows them (the first Think sets the
  // battle to it), or, at a battle's first turn, where they are placed as
  // it plays, unless the player has moved the view meanwhile.
  forceCentrePending_ = true;
  forceCentreCamera_ = TMapView::Instance()->GetCameraPosition();
}

bool TGameScreen::CentreOnOwnForce() {
  const TBattleSession* session = GetShownSession();
  if (session == nullptr || !TMapView::Exists()) return false;
  const TCombatantList& units = session->GetCombatantList();
  TVector3 sum(0.0f, 0.0f, 0.0f);
  int32_t count = 0;
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit == nullptr || unit->IsDestroyed() || unit->GetOwner() != session->GetPlayerNumber()) continue;
    sum.x += unit->Position().x;
    sum.y += unit->Position().y;
    ++count;
  }
  if (count == 0) return false;
  TMapView::Instance()->CentreOn(TVector3(sum.x / count, sum.y / count, 0.0f));
  return true;
}

void TGameScreen::CentreOnForceOnceThere() {
  if (!forceCentrePending_ || modeChangePending_ || !TMapView::Exists()) return;
  if (!(TMapView::Instance()->GetCameraPosition() == forceCentreCamera_)) {
    forceCentrePending_ = false;
    return;
  }
  if (CentreOnOwnForce()) forceCentrePending_ = false;
}

// The name stands under the unit it names, so that it moves with the unit
// and the camera and never labels whatever happens to stand at a fixed
// place; with nothing selected there is no name.
void TGameScreen::ShowSelectedName() {
  TBattleSession* session = GetShownSession();
  const Combatant* unit = session != nullptr ? session->GetCombatantList().GetSelected() : nullptr;
  if (unit == nullptr || !TMapView::Exists()) {
    selectedName_->SetText(std::string());
    return;
  }
  const std::string name = NameOnMap(*unit);
  if (selectedName_->GetText() != name) selectedName_->SetText(name);
  PlaceUnderUnit(*selectedName_, *unit);
  // Under the mouse the hover name already stands in the same place.
  const bool sameAsHover = hoverName_->GetText() == name &&
                           hoverName_->ScreenPosition().x == selectedName_->ScreenPosition().x &&
                           hoverName_->ScreenPosition().y == selectedName_->ScreenPosition().y;
  if (sameAsHover) {
    selectedName_->Hide();
  } else {
    selectedName_->Show();
  }
}

void TGameScreen::PlaceUnderUnit(TText& name, const Combatant& unit) {
  const TMapView& view = *TMapView::Instance();
  const TVector3 at = unit.GetVisual() != nullptr ? *unit.GetVisual()->GetPositionObject() : unit.Position();
  int32_t x = at.ScreenX(view.GetZoom());
  int32_t y = at.ScreenY(view.GetZoom()) + kHoverNameDrop;
  view.ToViewCoordinates(&x, &y);
  name.SetPosition(static_cast<float>(x), static_cast<float>(y));
}

void TGameScreen::ShowOrderLabels() {
  static const struct {
    const char* button;
    const char* label;
  } kLabels[] = {{"ShieldOn", "ShieldOnLabel"},   {"ShieldOff", "ShieldOffLabel"}, {"LayEgg", "LayEggLabel"},
                 {"Eat", "EatLabel"},             {"CommitSuicide", "CommitSuicideLabel"},
                 {"WarpOn", "WarpOnLabel"},       {"WarpOff", "WarpOffLabel"}};
  for (const auto& pair : kLabels) {
    const auto* button = dynamic_cast<const TConditionalButton*>(FindByName(pair.button));
    TWidget* label = FindByName(pair.label);
    if (button == nullptr || label == nullptr) continue;
    if (button->IsShown()) {
      label->Show();
    } else {
      label->Hide();
    }
  }
}

// A battle that is over has no turn left to order: its panel keeps the
// playback alone, and nothing on it leads towards orders.
void TGameScreen::ShowTurnButtons() {
  static const char* const kTurnWidgets[] = {"Orders",          "OrdersLabel", "TestOrders",
                                             "TestOrdersLabel", "SendOrders",  "SendOrdersLabel"};
  const bool over = IsGameOver();
  for (const char* name : kTurnWidgets) {
    TWidget* widget = FindByName(name);
    if (widget == nullptr) continue;
    if (over) {
      widget->Hide();
    } else {
      widget->Show();
    }
  }
}

void TGameScreen::ShowHoverName() {
  TBattleSession& session = *GetShownSession();
  const Combatant* unit = nullptr;
  if (const TInterfaceCursor* cursor = GetCursor()) {
    unit = session.GetCombatantList().FindLivingAtPoint(cursor->GetBottomPosition());
  }
  if (unit == nullptr || !TMapView::Exists()) {
    hoverName_->SetText(std::string());
    return;
  }
  const std::string name = NameOnMap(*unit);
  if (hoverName_->GetText() != name) hoverName_->SetText(name);
  PlaceUnderUnit(*hoverName_, *unit);
}

// --- questions about the battle ---------------------------------------------------------

bool TGameScreen::IsGameOver() const {
  const TGameRecord* record = TGame::Instance()->GetGameRecord();
  return record != nullptr && record->IsGameOver();
}

bool TGameScreen::HasSelectedUnit() const {
  const TBattleSession* session = GetShownSession();
  return session != nullptr && session->GetCombatantList().GetSelected() != nullptr;
}

bool TGameScreen::SelectedIsWarpGunner() const {
  const TBattleSession* session = GetShownSession();
  const Combatant* unit = session != nullptr ? session->GetCombatantList().GetSelected() : nullptr;
  return unit != nullptr && unit->GetType().IsWarpGunnerType();
}
