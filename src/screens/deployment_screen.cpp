#include "screens/deployment_screen.h"

#include <algorithm>

#include "app/input_refusals.h"
#include "app/mouse.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "display/colour.h"
#include "display/interface_cursor.h"
#include "display/visuals/visual.h"
#include "screens/leave_questions.h"
#include "screens/screen_manager.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "session/player_act.h"
#include "sim/game_record.h"
#include "sim/scenario.h"
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "ui/edit_box.h"
#include "ui/text_widgets.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/ammo_dump.h"
#include "world/game_data.h"
#include "world/game_object.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "world/terrain_type.h"
#include "world/unit_type.h"

const char* const TDeploymentScreen::kScreenName = "Deployment Screen";
const char* const TDeploymentScreen::kNamesFile = "Configs\\name.cfg";
const char* const TDeploymentScreen::kRenameWindowName = "RenameWindow";
const char* const TDeploymentScreen::kRenameBoxName = "RenameEB";
const char* const TDeploymentScreen::kHelpLineName = "DeployHelp";
const char* const TDeploymentScreen::kSendRefusedName = "SendRefused";
const char* const TDeploymentScreen::kTakenBackName = "TakenBack";
const char* const TDeploymentScreen::kTakenBackTextName = "TakenBackText";
const char* const TDeploymentScreen::kChoiceRefusedName = "ChoiceRefused";
const char* const TDeploymentScreen::kChoiceRefusedTextName = "ChoiceRefusedText";
const char* const TDeploymentScreen::kNoPointsTextName = "LandingNoPointsText";
const char* const TDeploymentScreen::kNearWallTextName = "LandingNearWallText";
const char* const TDeploymentScreen::kNotYoursTextName = "LandingNotYoursText";
const char* const TDeploymentScreen::kOffMapTextName = "LandingOffMapText";
const char* const TDeploymentScreen::kNoResupplyName = "NoResupply";
const char* const TDeploymentScreen::kNoResupplyTextName = "NoResupplyText";

const char* TDeploymentScreen::LandingRefusedName(TLandingRefusal refusal) {
  switch (refusal) {
    case TLandingRefusal::kNotYourSquare:
      return "LandingNotYours";
    case TLandingRefusal::kSquareTaken:
      return "LandingTaken";
    case TLandingRefusal::kTooNearAWall:
      return "LandingNearWall";
    case TLandingRefusal::kNoPointsLeft:
      return "LandingNoPoints";
    case TLandingRefusal::kNoRoom:
      return "LandingNoRoom";
    case TLandingRefusal::kOffTheMap:
      return "LandingOffMap";
    case TLandingRefusal::kNone:
      break;
  }
  return "";
}

