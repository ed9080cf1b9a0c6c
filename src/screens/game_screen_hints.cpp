// The line of help above the game screen's panel. Over a button it shows the
// button's tooltip, always inside the window whichever row the button is in;
// over the map it says what a left and a right click would do there now, so
// that a player learns that a left click on an enemy follows it and a right
// click attacks it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/string_table.h"
#include "app/text_utils.h"
#include "display/map_view.h"
#include "display/interface_cursor.h"
#include "screens/game_screen.h"
#include "screens/map_picking.h"
#include "session/battle_session.h"
#include "sim/action_resolver.h"
#include "sim/clock.h"
#include "sim/world.h"
#include "ui/button.h"
#include "ui/text_widgets.h"
#include "units/combatant.h"
#include "units/attack_orders.h"
#include "units/combatant_list.h"
#include "units/order_list.h"
#include "world/ammo_dump.h"
#include "world/egg.h"
#include "world/object_ref.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

// The texts of the "Interface" language section. The line joins what a
// left click does and what a right click does, each half with the key held
// named.
constexpr const char* kHintSection = "Interface";
constexpr const char* kHalfSeparator = " - ";
constexpr const char* kLeftSelect = "@1421";
constexpr const char* kLeftFollow = "@2851";
constexpr const char* kLeftChase = "@2852";
constexpr const char* kLeftWalk = "@2853";
constexpr const char* kLeftUse = "@2854";
constexpr const char* kControlLeftWalk = "@2855";
constexpr const char* kControlLeftUse = "@2856";
constexpr const char* kAttackWarning = "@1391";
// A shot that goes but ends before the target.
constexpr const char* kShortShotWarning = "@2952";
// A right click that gives no order: the half by the key held (none,
// Ctrl, Shift, Space), the reasons, and the telling after the click.
constexpr const char* kRefusalHalves[4] = {"@3065", "@3066", "@3067", "@3068"};
constexpr const char* kOutOfReach = "@3069";
constexpr const char* kNothingToAttack = "@3070";
constexpr const char* kNoWeapon = "@3071";
constexpr const char* kNoOrderGiven = "@3072";
constexpr const char* kRefusedByUnit = "@3073";
constexpr const char* kOffTheMap = "@3161";
// An order past what one unit takes, or one side gives, in a turn.
constexpr const char* kUnitOrderLimit = "@3346";
constexpr const char* kSideOrderLimit = "@3347";
// Neither button gives an order (over the dark beside the map): the line
// without a key, and with Ctrl.
constexpr const char* kNoClickGives[2] = {"@3162", "@3163"};
constexpr const char* kVisionReport = "@2772";
constexpr const char* kVisionWithoutUnit = "@2773";

// What a right click does, as the line tells it.
enum class TRightSays { kFire, kAttackTerrain, kOpportunity, kBurst, kAttack, kResupply, kFollow };
// The key a right click is told with.
enum class THeldKey { kNone, kControl, kShift, kSpace };

// The right half by the key held (rows: none, Ctrl, Shift, Space) and what
// the click does (columns as TRightSays); null where the key cannot make
// that click, which is then told as without a key.
constexpr const char* kRightHalves[4][7] = {
    {"@2860", "@2940", "@2941", "@2942", "@2943", "@2944", "@2945"},
    {"@2857", "@2946", nullptr, "@2947", nullptr, nullptr, nullptr},
    {nullptr, "@2858", nullptr, "@2948", nullptr, nullptr, nullptr},
    {nullptr, "@2951", "@2859", "@2950", "@2949", nullptr, nullptr},
};

const char* RightHalf(THeldKey key, TRightSays says) {
  const char* half = kRightHalves[static_cast<int>(key)][static_cast<int>(says)];
  return half != nullptr ? half : kRightHalves[0][static_cast<int>(says)];
}

// The key whose click the line tells: the one that decides a right click.
THeldKey RightKey(bool control, bool shift, bool space) {
  if (shift) return THeldKey::kShift;
  if (space) return THeldKey::kSpace;
  return control ? THeldKey::kControl : THeldKey::kNone;
}

