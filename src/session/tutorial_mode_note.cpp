// Where a lesson's note stands over the map: clear of what the step talks
// about (the ring and the square it marks, the units on show, the lines of
// the orders given, the landing ground while the force lands, the line of
// help), as written where that is clear, else at another place beside or
// above or below it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/text_utils.h"
#include "display/map_mouse.h"
#include "display/map_view.h"
#include "display/visuals/visual.h"
#include "session/battle_session.h"
#include "session/landing_rule.h"
#include "session/screen_host.h"
#include "session/tutorial_mode.h"
#include "session/tutorial_script.h"
#include "sim/world.h"
#include "units/attack_orders.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/movement_order.h"
#include "units/order.h"
#include "units/order_list.h"

namespace {

// The refusal line's panel: its height, its gap to the note, and its top
// (from the screen's middle) when no note is shown.
constexpr float kRefusalHeight = 30.0f;
constexpr float kRefusalGap = 4.0f;
constexpr float kRefusalTop = -212.0f;
std::vector<std::string> RefusalLines(const std::string& text, float top) {
  const auto at = [top](float offset) { return IntToString(static_cast<int64_t>(std::lround(top + offset))); };
  return {"Dialogue Panel | CentrePosX = -236, CentrePosY = " + at(0.0f) + " | CentrePosX = 236, CentrePosY = " +
              at(kRefusalHeight) + " | ResizeBox | ID = TutorialRefusalPanel",
          "Text | CentrePosX = 0, CentrePosY = " + at(9.0f) + " | Text = " + text +
              " | Style = ^2 | Centred = YES | ID = TutorialRefusalText"};
}
// The note placed low stands this far above the screen's bottom: over the
// battle screen's line of help, which stands over its panel (and over the
// landing screen's panel); placed lowest, its foot stands on the panel, over
// the line of help, where nothing else is clear.
constexpr float kNoteRise = 160.0f;
constexpr float kNoteLowestRise = 124.0f;
// The line of help, by its element: its letters stand this high on its
// baseline and reach this far below it, across the screen.
// A help too long for one line starts on the line above it.
constexpr const char* kHelpLineElements[] = {"HintLine", "HintLineAbove"};
constexpr float kHelpLineAbove = 16.0f;
constexpr float kHelpLineBelow = 5.0f;
// The note placed high stands this far below the screen's top: under the
// battle's information strip, with room above it for the refusal line.
constexpr float kNoteDrop = 64.0f;
// A note placed to a side keeps this far from the screen's edge; a side
// nearer than this to the written place is no move away from it.
constexpr float kNoteMargin = 8.0f;
constexpr float kLeastSideMove = 32.0f;
// What of the map a note must not cover, in pixels about a point's ground
// at the standard zoom: a unit's figure (the largest the lessons land), the
// ring, a square, a point of a line.
constexpr float kUnitHalfWidth = 32.0f;
constexpr float kUnitHeight = 72.0f;
constexpr float kUnitFoot = 12.0f;
constexpr float kRingHalfWidth = 32.0f;
constexpr float kRingHalfHeight = 16.0f;
constexpr float kSquareHalfWidth = 32.0f;
constexpr float kSquareHalfHeight = 16.0f;
constexpr float kMarkHalf = 8.0f;
// A line is looked at every this many pixels of its length on the screen.
constexpr float kLineStep = 8.0f;
// Covering the ring or the unit counts as covering this many points of its
// way; the line of help and another unit count less, a square of the
// landing ground least, so that where nothing is clear the unit the note
// asks about stays in view.
constexpr int32_t kFigureWeight = 100;
constexpr int32_t kHelpLineWeight = 30;
constexpr int32_t kOtherUnitWeight = 10;
constexpr int32_t kLineWeight = 2;
constexpr int32_t kSquareWeight = 1;

float ViewZoom() { return TMapView::Exists() ? TMapView::Instance()->GetZoom() : 1.0f; }

// Where the display draws the world point, its height included.
std::pair<float, float> DrawnAt(const TVector3& point) {
  const TScreenPoint ground = ScreenPointOfGround(point);
  const float lift = static_cast<float>(TVector3(0.0f, 0.0f, point.z).ScreenY(ViewZoom()) -
                                        TVector3(0.0f, 0.0f, 0.0f).ScreenY(ViewZoom()));
  return {static_cast<float>(ground.x), static_cast<float>(ground.y) + lift};
}

}  // namespace