namespace {

// The type of the table index; null outside the table.
const TUnitType* TypeAt(int32_t index) {
  const TGameData* data = TMapViewScreen::GetShownGameData();
  return data != nullptr ? data->GetUnitType(index) : nullptr;
}

// The panel's buttons that choose a type, by the number of the choice.
constexpr const char* kSlotElementPrefix = "DeploySlot";

std::string PanelSlotName(int32_t slot) { return "DeployUnit" + IntToString(slot); }

// A text that counts force points, in the plural and for a single point.
struct TCountedText {
  const char* plural;
  const char* single;
};

// What a click took back, and the force points it returned.
constexpr TCountedText kTakenBackText = {"@1125", "@3085"};
// No unit can be bought any more; the points left against the cheapest.
constexpr const char* kNoUnitLeftText = "@1123";
constexpr TCountedText kPointsBuyNoUnitText = {"@2782", "@3082"};
// Why a unit type cannot be chosen, by the scenario's reason.
constexpr const char* kOverUnitCapText = "@2783";
constexpr TCountedText kOverPointsLeftText = {"@2784", "@3083"};
constexpr const char* kLimitReachedText = "@2785";
constexpr TCountedText kPointsReservedText = {"@2786", "@3084"};
constexpr const char* kNotForSaleText = "@2787";
// Too near a wall, and too near another object, which it names (%s).
constexpr const char* kNearWallText = "@1122";
constexpr const char* kNearObjectText = "@3160";
// Both seats' squares are drawn on each seat's landing: a refusal that sends
// the player to his own squares names their colour, by seat.
constexpr const char* kNotYourSquareText[] = {"@1120", "@3166"};
constexpr const char* kOffTheMapText[] = {"@3164", "@3167"};

std::string InterfaceText(const char* reference) {
  TStringTable* table = GetStringTable();
  table->EnsureSection("Interface");
  return table->TranslateIn("Interface", reference);
}

// The form of the text that agrees with the count of points.
std::string InterfaceText(const TCountedText& text, int32_t points) {
  return InterfaceText(points == 1 ? text.single : text.plural);
}

constexpr TLandingRefusal kLandingRefusals[] = {TLandingRefusal::kNotYourSquare, TLandingRefusal::kSquareTaken,
                                                TLandingRefusal::kTooNearAWall, TLandingRefusal::kNoPointsLeft,
                                                TLandingRefusal::kNoRoom, TLandingRefusal::kOffTheMap};

// A ghost that cannot land where it stands is drawn red.
const TColour kRefusedTint(0.95f, 0.1f, 0.05f, 1.0f);
constexpr float kRefusedTintStrength = -0.75f;

// Sets the named text of the screen when it shows another.
void SetLineText(TWidget& screen, const char* name, const std::string& text) {
  auto* line = dynamic_cast<TText*>(screen.FindByName(name));
  if (line != nullptr && line->GetText() != text) line->SetText(text);
}

void ShowElement(TWidget* element, bool shown) {
  if (element == nullptr) return;
  if (shown) {
    element->Show();
  } else {
    element->Hide();
  }
}

}  // namespace

TDeploymentScreen::TDeploymentScreen()
    : TMapViewScreen(kScreenName, kLoadLater),
      slots_(std::make_unique<TDeploymentSlots>()),
      selection_(std::make_unique<TMapSelection>(slots_.get())) {
  SetMapViewDrawing(true);
  LoadOwnSection();
}

TDeploymentScreen::~TDeploymentScreen() {
  refusedMark_.reset();
  renameWindow_ = nullptr;
  renameEditBox_ = nullptr;
  // The preview goes before the slots that made it.
  selection_.reset();
}

// --- the frame ------------------------------------------------------------------------

// A unit lands on the square the cursor outlines.
TVector3 TDeploymentScreen::CursorPoint() const {
  TInterfaceCursor* cursor = GetCursor();
  return cursor != nullptr ? cursor->UpdateSquare() : TVector3();
}

void TDeploymentScreen::FollowMouse() {
  TInterfaceCursor* cursor = GetCursor();
  if (cursor == nullptr) return;
  // The outline stands on the square even without a ghost; over the dark
  // beside the map there is no square to outline.
  const TVector3 square = CursorPoint();
  cursor->SetVisible(IsOnTheMap(square));
  if (TGameObject* preview = selection_->GetSelected()) preview->SetPosition(square);
  JudgeGhost();
}

bool TDeploymentScreen::IsOnTheMap(const TVector3& square) const {
  const TBattleSession* session = GetShownSession();
  return session != nullptr && IsOnMap(session->GetWorld().GetMap(), square);
}

