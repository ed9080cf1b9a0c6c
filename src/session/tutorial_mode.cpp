#include "session/tutorial_mode.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

#include "app/files.h"
#include "app/input_refusals.h"
#include "app/key_map.h"
#include "app/log.h"
#include "app/message_stream.h"
#include "app/random.h"
#include "app/string_table.h"
#include "app/system_clock.h"
#include "app/text_utils.h"
#include "display/map_view.h"
#include "display/visuals/visual.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/landing_rule.h"
#include "session/lesson_record.h"
#include "session/player_controller.h"
#include "session/screen_host.h"
#include "session/tutorial_script.h"
#include "sim/clock.h"
#include "sim/world.h"
#include "units/attack_orders.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order.h"
#include "units/order_list.h"
#include "units/walk_orders.h"
#include "world/sides.h"
#include "world/unit_type.h"

namespace {

constexpr const char* kVisualSection = "Interface";
constexpr const char* kElementHighlight = "Highlight";
constexpr const char* kMapHighlight = "HighlightMap";
// Half the side of the ring about an element, from its middle.
constexpr float kElementRingHalf = 32.0f;
// Two times closer than this are the same time.
constexpr float kTimeTolerance = 0.0001f;
// From a square's middle to its edge, and a little over for rounding.
constexpr float kHalfSquare = 0.5f + TOrder::kTolerance;

// The question that leaves a lesson, and its answers.
constexpr const char* kLeaveQuestion = "@1651";
constexpr const char* kLeaveAnswer = "@1652";
constexpr const char* kStayAnswer = "@1653";

const char* const kTutorialScreens[] = {"Tutorial Menu", "Deployment Screen", "Choose Race Screen", "Game Screen"};

float RealSeconds() { return static_cast<float>(TSystemClock::Instance()->GetSeconds()); }

const std::string& FieldOrEmpty(const std::vector<std::string>& fields, std::size_t index) {
  static const std::string empty;
  return index < fields.size() ? fields[index] : empty;
}

// Where an order takes its unit or its aim: a walk's end, an attack's point.
std::optional<TVector3> OrderPoint(const TOrder& order) {
  if (const auto* walk = dynamic_cast<const TMovementOrder*>(&order)) return walk->GetDestination();
  if (const auto* attack = dynamic_cast<const TAttackOrder*>(&order)) return attack->GetTargetPoint();
  return std::nullopt;
}

// Walks end on the half squares of the route grid: one that ends on the
// marked square's edge ends on that square too.
bool IsOnSquare(const TOrder& order, const TVector3& marked) {
  const std::optional<TVector3> point = OrderPoint(order);
  if (!point) return false;
  const TVector3 middle = LandingSquareOf(marked);
  return std::fabs(point->x - middle.x) <= kHalfSquare && std::fabs(point->y - middle.y) <= kHalfSquare;
}

// The shot is fired from where the unit's orders before it leave the unit;
// an order not yet given follows the last one there is.
bool ShotReaches(const TOrderList& orders, const TOrder& order) {
  const auto* attack = dynamic_cast<const TAttackElementOrder*>(&order);
  const Combatant* unit = order.GetUnit();
  const TGameObject* target = attack != nullptr ? attack->GetTarget() : nullptr;
  if (unit == nullptr || target == nullptr) return false;
  const TOrder* last = orders.LastOrder(order.GetUnitId());
  const TVector3 from = last != nullptr && last != &order ? last->EndPosition() : order.StartPosition();
  return IsWithinWeaponReach(*unit, from, target->Position());
}

}  // namespace

TTutorialMode::TTutorialMode() : THotSeatMode(kTutorialMode, kLessonsFolder) {}

TTutorialMode::~TTutorialMode() { DeleteHighlights(); }

// --- the frame ------------------------------------------------------------------------

void TTutorialMode::Update() {
  THotSeatMode::Update();
  RunScript();
  KeepNoteClear();
  const float now = RealSeconds();
  UpdateMapVisual(interfaceHighlight_.get(), now);
  UpdateMapVisual(mapHighlight_.get(), now);
}

