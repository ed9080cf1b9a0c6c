/*
 * Drives the shared behaviour of the battle map screens: stepping through zoom levels, scrolling
 * the camera, and highlighting the object under the mouse. Update turns the wheel into a zoom step
 * and hands the level to the map view. Think scrolls by drag, picks and tints the hovered object,
 * then updates the cursor and renews the camera's bounds. The hovered object is kept as an id in a
 * world together with the serial of the game mode it came from, and every use goes through
 * GetHovered, which rejects a reference from another battle. The zoom index is also stored in the
 * game mode, from which the next screen's construction picks it up.
 */
#include "screens/map_view_screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/config_parser.h"
#include "app/key_map.h"
#include "app/mouse.h"
#include "app/system_clock.h"
#include "display/bounding_box.h"
#include "display/interface_cursor.h"
#include "display/map_view.h"
#include "display/unit_visual_hooks.h"
#include "display/visuals/visual.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "sim/world.h"
#include "ui/interface_sounds.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/ammo_dump.h"
#include "world/egg.h"
#include "world/map.h"
#include "world/object_ref.h"
#include "world/terrain_object.h"
#include "world/unit_shapes.h"

namespace {

// Two points are one when they agree this closely on every axis.
constexpr float kSamePoint = 0.0001f;
// The drag's screen offset turned into map axes.
constexpr float kScreenToMapTurn = -0.7853982f;

const TColour kOwnHighlight(0.8f, 0.75f, 0.2f, 1.0f);
const TColour kOtherHighlight(0.8f, 0.0f, 0.0f, 1.0f);

// Turns down NaN and infinity as well as zero and negative factors, so the first such entry ends
// the list that Load reads.
bool IsUsableLevel(float level) { return std::isfinite(level) && level > 0.0f; }

// Whether the object is the player's: a unit, an ammo dump or an egg that
// the player owns.
bool IsOwnObject(const TGameObject& object, int32_t player) {
  // The match on the type name is what makes each static_cast valid, so a cast must stay behind
  // its own comparison.
  const std::string_view type = object.TypeName();
  if (type == Combatant::kTypeName) return static_cast<const Combatant&>(object).GetOwner() == player;
  if (type == AmmoDump::kTypeName) return static_cast<const AmmoDump&>(object).GetOwner() == player;
  if (type == Egg::kTypeName) return static_cast<const Egg&>(object).GetOwner() == player;
  return false;
}

// The object's own look again, as its visual was built: units and ammo
// dumps in the colour of their race, anything else untinted.
void RestoreTint(const TGameObject& object) {
  // An object without a visual has no tint to restore.
  TVisual* visual = object.GetVisual();
  if (visual == nullptr) return;
  const std::string_view type = object.TypeName();
  if (type == Combatant::kTypeName) {
    ApplyRaceTint(visual, GetRaceColour(static_cast<const Combatant&>(object).GetType()));
  } else if (type == AmmoDump::kTypeName) {
    ApplyRaceTint(visual, GetRaceColour(static_cast<const AmmoDump&>(object).GetType()));
  } else {
    visual->SetTint(nullptr, 0.0f);
  }
  visual->SetChanged(true);
}

// A scroll step in map axes, which lie at 45 degrees to the screen. Straight up is therefore half
// of UpLeft plus UpRight: (-1, 0) and (0, -1) add up to (-1, -1), halved to (-0.5, -0.5).
struct TDirection {
  const char* name;
  float dx;
  float dy;
};

// The main directions move half a unit along both map axes, the diagonals a
// whole unit along one.
constexpr TDirection kDirections[] = {
    {"Up", -0.5f, -0.5f}, {"Down", 0.5f, 0.5f},     {"Left", -0.5f, 0.5f},    {"Right", 0.5f, -0.5f},
    {"UpLeft", -1.0f, 0.0f}, {"UpRight", 0.0f, -1.0f}, {"DownLeft", 0.0f, 1.0f}, {"DownRight", 1.0f, 0.0f},
};

}  // namespace

// --- zoom levels ---------------------------------------------------------------

TZoomLevels::TZoomLevels() : levels_{1.0f} {}

// With the 2D display the file is never read. Otherwise the result of Load can be ignored, because
// it leaves a usable list and valid indices even when it returns false.
std::unique_ptr<TZoomLevels> TZoomLevels::ForDisplay(bool directDraw2D) {
  auto zoom = std::make_unique<TZoomLevels>();
  if (directDraw2D) {
    zoom->SetTwoDimensional();
    return zoom;
  }
  TConfigFile config;
  // A missing file leaves the one normal size.
  if (config.Load(kFileName)) zoom->Load(config);
  return zoom;
}