// How an attack on the object is told, by the way the unit attacks.
std::optional<TRightSays> AttackSays(TBattleSession::TAttackWay way, const TGameObject& object) {
  switch (way) {
    case TBattleSession::TAttackWay::kNone: return std::nullopt;
    case TBattleSession::TAttackWay::kBurst:
      return object.IsMapTile() ? TRightSays::kBurst : TRightSays::kAttack;
    case TBattleSession::TAttackWay::kStrike:
    case TBattleSession::TAttackWay::kFire:
      return object.IsMapTile() ? TRightSays::kAttackTerrain : TRightSays::kAttack;
  }
  return std::nullopt;
}

// On the ground under each unit, dump and egg the selected unit sees: the
// tints of vision checking do not reach every display's pictures.
constexpr const char* kSeenMarkName = "HighlightMap";

// The tooltip of the button the mouse rests on, looked for through the
// screen's nodes; empty when none.
std::string HoveredTooltip(TWidget& widget) {
  if (const auto* button = dynamic_cast<const TButton*>(&widget)) {
    return button->IsHovered() && !button->IsHidden() ? button->GetTooltip() : std::string();
  }
  auto* node = dynamic_cast<TNode*>(&widget);
  if (node == nullptr || node->IsHidden()) return std::string();
  for (std::size_t i = 0; i < node->ChildCount(); ++i) {
    std::string tooltip = HoveredTooltip(*node->ChildAt(i));
    if (!tooltip.empty()) return tooltip;
  }
  return std::string();
}

}  // namespace

void TGameScreen::ShowHint() {
  ForgetOrderNoticeAwayFromIt();
  // A button of the panel that gave no order says why in place of its
  // tooltip, while the mouse stays on it.
  if (IsUnderMouse()) {
    const std::string refused = RefusalNotice();
    FitHintLine(refused.empty() ? HoveredTooltip(*this) : refused);
    return;
  }
  // One message at a time, the most pressing first: the right click just
  // given gave no order, and why; the walk just given runs past the turn's
  // end; the attack just given finds no rounds; what the selected unit
  // sees, while the player asks for it; an attack here would not fire; a
  // grenade thrown here would go astray (with what a click does after it);
  // what a click does. Looked up in the interface texts by name: a lesson
  // or a mission makes its own section the current one.
  for (const std::string& told : {RefusalNotice(), WalkNotice(), RoundsNotice(), VisionReport()}) {
    if (told.empty()) continue;
    FitHintLine(told);
    return;
  }
  if (const std::optional<TUnfiredReason> reason = AttackWarning()) {
    // Only a warp bolt is held back by its reach; any other shot goes and
    // ends where its reach does.
    const TBattleSession* session = GetShownSession();
    const Combatant* unit = session != nullptr ? session->GetCombatantList().GetSelected() : nullptr;
    const bool fallsShort =
        *reason == TUnfiredReason::kOutOfReach && unit != nullptr && !unit->GetType().IsWarpGunnerType();
    FitHintLine(GetStringTable()->TranslateIn(kHintSection, fallsShort ? kShortShotWarning : kAttackWarning) + " " +
                TBattleSession::UnfiredReasonText(*reason));
    return;
  }
  // A throw that would go astray is told before what the click does.
  if (const std::string lob = LobWarning(); !lob.empty()) {
    FitHintLine(lob + kHalfSeparator + ClickHint());
    return;
  }
  FitHintLine(ClickHint());
}

std::vector<const TGameObject*> TGameScreen::SeenMovers() const {
  std::vector<const TGameObject*> seen;
  if (!visionChecking_) return seen;
  for (const auto& ref : shownHighlights_) {
    const TGameObject* object = ref->Resolve();
    if (object != nullptr && !object->IsMapTile()) seen.push_back(object);
  }
  return seen;
}

void TGameScreen::DrawSeenMarks() {
  std::vector<TVector3> points;
  for (const TGameObject* object : SeenMovers()) points.push_back(object->Position());
  DrawMarks(*seenMarks_, kSeenMarkName, points);
}