void TTutorialMode::Render() {
  if (!IsDrawEnabled() || !TMapView::Exists()) return;
  TScreenHost* host = GetScreenHost();
  if (host != nullptr && !host->IsReadyToDraw()) return;
  TMapView& view = *TMapView::Instance();
  view.BeginFrame();
  view.Draw();
  // The highlights stand over the interface they point at, but under a
  // question put over it: that is what the player must answer now.
  const bool rings = IsOnTutorialScreen();
  const bool underDialogue = host != nullptr && host->IsQuestionShown();
  if (rings && underDialogue) RenderHighlights();
  if (host != nullptr) host->Draw();
  view.DrawFps();
  if (rings && !underDialogue) RenderHighlights();
  view.EndFrame();
}

void TTutorialMode::RenderHighlights() {
  RenderMapVisual(interfaceHighlight_.get());
  MarkMapVisualMoved(mapHighlight_.get());
  RenderMapVisual(mapHighlight_.get());
}

// A key or a click may leave the tutorial at once (the menu's way back to
// the front end): the mode is then deleted, and its directions must not run.
void TTutorialMode::OnKeyEvent() {
  // Escape leaves the lesson at any step, whatever the directions have
  // switched off; the screens' own use of it waits behind the question.
  if (IsLeaveKey()) {
    AskToLeave();
    return;
  }
  const uint64_t serial = TGame::Instance()->GetModeSerial();
  THotSeatMode::OnKeyEvent();
  if (TGame::Instance()->GetModeSerial() != serial) return;
  RunScript();
}

void TTutorialMode::OnMouseEvent() {
  const uint64_t serial = TGame::Instance()->GetModeSerial();
  THotSeatMode::OnMouseEvent();
  if (TGame::Instance()->GetModeSerial() != serial) return;
  RunScript();
}

void TTutorialMode::OnRedraw() {
  if (!interfaceHighlight_) return;
  // The element may stand elsewhere on a display of another size.
  if (GetScreenHost() != nullptr) interfaceHighlight_->SetPosition(RingPlaceOf(highlightedElement_));
  MarkMapVisualMoved(interfaceHighlight_.get());
}

// --- starting and leaving -------------------------------------------------------------

bool TTutorialMode::IsInLesson() const {
  const TScreenHost* host = GetScreenHost();
  return battleStarted_ && host != nullptr && IsOnTutorialScreen() && host->GetScreenName() != kMenuScreen;
}

bool TTutorialMode::IsLeaveKey() const {
  if (!IsInLesson() || GetScreenHost()->IsQuestionShown()) return false;
  return TKey("esc", true).IsReleased();
}

void TTutorialMode::AskToLeave() {
  TScreenHost* host = GetScreenHost();
  if (!IsInLesson() || host->IsQuestionShown()) return;
  TStringTable* table = GetStringTable();
  table->EnsureSection(kInterfaceTexts);
  host->ShowChoiceDialogue(table->TranslateIn(kInterfaceTexts, kLeaveQuestion),
                           {{kLeaveAnswer, [] { RequestScreenFromHost(kMenuScreen); }},
                            {kStayAnswer, std::function<void()>()}});
}

void TTutorialMode::StartTutorial(int32_t tutorial) {
  tutorial_ = tutorial;
  step_ = 0;
  delayRunning_ = false;
  toldIncomplete_ = -1;
  ordersSendHeld_ = false;
  heldModes_.clear();
  // What was refused before the lesson is no concern of its.
  seenRefusals_ = input_refusals::Count();
  refusalStep_ = -1;
  noteLines_.clear();
  noteExtent_.reset();
  notePlace_ = TNotePlace::kWritten;
  noteSide_ = TNoteSide::kMiddle;
  LoadTutorial();
  // A fresh opponent, which reads its own lines from the same file.
  SetSideController(MakeScriptedPlayer(ScriptFileName()));
}

TBattleSession* TTutorialMode::GetSession() const { return battleStarted_ ? THotSeatMode::GetSession() : nullptr; }

void TTutorialMode::Reset() {
  battleStarted_ = false;
  script_.clear();
  DeleteHighlights();
  DestroySessions();
  CreateSessions();
}

std::string TTutorialMode::ScriptFileName() const { return tutorial_script::ScriptFileName(tutorial_); }