void TZoomLevels::SetTwoDimensional() {
  levels_ = {0.5f, 1.0f};
  standardIndex_ = currentIndex_ = 1;
}

// With level0 = 0.5, level1 = 1 and level3 = 2 the list is {0.5, 1}, since the missing level2 ends
// it. A StandardLevel of 5 then becomes index 1, and -1 becomes index 0.
bool TZoomLevels::Load(TConfigParser& config) {
  std::vector<float> read;
  if (config.SelectSection(kSection)) {
    float level = 0.0f;
    // The number of levels read so far is also the number in the next key's name.
    while (read.size() < kMaxLevels && config.GetFloat("level" + std::to_string(read.size()), level) &&
           IsUsableLevel(level)) {
      read.push_back(level);
    }
  }
  // Every step indexes the list, so it never goes empty.
  levels_ = read.empty() ? std::vector<float>{1.0f} : read;
  // The indices are reset before StandardLevel is looked up, so the early return cannot leave an
  // index from a longer, earlier list.
  standardIndex_ = currentIndex_ = 0;
  int32_t standard = 0;
  if (!config.GetInt("StandardLevel", standard)) return false;
  const auto last = static_cast<int32_t>(levels_.size()) - 1;
  standardIndex_ = currentIndex_ = static_cast<std::size_t>(std::clamp(standard, 0, last));
  return true;
}

// Stepping in means a higher index, not necessarily a larger factor: the levels keep the file's
// order and are not sorted. At the last level nothing happens.
void TZoomLevels::StepIn() {
  if (currentIndex_ + 1 < levels_.size()) ++currentIndex_;
}

void TZoomLevels::StepOut() {
  if (currentIndex_ > 0) --currentIndex_;
}

// --- the screen ------------------------------------------------------------------

TMapViewScreen::TMapViewScreen(const std::string& screenName) : TMapViewScreen(screenName, kLoadLater) {
  // By now the delegated constructor has made the hover reference and the zoom levels, so both
  // exist while the section loads.
  LoadOwnSection();
}

TMapViewScreen::TMapViewScreen(const std::string& screenName, TLoadLater)
    : TScreen(screenName, kLoadLater), hovered_(std::make_unique<TObjectRef>()) {
  Construct();
}

void TMapViewScreen::Construct() {
  zoom_ = TZoomLevels::ForDisplay(TMapView::Exists() && TMapView::Instance()->IsDirectDraw2D());
  // A negative stored level means that none was chosen in this mode. ToLevel limits the index, so
  // one kept from a longer list is still valid.
  if (const TGameMode* mode = TGame::Instance()->GetCurrentMode(); mode != nullptr && mode->GetChosenZoomLevel() >= 0) {
    zoom_->ToLevel(static_cast<std::size_t>(mode->GetChosenZoomLevel()));
  }
  // The view takes the level the steps start from at once: updates come
  // with input, and until the first one the view would show another zoom
  // than the one the next step starts from.
  ApplyZoom();
  TMapViewScreen::OnShown();
  SetMapViewDrawing(true);
}

// The tint sits on the object's visual, not in the screen, so it has to be taken off here or it
// would stay after the screen is gone.
TMapViewScreen::~TMapViewScreen() { ClearHover(); }

TBattleSession* TMapViewScreen::GetShownSession() { return TGame::Instance()->GetSession(); }

const TGameData* TMapViewScreen::GetShownGameData() {
  const TBattleSession* session = GetShownSession();
  return session != nullptr ? &session->GetWorld().GetGameData() : nullptr;
}

TInterfaceCursor* TMapViewScreen::GetCursor() {
  TBattleSession* session = GetShownSession();
  return session != nullptr ? session->GetCursor() : nullptr;
}

// The serial and the reference are renewed together, because GetHovered accepts the reference only
// when both match what is shown. Id -1 stands for no object.
void TMapViewScreen::OnShown() {
  TBattleSession* session = GetShownSession();
  hoveredMode_ = TGame::Instance()->GetModeSerial();
  hovered_ = session != nullptr ? std::make_unique<TObjectRef>(-1, &session->GetWorld())
                                : std::make_unique<TObjectRef>();
  HoldCameraToMap();
}

void TMapViewScreen::HoldCameraToMap() {
  TBattleSession* session = GetShownSession();
  if (session == nullptr || !TMapView::Exists()) return;
  TMapView::Instance()->GetCamera().SetBoundsFromBox(session->GetMap().GetExtent());
}

// --- commands ----------------------------------------------------------------------

int32_t TMapViewScreen::Scroll(const std::string& direction) {
  float dx = 0.0f;
  float dy = 0.0f;
  for (const TDirection& known : kDirections) {
    if (direction == known.name) {
      dx = known.dx;
      dy = known.dy;
      break;
    }
  }
  if (TMapView::Exists()) TMapView::Instance()->GetCamera().Scroll(dx, dy);
  return 0;
}

