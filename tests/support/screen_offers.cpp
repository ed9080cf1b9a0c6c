/*
 * Turns the screen on show into a list of inputs a player could give, and sends a chosen one back
 * through the harness. Discover walks the widget tree to gather buttons and edit boxes, finds a
 * point to click for each button, then reads the keys from the accelerators and from the tooltips
 * of the buttons it could place. Last come clicks at places drawn from the caller's random state,
 * joined on a battle screen by clicks on units and deploy tiles. The offers describe one moment:
 * they hold plain pointers to the screen's buttons and positions as they stood, so they are
 * gathered anew for each step.
 */
#include "support/screen_offers.h"

#include <cctype>
#include <map>

#include "app/key_map.h"
#include "display/visuals/visual.h"
#include "platform/sdl_keys.h"
#include "screens/map_view_screen.h"
#include "session/battle_session.h"
#include "sim/world.h"
#include "ui/button.h"
#include "ui/edit_box.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/deploy_tile.h"

namespace screen_walk {

namespace {

using testing_screens::ScreenHarness;

// The panel of the screens that show the battle stands this high at every
// display size.
constexpr int32_t kPanelHeight = 140;

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

TInput ClickAt(int32_t x, int32_t y, const std::string& label, bool right = false) {
  TInput input;
  input.kind = right ? TInput::EKind::kRightClick : TInput::EKind::kClick;
  input.x = x;
  input.y = y;
  input.label = label;
  return input;
}

std::string At(int32_t x, int32_t y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// A point the button's picture answers to, found as the mouse finds it:
// near the picture's position, where both the plain and the centred looks
// have their top edge; one that no other button's picture covers, when
// there is one.
bool HitPoint(const TButton& button, const std::vector<TButton*>& others, int32_t& x, int32_t& y) {
  const TVisual* picture = button.GetVisual();
  if (picture == nullptr) return false;
  const TVector3 at = picture->GetPosition();
  // Rows are tried from the top down and, within a row, in this order. On a plain picture 20 x 20
  // the offsets 2 and 8 hit, while -8, 20 and -20 miss; the negative ones matter for centred
  // pictures, which reach left of their position.
  static const int32_t kDx[] = {2, 8, -8, 20, -20};
  static const int32_t kDy[] = {2, 6, 10, 14, 18};
  bool found = false;
  for (const int32_t dy : kDy) {
    for (const int32_t dx : kDx) {
      const TVector3 point(at.x + static_cast<float>(dx), at.y + static_cast<float>(dy), 0.0f);
      if (!picture->HitTest(point)) continue;
      // The first point that hits is kept as a fallback: when other buttons cover every point
      // tried, the button is still offered there, though the click may reach a neighbour.
      if (!found) {
        x = static_cast<int32_t>(point.x);
        y = static_cast<int32_t>(point.y);
        found = true;
      }
      bool alone = true;
      for (const TButton* other : others) {
        if (other != &button && other->GetVisual() != nullptr && other->GetVisual()->HitTest(point)) alone = false;
      }
      if (!alone) continue;
      x = static_cast<int32_t>(point.x);
      y = static_cast<int32_t>(point.y);
      return true;
    }
  }
  return found;
}

void CollectWidgets(TWidget& widget, std::vector<TButton*>& buttons, TScreenOffers& offers) {
  // A hidden node ends the descent, so nothing below it is offered, whatever its own flag says.
  if (widget.IsHidden()) return;
  if (auto* node = dynamic_cast<TNode*>(&widget)) {
    for (std::size_t i = 0; i < node->ChildCount(); ++i) CollectWidgets(*node->ChildAt(i), buttons, offers);
    return;
  }
  if (auto* box = dynamic_cast<TEditBox*>(&widget)) {
    if (!box->IsActive()) return;
    TInput input;
    // The text stays empty here; the caller fills it in before Give, which otherwise only clicks
    // the box.
    input.kind = TInput::EKind::kClickAndType;
    input.x = static_cast<int32_t>(box->ScreenPosition().x) + 3;
    input.y = static_cast<int32_t>(box->ScreenPosition().y) + 3;
    input.label = "type into " + Quoted(box->GetName());
    offers.editBoxes.push_back(input);
    return;
  }
  auto* button = dynamic_cast<TButton*>(&widget);
  if (button == nullptr) return;
  // A conditional button has a shown state of its own beside the hidden flag, so both must be
  // asked.
  if (auto* conditional = dynamic_cast<TConditionalButton*>(button); conditional != nullptr && !conditional->IsShown()) {
    return;
  }
  // Greyed buttons are collected too: they can cover others in HitPoint, and Discover marks them
  // by takesPresses.
  buttons.push_back(button);
}

// Keys are told apart by code, not by name: an accelerator "esc" and a tooltip's "(Esc)" give one
// offer, labelled by whichever came first.
void AddKey(std::vector<TInput>& keys, const std::string& name) {
  const uint32_t code = KeyCodeOf(name);
  if (code == 0) return;
  for (const TInput& known : keys) {
    if (known.key == code) return;
  }
  TInput input;
  input.kind = TInput::EKind::kKey;
  input.key = code;
  input.label = "key " + name;
  keys.push_back(input);
}

// Points of the battle a player aims at: the units of both sides and the
// squares they deploy on, where they stand on the view above the panel.
void CollectMapPoints(uint64_t& random, TScreenOffers& offers) {
  const int32_t width = TWidget::DisplayWidth();
  const int32_t height = TWidget::DisplayHeight();
  // On a display 768 high the map ends at 628, and the panel takes rows 628 to 767.
  const int32_t mapBottom = height - kPanelHeight;
  // Past this check the ranges drawn below are at least 7 wide (17 - 10), so the free points stay
  // inside the map.
  if (width <= 16 || mapBottom <= 16) return;
  auto onView = [&](int32_t x, int32_t y) { return x > 4 && x < width - 4 && y > 4 && y < mapBottom - 4; };
  std::vector<TVector3> points;
  if (TBattleSession* session = TMapViewScreen::GetShownSession()) {
    const TCombatantList& units = session->GetWorld().GetUnits();
    for (int32_t i = 0; i < units.Count(); ++i) {
      const Combatant* unit = units.UnitAt(i);
      if (unit != nullptr && !unit->IsDestroyed()) points.push_back(unit->Position());
    }
    const TDeployTileList& tiles = session->GetWorld().GetDeployTiles();
    // Every second tile is enough to aim at, and keeps the list shorter.
    for (int32_t i = 0; i < tiles.Count(); i += 2) {
      if (const TGameObject* tile = tiles.GetAt(i)) points.push_back(tile->Position());
    }
  }
  for (const TVector3& point : points) {
    const auto [x, y] = ScreenHarness::DisplayPointOf(TVector3(point.x + 0.1f, point.y + 0.1f, 0.0f));
    // The camera may leave a unit or tile off the display or behind the panel; such points are
    // dropped.
    if (!onView(x, y)) continue;
    offers.mapClicks.push_back(ClickAt(x, y, "click the map at " + At(x, y)));
    offers.mapClicks.push_back(ClickAt(x, y, "right click the map at " + At(x, y), true));
  }
  // The number and order of these draws belong to the walk: the walker chooses its inputs from the
  // same random state, so one draw more or less changes everything a seed replays afterwards.
  for (int32_t i = 0; i < 3; ++i) {
    // At a width of 1024 this gives 5 to 1018, within the margin onView keeps.
    const int32_t x = 5 + RandomBelow(random, width - 10);
    const int32_t y = 5 + RandomBelow(random, mapBottom - 10);
    const bool right = RandomBelow(random, 3) == 0;
    offers.mapClicks.push_back(ClickAt(x, y, std::string(right ? "right " : "") + "click the map at " + At(x, y), right));
  }
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t x = RandomBelow(random, width);
    const int32_t y = mapBottom + RandomBelow(random, kPanelHeight);
    offers.panelClicks.push_back(ClickAt(x, y, "click the panel at " + At(x, y)));
  }
}

// Anywhere on a screen without a map: the places between the buttons.
void CollectFreeClicks(uint64_t& random, TScreenOffers& offers) {
  const int32_t width = TWidget::DisplayWidth();
  const int32_t height = TWidget::DisplayHeight();
  if (width <= 0 || height <= 0) return;
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t x = RandomBelow(random, width);
    const int32_t y = RandomBelow(random, height);
    // These share the panel's list, so the walker picks them with the panel's weight.
    offers.panelClicks.push_back(ClickAt(x, y, "click the screen at " + At(x, y)));
  }
}

}  // namespace

