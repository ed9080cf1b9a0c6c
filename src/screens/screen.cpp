/*
 * Builds a screen's widgets from its interface section and then finds them by name for callers
 * that ask about labels, keys or states. Construction first resets the shared map view and message
 * stream, and only then does LoadOwnSection have Populate load the section and lay it out.
 * Accelerators are kept in a list beside the node tree, and their order there decides which is
 * polled or reported first.
 */
#include "screens/screen.h"

#include <algorithm>
#include <utility>

#include "app/message_stream.h"
#include "app/text_utils.h"
#include "display/map_view.h"
#include "display/visuals/visual.h"
#include "screens/commands/game_command_table.h"
#include "session/game.h"
#include "ui/commands/command_interpreter.h"
#include "ui/button.h"
#include "ui/keyboard_accelerator.h"
#include "ui/text_widgets.h"

TScreen::TScreen(const std::string& screenName) : TScreen(screenName, kLoadLater) { LoadOwnSection(); }

TScreen::TScreen(const std::string& screenName, TLoadLater) : TNode(std::string()), screenName_(screenName) {
  SetMapViewDrawing(false);
  // The message view of the last screen goes with it.
  TMessageStream::Instance()->DetachView();
}

void TScreen::LoadOwnSection() {
  // Leaves before the game is asked for its session, so the manager can build its nameless first
  // screen without one.
  if (screenName_.empty()) return;
  // The commands keep their targets; the interpreter is needed only while
  // the section loads.
  TGameCommandInterpreter interpreter(GetGameCommandTable(), this, TGame::Instance()->GetSession());
  Populate(screenName_, interpreter);
}

// The manager builds the next screen before it destroys this one, so undoing map view or message
// stream settings here would spoil what the new constructor has just set.
TScreen::~TScreen() { ClearAccelerators(); }

void TScreen::Populate(const std::string& sectionName, TCommandInterpreter& interpreter) {
  TInterfaceLoader::Instance()->LoadSection(sectionName, *this, interpreter);
  // Covers only the section's own widgets; a constructor that adds children afterwards, as the
  // scenario screen's does, must call Relayout again.
  Relayout();
}

void TScreen::AddAccelerator(std::unique_ptr<TKeyboardAccelerator> accelerator) {
  if (accelerator) accelerators_.push_back(std::move(accelerator));
}

void TScreen::ClearAccelerators() {
  for (auto& accelerator : accelerators_) accelerator.reset();
  accelerators_.clear();
}

std::vector<std::string> TScreen::GetAcceleratorKeys() const {
  std::vector<std::string> keys;
  for (const auto& accelerator : accelerators_) keys.push_back(accelerator->GetKey().GetName());
  return keys;
}

void TScreen::HandleKeys() {
  TNode::HandleKeys();
  // Counts by index and reads the size each round, so an accelerator added during a poll neither
  // invalidates the loop nor misses this pass.
  for (std::size_t i = 0; i < accelerators_.size(); ++i) accelerators_[i]->Poll(this);
}

std::vector<std::string> TScreen::TakenKeys() const {
  std::vector<std::string> names;
  const auto add = [&names](const std::string& name) {
    // The first mention keeps its place: accelerators A, B and own keys B, C give A, B, C.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (const auto& accelerator : accelerators_) add(accelerator->GetKey().GetName());
  for (const std::string& name : OwnKeys()) add(name);
  return names;
}

void TScreen::SetElementActive(const std::string& elementName, bool active) {
  if (TWidget* element = FindByName(elementName)) element->SetActive(active);
}

TVector3 TScreen::GetElementExtent(const std::string& elementName) {
  TVector3 extent(0.0f, 0.0f, 0.0f);
  if (TWidget* element = FindByName(elementName)) element->GetScreenPosition(extent);
  return extent;
}

namespace {

// A label is a widget of its own, not part of its button, so it is found by where it stands. The
// search goes depth first in child order, and the first match wins.
const TText* LabelOn(const TNode& node, const TVisual& picture) {
  for (std::size_t i = 0; i < node.ChildCount(); ++i) {
    const TWidget* child = node.ChildAt(i);
    const auto* text = dynamic_cast<const TText*>(child);
    // A little below the text's top, where its letters stand.
    if (text != nullptr && text->IsCentred() && !text->GetText().empty()) {
      const TVector3 at = text->ScreenPosition();
      if (picture.HitTest(TVector3(at.x, at.y + 2.0f, 0.0f))) return text;
    }
    if (const auto* inner = dynamic_cast<const TNode*>(child)) {
      if (const TText* found = LabelOn(*inner, picture)) return found;
    }
  }
  return nullptr;
}

}  // namespace

std::string TScreen::GetElementLabel(const std::string& elementName) {
  // The cast gives null for an unknown name as well as for a widget that is no button.
  const auto* button = dynamic_cast<const TButton*>(FindByName(elementName));
  if (button == nullptr || button->GetVisual() == nullptr) return std::string();
  const TText* label = LabelOn(*this, *button->GetVisual());
  if (label == nullptr) return std::string();
  // In a sentence one blank stands between words, however a label spaces
  // its key from its name.
  return ReplaceAll(label->GetText(), "  ", " ");
}

std::string TScreen::GetElementKey(const std::string& elementName) const {
  for (const auto& accelerator : accelerators_) {
    if (accelerator->GetButtonName() == elementName) return accelerator->GetKey().GetName();
  }
  return std::string();
}

bool TScreen::IsElementOn(const std::string& elementName) {
  TWidget* element = FindByName(elementName);
  return element != nullptr && element->IsOn();
}

void TScreen::SetMapViewDrawing(bool enabled) {
  // Without a map view the setting is dropped, not kept for a view made later.
  if (!TMapView::Exists()) return;
  TMapView* mapView = TMapView::Instance();
  mapView->SetClearEachFrame(enabled);
  mapView->SetDrawLayers(enabled);
}