void TDeploymentScreen::JudgeGhost() {
  TGameObject* preview = selection_->GetSelected();
  ghostRefusal_ = preview != nullptr ? PlaceRefusal(*preview) : TLandingRefusal::kNoPointsLeft;
  // Off the map nothing can stand: no ghost floats over the dark there.
  const bool shown = preview != nullptr && IsOnTheMap(preview->Position());
  if (preview != nullptr && !shown) ghostRefusal_ = TLandingRefusal::kOffTheMap;
  const bool refused = shown && ghostRefusal_ != TLandingRefusal::kNone;
  if (TVisual* visual = preview != nullptr ? preview->GetVisual() : nullptr) {
    visual->SetTint(refused ? &kRefusedTint : nullptr, refused ? kRefusedTintStrength : 0.0f);
    if (shown) {
      visual->Show();
    } else {
      visual->Hide();
    }
    visual->SetChanged(true);
  }
  if (refusedMark_ == nullptr && refused) {
    refusedMark_.reset(BuildMapInterfaceVisual(kRefusedMarkVisual, refusedAt_, TInterfaceCursor::kTopDepth));
  }
  if (refusedMark_ == nullptr) return;
  if (refused) {
    refusedAt_ = preview->Position();
    refusedMark_->Show();
  } else {
    refusedMark_->Hide();
  }
  refusedMark_->SetChanged(true);
}

void TDeploymentScreen::Draw() {
  FollowMouse();
  TNode::Draw();
}

void TDeploymentScreen::Think() {
  if (sendPending_) {
    CarryOutSend();
    sendPending_ = false;
  }
  if (renameWindow_ == nullptr) {
    ShowPanel(true);
    EnsureCursor();
  }
  // Each frame: a new layout builds the panel afresh.
  ForgetSendRefusal();
  ShowPanelLine();
  ShowResupplyNotice();
  TMapViewScreen::Think();
  // After the map view's own cursor: the outline stands on the square a
  // click acts on, and the ghost on it.
  FollowMouse();
}

void TDeploymentScreen::CarryOutSend() {
  TGameMode* mode = TGame::Instance()->GetCurrentMode();
  if (mode == nullptr) return;
  // The campaign's own deployments of the turn join the player's before the
  // orders go.
  mode->StartDeployment();
  if (!mode->SendsOrdersFromOrdersScreen()) {
    TBattleSession* session = GetShownSession();
    if (session == nullptr) return;
    session->FinishOrders(true);
  }
  TScreenManager::Instance()->RequestScreen(mode->ScreenAfterDeployment());
}

void TDeploymentScreen::Update() {
  TMapViewScreen::Update();
  const int32_t event = GetMouse()->GetEventCode();
  if (event != TMouse::kLeftPressed && event != TMouse::kRightPressed) return;
  if (IsUnderMouse()) return;
  TBattleSession* session = GetShownSession();
  if (session == nullptr) return;
  const TVector3 point = CursorPoint();
  // What the last click was refused or took back is told until the next.
  toldRefusal_ = TLandingRefusal::kNone;
  toldTakeBack_.clear();
  toldChoice_.clear();
  if (renameWindow_ != nullptr) {
    session->SelectAtPoint(point);
    FillRenameBox();
    return;
  }
  // The press may come in the same frame as the move that brought the
  // mouse here: the unit goes where the cursor is now.
  FollowMouse();
  // A click in the dark beside the map aims at no square: it neither lands
  // nor takes back, and the panel says why.
  if (!IsOnTheMap(point)) {
    TellLandingRefusal(TLandingRefusal::kOffTheMap);
    return;
  }
  // The outlined square is the click's target: where the chosen type may
  // land, it lands, though a larger unit's picture be drawn over the square;
  // elsewhere a click on a piece of the player's takes it back.
  const bool landsHere = selection_->GetSelected() != nullptr && ghostRefusal_ == TLandingRefusal::kNone;
  if (!landsHere && session->SelectAtPoint(point)) {
    TakeBackSelected();
    return;
  }
  PlaceAtCursor();
}

void TDeploymentScreen::TakeBackSelected() {
  TBattleSession* session = GetShownSession();
  if (session == nullptr) return;
  // A lesson that asks for its landings one by one does not let one go
  // back: the step that asked for it has passed.
  if (!session->GetOrderFilter().empty()) {
    input_refusals::Note();
    return;
  }
  const std::string what = SelectedPieceText();
  const int32_t pointsBefore = session->GetScenarioForcePoints();
  Undo();
  EnsureCursor();
  const int32_t returned = session->GetScenarioForcePoints() - pointsBefore;
  std::string text = ReplaceAll(InterfaceText(kTakenBackText, returned), "%s", what);
  toldTakeBack_ = ReplaceAll(text, "%d", IntToString(returned));
  refusedAtPoints_.reset();
  ShowPanelLine();
}