std::optional<TTutorialMode::TScreenBox> TTutorialMode::ExtentOf(const std::vector<std::string>& lines) {
  TScreenBox extent{};
  if (!tutorial_script::Extent(lines, "CentrePosX", extent.left, extent.right) ||
      !tutorial_script::Extent(lines, "CentrePosY", extent.top, extent.bottom)) {
    return std::nullopt;
  }
  return extent;
}

float TTutorialMode::SideShift(TNoteSide side, float width) const {
  if (side == TNoteSide::kMiddle || !noteExtent_) return 0.0f;
  if (side == TNoteSide::kLeft) return kNoteMargin - (width / 2.0f + noteExtent_->left);
  return width - kNoteMargin - (width / 2.0f + noteExtent_->right);
}

std::vector<std::string> TTutorialMode::Placed(const std::vector<std::string>& lines) const {
  if (!noteExtent_) return lines;
  std::vector<std::string> placed = lines;
  if (notePlace_ == TNotePlace::kHigh) {
    placed = tutorial_script::PlacedFromEdge(lines, kNoteDrop - noteExtent_->top);
  } else if (notePlace_ != TNotePlace::kWritten) {
    const float rise = notePlace_ == TNotePlace::kLow ? kNoteRise : kNoteLowestRise;
    placed = tutorial_script::PlacedFromEdge(lines, -rise - noteExtent_->bottom);
  }
  if (noteSide_ == TNoteSide::kMiddle || !TMapView::Exists()) return placed;
  return tutorial_script::MovedAcross(placed,
                                      SideShift(noteSide_, static_cast<float>(TMapView::Instance()->GetScreenWidth())));
}

std::vector<std::string> TTutorialMode::PlacedRefusalLines() const {
  // Under the note, where it covers no screen's title; over a note placed
  // low, whose foot stands on the panel.
  float top = kRefusalTop;
  if (noteExtent_) {
    top = notePlace_ == TNotePlace::kLow || notePlace_ == TNotePlace::kLowest ? noteExtent_->top - kRefusalGap - kRefusalHeight
                                         : noteExtent_->bottom + kRefusalGap;
  }
  return Placed(RefusalLines(refusalText_, top));
}

