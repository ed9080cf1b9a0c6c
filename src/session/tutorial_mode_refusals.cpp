// What a lesson's step takes from the player and what it refuses: the
// orders it holds, the Send buttons it holds back, the unit types and units
// it lets be chosen, and the line that tells the player why a press, a key,
// a click or an order was refused.
#include <algorithm>
#include <string>
#include <vector>

#include "app/input_refusals.h"
#include "app/log.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "session/battle_session.h"
#include "session/screen_host.h"
#include "session/tutorial_mode.h"
#include "session/tutorial_script.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/sides.h"
#include "world/unit_type.h"

namespace {

constexpr const char* kInterfaceSection = TTutorialMode::kInterfaceTexts;
constexpr const char* kRefusalText = "@1650";
// A send of the landing while the lesson still asks for landings.
constexpr const char* kEarlySendText = "@1654";
// What was wrong with a refused press or order, named.
constexpr const char* kContinueFirstText = "@1655";
constexpr const char* kOtherOrderText = "@1656";
constexpr const char* kMarkedSquareText = "@1657";
constexpr const char* kOutOfReachText = "@1658";
constexpr const char* kMarkedButtonText = "@1659";
// What the player pressed, clicked or chose off what the step asks for.
constexpr const char* kKeyOffTheStepText = "@2900";
constexpr const char* kPressOffTheStepText = "@2901";
constexpr const char* kNotAskedNowText = "@2902";
constexpr const char* kTypeOffTheStepText = "@2903";
constexpr const char* kOtherTargetText = "@2904";
// An order's button pressed while no unit is selected to take the order.
constexpr const char* kSelectFirstText = "@3020";
constexpr const char* kNoneSelectedText = "@3021";
constexpr const char* kSelectedCondition = "Selected";
// The note's button, in the lesson's own texts.
constexpr const char* kContinueLabel = "@1";
// How the refusal names an order: by the label of the button that gives it
// where there is one, else by what it does.
struct TOrderWords {
  const char* name;
  const char* value;
  const char* text;
};
constexpr TOrderWords kOrderWords[] = {
    {"Rules", "HoldFire", "@934"}, {"Rules", "FireAtWill", "@935"}, {"Rules", "Pursue", "@936"},
    {"Rules", "Retreat", "@937"},  {"Rules", "continue", "@925"},   {"Rules", "halt", "@926"},
    {"Rules", "retreat", "@927"},  {"Hold", "", "@916"},            {"Movement", "", "@1660"},
    {"AttackElement", "", "@1661"}, {"AttackPosition", "", "@1661"}, {"ContinuousAttack", "", "@1661"},
    {"OpportunityAttack", "", "@1662"}, {"Deploy", "", "@1663"}};
constexpr const char* kSendLanding = "DeploymentSend";
// The battle's Send, and why it is refused before the lesson asks for it.
constexpr const char* kSendOrders = "SendOrders";
constexpr const char* kInterfaceObject = "InterfaceObject";
// A direction that asks for a landing: "Condition | Order | Deploy".
constexpr const char* kOrderCondition = "Order";
constexpr const char* kDeployOrder = "Deploy";
constexpr const char* kEarlyOrdersSendText = "@2799";
// The battle's Send key pressed on the landing, whose Send has its own key.
constexpr const char* kLandingSendKeyText = "@3190";
// The filter that holds every order: it names no order.
const std::vector<std::string> kHoldFilter = {"Condition", "Order", "Held"};

// Each "%s" of the text, in turn, by the next value.
std::string FillIn(std::string text, const std::vector<std::string>& values) {
  std::size_t at = 0;
  for (const std::string& value : values) {
    at = text.find("%s", at);
    if (at == std::string::npos) break;
    text.replace(at, 2, value);
    at += value.size();
  }
  return text;
}

// The switches of the battle screen's mode: Results plays the turn back,
// Test tries the orders out, Orders turns back to them.
constexpr const char* kScreenModes[] = {"Results", "Orders", "TestOrders"};

// The landing's unit types, by the buttons of the deployment panel.
constexpr const char* kSlotPrefix = "DeploySlot";

}  // namespace

bool TTutorialMode::IsPlayersTurn() { return TSides::Instance()->GetCurrentSide() == 0; }

bool TTutorialMode::IsConditionStep(int32_t step, const char* kind, const char* what) const {
  if (step < 0 || step >= static_cast<int32_t>(script_.size())) return false;
  const std::vector<std::string> fields = tutorial_script::SplitFields(script_[static_cast<std::size_t>(step)]);
  return fields.size() >= 3 && fields[0] == "Condition" && fields[1] == kind && fields[2] == what;
}