std::string TDeploymentScreen::SelectedPieceText() const {
  const TBattleSession* session = GetShownSession();
  if (session == nullptr) return std::string();
  if (const Combatant* unit = session->GetCombatantList().GetSelected()) {
    const std::string type = unit->GetType().GetDisplayName();
    return unit->GetName().empty() ? type : unit->GetName() + " (" + type + ")";
  }
  const AmmoDump* dump = session->GetWorld().GetAmmoDumps().GetSelected();
  return dump != nullptr ? dump->GetType().GetDisplayName() : std::string();
}

void TDeploymentScreen::HandleKeys() {
  TMapViewScreen::HandleKeys();
  TBattleSession* session = GetShownSession();
  if (IsKeyReleased(kRedrawKey) && session != nullptr) session->RefreshObjectVisuals();
  if (IsKeyReleased(kNextTypeKey)) StepType(1);
  if (IsKeyReleased(kPreviousTypeKey)) StepType(-1);
  // A second "N" while the window is open would build a second window over
  // the first: the open one stays.
  if (IsKeyReleased(kRenameKey) && renameWindow_ == nullptr) OpenRenameWindow();
  if (renameWindow_ == nullptr) {
    // The computer's side presses the battle's keys as its turn ends: those
    // are no player's to tell.
    if (IsKeyReleased(kBattleSendKey) && !TGame::Instance()->GetCurrentMode()->IsComputerSideMoving()) {
      input_refusals::Note(kSendElement, kBattleSendKey);
    }
    // Escape closes an open rename window alone; otherwise it is the way
    // out of the deployment, which asks first.
    if (IsKeyReleased(kCloseRenameKey)) AskToLeaveBeforeBattle();
    return;
  }
  if (IsKeyReleased(kCloseRenameKey)) {
    CloseRenameWindow();
    return;
  }
  if (IsKeyReleased(kNextUnitKey)) SelectNextUnit();
}

std::vector<std::string> TDeploymentScreen::OwnKeys() const {
  return {kRedrawKey, kNextTypeKey, kPreviousTypeKey, kRenameKey, kNextUnitKey, kCloseRenameKey, kBattleSendKey};
}

// --- commands ------------------------------------------------------------------------------

int32_t TDeploymentScreen::UnitType(int32_t n) const {
  const int32_t slot = slots_->SlotForChoice(n);
  return slot < 0 ? 0 : slot;
}

std::string TDeploymentScreen::UnitText(int32_t n) const {
  const TUnitType* type = TypeAt(UnitType(n));
  return type != nullptr ? type->GetDisplayName() : std::string();
}

std::string TDeploymentScreen::UnitFPText(int32_t n) const {
  const TUnitType* type = TypeAt(UnitType(n));
  return type != nullptr ? IntToString(static_cast<int32_t>(type->GetCost())) : std::string();
}

std::string TDeploymentScreen::UnitLimitText(int32_t n) const {
  const TUnitType* type = TypeAt(UnitType(n));
  const TGameRecord* record = TGame::Instance()->GetGameRecord();
  if (type == nullptr || record == nullptr) return std::string();
  const int32_t count = record->FindA(type->GetName());
  const int32_t limit = record->FindB(type->GetName());
  if (count == -1 && limit == -1) return std::string();
  return (count == -1 ? std::string("-") : IntToString(count)) + "/" +
         (limit == -1 ? std::string("-") : IntToString(limit));
}

bool TDeploymentScreen::ModeAllowsChoice(int32_t choice, bool tell) const {
  const TPlayerAct act{TPlayerAct::TKind::kChooseType, kSlotElementPrefix + IntToString(choice), UnitText(choice)};
  return TGame::Instance()->GetCurrentMode()->Allows(act, tell);
}