void TTutorialMode::LoadTutorial() {
  TTextBuffer file;
  // A script that cannot be read leaves no direction to run: the tutorial
  // holds at its start.
  if (!file.Load(ScriptFileName())) WriteLog("The tutorial script " + ShownPath(ScriptFileName()) + " could not be read\n");
  script_ = tutorial_script::ReadDirections(file.Text());
  const std::string reference = tutorial_script::ScenarioNameReference(tutorial_);
  if (reference.empty()) return;
  TStringTable* table = GetStringTable();
  table->EnsureSection(kInterfaceTexts);
  const std::string scenarioName = table->TranslateIn(kInterfaceTexts, reference);
  // A script file may set its lesson's battle itself: the fixed set-ups buy
  // units of cost 4 at most, which not every race's table has.
  const std::string own = tutorial_script::SetupTextOf(file.Text(), scenarioName);
  setup_ = own.empty() ? tutorial_script::SetupText(tutorial_, scenarioName) : own;
}

// --- the directions -------------------------------------------------------------------

bool TTutorialMode::IsOnTutorialScreen() const {
  const TScreenHost* host = GetScreenHost();
  if (host == nullptr) return false;
  const std::string screen = host->GetScreenName();
  return std::any_of(std::begin(kTutorialScreens), std::end(kTutorialScreens),
                     [&screen](const char* name) { return screen == name; });
}

bool TTutorialMode::ElementOnOrAbsent(const std::string& name) const {
  const TScreenHost* host = GetScreenHost();
  if (host == nullptr || !host->HasElement(name)) return true;
  return host->IsElementOn(name);
}

void TTutorialMode::RunScript() {
  if (!IsOnTutorialScreen()) return;
  if (step_ < 0 || step_ >= static_cast<int32_t>(script_.size())) return;
  if (!IsPlayersTurn()) return;
  HoldUnaskedOrders();
  HoldUnaskedSend();
  HoldUnaskedModes();
  TellRefusals();
  if (!ElementOnOrAbsent(kDialogueElement)) return;
  // The dialogues' texts are the tutorial's own.
  GetStringTable()->EnsureSection(tutorial_script::LanguageSection(tutorial_));
  const std::vector<std::string> fields = tutorial_script::SplitFields(script_[static_cast<std::size_t>(step_)]);
  if (RunLine(fields) == TOutcome::kAdvance) ++step_;
  // Every direction has run: the lesson was gone through to its end.
  if (step_ == static_cast<int32_t>(script_.size())) {
    lesson_record::MarkFinished(tutorial_);
    ReleaseHeldOrders();
  }
  if (refusalStep_ >= 0 && refusalStep_ != step_) RemoveRefusalNote();
}

TTutorialMode::TOutcome TTutorialMode::Incomplete(std::size_t needed, std::size_t given) {
  if (toldIncomplete_ != step_) {
    toldIncomplete_ = step_;
    WriteLog("Tutorial " + IntToString(tutorial_) + ", direction " + IntToString(step_ + 1) + " \"" +
             script_[static_cast<std::size_t>(step_)] + "\" has " + IntToString(static_cast<int64_t>(given)) +
             " fields of the " + IntToString(static_cast<int64_t>(needed)) + " it needs; the tutorial holds there\n");
  }
  return TOutcome::kWait;
}

TTutorialMode::TOutcome TTutorialMode::RunLine(const std::vector<std::string>& fields) {
  const std::string& command = FieldOrEmpty(fields, 0);
  TScreenHost* host = GetScreenHost();
  if (command == "StartGame") return StartGame();
  if (command == "Highlight") return Highlight(fields);
  if (command == "ClearHighlight") {
    DeleteHighlights();
    return TOutcome::kAdvance;
  }
  if (command == "Disable" || command == "Enable") {
    if (fields.size() < 2) return Incomplete(2, fields.size());
    if (host != nullptr) host->SetElementActive(fields[1], command == "Enable");
    return TOutcome::kAdvance;
  }
  if (command == "DisableControls" || command == "EnableControls") {
    if (host != nullptr) host->SetControlsEnabled(command == "EnableControls");
    return TOutcome::kAdvance;
  }
  if (command == "Condition") return Condition(fields);
  if (command == "Node") {
    ShowDialogue();
    return TOutcome::kAdvance;
  }
  if (command == "DestroyDialogue") {
    DestroyDialogue();
    return TOutcome::kAdvance;
  }
  if (command == "ButtonText") {
    if (!ElementOnOrAbsent(kDialogueElement)) return TOutcome::kWait;
    DestroyDialogue();
    return TOutcome::kAdvance;
  }
  if (command == "Delay") return fields.size() < 2 ? Incomplete(2, fields.size()) : Delay(fields[1]);
  if (command == "Exit") {
    RequestScreenFromHost(kMenuScreen);
    return TOutcome::kAdvance;
  }
  if (command == "Centre") return fields.size() < 2 ? Incomplete(2, fields.size()) : Centre(fields[1]);
  // An unknown command holds the script on its line.
  return TOutcome::kWait;
}