void TMapViewScreen::ApplyZoom() {
  if (TMapView::Exists()) TMapView::Instance()->SetZoomExact(zoom_->Current());
}

// Stores the index rather than the factor, so it must be called after the step, once the index has
// its new value.
void TMapViewScreen::KeepZoomChoice() {
  if (TGameMode* mode = TGame::Instance()->GetCurrentMode()) {
    mode->SetChosenZoomLevel(static_cast<int32_t>(zoom_->GetCurrentIndex()));
  }
}

void TMapViewScreen::ZoomIn() {
  zoom_->StepIn();
  KeepZoomChoice();
  ApplyZoom();
}

void TMapViewScreen::ZoomOut() {
  zoom_->StepOut();
  KeepZoomChoice();
  ApplyZoom();
}

void TMapViewScreen::StandardZoom() {
  zoom_->ToStandard();
  KeepZoomChoice();
  ApplyZoom();
}

// --- input and the frame -------------------------------------------------------------

void TMapViewScreen::Update() {
  TNode::Update();
  // Only the sign of the wheel counts: a large delta still moves one level. The step and the
  // stored choice are made even when there is no map view to zoom.
  const int32_t wheel = GetMouse()->GetWheelDelta();
  if (wheel > 0) zoom_->StepIn();
  if (wheel < 0) zoom_->StepOut();
  if (wheel != 0) KeepZoomChoice();
  if (!TMapView::Exists()) return;
  TInterfaceCursor* cursor = GetCursor();
  // Without a cursor there is no map point to hold in place, so the level is applied plainly.
  if (cursor == nullptr) {
    ApplyZoom();
    return;
  }
  zoom_->ZoomPoint() = cursor->UpdateTop();
  TMapView::Instance()->ZoomExactAt(zoom_->Current(), zoom_->ZoomPoint());
}

void TMapViewScreen::Think() {
  TNode::Think();
  // The order matters: the camera scrolls before UpdateHover asks for the map points under the
  // mouse, and the cursor updates after UpdateHover has chosen its setting.
  DragScroll();
  UpdateHover();
  if (TInterfaceCursor* cursor = GetCursor()) cursor->Update();
  HoldCameraToMap();
}

// Scrolls faster the farther the mouse is from the middle of the screen. On an 800 x 600 screen
// with the mouse 200 pixels right of the middle, the turned offset has about 141.4 on each axis
// and length 200. Each axis gives 0.707 * 141.4 = 100, so the camera moves by 100 / 400 = 0.25 in
// x and 2 * 100 / 300 = 0.67 in y, signs aside.
void TMapViewScreen::DragScroll() {
  const TMouse* mouse = GetMouse();
  if (!mouse->IsMiddleButtonDown() || !TMapView::Exists()) return;
  const TMapView* view = TMapView::Instance();
  const float halfWidth = static_cast<float>(view->GetScreenWidth()) / 2.0f;
  const float halfHeight = static_cast<float>(view->GetScreenHeight()) / 2.0f;
  // Without a screen there is no middle to scroll away from.
  if (halfWidth <= 0.0f || halfHeight <= 0.0f) return;
  TVector3 offset(static_cast<float>(mouse->GetX()) - halfWidth, static_cast<float>(mouse->GetY()) - halfHeight,
                  0.0f);
  // At the exact middle there is no direction, and the division by the length below would be by
  // zero.
  if (std::fabs(offset.x) < kSamePoint && std::fabs(offset.y) < kSamePoint) return;
  TMatrix3 turn;
  turn.Apply(kScreenToMapTurn, offset);
  // The sizes are saved before the offset is reduced to a unit direction, which then supplies the
  // sign and share of each axis.
  const float keptX = std::fabs(offset.x);
  const float keptY = std::fabs(offset.y);
  const float length = offset.Length();
  if (!(length > 0.0f)) return;
  offset.x /= length;
  offset.y /= length;
  TMapView::Instance()->GetCamera().Scroll(offset.x * keptX / halfWidth, 2.0f * offset.y * keptY / halfHeight);
}

double TMapViewScreen::NextStepTime(double now) const {
  const TInterfaceCursor* cursor = GetCursor();
  double next = cursor != nullptr ? cursor->NextStepTime(now) : TScreen::NextStepTime(now);
  // Each frame takes the pulse at its time, so its next step is one step on.
  if (GetHovered() != nullptr) next = std::min(next, now + kPulseStepSeconds);
  return next;
}