void TDeploymentScreen::StepType(int32_t delta) {
  const int32_t count = slots_->ValidSlotCount();
  const auto choiceOf = [this, count](int32_t slot) {
    for (int32_t choice = 0; choice < count; ++choice) {
      if (slots_->SlotForChoice(choice) == slot) return choice;
    }
    return -1;
  };
  const int32_t before = selection_->GetSelected() != nullptr ? choiceOf(selection_->GetIndex()) : -1;
  selection_->Step(delta);
  const int32_t after = choiceOf(selection_->GetIndex());
  if (after < 0 || after == before || ModeAllowsChoice(after, true)) return;
  // Refused: the choice stays where it was.
  if (before >= 0) selection_->Select(before);
}

int32_t TDeploymentScreen::SetDeploy(int32_t n) {
  // A place the panel does not show has no type of the race to choose.
  if (n < 0 || n >= slots_->ValidSlotCount()) return 0;
  if (!ModeAllowsChoice(n, true)) return 0;
  const int32_t slot = slots_->SlotForChoice(n);
  if (slot >= 0 && (slot >= slots_->SlotCount() || !slots_->IsSelectableSlot(slot))) {
    // The choice stays where it was; the panel says why.
    PlayInterfaceSound("Error");
    toldChoice_ = ChoiceRefusalText(slot);
    toldRefusal_ = TLandingRefusal::kNone;
    refusedAtPoints_.reset();
    ShowPanelLine();
    return 0;
  }
  toldChoice_.clear();
  return selection_->Select(n);
}

std::string TDeploymentScreen::ChoiceRefusalText(int32_t index) const {
  const TBattleSession* session = GetShownSession();
  const TGameData* data = GetShownGameData();
  const TUnitType* type = TypeAt(index);
  const TScenario* scenario = session != nullptr ? session->GetSimulator().GetScenario() : nullptr;
  if (type == nullptr || data == nullptr || scenario == nullptr) return std::string();
  const TScenarioValues* first = scenario->GetPlayer(0);
  const std::string& name = type->GetName();
  const int32_t points = session->GetScenarioForcePoints();
  std::string format = InterfaceText(kPointsReservedText, points);
  std::string most;
  switch (scenario->BuyRefusal(index, TDeploymentSlots::PlayerRace(), *data)) {
    case TBuyRefusal::kOtherRace:
    case TBuyRefusal::kNotForSale:
      format = InterfaceText(kNotForSaleText);
      break;
    case TBuyRefusal::kOverUnitCap:
      format = InterfaceText(kOverUnitCapText);
      most = first != nullptr ? IntToString(first->maxFPPerUnit) : std::string();
      break;
    case TBuyRefusal::kOverPointsLeft:
      format = InterfaceText(kOverPointsLeftText, points);
      break;
    case TBuyRefusal::kLimitReached:
      format = InterfaceText(kLimitReachedText);
      most = first != nullptr ? IntToString(first->GetSecond(name)) : std::string();
      break;
    // Only the rule set's own reserve refuses it.
    case TBuyRefusal::kNone:
    case TBuyRefusal::kPointsReserved:
      break;
  }
  std::string text = ReplaceAll(format, "%s", type->GetDisplayName());
  text = ReplaceAll(text, "%c", IntToString(TScenario::CostOf(*type)));
  text = ReplaceAll(text, "%m", most);
  return ReplaceAll(text, "%p", IntToString(points));
}

bool TDeploymentScreen::CanBuyAUnit() const {
  const TBattleSession* session = GetShownSession();
  const TGameData* data = GetShownGameData();
  const TScenario* scenario = session != nullptr ? session->GetSimulator().GetScenario() : nullptr;
  if (data == nullptr || scenario == nullptr) return true;
  for (int32_t index = 0; index < data->GetUnitTypeCount(); ++index) {
    if (!slots_->IsValidSlot(index)) continue;
    if (scenario->BuyRefusal(index, TDeploymentSlots::PlayerRace(), *data) == TBuyRefusal::kNone) return true;
  }
  return false;
}

