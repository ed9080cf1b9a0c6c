// Orders planned past the end of the turn. A turn's orders end with the
// turn: the next turn's orders start afresh from where each unit stands
// then, so a walk longer than the turn is cut at its end. When the player
// gives a walk that runs on at the turn's end, the help line says so, and
// where the unit will stop, while the mouse stays where the walk was given;
// that place is marked on the map while the unit is selected, and the
// panel's planned time is shown in the warning colour. An attack given
// beyond the unit's rounds is told the same way.
#include <optional>
#include <string>
#include <vector>

#include "app/string_table.h"
#include "app/text_utils.h"
#include "display/interface_cursor.h"
#include "display/visuals/visual_node.h"
#include "screens/game_screen.h"
#include "session/battle_session.h"
#include "sim/clock.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order.h"
#include "units/order_list.h"
#include "world/unit_type.h"

namespace {

constexpr const char* kWalkNotice = "@2771";
constexpr const char* kRoundsNotice = "@2781";
// The unit stops there: the mark of a Hold order, on the ground as the
// route's end mark is.
constexpr const char* kTurnEndMarkName = "HoldPoint";
constexpr const char* kInterfaceSection = "Interface";
// The telling stays while the mouse rests this near where the walk was
// given.
constexpr float kNoticeReach = 0.5f;

std::string PointText(const TVector3& point) { return FloatToString(point.x, 1) + ", " + FloatToString(point.y, 1); }

}  // namespace

std::optional<TVector3> TGameScreen::TurnEndStop() const {
  const TBattleSession* session = GetShownSession();
  if (session == nullptr || mode_ != kOrders || modeChangePending_) return std::nullopt;
  const Combatant* unit = session->GetCombatantList().GetSelected();
  if (unit == nullptr) return std::nullopt;
  const TOrderList& orders = session->GetOrderList();
  const float turnLength = session->GetTurnClock().GetTurnLength();
  if (!orders.IsWalkingAt(unit->GetId(), turnLength)) return std::nullopt;
  return orders.PositionAt(unit->GetId(), turnLength);
}

void TGameScreen::NoteOrderGiven() {
  // A click that gave no order keeps its telling.
  if (!refusalNotice_.empty()) return;
  noticeUnit_ = -1;
  const TBattleSession* session = GetShownSession();
  const Combatant* unit = session != nullptr ? session->GetCombatantList().GetSelected() : nullptr;
  const TInterfaceCursor* cursor = GetCursor();
  if (unit == nullptr || cursor == nullptr) return;
  const TOrder* last = session->GetOrderList().LastOrder(unit->GetId());
  if (last == nullptr) return;
  // Told of the walk just given, not of an attack that follows it (the
  // attack's own warning says it would not fire).
  if (last->IsWalkingOrder() && TurnEndStop()) {
    noticeKind_ = TOrderNotice::kWalkPastTurn;
  } else if (const TShotsOrdered shots = CountShotsOrdered(session->GetOrderList(), *unit);
             shots.withRounds < shots.ordered) {
    noticeKind_ = TOrderNotice::kShotsPastRounds;
  } else {
    return;
  }
  noticeUnit_ = unit->GetId();
  noticeAt_ = cursor->GetBottomPosition();
}

void TGameScreen::ForgetOrderNoticeAwayFromIt() {
  const TInterfaceCursor* cursor = GetCursor();
  if (noticeUnit_ >= 0 && (cursor == nullptr || cursor->GetBottomPosition().DistanceTo(noticeAt_) > kNoticeReach)) {
    noticeUnit_ = -1;
  }
}

std::string TGameScreen::WalkNotice() const {
  const TBattleSession* session = GetShownSession();
  if (session == nullptr || noticeUnit_ < 0 || noticeKind_ != TOrderNotice::kWalkPastTurn ||
      session->GetCombatantList().GetSelectedId() != noticeUnit_) {
    return std::string();
  }
  // Taken back since (Undo), the walk no longer outlasts the turn.
  const std::optional<TVector3> stop = TurnEndStop();
  if (!stop) return std::string();
  std::string text = GetStringTable()->TranslateIn(kInterfaceSection, kWalkNotice);
  text = ReplaceAll(text, "%t", FloatToString(session->GetOrderList().PlannedTime(noticeUnit_), 1));
  text = ReplaceAll(text, "%l", FloatToString(session->GetTurnClock().GetTurnLength(), 1));
  return ReplaceAll(text, "%p", PointText(*stop));
}

std::string TGameScreen::RoundsNotice() const {
  const TBattleSession* session = GetShownSession();
  if (session == nullptr || noticeUnit_ < 0 || noticeKind_ != TOrderNotice::kShotsPastRounds) return std::string();
  const Combatant* unit = session->GetCombatantList().GetSelected();
  if (unit == nullptr || unit->GetId() != noticeUnit_) return std::string();
  // Taken back since (Undo), the attacks may all find rounds again.
  const TShotsOrdered shots = CountShotsOrdered(session->GetOrderList(), *unit);
  if (shots.withRounds >= shots.ordered) return std::string();
  std::string text = GetStringTable()->TranslateIn(kInterfaceSection, kRoundsNotice);
  text = ReplaceAll(text, "%n", unit->GetName().empty() ? unit->GetType().GetDisplayName() : unit->GetName());
  text = ReplaceAll(text, "%r", IntToString(shots.withRounds));
  return ReplaceAll(text, "%s", IntToString(shots.ordered));
}

void TGameScreen::DrawTurnEndMark() {
  const std::optional<TVector3> stop = TurnEndStop();
  DrawMarks(*turnEndMark_, kTurnEndMarkName, stop ? std::vector<TVector3>{*stop} : std::vector<TVector3>());
}

int32_t TGameScreen::GetTurnEndMarkCount() const { return turnEndMark_->GetChildCount(); }

void TGameScreen::TellNoOrder(int32_t unitId, const std::string& reason) {
  const TInterfaceCursor* cursor = GetCursor();
  if (cursor == nullptr) return;
  refusalNotice_ = NoOrderNotice(reason);
  noticeKind_ = TOrderNotice::kNoOrder;
  noticeUnit_ = unitId;
  noticeAt_ = cursor->GetBottomPosition();
}

std::string TGameScreen::RefusalNotice() const {
  const TBattleSession* session = GetShownSession();
  if (session == nullptr || noticeUnit_ < 0 || noticeKind_ != TOrderNotice::kNoOrder ||
      session->GetCombatantList().GetSelectedId() != noticeUnit_) {
    return std::string();
  }
  return refusalNotice_;
}