void Give(ScreenHarness& harness, const TInput& input) {
  switch (input.kind) {
    case TInput::EKind::kClick: harness.Click(input.x, input.y); break;
    // RightClick acts where the mouse was last moved, so the move must come first.
    case TInput::EKind::kRightClick:
      harness.MoveMouse(input.x, input.y);
      harness.RightClick();
      break;
    case TInput::EKind::kKey: harness.Press(input.key); break;
    case TInput::EKind::kClickAndType:
      // The click comes first so that the box can take the focus before the characters arrive.
      harness.Click(input.x, input.y);
      harness.Type(input.text);
      break;
    case TInput::EKind::kFrames: break;
  }
}

uint32_t KeyCodeOf(const std::string& name) {
  const std::map<int32_t, TKey>& table = GetKeyMap()->GetKeyTable();
  // Letters are the upper-case codes a keyboard sends; the lower-case ones
  // are the numeric pad's.
  std::string wanted = name;
  if (wanted.size() == 1 && std::isalpha(static_cast<unsigned char>(wanted[0]))) {
    wanted[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(wanted[0])));
  }
  // The comparison is exact, so longer names must be spelt as in the table. If two codes share a
  // name, the lower one is found, as the map is ordered by code.
  for (const auto& [code, key] : table) {
    if (key.GetName() == wanted) return static_cast<uint32_t>(code);
  }
  return 0;
}