bool TTutorialMode::IsConditionAhead(const char* kind, const char* what) const {
  for (int32_t step = step_ + 1; step < static_cast<int32_t>(script_.size()); ++step) {
    if (IsConditionStep(step, kind, what)) return true;
  }
  return false;
}

bool TTutorialMode::IsLandingStep(int32_t step) const { return IsConditionStep(step, kOrderCondition, kDeployOrder); }

// --- what the step takes ---------------------------------------------------------------

std::vector<std::string> TTutorialMode::StepFields() const {
  if (step_ < 0 || step_ >= static_cast<int32_t>(script_.size())) return {};
  return tutorial_script::SplitFields(script_[static_cast<std::size_t>(step_)]);
}

bool TTutorialMode::IsDirecting() const {
  return battleStarted_ && IsOnTutorialScreen() && IsPlayersTurn() && step_ >= 0 &&
         step_ < static_cast<int32_t>(script_.size());
}

bool TTutorialMode::StepTakes(const TPlayerAct& act) const {
  if (!IsDirecting()) return true;
  // A note that waits for its button holds the lesson: nothing else goes on.
  if (!ElementOnOrAbsent(kDialogueElement)) return false;
  const std::vector<std::string> fields = StepFields();
  // A direction that waits for no act of the player's (a moment of the
  // turn, a delay) leaves the battle to him meanwhile.
  if (!WaitsOnThePlayer(fields)) return true;
  if (act.kind == TPlayerAct::TKind::kFireMode) {
    // The fire mode decides which order a right click gives: the player's
    // while the step asks for an order, else only the switch it asks for.
    return fields[1].rfind(kOrderCondition, 0) == 0 || (fields[1] == kInterfaceObject && fields[2] == act.what);
  }
  if (act.kind == TPlayerAct::TKind::kChooseType) {
    // The type the step asks for; while the landing waits for its Send,
    // the force is the player's to choose.
    return fields[1] == kInterfaceObject && (fields[2] == act.what || fields[2] == kSendLanding);
  }
  return fields[1] == kSelectedCondition && fields[2] == act.what;
}

bool TTutorialMode::WaitsOnThePlayer(const std::vector<std::string>& fields) {
  return fields.size() >= 3 && fields[0] == "Condition" && fields[1] != "Time";
}

bool TTutorialMode::Allows(const TPlayerAct& act, bool tell) {
  if (StepTakes(act)) return true;
  if (tell) {
    refusedAct_ = act;
    input_refusals::Note();
    refusedActAt_ = input_refusals::Count();
  }
  return false;
}

void TTutorialMode::HoldUnaskedOrders() {
  const bool landingAhead = IsConditionAhead(kOrderCondition, kDeployOrder);
  HoldEarlySend(IsLandingStep(step_) || landingAhead);
  const std::vector<std::string> fields = StepFields();
  // The step that asks for an order sets its own filter.
  if (fields.size() >= 3 && fields[0] == "Condition" && fields[1].rfind(kOrderCondition, 0) == 0) return;
  const bool landingsFree = !landingAhead && IsConditionStep(step_, kInterfaceObject, kSendLanding);
  const bool held = landingAhead || (!landingsFree && (!ElementOnOrAbsent(kDialogueElement) || WaitsOnThePlayer(fields)));
  TBattleSession& session = GetCurrentSession();
  if (held) {
    session.SetOrderFilter(kHoldFilter);
  } else if (session.GetOrderFilter() == kHoldFilter) {
    session.ClearOrderFilter();
  }
}

void TTutorialMode::ReleaseHeldOrders() {
  TBattleSession& session = GetCurrentSession();
  if (session.GetOrderFilter() == kHoldFilter) session.ClearOrderFilter();
  HoldUnaskedModes(false);
}

void TTutorialMode::HoldUnaskedModes(bool directing) {
  TScreenHost* host = GetScreenHost();
  if (host == nullptr) return;
  // While the directions wait on the player (for a note's button, a press,
  // a unit or an order), the switches of the screen's mode wait for the step
  // that asks for them, as the buttons the directions switch off do: one
  // taken meanwhile would leave the step behind (a right click in Test only
  // turns back to the orders). A held switch refuses its click and its key
  // and names both. Held each frame: the lesson's EnableControls turns
  // every control on; one the directions switched off themselves is theirs.
  const bool waiting =
      directing && IsDirecting() && (!ElementOnOrAbsent(kDialogueElement) || WaitsOnThePlayer(StepFields()));
  for (const char* name : kScreenModes) {
    const auto held = std::find(heldModes_.begin(), heldModes_.end(), name);
    if (waiting && !IsConditionStep(step_, kInterfaceObject, name)) {
      if (!host->IsElementActive(name)) continue;
      host->SetElementActive(name, false);
      if (held == heldModes_.end()) heldModes_.emplace_back(name);
    } else if (held != heldModes_.end()) {
      heldModes_.erase(held);
      host->SetElementActive(name, true);
    }
  }
}