std::string TDeploymentScreen::NoPointsText() const {
  const TBattleSession* session = GetShownSession();
  const TGameData* data = GetShownGameData();
  const TScenario* scenario = session != nullptr ? session->GetSimulator().GetScenario() : nullptr;
  if (data == nullptr || scenario == nullptr) return InterfaceText(kNoUnitLeftText);
  // The cheapest type the force could buy with points enough.
  const TUnitType* cheapest = nullptr;
  for (int32_t index = 0; index < data->GetUnitTypeCount(); ++index) {
    if (!slots_->IsValidSlot(index)) continue;
    const TBuyRefusal refusal = scenario->BuyRefusal(index, TDeploymentSlots::PlayerRace(), *data);
    if (refusal != TBuyRefusal::kNone && refusal != TBuyRefusal::kOverPointsLeft) continue;
    const TUnitType* type = data->GetUnitType(index);
    if (cheapest == nullptr || TScenario::CostOf(*type) < TScenario::CostOf(*cheapest)) cheapest = type;
  }
  const int32_t points = session->GetScenarioForcePoints();
  // Points would buy it: a limit of the game, not the points, keeps it.
  if (cheapest == nullptr || TScenario::CostOf(*cheapest) <= points) return InterfaceText(kNoUnitLeftText);
  std::string text = ReplaceAll(InterfaceText(kPointsBuyNoUnitText, points), "%p", IntToString(points));
  text = ReplaceAll(text, "%s", cheapest->GetDisplayName());
  return ReplaceAll(text, "%c", IntToString(TScenario::CostOf(*cheapest)));
}

int32_t TDeploymentScreen::GetDeploy(int32_t n) const { return selection_->SelectionState(n); }

std::string TDeploymentScreen::DeployText() const {
  TStringTable* table = GetStringTable();
  table->EnsureSection("Interface");
  return table->TranslateIn("Interface", DeployGraphic() == 0 ? "@320" : "@321");
}

int32_t TDeploymentScreen::DeployGraphic() const {
  const TBattleSession* session = GetShownSession();
  return session != nullptr ? session->GetPlayerNumber() : 0;
}

bool TDeploymentScreen::CanAffordOneOfTheFirstTypes() const {
  const TBattleSession* session = GetShownSession();
  const TGameData* data = GetShownGameData();
  if (session == nullptr || data == nullptr) return false;
  const int32_t remaining = session->GetScenarioForcePoints();
  // Only the entries the table has: a short table must not be read past
  // its end.
  const int32_t count = std::min(kSendRuleTypes, data->GetUnitTypeCount());
  for (int32_t i = 0; i < count; ++i) {
    const TUnitType* type = data->GetUnitType(i);
    if (type != nullptr && type->GetCost() <= static_cast<float>(remaining)) return true;
  }
  return false;
}

void TDeploymentScreen::DeploymentSend() {
  if (GetShownSession() == nullptr || GetShownGameData() == nullptr) return;
  // The first types of the table may be of another race, beyond the cost
  // cap or the limits, or find no square left: points the player cannot
  // spend must not hold the deployment open.
  if (!CanAffordOneOfTheFirstTypes() || !CanPlaceAnotherUnit()) {
    sendPending_ = true;
    return;
  }
  // A line in the panel rather than a dialogue: the send key may be pressed
  // between placements, and a dialogue would take the next click.
  PlayInterfaceSound("Error");
  refusedAtPoints_ = GetShownSession()->GetScenarioForcePoints();
  toldRefusal_ = TLandingRefusal::kNone;
  toldChoice_.clear();
  ShowPanelLine();
}

void TDeploymentScreen::TellLandingRefusal(TLandingRefusal refusal) {
  PlayInterfaceSound("Error");
  toldRefusal_ = refusal;
  toldBlocker_ = refusal == TLandingRefusal::kTooNearAWall ? BlockerText() : std::string();
  toldChoice_.clear();
  refusedAtPoints_.reset();
  ShowPanelLine();
}