std::vector<std::string> KeysNamedIn(const std::string& text) {
  static const std::map<std::string, std::string> kNamed = {
      {"Esc", "esc"}, {"Escape", "esc"}, {"Return", "return"}, {"Enter", "return"}, {"Tab", "tab"}, {"Space", "space"}};
  std::vector<std::string> words;
  std::string word;
  // The added space ends the last word, which would otherwise be lost when the text ends in a
  // letter or digit.
  for (const char c : text + " ") {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += c;
      continue;
    }
    if (!word.empty()) words.push_back(word);
    word.clear();
  }
  std::vector<std::string> keys;
  // Only capitals count, so the article "a" inside a sentence is not taken for a key.
  auto single = [](const std::string& w) {
    return w.size() == 1 && (std::isupper(static_cast<unsigned char>(w[0])) || std::isdigit(static_cast<unsigned char>(w[0])));
  };
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (auto named = kNamed.find(w); named != kNamed.end()) keys.push_back(named->second);
    if (!single(w)) continue;
    keys.push_back(w);
    // "0 to 5": every key between.
    if (i + 2 < words.size() && words[i + 1] == "to" && single(words[i + 2]) && words[i + 2][0] > w[0]) {
      // Both ends are left out, as each is a word of its own: "0 to 5" adds 0, then 1 to 4 here,
      // and 5 when the loop reaches it.
      for (char c = static_cast<char>(w[0] + 1); c < words[i + 2][0]; ++c) keys.push_back(std::string(1, c));
    }
  }
  return keys;
}

bool IsShown(const TWidget& widget) {
  for (const TWidget* at = &widget; at != nullptr; at = at->GetParent()) {
    if (at->IsHidden()) return false;
  }
  return true;
}

TScreenOffers Discover(ScreenHarness& harness, uint64_t& random) {
  TScreenOffers offers;
  TScreen& screen = harness.Screen();
  // While a message or a question is shown only its box takes input.
  TWidget* dialogue = harness.Manager().IsDialogueShown() ? screen.FindByName(TScreenManager::kDialogueName) : nullptr;
  std::vector<TButton*> buttons;
  CollectWidgets(dialogue != nullptr ? *dialogue : screen, buttons, offers);
  for (TButton* button : buttons) {
    int32_t x = 0;
    int32_t y = 0;
    // A button with no point to click is left out altogether, and so are the keys its tooltip
    // names.
    if (!HitPoint(*button, buttons, x, y)) continue;
    const std::string name = button->GetName().empty() ? "button at " + At(x, y) : Quoted(button->GetName());
    offers.buttons.push_back({button, ClickAt(x, y, "click " + name), button->TakesPresses()});
  }
  if (dialogue == nullptr) {
    for (const std::string& key : screen.GetAcceleratorKeys()) AddKey(offers.keys, key);
  }
  for (const TButtonOffer& offer : offers.buttons) {
    for (const std::string& key : KeysNamedIn(offer.button->GetTooltip())) AddKey(offers.keys, key);
  }
  // With a box open over the battle, the map is not offered; free clicks over the whole display
  // take its place.
  if (dialogue == nullptr && dynamic_cast<TMapViewScreen*>(&screen) != nullptr) {
    CollectMapPoints(random, offers);
  } else {
    CollectFreeClicks(random, offers);
  }
  return offers;
}

}  // namespace screen_walk
