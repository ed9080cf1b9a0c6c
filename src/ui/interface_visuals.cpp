/*
 * Gives widgets one way to build, size, switch and hit-test their pictures, whichever display made
 * them. TWidgetPicture owns one such picture, and the free functions test a visual's real class
 * before they use it. Pictures come from the map view's visual library, so without a map view
 * nothing is built, and the later calls on an empty picture do nothing.
 */
#include "ui/interface_visuals.h"

#include "app/mouse.h"
#include "app/system_clock.h"
#include "display/ddraw/direct_draw_visuals.h"
#include "display/map_view.h"
#include "display/visuals/stretchy_sprite.h"
#include "display/visuals/visual.h"
#include "display/visuals/visual_library.h"
#include "display/visuals/visual_node.h"
#include "sound/sound_nodes.h"
#include "sound/sound_system.h"
#include "ui/widget.h"

namespace {

// The stretchable pictures of the two displays: the 3D sprites share the
// stretchy sprite's interface; the 2D sprite has the same operations.
template <class Action>
bool WithStretchable(TVisual* visual, Action action) {
  // A cast of a null pointer gives null, so a null visual falls through both tests and returns
  // false without running the action.
  if (auto* sprite = dynamic_cast<TStretchySprite*>(visual)) {
    action(*sprite);
    return true;
  }
  if (auto* sprite = dynamic_cast<TDirectDrawSprite*>(visual)) {
    action(*sprite);
    return true;
  }
  return false;
}

}  // namespace

TVisualLibrary* InterfaceVisualLibrary() {
  return TMapView::Exists() ? TMapView::Instance()->GetVisualLibrary() : nullptr;
}

std::unique_ptr<TVisual> BuildInterfaceVisual(TVector3* position, bool ownsPosition, const std::string& name) {
  TVisualLibrary* library = InterfaceVisualLibrary();
  if (library == nullptr || name.empty()) return nullptr;
  return library->BuildVisual(position, ownsPosition, name, "Interface", nullptr);
}

// The visual gets the address of the widget's own position and not ownership of it, so the widget
// has to outlive the visual.
std::unique_ptr<TVisual> BuildWidgetVisual(const TWidget& widget, const std::string& name) {
  // A shared position is only ever read by the visual.
  return BuildInterfaceVisual(const_cast<TVector3*>(&widget.ScreenPosition()), false, name);
}

// On false, width and height keep what the caller had in them, so set them beforehand or check the
// result.
bool GetVisualSize(const TVisual* visual, float& width, float& height) {
  auto read = [&](const auto& sprite) {
    width = sprite.GetWidth();
    height = sprite.GetHeight();
  };
  // Reading changes nothing.
  return WithStretchable(const_cast<TVisual*>(visual), read);
}

void SetVisualWidth(TVisual* visual, float width) {
  auto set = [&](auto& sprite) { sprite.SetWidth(width); };
  WithStretchable(visual, set);
}

void SetVisualHeight(TVisual* visual, float height) {
  auto set = [&](auto& sprite) { sprite.SetHeight(height); };
  WithStretchable(visual, set);
}

void SetVisualSize(TVisual* visual, float width, float height) {
  auto set = [&](auto& sprite) { sprite.SetSize(width, height); };
  WithStretchable(visual, set);
}

namespace {

const TVisualSwitch* AsSwitch(const TVisual* visual) {
  // The class check is what makes the static_cast below valid; SelectLook relies on it too before
  // its own cast.
  if (visual == nullptr || !visual->IsOfClass(TVisualSwitch::kClassName)) return nullptr;
  return static_cast<const TVisualSwitch*>(visual);
}

}  // namespace

void SelectLook(TVisual* visual, int32_t index) {
  if (AsSwitch(visual) == nullptr) return;
  auto* looks = static_cast<TVisualSwitch*>(visual);
  looks->Select(index);
  // Marks the visual as changed on each call, even when the index is the one already selected.
  looks->SetChanged(true);
}

int32_t SelectedLook(const TVisual* visual) {
  const TVisualSwitch* looks = AsSwitch(visual);
  // -1 stands for a visual that is null or no switch, for which LookCount gives 0.
  return looks ? looks->GetSelectedIndex() : -1;
}

int32_t LookCount(const TVisual* visual) {
  const TVisualSwitch* looks = AsSwitch(visual);
  return looks ? looks->GetChildCount() : 0;
}

TVector3 MousePoint() {
  const TMouse* mouse = GetMouse();
  return TVector3(static_cast<float>(mouse->GetX()), static_cast<float>(mouse->GetY()), 0.0f);
}

bool VisualUnderMouse(const TVisual* visual) { return visual != nullptr && visual->HitTest(MousePoint()); }

bool IsPressEvent(int32_t code) { return code == TMouse::kLeftPressed || code == TMouse::kRightPressed; }

bool IsReleaseEvent(int32_t code) { return code == TMouse::kLeftReleased || code == TMouse::kRightReleased; }

TWidgetPicture::TWidgetPicture() = default;

TWidgetPicture::~TWidgetPicture() = default;

void TWidgetPicture::Build(const TWidget& owner, const std::string& name) {
  // The old picture goes before the new one is made. If the build then fails, the owner has no
  // picture at all and not the former one.
  visual_.reset();
  visual_ = BuildWidgetVisual(owner, name);
  // Widgets stand at screen positions, not on the map.
  if (visual_) visual_->SetOnTop();
}

void TWidgetPicture::Draw() {
  if (visual_) visual_->RenderWithFlag(nullptr);
}

void TWidgetPicture::Animate() {
  if (visual_) visual_->Update(InterfaceSeconds());
}

void TWidgetPicture::MarkChanged() {
  if (visual_) visual_->SetChanged(true);
}

bool TWidgetPicture::IsUnderMouse() const { return VisualUnderMouse(visual_.get()); }

// The visual's own position wins, as it may differ from the widget's; the widget's is the fallback
// when no picture was built.
void TWidgetPicture::GetPosition(const TWidget& owner, TVector3& out) const {
  if (visual_) {
    out = visual_->GetPosition();
  } else {
    out = owner.ScreenPosition();
  }
}

float InterfaceSeconds() { return static_cast<float>(TSystemClock::Instance()->GetSeconds()); }

// Never returns null: without a sound system, or when it makes nothing of the name, a silent sound
// stands in. Each call makes a new sound that the caller owns, unlike the shared ones of
// TInterfaceSounds.
std::unique_ptr<TSound> MakeInterfaceSound(const std::string& name) {
  tSoundSystem* sounds = tSoundSystem::Instance();
  if (sounds != nullptr) {
    std::unique_ptr<TSound> sound = sounds->MakeSound(nullptr, false, name);
    if (sound) return sound;
  }
  return std::make_unique<TNullSound>();
}