TTutorialMode::TOutcome TTutorialMode::StartGame() {
  if (GetCurrentSession().GetTurnClock().GetTurn() != 0) return TOutcome::kWait;
  if (!StartLocalGame(gameId_, setup_)) {
    // Nothing the directions say can be done without the battle; the menu
    // tells the player why nothing happens.
    WriteLog("The tutorial's battle could not start: " + GetFailure() + "; its directions end here\n");
    TMessageStream::Instance()->Write("The tutorial could not begin: " + GetFailure());
    step_ = static_cast<int32_t>(script_.size());
    return TOutcome::kWait;
  }
  battleStarted_ = true;
  GetRandom()->Seed(kBattleSeed);
  return TOutcome::kAdvance;
}

TTutorialMode::TOutcome TTutorialMode::Highlight(const std::vector<std::string>& fields) {
  const std::string& kind = FieldOrEmpty(fields, 1);
  if ((kind == "InterfaceObject" || kind == "Position") && fields.size() < 3) return Incomplete(3, fields.size());
  if (kind == "InterfaceObject") {
    HighlightElement(fields[2]);
  } else if (kind == "Position") {
    HighlightPoint(fields[2]);
  } else {
    DeleteHighlights();
  }
  return TOutcome::kAdvance;
}

TTutorialMode::TOutcome TTutorialMode::Condition(const std::vector<std::string>& fields) {
  if (fields.size() < 2) return Incomplete(2, fields.size());
  const std::string& kind = fields[1];
  const bool known = kind == "InterfaceObject" || kind == "Order" || kind == "Selected" || kind == "Time" ||
                     kind == "OrderOnSquare" || kind == "OrderInReach";
  if (!known) return TOutcome::kWait;
  if (fields.size() < 3) return Incomplete(3, fields.size());
  if (kind == "InterfaceObject") return ElementOnOrAbsent(fields[2]) ? TOutcome::kAdvance : TOutcome::kWait;
  if (kind == "Order") return OrderCondition(fields);
  if (kind == "OrderOnSquare") return OrderOnSquareCondition(fields);
  if (kind == "OrderInReach") return OrderInReachCondition(fields);
  if (kind == "Selected") return SelectedCondition(fields[2]);
  return TimeCondition(fields[2]);
}

TTutorialMode::TOutcome TTutorialMode::OrderCondition(const std::vector<std::string>& filter,
                                                      const TBattleSession::TOrderCheck& check) {
  TBattleSession& session = GetCurrentSession();
  // While the line waits only the order it names can be given.
  session.SetOrderFilter(filter, check);
  const TOrderList& orders = session.GetOrderList();
  const TOrderChain* chain = orders.GetChain(orders.GetChainCount() - 1);
  const TOrder* last = chain != nullptr ? chain->Last() : nullptr;
  if (last == nullptr || !session.PassesOrderFilter(*last)) return TOutcome::kWait;
  session.ClearOrderFilter();
  return TOutcome::kAdvance;
}

TTutorialMode::TOutcome TTutorialMode::OrderOnSquareCondition(const std::vector<std::string>& fields) {
  if (fields.size() < 4) return Incomplete(4, fields.size());
  const TVector3 marked = ParseVector3(fields[3]);
  // The point itself would ask for the very spot: the order's own test
  // leaves it out, and the square is asked for instead.
  return OrderCondition({fields[0], fields[1], fields[2]},
                        [marked](const TOrder& order) { return IsOnSquare(order, marked); });
}

TTutorialMode::TOutcome TTutorialMode::OrderInReachCondition(const std::vector<std::string>& fields) {
  const TBattleSession* session = &GetCurrentSession();
  return OrderCondition(fields,
                        [session](const TOrder& order) { return ShotReaches(session->GetOrderList(), order); });
}

TTutorialMode::TOutcome TTutorialMode::SelectedCondition(const std::string& typeName) const {
  const Combatant* unit = GetCurrentSession().GetWorld().GetUnits().GetSelected();
  return unit != nullptr && unit->GetType().GetName() == typeName ? TOutcome::kAdvance : TOutcome::kWait;
}