void TDeploymentScreen::ShowPanelLine() {
  const bool sendRefused = refusedAtPoints_.has_value();
  const bool landingRefused = toldRefusal_ != TLandingRefusal::kNone;
  const bool choiceRefused = !toldChoice_.empty() && !sendRefused && !landingRefused;
  const bool takenBack = !toldTakeBack_.empty() && !sendRefused && !landingRefused && !choiceRefused;
  const bool told = sendRefused || landingRefused || choiceRefused || takenBack;
  // Once the points buy no unit, the help line's "click a square to place"
  // would ask for a click that is refused: the panel says so at once.
  const TLandingRefusal shown = told || CanBuyAUnit() ? toldRefusal_ : TLandingRefusal::kNoPointsLeft;
  ShowElement(FindByName(kHelpLineName), !told && shown == TLandingRefusal::kNone);
  ShowElement(FindByName(kSendRefusedName), sendRefused);
  for (const TLandingRefusal refusal : kLandingRefusals) {
    ShowElement(FindByName(LandingRefusedName(refusal)), refusal == shown);
  }
  if (shown == TLandingRefusal::kNoPointsLeft) SetLineText(*this, kNoPointsTextName, NoPointsText());
  if (shown == TLandingRefusal::kTooNearAWall) SetLineText(*this, kNearWallTextName, NearWallText());
  const int32_t seat = DeployGraphic() == 0 ? 0 : 1;
  if (shown == TLandingRefusal::kNotYourSquare) {
    SetLineText(*this, kNotYoursTextName, InterfaceText(kNotYourSquareText[seat]));
  }
  if (shown == TLandingRefusal::kOffTheMap) SetLineText(*this, kOffMapTextName, InterfaceText(kOffTheMapText[seat]));
  ShowElement(FindByName(kChoiceRefusedName), choiceRefused);
  if (choiceRefused) SetLineText(*this, kChoiceRefusedTextName, toldChoice_);
  ShowElement(FindByName(kTakenBackName), takenBack);
  if (takenBack) SetLineText(*this, kTakenBackTextName, toldTakeBack_);
}

std::string TDeploymentScreen::BlockerText() const {
  TBattleSession* session = GetShownSession();
  TGameObject* preview = selection_->GetSelected();
  if (session == nullptr || preview == nullptr) return std::string();
  const TTerrainObject* blocker = LandingBlocker(session->GetWorld(), *preview);
  // A wall is told as a wall, whichever of the set's walls it is.
  if (blocker == nullptr || blocker->IsWall()) return std::string();
  return blocker->GetType().GetShownName();
}

std::string TDeploymentScreen::NearWallText() const {
  if (toldBlocker_.empty()) return InterfaceText(kNearWallText);
  return ReplaceAll(InterfaceText(kNearObjectText), "%s", toldBlocker_);
}

void TDeploymentScreen::ShowResupplyNotice() {
  const TBattleSession* session = GetShownSession();
  const std::string text = session != nullptr ? session->LandingResupplyText() : std::string();
  ShowElement(FindByName(kNoResupplyName), !text.empty());
  if (!text.empty()) SetLineText(*this, kNoResupplyTextName, text);
}

void TDeploymentScreen::ForgetSendRefusal() {
  const TBattleSession* session = GetShownSession();
  if (!refusedAtPoints_ || (session != nullptr && session->GetScenarioForcePoints() == *refusedAtPoints_)) return;
  refusedAtPoints_.reset();
}

void TDeploymentScreen::ShowPanel(bool shown) {
  // A race with fewer types than the panel has places leaves the rest
  // empty: such a place would name a type of another race.
  const int32_t types = slots_->ValidSlotCount();
  for (int32_t slot = 0; slot < kPanelSlots; ++slot) {
    TWidget* element = FindByName(PanelSlotName(slot));
    if (element == nullptr) continue;
    if (shown && slot < types) {
      element->Show();
    } else {
      element->Hide();
    }
  }
}