void TMapViewScreen::UpdateHover() {
  TInterfaceCursor* cursor = GetCursor();
  if (cursor != nullptr) cursor->SetSetting(kCursorNeutral);
  // Done ahead of the early return, so an old highlight goes off even when there is no cursor to
  // pick with.
  ClearHover();
  TBattleSession* session = GetShownSession();
  if (session == nullptr || cursor == nullptr) return;
  TWorld& world = session->GetWorld();
  if (TGameObject* picked = PickObjectAt(world, cursor->UpdateBottom())) {
    SetHovered(picked->GetId());
    const bool own = IsOwnObject(*picked, session->GetPlayerNumber());
    cursor->SetSetting(own ? kCursorOwn : kCursorOther);
    highlightColour_ = own ? kOwnHighlight : kOtherHighlight;
  }
  const TTerrainObject* terrain = world.GetMap().TopObjectAt(cursor->UpdateTop());
  // Runs after the object's setting and overrides it: over a usable terrain object the cursor
  // shows kCursorOwn even if a foreign object was picked, while that object keeps its red
  // highlight.
  if (terrain != nullptr && !terrain->TypeActionField().empty()) cursor->SetSetting(kCursorOwn);
  if (TGameObject* hovered = GetHovered()) {
    if (TVisual* visual = hovered->GetVisual()) {
      visual->SetTint(&highlightColour_, PulseAt(TSystemClock::Instance()->GetSeconds()));
      visual->SetChanged(true);
    }
  }
}

float TMapViewScreen::PulseAt(double seconds) {
  // The fraction is taken in double, before narrowing to float, so that a large clock value keeps
  // its precision. For example 12.0 gives -0.5, 12.25 gives -0.75, 12.5 gives -1.0 and 12.75 gives
  // -0.75 again.
  const double fraction = seconds - std::floor(seconds);
  return static_cast<float>(fraction < 0.5 ? -0.5 - fraction : -0.5 - (1.0 - fraction));
}

// --- hover -----------------------------------------------------------------------------

TGameObject* TMapViewScreen::GetHovered() const {
  // The reference looks its id up in the world of the battle shown when it
  // was made; once another mode is current that world may be gone.
  if (hovered_ == nullptr || TGame::Instance()->GetModeSerial() != hoveredMode_) return nullptr;
  TBattleSession* session = GetShownSession();
  // Guards against a changed world within the same mode: the reference must belong to the world
  // now shown before its id is looked up.
  if (session == nullptr || hovered_->GetOwner() != &session->GetWorld()) return nullptr;
  return hovered_->Resolve();
}

void TMapViewScreen::ClearHover() {
  // Going through GetHovered means that a reference to another battle restores nothing and is
  // merely emptied.
  if (TGameObject* hovered = GetHovered()) RestoreTint(*hovered);
  if (hovered_ != nullptr) *hovered_ = TObjectRef(-1, hovered_->GetOwner());
}

// Does not take the tint off the object hovered before, so ClearHover has to run first, as
// UpdateHover does.
void TMapViewScreen::SetHovered(int32_t objectId) {
  TBattleSession* session = GetShownSession();
  hoveredMode_ = TGame::Instance()->GetModeSerial();
  *hovered_ = session != nullptr ? TObjectRef(objectId, &session->GetWorld()) : TObjectRef();
}

TGameObject* TMapViewScreen::PickObjectAt(TWorld& world, const TVector3& point) {
  // The unit is only the first candidate and wins ties. With the unit at squared distance 4, a
  // dump at 1 replaces it, and an egg also at 1 then leaves the dump in place.
  TGameObject* candidate = world.GetUnits().FindAtPoint(point);
  // A later kind replaces the candidate only when strictly nearer.
  const auto offer = [&candidate, &point](TGameObject* other) {
    if (other == nullptr) return;
    if (candidate == nullptr ||
        SquaredDistance(other->Position(), point) < SquaredDistance(candidate->Position(), point)) {
      candidate = other;
    }
  };
  offer(world.GetAmmoDumps().FindAtPoint(point));
  offer(world.GetEggs().FindAtPoint(point));
  return candidate;
}

// Squared distances order the same way as real ones, which is enough for finding the nearer
// object, but a result must not be compared with a plain length.
float TMapViewScreen::SquaredDistance(const TVector3& a, const TVector3& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// --- keys and sounds ---------------------------------------------------------------------

bool TMapViewScreen::IsKeyReleased(const std::string& keyName) {
  return GetKeyMap()->IsKeyReleased(TKey(keyName, false));
}

bool TMapViewScreen::IsKeyDown(const std::string& keyName) { return GetKeyMap()->IsKeyDown(TKey(keyName, false)); }

void TMapViewScreen::PlayInterfaceSound(const std::string& eventName) {
  TInterfaceSounds::Instance()->Play(eventName);
}