void TTutorialMode::HoldUnaskedSend() {
  TScreenHost* host = GetScreenHost();
  if (host == nullptr || !host->HasElement(kSendOrders)) return;
  // A turn sent before the lesson asks for it would pass over the orders
  // its notes still ask for: Send and its key wait for the step that asks.
  const bool asked = IsConditionStep(step_, kInterfaceObject, kSendOrders);
  // Held each frame: the lesson's EnableControls turns every control on.
  if (!asked && IsPlayersTurn() && IsConditionAhead(kInterfaceObject, kSendOrders)) {
    host->SetElementActive(kSendOrders, false);
    ordersSendHeld_ = true;
  } else if (ordersSendHeld_) {
    host->SetElementActive(kSendOrders, true);
    ordersSendHeld_ = false;
  }
}

void TTutorialMode::HoldEarlySend(bool landingDue) {
  TScreenHost* host = GetScreenHost();
  if (host == nullptr || !host->HasElement(kSendLanding)) return;
  // Held each frame: a new layout of the screen builds the button afresh.
  if (landingDue) {
    host->SetElementActive(kSendLanding, false);
    sendHeld_ = true;
  } else if (sendHeld_) {
    host->SetElementActive(kSendLanding, true);
    sendHeld_ = false;
  }
}

void TTutorialMode::TellRefusals() {
  const uint64_t count = input_refusals::Count();
  if (count == seenRefusals_) return;
  seenRefusals_ = count;
  TScreenHost* host = GetScreenHost();
  if (host == nullptr) return;
  host->PlayInterfaceSound("Error");
  RemoveRefusalNote();
  GetStringTable()->EnsureSection(kInterfaceSection);
  const std::string text = RefusalText();
  // The text goes in as it is: a named order may hold what a line of the
  // interface's syntax would split.
  refusalText_ = ReplaceAll(text, "|", "/");
  host->AddElementLines(kRefusalNode, PlacedRefusalLines());
  WriteLog("Lesson " + IntToString(tutorial_) + " refused: " + text + "\n");
  refusalStep_ = step_;
}

std::string TTutorialMode::RefusalText() const {
  TStringTable* table = GetStringTable();
  const auto interfaceText = [table](const char* reference) { return table->TranslateIn(kInterfaceSection, reference); };
  // A note whose button waits holds the lesson: nothing else goes on.
  if (!ElementOnOrAbsent(kDialogueElement)) {
    const std::string label = table->TranslateIn(tutorial_script::LanguageSection(tutorial_), kContinueLabel);
    return FillIn(interfaceText(kContinueFirstText), {label});
  }
  const std::string& refused = input_refusals::LastRefused();
  // The landing's Send pressed by another key than its own (the battle's).
  const std::string& key = input_refusals::LastRefusedKey();
  if (const std::string sendKey = LandingSendKey();
      refused == kSendLanding && !key.empty() && !sendKey.empty() && key != sendKey) {
    return FillIn(interfaceText(kLandingSendKeyText), {key, GetScreenHost()->GetElementLabel(kSendLanding), sendKey});
  }
  if (sendHeld_ && refused == kSendLanding) return interfaceText(kEarlySendText);
  if (ordersSendHeld_ && refused == kSendOrders) return interfaceText(kEarlyOrdersSendText);
  const std::vector<std::string> fields =
      step_ >= 0 && step_ < static_cast<int32_t>(script_.size())
          ? tutorial_script::SplitFields(script_[static_cast<std::size_t>(step_)])
          : std::vector<std::string>();
  const bool asksForOrder = fields.size() >= 3 && fields[0] == "Condition" && fields[1].rfind("Order", 0) == 0;
  const bool actRefused = refusedActAt_ == input_refusals::Count();
  const input_refusals::TRefusedOrder& order = input_refusals::LastRefusedOrder();
  if (refused.empty() && !actRefused && order.withoutUnit) {
    const std::string given = OrderWords(order.name, order.value);
    if (fields.size() >= 3 && fields[0] == "Condition" && fields[1] == kSelectedCondition) {
      return FillIn(interfaceText(kSelectFirstText), {given, TypeShownName(fields[2])});
    }
    return FillIn(interfaceText(kNoneSelectedText), {given});
  }
  if (refused.empty() && !actRefused && asksForOrder) {
    const std::string asked = OrderWords(fields[2], fields.size() >= 4 ? fields[3] : std::string());
    const std::string given = OrderWords(order.name, order.value);
    // Orders the player knows by one name (a shot is a shot, however the
    // weapon fires it) are told by what the check found instead.
    if ((!order.sameKind || (order.name == "Rules" && !order.fieldsMatch)) && given != asked) {
      return FillIn(interfaceText(kOtherOrderText), {given, asked});
    }
    // A shot at another target than the type asked for is not one out of reach.
    if (fields[1] == "OrderInReach" && fields.size() >= 4 && !(order.sameKind && order.fieldsMatch)) {
      return FillIn(interfaceText(kOtherTargetText), {TypeShownName(fields[3])});
    }
    if (fields[1] == "OrderInReach") return interfaceText(kOutOfReachText);
    return interfaceText(kMarkedSquareText);
  }
  const std::string offTheStep = OffTheStepText(fields);
  return offTheStep.empty() ? interfaceText(kRefusalText) : offTheStep;
}