TTutorialMode::TOutcome TTutorialMode::TimeCondition(const std::string& time) const {
  const float due = NarrowToFloat(StringToFloat(time));
  return GetCurrentSession().GetTurnClock().GetTime() > due - kTimeTolerance ? TOutcome::kAdvance : TOutcome::kWait;
}

TTutorialMode::TOutcome TTutorialMode::Delay(const std::string& seconds) {
  const double now = TSystemClock::Instance()->GetSeconds();
  if (!delayRunning_) {
    delayRunning_ = true;
    delayStart_ = now;
  }
  if (now - delayStart_ <= StringToFloat(seconds)) return TOutcome::kWait;
  delayRunning_ = false;
  return TOutcome::kAdvance;
}

TTutorialMode::TOutcome TTutorialMode::Centre(const std::string& point) const {
  if (TMapView::Exists()) TMapView::Instance()->CentreOn(ParseVector3(point));
  return TOutcome::kAdvance;
}

// --- dialogues --------------------------------------------------------------------------

void TTutorialMode::ShowDialogue() {
  DestroyDialogue();
  const auto first = static_cast<std::size_t>(step_) + 1;
  const std::vector<std::string> lines(script_.begin() + static_cast<std::ptrdiff_t>(std::min(first, script_.size())),
                                       script_.end());
  std::size_t built = 0;
  if (TScreenHost* host = GetScreenHost()) built = host->AddElementLines(dialogueNode_, lines);
  noteLines_.assign(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(built, lines.size())));
  noteExtent_ = ExtentOf(noteLines_);
  notePlace_ = TNotePlace::kWritten;
  noteSide_ = TNoteSide::kMiddle;
  // The step stands on the line that ended the block (or past the script's
  // end); RunScript moves it past that line.
  step_ = static_cast<int32_t>(std::min(first + built, script_.size()));
}

void TTutorialMode::DestroyDialogue() {
  noteLines_.clear();
  noteExtent_.reset();
  notePlace_ = TNotePlace::kWritten;
  noteSide_ = TNoteSide::kMiddle;
  if (TScreenHost* host = GetScreenHost()) host->RemoveElement(dialogueNode_);
}

// --- highlights ------------------------------------------------------------------------

void TTutorialMode::DeleteHighlights() {
  interfaceHighlight_.reset();
  mapHighlight_.reset();
}

void TTutorialMode::HighlightElement(const std::string& name) {
  DeleteHighlights();
  highlightedElement_ = name;
  TVector3 place = RingPlaceOf(name);
  interfaceHighlight_ = BuildMapVisual(kElementHighlight, kVisualSection, &place, true);
  if (!interfaceHighlight_) return;
  interfaceHighlight_->SetOnTop();
  StartMapVisual(interfaceHighlight_.get(), RealSeconds());
}

TVector3 TTutorialMode::RingPlaceOf(const std::string& name) const {
  const TScreenHost* host = GetScreenHost();
  TVector3 place = host != nullptr ? host->GetElementExtent(name) : TVector3();
  if (!TMapView::Exists()) return place;
  // A button at the screen's edge (Hold, on the smallest window) keeps its
  // ring whole on the screen, though off its middle.
  const TMapView& view = *TMapView::Instance();
  const auto inside = [](float value, float size) {
    return size > 2.0f * kElementRingHalf ? std::clamp(value, kElementRingHalf, size - kElementRingHalf) : value;
  };
  place.x = inside(place.x, static_cast<float>(view.GetScreenWidth()));
  place.y = inside(place.y, static_cast<float>(view.GetScreenHeight()));
  return place;
}

void TTutorialMode::HighlightPoint(const std::string& text) {
  DeleteHighlights();
  TVector3 point = ParseVector3(text);
  mapHighlight_ = BuildMapVisual(kMapHighlight, kVisualSection, &point, true);
  StartMapVisual(mapHighlight_.get(), RealSeconds());
  Centre(text);
}

TVector3 TTutorialMode::GetInterfaceHighlightPosition() const {
  return interfaceHighlight_ ? interfaceHighlight_->GetPosition() : TVector3();
}

TVector3 TTutorialMode::GetMapHighlightPosition() const {
  return mapHighlight_ ? mapHighlight_->GetPosition() : TVector3();
}