void TTutorialMode::KeepNoteClear() {
  TScreenHost* host = GetScreenHost();
  if (!noteExtent_ || host == nullptr || !TMapView::Exists() || !host->HasElement(dialogueNode_)) return;
  const std::string screen = host->GetScreenName();
  const bool choosingRace = screen == "Choose Race Screen";
  if (screen != "Game Screen" && screen != "Deployment Screen" && !choosingRace) return;
  // A press of the note's button is not to be lost to its move.
  if (host->IsElementOn(kDialogueElement)) return;
  const TScreenBox& note = *noteExtent_;
  const TMapView& view = *TMapView::Instance();
  const auto width = static_cast<float>(view.GetScreenWidth());
  const auto height = static_cast<float>(view.GetScreenHeight());
  // The note as written (from the middle), high (under the information
  // strip) and low (its foot just above the screen's panel), each in the
  // middle or at either side. A place that is no move away from the written
  // one on this screen is not offered.
  const float tall = note.bottom - note.top;
  // A refusal line on show goes with the note: under it, over it when low.
  const float refusal = refusalStep_ >= 0 && !refusalText_.empty() ? kRefusalGap + kRefusalHeight : 0.0f;
  const TScreenBox written{width / 2.0f + note.left, height / 2.0f + note.top, width / 2.0f + note.right,
                           height / 2.0f + note.bottom + refusal};
  const auto box = [&](TNotePlace place, TNoteSide side) {
    TScreenBox placed = written;
    switch (place) {
      case TNotePlace::kHigh:
        placed.top = kNoteDrop;
        placed.bottom = kNoteDrop + tall + refusal;
        break;
      case TNotePlace::kLow:
        placed.top = height - kNoteRise - tall - refusal;
        placed.bottom = height - kNoteRise;
        break;
      case TNotePlace::kLowest:
        placed.top = height - kNoteLowestRise - tall - refusal;
        placed.bottom = height - kNoteLowestRise;
        break;
      case TNotePlace::kWritten:
        break;
    }
    const float shift = SideShift(side, width);
    placed.left += shift;
    placed.right += shift;
    return placed;
  };
  const auto offered = [&](TNotePlace place, TNoteSide side) {
    if (side != TNoteSide::kMiddle && std::fabs(SideShift(side, width)) < kLeastSideMove) return false;
    // The race screen's title stands above the note and its choices below:
    // there the note keeps its height and moves only to a side.
    if (choosingRace && place != TNotePlace::kWritten) return false;
    switch (place) {
      case TNotePlace::kHigh: return box(place, side).bottom < written.top;
      case TNotePlace::kLow:
      case TNotePlace::kLowest: return box(place, side).top > written.bottom;
      case TNotePlace::kWritten: break;
    }
    return true;
  };
  const std::vector<TScreenBox> talkedAbout = WhatTheNoteTalksAbout();
  const auto covered = [&talkedAbout](const TScreenBox& note) {
    int32_t cost = 0;
    for (const TScreenBox& what : talkedAbout) {
      if (what.left < note.right && note.left < what.right && what.top < note.bottom && note.top < what.bottom) {
        cost += what.weight;
      }
    }
    return cost;
  };
  // A note in the clear stays: it moves only when what it talks about comes
  // under it (or the screen took another width), never to chase a better
  // place, and the map is never moved under the player's pointer for it.
  // Where no place is clear it takes the one that covers least: the unit
  // and the ring before the way.
  const bool resized = noteSide_ != TNoteSide::kMiddle && noteWidth_ != width;
  int32_t least = resized ? INT32_MAX : covered(box(notePlace_, noteSide_));
  if (least == 0) return;
  std::optional<std::pair<TNotePlace, TNoteSide>> wanted;
  for (const TNoteSide side : {TNoteSide::kMiddle, TNoteSide::kLeft, TNoteSide::kRight}) {
    for (const TNotePlace place : {TNotePlace::kWritten, TNotePlace::kHigh, TNotePlace::kLow, TNotePlace::kLowest}) {
      if (!offered(place, side)) continue;
      const int32_t cost = covered(box(place, side));
      if (cost < least) {
        least = cost;
        wanted = std::pair{place, side};
      }
    }
  }
  if (!wanted || (wanted->first == notePlace_ && wanted->second == noteSide_ && !resized)) return;
  notePlace_ = wanted->first;
  noteSide_ = wanted->second;
  noteWidth_ = width;
  host->RemoveElement(dialogueNode_);
  host->AddElementLines(dialogueNode_, Placed(noteLines_));
  if (refusalStep_ >= 0 && !refusalText_.empty()) {
    host->RemoveElement(kRefusalNode);
    host->AddElementLines(kRefusalNode, PlacedRefusalLines());
  }
}