std::string TTutorialMode::OffTheStepText(const std::vector<std::string>& fields) const {
  TStringTable* table = GetStringTable();
  const auto interfaceText = [table](const char* reference) { return table->TranslateIn(kInterfaceSection, reference); };
  const bool asks = fields.size() >= 3 && fields[0] == "Condition";
  const TScreenHost* host = GetScreenHost();
  const bool asksForPress = asks && fields[1] == kInterfaceObject && fields[2] == highlightedElement_ &&
                            interfaceHighlight_ && host != nullptr;
  // A unit type, a unit or a fire mode the step did not ask for.
  if (refusedActAt_ == input_refusals::Count()) {
    const std::string& given = refusedAct_.shown;
    if (refusedAct_.kind == TPlayerAct::TKind::kFireMode && asksForPress) {
      const std::string asked = host->GetElementLabel(fields[2]);
      if (asked.empty() || given.empty()) return interfaceText(kMarkedButtonText);
      return FillIn(interfaceText(kPressOffTheStepText), {given, asked});
    }
    if (asks && fields[1] == kSelectedCondition) {
      return FillIn(interfaceText(kOtherOrderText), {given, TypeShownName(fields[2])});
    }
    if (asks && refusedAct_.kind == TPlayerAct::TKind::kChooseType && fields[1] == kInterfaceObject &&
        fields[2].rfind(kSlotPrefix, 0) == 0) {
      return FillIn(interfaceText(kTypeOffTheStepText), {given});
    }
    return FillIn(interfaceText(kNotAskedNowText), {given});
  }
  // A press, a key or an order off the marked button the step asks for:
  // what it was, and the button's label.
  if (!asksForPress) return std::string();
  const std::string asked = host->GetElementLabel(fields[2]);
  const std::string& refused = input_refusals::LastRefused();
  const input_refusals::TRefusedOrder& order = input_refusals::LastRefusedOrder();
  const std::string given = refused.empty() ? OrderWords(order.name, order.value) : host->GetElementLabel(refused);
  if (asked.empty() || given.empty()) return interfaceText(kMarkedButtonText);
  const std::string& key = input_refusals::LastRefusedKey();
  if (!refused.empty() && !key.empty()) return FillIn(interfaceText(kKeyOffTheStepText), {key, given, asked});
  return FillIn(interfaceText(kPressOffTheStepText), {given, asked});
}

std::string TTutorialMode::TypeShownName(const std::string& typeName) const {
  const TCombatantList& units = GetCurrentSession().GetWorld().GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit != nullptr && unit->GetType().GetName() == typeName) return unit->GetType().GetDisplayName();
  }
  return typeName;
}

std::string TTutorialMode::OrderWords(const std::string& name, const std::string& value) {
  for (const TOrderWords& words : kOrderWords) {
    if (name == words.name && value == words.value) {
      return GetStringTable()->TranslateIn(kInterfaceSection, words.text);
    }
  }
  // A Rules order of no known reaction is still a Rules order.
  for (const TOrderWords& words : kOrderWords) {
    if (name == words.name && std::string(words.value).empty()) {
      return GetStringTable()->TranslateIn(kInterfaceSection, words.text);
    }
  }
  return name;
}

std::string TTutorialMode::LandingSendKey() {
  const TScreenHost* host = GetScreenHost();
  return host != nullptr ? host->GetElementKey(kSendLanding) : std::string();
}

void TTutorialMode::RemoveRefusalNote() {
  refusalStep_ = -1;
  if (TScreenHost* host = GetScreenHost()) host->RemoveElement(kRefusalNode);
}