std::string TGameScreen::VisionReport() const {
  const TBattleSession* session = GetShownSession();
  if (!visionChecking_ || session == nullptr) return std::string();
  const Combatant* unit = session->GetCombatantList().GetSelected();
  if (unit == nullptr) return GetStringTable()->TranslateIn(kHintSection, kVisionWithoutUnit);
  // Told once the first set of the unit is gathered.
  if (visionSetUnit_ != unit->GetId()) return std::string();
  int32_t units = 0;
  int32_t dumps = 0;
  int32_t eggs = 0;
  for (const TGameObject* object : SeenMovers()) {
    units += object->TypeName() == Combatant::kTypeName ? 1 : 0;
    dumps += object->TypeName() == AmmoDump::kTypeName ? 1 : 0;
    eggs += object->TypeName() == Egg::kTypeName ? 1 : 0;
  }
  std::string text = GetStringTable()->TranslateIn(kHintSection, kVisionReport);
  // An unnamed unit goes by its type.
  text = ReplaceAll(text, "%n", unit->GetName().empty() ? unit->GetType().GetDisplayName() : unit->GetName());
  text = ReplaceAll(text, "%u", IntToString(units));
  text = ReplaceAll(text, "%d", IntToString(dumps));
  return ReplaceAll(text, "%e", IntToString(eggs));
}

void TGameScreen::FitHintLine(const std::string& text) {
  if (text == shownHint_) return;
  shownHint_ = text;
  hintLine_->SetText(text);
  hintAbove_->SetText(std::string());
  if (!TMapView::Exists()) return;
  const float room = static_cast<float>(TMapView::Instance()->GetScreenWidth()) - hintLine_->ScreenPosition().x -
                     hintLine_->ScreenPosition().x;
  if (hintLine_->GetWidth() <= room) return;
  // A text too long for the line starts on the line above, with as many
  // words as it holds; the rest goes on the line below, never starting
  // with the dash that joins two halves.
  std::size_t split = text.size();
  hintAbove_->SetText(text);
  while (hintAbove_->GetWidth() > room || (split + 1 < text.size() && text[split + 1] == '-')) {
    const std::size_t space = text.find_last_of(' ', split - 1);
    if (space == std::string::npos || space == 0) break;
    split = space;
    hintAbove_->SetText(text.substr(0, split));
  }
  const std::size_t rest = text.find_first_not_of(' ', split);
  hintLine_->SetText(rest == std::string::npos ? std::string() : text.substr(rest));
  // Too long even for two lines, the second loses its last words, never
  // the start.
  std::string cut = hintLine_->GetText();
  while (hintLine_->GetWidth() > room) {
    const std::size_t space = cut.find_last_of(' ');
    if (space == std::string::npos || space == 0) break;
    cut.erase(space);
    hintLine_->SetText(cut + "...");
  }
}

std::string TGameScreen::GetShownHint() const {
  if (hintAbove_->GetText().empty()) return hintLine_->GetText();
  return hintAbove_->GetText() + " " + hintLine_->GetText();
}

// The keys are read as a click's release reads them: Ctrl aims at the
// point, not at what stands there, and keeps a click from selecting; Shift
// makes a right click attack the terrain, Space an opportunity attack, over
// the fire mode and over Ctrl. The right half is told from the very plan
// that the right release carries out.
std::string TGameScreen::ClickHint() const {
  TBattleSession* session = GetShownSession();
  const TInterfaceCursor* cursor = GetCursor();
  if (session == nullptr || cursor == nullptr || modeChangePending_) return std::string();
  const bool control = IsKeyDown(kAtPointKey);
  const TGameObject* target = PickObjectAt(session->GetWorld(), cursor->GetBottomPosition());
  const bool own = target != nullptr && OwnerOf(*target) == std::optional<int32_t>(session->GetPlayerNumber());
  TStringTable* texts = GetStringTable();
  if (mode_ != kOrders || !HasSelectedUnit()) {
    // Only the player's own objects answer a click, and not with Ctrl.
    return own && !control ? texts->TranslateIn(kHintSection, kLeftSelect) : std::string();
  }
  const TTerrainObject* terrain = session->GetMap().TopObjectAt(cursor->GetTopPosition());
  const bool usable = terrain != nullptr && !terrain->TypeActionField().empty();
  const char* left = usable ? kLeftUse : kLeftWalk;
  if (control) {
    left = usable ? kControlLeftUse : kControlLeftWalk;
  } else if (own) {
    left = kLeftSelect;
  } else if (target != nullptr) {
    left = target->TypeName() == Combatant::kTypeName ? kLeftFollow : kLeftChase;
  }
  // A walk goes to a place on the map, and so does every right click but
  // one at a unit: over the dark beside the map the line says why neither
  // button gives an order there.
  if ((left == kLeftWalk || left == kControlLeftWalk) && !IsOnMap(session->GetMap(), cursor->GetTopPosition())) {
    return OffTheMapRefusal();
  }
  std::string line = texts->TranslateIn(kHintSection, left);
  if (const char* right = RightClickHint(PlanRightClick())) {
    line += kHalfSeparator + texts->TranslateIn(kHintSection, right);
  } else if (const std::string refusal = RightClickRefusal(); !refusal.empty()) {
    line += kHalfSeparator + refusal;
  }
  return line;
}