std::vector<TTutorialMode::TScreenBox> TTutorialMode::WhatTheNoteTalksAbout() const {
  std::vector<TScreenBox> boxes;
  const float zoom = ViewZoom();
  const auto around = [&boxes, zoom](const TVector3& point, float side, float above, float below, int32_t weight) {
    const auto [x, y] = DrawnAt(point);
    boxes.push_back({x - side * zoom, y - above * zoom, x + side * zoom, y + below * zoom, weight});
  };
  // The points of a line as the display draws it, its ends' heights included.
  const auto line = [&around](const TVector3& from, const TVector3& to) {
    const auto [ax, ay] = DrawnAt(from);
    const auto [bx, by] = DrawnAt(to);
    const auto steps = static_cast<int32_t>(std::ceil(std::hypot(bx - ax, by - ay) / kLineStep));
    for (int32_t step = 0; step <= steps; ++step) {
      const float part = steps > 0 ? static_cast<float>(step) / static_cast<float>(steps) : 0.0f;
      around(TVector3(from.x + (to.x - from.x) * part, from.y + (to.y - from.y) * part,
                      from.z + (to.z - from.z) * part),
             kMarkHalf, kMarkHalf, kMarkHalf, kLineWeight);
    }
  };
  // The line that tells what a click does, which the notes ask the player
  // to read.
  if (const TScreenHost* host = GetScreenHost(); host != nullptr) {
    const auto width = static_cast<float>(TMapView::Instance()->GetScreenWidth());
    for (const char* element : kHelpLineElements) {
      if (!host->HasElement(element)) continue;
      const TVector3 base = host->GetElementExtent(element);
      boxes.push_back({base.x, base.y - kHelpLineAbove, width - base.x, base.y + kHelpLineBelow, kHelpLineWeight});
    }
  }
  // The ring on the map, the square it marks and what stands in it.
  if (mapHighlight_) {
    around(mapHighlight_->GetPosition(), kRingHalfWidth, kUnitHeight, kRingHalfHeight, kFigureWeight);
  }
  const TBattleSession* session = GetSession();
  if (session == nullptr) return boxes;
  const int32_t player = session->GetPlayerNumber();
  // While the force chooses its race and lands, the ground it lands on.
  const TScreenHost* host = GetScreenHost();
  if (host != nullptr && (host->GetScreenName() == "Deployment Screen" || host->GetScreenName() == "Choose Race Screen")) {
    for (const TVector3& square : TLandingField::SquaresOf(session->GetWorld().GetDeployTiles(), player)) {
      around(square, kSquareHalfWidth, kSquareHalfHeight, kSquareHalfHeight, kSquareWeight);
    }
  }
  // The units on show: a note names them ("the other Grunt", "two enemy
  // Spikers") as the player is to find them.
  const TCombatantList& units = session->GetWorld().GetUnits();
  const Combatant* unit = units.GetSelected();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* shown = units.UnitAt(i);
    if (shown == nullptr || shown->IsDestroyed() || shown->GetVisual() == nullptr || shown->GetVisual()->IsHidden()) {
      continue;
    }
    around(shown->Position(), kUnitHalfWidth, kUnitHeight, kUnitFoot, shown == unit ? kFigureWeight : kOtherUnitWeight);
  }
  // The lines of the player's orders as the map shows them: each walk's
  // route, each shot's or watch's line.
  const TOrderList& orders = session->GetOrderList();
  for (const TOrder* order : orders.CollectOrders()) {
    const Combatant* own = order->GetUnit();
    if (own == nullptr || own->GetOwner() != player) continue;
    if (const auto* walk = dynamic_cast<const TRouteOrder*>(order); walk != nullptr && walk->AreRouteMarkersShown()) {
      const TPathSearch& route = walk->GetRoute();
      for (std::size_t i = std::max<std::size_t>(route.Cursor(), 1); i < route.PointCount(); ++i) {
        line(*route.PointAt(i - 1), *route.PointAt(i));
      }
    }
    const auto* attack = dynamic_cast<const TAttackOrder*>(order);
    const TAttackMarker* marker = attack != nullptr ? attack->GetMarker() : nullptr;
    if (marker == nullptr || !marker->IsShown()) continue;
    for (int32_t leg = 0; leg < marker->LegCount(); ++leg) {
      for (const TAttackMarker::TPart& part : marker->Leg(leg)) line(part.from, part.to);
    }
  }
  if (unit == nullptr) return boxes;
  // A note that asks for a shot or a watch at the ring talks about the line
  // the screen draws for it, from where the unit's orders leave it.
  const TVector3 end = orders.EndPosition(unit->GetId()).value_or(unit->Position());
  around(end, kMarkHalf, kMarkHalf, kMarkHalf, kLineWeight);
  if (mapHighlight_ && AsksForAim()) line(end, TVector3(mapHighlight_->GetPosition().x, mapHighlight_->GetPosition().y, 0.0f));
  return boxes;
}

bool TTutorialMode::AsksForAim() const {
  const std::vector<std::string> fields = StepFields();
  if (fields.size() < 3 || fields[0] != "Condition" || fields[1].rfind("Order", 0) != 0) return false;
  const std::string& order = fields[2];
  return order == "AttackElement" || order == "AttackPosition" || order == "ContinuousAttack" ||
         order == "OpportunityAttack";
}