std::string TGameScreen::RightClickRefusalReason() const {
  const TBattleSession* session = GetShownSession();
  if (session == nullptr || !HasSelectedUnit()) return std::string();
  const TRightClick click = PlanRightClick();
  const char* reason = nullptr;
  if (click.kind == TRightClick::kNothing) {
    switch (click.refusal) {
      case TRightClick::kNotRefused: break;
      case TRightClick::kOutOfReach: reason = kOutOfReach; break;
      case TRightClick::kNothingToAttack: reason = kNothingToAttack; break;
      case TRightClick::kNoWeapon: reason = kNoWeapon; break;
      case TRightClick::kOffTheMap: reason = kOffTheMap; break;
    }
  } else if (RightClickHint(click) == nullptr) {
    // An attack the unit cannot make: it has no weapon, or nothing stands
    // there for a unit without a gun to go for.
    reason = session->SelectedAttackWay() == TBattleSession::TAttackWay::kNone ? kNoWeapon : kNothingToAttack;
  }
  return reason != nullptr ? GetStringTable()->TranslateIn(kHintSection, reason) : std::string();
}

std::string TGameScreen::RightClickRefusal() const {
  const std::string reason = RightClickRefusalReason();
  if (reason.empty()) return reason;
  const THeldKey key = RightKey(IsKeyDown(kAtPointKey), IsKeyDown(kTerrainKey), IsKeyDown(kOpportunityKey));
  return ReplaceAll(GetStringTable()->TranslateIn(kHintSection, kRefusalHalves[static_cast<int>(key)]), "%r", reason);
}

std::string TGameScreen::NoOrderNotice(const std::string& reason) {
  return ReplaceAll(GetStringTable()->TranslateIn(kHintSection, kNoOrderGiven), "%r", reason);
}

std::string TGameScreen::RefusedByTheUnit() { return GetStringTable()->TranslateIn(kHintSection, kRefusedByUnit); }

std::string TGameScreen::OffTheMapReason() { return GetStringTable()->TranslateIn(kHintSection, kOffTheMap); }

std::string TGameScreen::OrderLimitReason(const TOrderList& orders, int32_t unitId) {
  const TOrderList::ELimit limit = orders.LimitFor(unitId);
  if (limit == TOrderList::ELimit::kNone) return std::string();
  const bool perUnit = limit == TOrderList::ELimit::kPerUnit;
  return ReplaceAll(GetStringTable()->TranslateIn(kHintSection, perUnit ? kUnitOrderLimit : kSideOrderLimit), "%n",
                    IntToString(perUnit ? TOrderList::kMaxOrdersPerUnit : TOrderList::kMaxOrders));
}

std::string TGameScreen::OffTheMapRefusal() {
  const char* line = kNoClickGives[IsKeyDown(kAtPointKey) ? 1 : 0];
  return ReplaceAll(GetStringTable()->TranslateIn(kHintSection, line), "%r", OffTheMapReason());
}

const char* TGameScreen::RightClickHint(const TRightClick& click) const {
  const TBattleSession* session = GetShownSession();
  if (session == nullptr) return nullptr;
  const THeldKey key = RightKey(IsKeyDown(kAtPointKey), IsKeyDown(kTerrainKey), IsKeyDown(kOpportunityKey));
  const Combatant* unit = session->GetCombatantList().GetSelected();
  const bool special = unit != nullptr && (unit->GetType().IsWarpGunnerType() || unit->GetType().IsPsykerType());
  std::optional<TRightSays> says;
  switch (click.kind) {
    case TRightClick::kNothing: break;
    case TRightClick::kResupply: says = TRightSays::kResupply; break;
    case TRightClick::kFollow: says = TRightSays::kFollow; break;
    case TRightClick::kAttack:
    case TRightClick::kAttackTerrain: says = AttackSays(session->SelectedAttackWay(), *click.object); break;
    case TRightClick::kAttackPosition:
    case TRightClick::kOpportunity: {
      // A warp gunner's shot at the point, whatever is held.
      if (special) return RightHalf(THeldKey::kNone, TRightSays::kFire);
      const bool opportunity = click.kind == TRightClick::kOpportunity;
      if (session->SelectedAttackWay() == TBattleSession::TAttackWay::kFire) {
        says = opportunity ? TRightSays::kOpportunity : TRightSays::kFire;
      } else if (const TGameObject* instead = session->AttackedInsteadOfPoint(click.point, opportunity)) {
        // Without a ranged weapon the unit goes for what stands there.
        says = AttackSays(session->SelectedAttackWay(), *instead);
      }
      break;
    }
    case TRightClick::kPsychic:
    case TRightClick::kPsychicAttack:
    case TRightClick::kNewWarpAttack:
    case TRightClick::kWarpAttack:
      // A warp gunner's and a psyker's shot at the point, whatever is held.
      return RightHalf(THeldKey::kNone, TRightSays::kFire);
  }
  return says ? RightHalf(key, *says) : nullptr;
}

std::optional<TUnfiredReason> TGameScreen::AttackWarning() const {
  TBattleSession* session = GetShownSession();
  const TInterfaceCursor* cursor = GetCursor();
  if (session == nullptr || cursor == nullptr || modeChangePending_ || mode_ != kOrders) return std::nullopt;
  const Combatant* unit = session->GetCombatantList().GetSelected();
  if (unit == nullptr || unit->GetWeapon() == nullptr || !unit->GetWeapon()->IsRanged()) return std::nullopt;
  TWorld& world = session->GetWorld();
  // Only a right click that attacks is warned of.
  const TRightClick click = PlanRightClick();
  if (click.kind == TRightClick::kNothing || click.kind == TRightClick::kResupply ||
      click.kind == TRightClick::kFollow) {
    return std::nullopt;
  }
  // The rounds the orders given leave it: a shot after they are spent
  // does not fire. Rounds that recover while the turn runs are not
  // reckoned.
  if (!unit->GetType().HasRecovery()) {
    const bool rounds = unit->GetWeapon()->GetMaxAmmunition() > 0
                            ? CountShotsOrdered(session->GetOrderList(), *unit).nextHasRounds
                            : unit->HasRoundsForAShot();
    if (!rounds) return TUnfiredReason::kNoRounds;
  }
  // The attack would follow the unit's orders: a walk planned past the
  // turn's end leaves it no time to begin.
  if (session->GetOrderList().IsWalkingAt(unit->GetId(), session->GetTurnClock().GetTurnLength())) {
    return TUnfiredReason::kStillMoving;
  }
  // A place is fired at whatever stands in the way.
  if (click.kind != TRightClick::kAttack || click.object == nullptr) return std::nullopt;
  TGameObject* target = click.object;
  if (!target->TestFlag(session->GetPlayerNumber())) return TUnfiredReason::kOutOfSight;
  // Whether the shot goes is the turn's own rule, asked where the orders
  // leave the unit: a lobbed round's path over cover is no line of fire.
  const TVector3 from = GetOrdersEndPoint();
  const std::optional<TUnfiredReason> refused = TAttackElementOrder::ShotRefusal(world, nullptr, *unit, from, *target);
  if (refused) return refused;
  TVector3 aim;
  target->GetAimPoint(aim);
  const TVector3 ground(from.x, from.y, 0.0f);
  const TVector3 targetGround(aim.x, aim.y, 0.0f);
  if (ground.DistanceTo(targetGround) > unit->GetWeaponRange()) return TUnfiredReason::kOutOfReach;
  return std::nullopt;
}
