// The game screen's controls as a player meets them in a whole game: keys
// under the finish confirmation, the selected unit's name, what a click on
// the map will do, the zoom keys of the main keyboard, the reaction
// switches, the tooltips of the panel and the labels of hidden buttons. All
// input goes in as window messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "battle_screens.h"
#include "display/map_view.h"
#include "platform/sdl_events.h"
#include "platform/sdl_keys.h"
#include "screens/game_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "sim/clock.h"
#include "sim/world.h"
#include "support/screen_harness.h"
#include "ui/button.h"
#include "ui/text_widgets.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order.h"
#include "units/order_list.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

using testing_screens::ScreenHarness;

class GameScreenControlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { battle_screens::TwoTurnGame(); }

  void SetUp() override {
    ASSERT_TRUE(battle_screens::OpenSecondTurn(harness_, battle_screens::TwoTurnGame()));
    screen_ = dynamic_cast<TGameScreen*>(&harness_.Screen());
    ASSERT_NE(screen_, nullptr) << harness_.ScreenName();
  }

  static TBattleSession& Session() { return *TGame::Instance()->GetSession(); }
  static const Combatant* Selected() { return Session().GetCombatantList().GetSelected(); }

  void PressKey(uint32_t key) {
    harness_.Press(key);
    harness_.Frame();
  }

  // The first own unit by the tab key, then the orders by "O".
  const Combatant* SelectForOrders() {
    PressKey(platform::VK_TAB);
    PressKey('O');
    EXPECT_EQ(screen_->GetMode(), TGameScreen::kOrders);
    return Selected();
  }

  std::vector<std::string> OrdersOf(int32_t unitId) {
    std::vector<std::string> names;
    for (const TOrder* order : Session().GetOrderList().CollectOrders()) {
      if (order->GetUnitId() == unitId) names.emplace_back(order->Name());
    }
    return names;
  }

  // A living unit of the side, other than the one given; null when none.
  static const Combatant* OtherUnit(const Combatant* besides, bool own) {
    const TCombatantList& units = Session().GetCombatantList();
    const int32_t player = Session().GetPlayerNumber();
    for (int32_t i = 0; i < units.Count(); ++i) {
      const Combatant* unit = units.UnitAt(i);
      if (unit == nullptr || unit == besides || unit->IsDestroyed()) continue;
      if ((unit->GetOwner() == player) == own) return unit;
    }
    return nullptr;
  }

  // The view brought over the point, as the player scrolls to it, and the
  // pointer on it.
  void PointAt(const TVector3& point) {
    TMapView::Instance()->CentreOn(point);
    harness_.Frame();
    harness_.MoveMouseToWorld(point);
    harness_.Frame(2);
  }

  // A point of open ground near the unit: no unit, dump or egg covers it.
  // Ground beside the unit where no unit's picture stands over the pointer:
  // none stands on the ground point nor on the squares just in front of it,
  // whose pictures rise over it.
  static TVector3 GroundNear(const Combatant& unit) {
    const auto clear = [](const TVector3& ground) {
      for (float step = -0.5f; step <= 2.0f; step += 0.25f) {
        const TVector3 along(ground.x + step, ground.y + step, 0.0f);
        if (Session().GetCombatantList().FindAtPoint(along) != nullptr) return false;
      }
      return true;
    };
    for (const float away : {3.0f, 4.0f, 5.0f, -3.0f, -4.0f}) {
      const TVector3 ground(unit.Position().x + away, unit.Position().y - away, 0.0f);
      if (clear(ground)) return ground;
    }
    ADD_FAILURE() << "no open ground beside the unit";
    return unit.Position();
  }

  // The mouse rests on the element: just inside its top-left corner.
  void HoverElement(const std::string& name) {
    TWidget* element = screen_->FindByName(name);
    ASSERT_NE(element, nullptr) << name;
    harness_.MoveMouse(static_cast<int32_t>(element->ScreenPosition().x) + 2,
                       static_cast<int32_t>(element->ScreenPosition().y) + 2);
    harness_.Frame(2);
  }

  bool Pressed(const std::string& name) {
    const auto* button = dynamic_cast<const TButton*>(screen_->FindByName(name));
    EXPECT_NE(button, nullptr) << name;
    return button != nullptr && button->IsPressed();
  }

  // What the named text of the screen shows now.
  std::string Shown(const std::string& name) {
    harness_.Frame();
    const auto* text = dynamic_cast<const TInteractiveText*>(screen_->FindByName(name));
    return text != nullptr ? text->ShownText() : std::string("(no ") + name + ")";
  }

  bool DrewExactly(const std::string& text) const {
    const std::vector<std::string> drawn = harness_.DrawnTexts();
    return std::find(drawn.begin(), drawn.end(), text) != drawn.end();
  }

  ScreenHarness harness_{battle_screens::ShippedInterface()};
  TGameScreen* screen_ = nullptr;
};

// --- the finish confirmation ----------------------------------------------------------------

TEST_F(GameScreenControlsTest, KeysUnderTheFinishConfirmationReachOnlyIt) {
  const Combatant* unit = SelectForOrders();
  ASSERT_NE(unit, nullptr);
  const int32_t id = unit->GetId();
  PressKey('H');
  ASSERT_EQ(OrdersOf(id), std::vector<std::string>{"Hold"});

  screen_->ShowFinishConfirmation();
  harness_.Frame();
  ASSERT_TRUE(screen_->IsConfirmationShown());
  // Each of these acts on the battle when no box is open.
  for (const uint32_t key : std::vector<uint32_t>{'H', 'U', 'R', 'T', 'D', 'B', platform::VK_TAB}) {
    PressKey(key);
    EXPECT_EQ(OrdersOf(id), std::vector<std::string>{"Hold"}) << "key " << key;
    EXPECT_EQ(screen_->GetMode(), TGameScreen::kOrders) << "key " << key;
    EXPECT_EQ(Selected(), unit) << "key " << key;
    EXPECT_FALSE(screen_->IsModeChangePending()) << "key " << key;
  }
  EXPECT_TRUE(screen_->IsConfirmationShown());
  EXPECT_FALSE(screen_->IsFinishPending());

  // Once the box is answered the keys act again.
  ASSERT_TRUE(harness_.ClickElement("CancelFinish"));
  harness_.Frame(2);
  ASSERT_FALSE(screen_->IsConfirmationShown());
  PressKey('U');
  EXPECT_TRUE(OrdersOf(id).empty());
}

// --- the selected unit's name ---------------------------------------------------------------

TEST_F(GameScreenControlsTest, TheSelectedNameStandsUnderTheUnitAndGoesWithTheSelection) {
  // The names the player gave his units at the deployment.
  const TCombatantList& units = Session().GetCombatantList();
  for (int32_t i = 0; i < units.Count(); ++i) {
    if (Combatant* each = units.UnitAt(i)) each->SetName("Unit " + std::to_string(each->GetId()));
  }
  HoverElement("GamePanel");
  PressKey(platform::VK_TAB);
  const Combatant* unit = Selected();
  ASSERT_NE(unit, nullptr);
  const std::string name = unit->GetName();
  harness_.Frame();
  EXPECT_TRUE(DrewExactly(name));
  const TText& label = screen_->GetSelectedName();
  EXPECT_EQ(label.GetText(), name);
  // Where the unit's foot is on the display, the name stands just below.
  const auto [footX, footY] = ScreenHarness::DisplayPointOf(unit->Position());
  EXPECT_NEAR(label.ScreenPosition().x, static_cast<float>(footX), 24.0f);
  EXPECT_GE(label.ScreenPosition().y, static_cast<float>(footY) - 24.0f);
  EXPECT_LE(label.ScreenPosition().y, static_cast<float>(footY) + 48.0f);
  // It moves with the camera.
  const float before = label.ScreenPosition().x;
  PressKey(platform::VK_LEFT);
  EXPECT_NE(label.ScreenPosition().x, before);

  PressKey('D');
  ASSERT_EQ(Selected(), nullptr);
  EXPECT_EQ(label.GetText(), "");
  harness_.Frame();
  EXPECT_FALSE(harness_.Drew(name)) << "the name of a unit no longer selected is still drawn";
}

// --- clicks on the map --------------------------------------------------------------------------

TEST_F(GameScreenControlsTest, AClickOnAnOwnUnitSelectsItAfterADragThatEndedOnThePanel) {
  const Combatant* first = SelectForOrders();
  ASSERT_NE(first, nullptr);
  const Combatant* second = OtherUnit(first, true);
  ASSERT_NE(second, nullptr);
  const std::vector<std::string> ordersBefore = OrdersOf(first->GetId());

  // Pressed on open ground, let go over a panel button that changes nothing.
  harness_.MoveMouseToWorld(GroundNear(*first));
  harness_.Frame();
  harness_.Send(platform::WM_LBUTTONDOWN, 0, 0);
  harness_.Frame();
  TWidget* fireDirect = screen_->FindByName("FireDirect");
  ASSERT_NE(fireDirect, nullptr);
  harness_.MoveMouse(static_cast<int32_t>(fireDirect->ScreenPosition().x) + 2,
                     static_cast<int32_t>(fireDirect->ScreenPosition().y) + 2);
  harness_.Frame();
  harness_.Send(platform::WM_LBUTTONUP, 0, 0);
  harness_.Frame();

  // Then a whole click, press and release each in its frame, on the other unit.
  harness_.MoveMouseToWorld(second->Position());
  harness_.Frame();
  harness_.Send(platform::WM_LBUTTONDOWN, 0, 0);
  harness_.Frame();
  harness_.Send(platform::WM_LBUTTONUP, 0, 0);
  harness_.Frame();
  EXPECT_EQ(Selected(), second);
  EXPECT_EQ(OrdersOf(first->GetId()), ordersBefore) << "the click walked the selected unit instead";
}

TEST_F(GameScreenControlsTest, TheHelpLineSaysWhatAClickOnTheMapWillDo) {
  const TText& hint = screen_->GetHintLine();
  // During playback with nothing selected: only own units answer a click.
  const Combatant* own = OtherUnit(nullptr, true);
  ASSERT_NE(own, nullptr);
  harness_.MoveMouseToWorld(own->Position());
  harness_.Frame();
  EXPECT_EQ(hint.GetText(), "Left click: select");
  harness_.MoveMouseToWorld(GroundNear(*own));
  harness_.Frame();
  EXPECT_EQ(hint.GetText(), "");

  const Combatant* unit = SelectForOrders();
  ASSERT_NE(unit, nullptr);
  const Combatant* enemy = OtherUnit(unit, false);
  ASSERT_NE(enemy, nullptr);
  const Combatant* friendUnit = OtherUnit(unit, true);
  ASSERT_NE(friendUnit, nullptr);
  struct TCase {
    const char* what;
    TVector3 point;
    std::string expected;
  };
  const TCase cases[] = {
      // The greys' line stands beyond the selected marine's reach: the
      // attack would fire and its shot end short of them; the warning
      // alone, not run together with what a click does.
      {"an enemy", enemy->Position(), "The shot would fall short: out of reach"},
      {"open ground", GroundNear(*unit), "Left click: walk here - Right click: fire here"},
      {"a friend", friendUnit->Position(),
       friendUnit->GetType().HasResupplyEnergy() ? "Left click: select - Right click: resupply from it"
                                                 : "Left click: select - Right click: follow it"},
  };
  for (const TCase& c : cases) {
    // The enemy's line may lie under the panel: the view is brought over it.
    PointAt(c.point);
    EXPECT_EQ(hint.GetText(), c.expected) << c.what;
    EXPECT_TRUE(DrewExactly(c.expected)) << c.what;
    // Drawn from its left end, inside the screen at both ends.
    EXPECT_GE(hint.ScreenPosition().x, 0.0f) << c.what;
    EXPECT_LE(hint.ScreenPosition().x + hint.GetWidth(), static_cast<float>(TMapView::Instance()->GetScreenWidth()))
        << c.what;
  }
}

// While Ctrl, Shift or Space is held the line tells the click that key
// makes, the key named; let go, the plain click is told again.
TEST_F(GameScreenControlsTest, TheHelpLineTellsTheClickOfAHeldKey) {
  const TText& hint = screen_->GetHintLine();
  const Combatant* unit = SelectForOrders();
  ASSERT_NE(unit, nullptr);
  const Combatant* friendUnit = OtherUnit(unit, true);
  ASSERT_NE(friendUnit, nullptr);
  struct TCase {
    const char* what;
    TVector3 point;
    uint32_t key;
    std::string expected;
  };
  const std::string plainGround = "Left click: walk here - Right click: fire here";
  const TCase cases[] = {
      {"Ctrl over open ground", GroundNear(*unit), platform::VK_CONTROL,
       "Ctrl + left click: walk here - Ctrl + right click: fire here"},
      {"Shift over open ground", GroundNear(*unit), platform::VK_SHIFT,
       "Left click: walk here - Shift + right click: attack the terrain here"},
      {"Space over open ground", GroundNear(*unit), platform::VK_SPACE,
       "Left click: walk here - Space + right click: opportunity attack here"},
      {"Ctrl over a friend", friendUnit->Position(), platform::VK_CONTROL,
       "Ctrl + left click: walk here - Ctrl + right click: fire here"},
      {"Shift over a friend", friendUnit->Position(), platform::VK_SHIFT,
       "Left click: select - Shift + right click: attack the terrain here"},
  };
  for (const TCase& c : cases) {
    PointAt(c.point);
    const std::string plain = hint.GetText();
    EXPECT_FALSE(plain.empty()) << c.what;
    harness_.KeyDown(c.key);
    harness_.Frame(2);
    EXPECT_EQ(hint.GetText(), c.expected) << c.what;
    EXPECT_TRUE(DrewExactly(c.expected)) << c.what;
    harness_.KeyUp(c.key);
    harness_.Frame(2);
    EXPECT_EQ(hint.GetText(), plain) << c.what;
  }
  // What the line told over open ground is what the click there does: a
  // plain right click fires at the point, one with Shift held attacks the
  // terrain.
  PointAt(GroundNear(*unit));
  EXPECT_EQ(hint.GetText(), plainGround);
  const int32_t id = unit->GetId();
  harness_.RightClick();
  harness_.Frame();
  ASSERT_FALSE(OrdersOf(id).empty());
  EXPECT_EQ(OrdersOf(id).back(), "AttackPosition");
  harness_.KeyDown(platform::VK_SHIFT);
  harness_.Frame();
  harness_.RightClick();
  harness_.Frame();
  harness_.KeyUp(platform::VK_SHIFT);
  EXPECT_EQ(OrdersOf(id).back(), "AttackElement");
}

// The grenadier walks within reach of the nearest enemy in sight and is
// pointed at it: the help line warns that the attack would not fire only
// as the turn does. Its grenades are lobbed: the line asks the turn's own
// rule for whether the attack fires, not the flight of a round. The attack
// ordered and the turn tried in test mode, the grenadier throws, and the
// line said nothing against it. Its orders' time in the panel stays what
// the orders showed, whatever its reactions add once they are done.
TEST_F(GameScreenControlsTest, TheAttackWarningOfALobbingGrenadierIsTheTurnsOwnAnswer) {
  const Combatant* grenadier = nullptr;
  for (int i = 0; i < 8 && grenadier == nullptr; ++i) {
    PressKey(platform::VK_TAB);
    if (Selected() != nullptr && Selected()->GetType().GetName() == "Grenadier") grenadier = Selected();
  }
  ASSERT_NE(grenadier, nullptr);
  const auto grenadierId = grenadier->GetId();
  PressKey('O');
  ASSERT_EQ(screen_->GetMode(), TGameScreen::kOrders);
  // The orders take up the world of the turn's end afresh: the grenadier
  // is found again in it.
  const auto findGrenadier = [&grenadierId]() -> const Combatant* {
    const TCombatantList& list = Session().GetCombatantList();
    for (int32_t i = 0; i < list.Count(); ++i) {
      if (list.UnitAt(i) != nullptr && list.UnitAt(i)->GetId() == grenadierId) return list.UnitAt(i);
    }
    return nullptr;
  };
  grenadier = findGrenadier();
  ASSERT_NE(grenadier, nullptr);
  const TCombatantList& units = Session().GetCombatantList();
  const Combatant* enemy = nullptr;
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit == nullptr || unit->IsDestroyed() || unit->GetOwner() == Session().GetPlayerNumber()) continue;
    if (!unit->TestFlag(Session().GetPlayerNumber())) continue;
    if (enemy == nullptr || unit->Position().DistanceTo(grenadier->Position()) <
                                enemy->Position().DistanceTo(grenadier->Position())) {
      enemy = unit;
    }
  }
  ASSERT_NE(enemy, nullptr) << "no enemy in sight";
  const int32_t rounds = grenadier->GetWeapon()->GetAmmunition();

  // A walk to well within reach, on the line to the enemy.
  const TVector3 from = grenadier->Position();
  const TVector3 to = enemy->Position();
  const float distance = from.DistanceTo(to);
  const float keep = grenadier->GetWeaponRange() * 0.95f;
  ASSERT_GT(distance, keep);
  const float part = (distance - keep) / distance;
  const TVector3 stop(from.x + (to.x - from.x) * part, from.y + (to.y - from.y) * part, 0.0f);
  TMapView::Instance()->CentreOn(stop);
  harness_.Frame();
  harness_.ClickWorld(stop);
  harness_.Frame();

  TMapView::Instance()->CentreOn(to);
  harness_.Frame();
  harness_.MoveMouseToWorld(to);
  harness_.Frame(2);
  const std::string hint = screen_->GetHintLine().GetText();
  EXPECT_EQ(hint.find("would not fire"), std::string::npos) << hint;
  harness_.RightClick();
  harness_.Frame();
  const std::string planned = Shown("EstimatedTime");
  ASSERT_FALSE(planned.empty());

  // The turn tried: the grenadier throws at the enemy.
  PressKey('T');
  const TTurnClock& clock = Session().GetTurnClock();
  for (int32_t i = 0; i < 2000 && clock.GetTime() < clock.GetTimeLimit(); ++i) harness_.Frame();
  ASSERT_GE(clock.GetTime(), clock.GetTimeLimit()) << "the test turn did not reach its end";
  // It throws what rounds it has: the turn never finds its line of fire
  // blocked.
  EXPECT_EQ(Session().UnfiredAttacksText().find("line of fire"), std::string::npos)
      << Session().UnfiredAttacksText();
  // The test turn runs on a world of its own.
  grenadier = findGrenadier();
  ASSERT_NE(grenadier, nullptr);
  EXPECT_LT(grenadier->GetWeapon()->GetAmmunition(), rounds) << "the grenadier did not throw";
  // Its orders done, it fires at will at the enemy it still sees: the
  // panel's time is that of the orders given.
  const TOrderList& orders = Session().GetOrderList();
  const TOrderChain* chain = nullptr;
  for (int32_t i = 0; i < orders.GetChainCount(); ++i) {
    if (orders.GetChain(i)->UnitId() == grenadierId) chain = orders.GetChain(i);
  }
  ASSERT_NE(chain, nullptr);
  EXPECT_NE(chain->ReactionMark(), nullptr) << "the grenadier did not react in the test turn";
  if (Selected() != grenadier) {
    TMapView::Instance()->CentreOn(grenadier->Position());
    harness_.Frame();
    harness_.ClickWorld(TVector3(grenadier->Position().x, grenadier->Position().y, 0.0f));
    harness_.Frame();
  }
  ASSERT_EQ(Selected(), grenadier);
  EXPECT_EQ(Shown("EstimatedTime"), planned);
}

// "Show what the selected unit can see" answers on the screen in every
// mode: without a selected unit the help line says to select one; with one,
// once its sight is gathered, the line tells what it sees, and the button
// again turns it off.
TEST_F(GameScreenControlsTest, ShowingWhatTheSelectedUnitCanSeeTellsItOnTheHelpLine) {
  const TText& hint = screen_->GetHintLine();
  const Combatant* own = OtherUnit(nullptr, true);
  ASSERT_NE(own, nullptr);
  const TVector3 ground = GroundNear(*own);
  const auto restOnGround = [&] {
    TMapView::Instance()->CentreOn(ground);
    harness_.Frame();
    harness_.MoveMouseToWorld(ground);
    harness_.Frame();
  };
  ASSERT_TRUE(harness_.ClickElement("Vision"));
  harness_.Frame();
  ASSERT_TRUE(screen_->IsVisionChecking());
  restOnGround();
  EXPECT_EQ(hint.GetText(), "Select one of your units first: this then shows what it can see.");

  const Combatant* unit = SelectForOrders();
  ASSERT_NE(unit, nullptr);
  restOnGround();
  // The battle's units bear no names: the line names the unit's type.
  ASSERT_EQ(unit->GetName(), "");
  const std::string told = unit->GetType().GetDisplayName() + " can see enemy units: ";
  harness_.Frame(TGameScreen::kVisionSteps);
  ASSERT_EQ(hint.GetText().rfind(told, 0), 0u) << hint.GetText();
  int units = -1;
  int dumps = -1;
  int eggs = -1;
  ASSERT_EQ(std::sscanf(hint.GetText().c_str() + told.size(), "%d, ammunition dumps: %d, eggs: %d.", &units, &dumps, &eggs),
            3)
      << hint.GetText();
  EXPECT_TRUE(DrewExactly(hint.GetText()));
  // Each of them marked on the ground, for the displays whose pictures take
  // no tint.
  EXPECT_EQ(screen_->GetSeenMarkCount(), units + dumps + eggs);

  ASSERT_TRUE(harness_.ClickElement("Vision"));
  harness_.Frame();
  restOnGround();
  EXPECT_FALSE(screen_->IsVisionChecking());
  EXPECT_EQ(hint.GetText(), "Left click: walk here - Right click: fire here");
  EXPECT_EQ(screen_->GetSeenMarkCount(), 0);
}

// --- the panel ----------------------------------------------------------------------------------

TEST_F(GameScreenControlsTest, TheMainKeyboardsPlusAndMinusZoomAsThePadsDo) {
  struct TCase {
    const char* what;
    uint32_t key;
    bool in;
  };
  const TCase cases[] = {
      {"main keyboard plus", platform::VK_OEM_PLUS, true},
      {"main keyboard minus", platform::VK_OEM_MINUS, false},
      {"pad plus", platform::VK_ADD, true},
      {"pad minus", platform::VK_SUBTRACT, false},
  };
  for (const TCase& c : cases) {
    // From the standard zoom, which is the closest, or one step out of it.
    PressKey('Z');
    if (c.in) PressKey(platform::VK_SUBTRACT);
    const float standard = TMapView::Instance()->GetZoom();
    PressKey(c.key);
    const float zoom = TMapView::Instance()->GetZoom();
    if (c.in) {
      EXPECT_GT(zoom, standard) << c.what;
    } else {
      EXPECT_LT(zoom, standard) << c.what;
    }
  }
}

TEST_F(GameScreenControlsTest, TheReactionSwitchesShowTheSettingOfTheSelectedUnit) {
  const char* const sighting[] = {"SightContinue", "SightHalt", "SightRetreat"};
  const char* const combat[] = {"CombatHoldFire", "CombatFireAtWill", "CombatPursue", "CombatRetreat"};
  const auto pressedOf = [this](const auto& names) {
    std::vector<std::string> down;
    for (const char* name : names) {
      if (Pressed(name)) down.emplace_back(name);
    }
    return down;
  };
  // Nothing selected: no setting to show.
  harness_.Frame();
  EXPECT_TRUE(pressedOf(sighting).empty());
  EXPECT_TRUE(pressedOf(combat).empty());

  const Combatant* unit = SelectForOrders();
  ASSERT_NE(unit, nullptr);
  harness_.Frame();
  // A unit the player has given no rule shows one setting of each kind.
  EXPECT_EQ(pressedOf(sighting).size(), 1u);
  EXPECT_EQ(pressedOf(combat).size(), 1u);

  ASSERT_TRUE(harness_.ClickElement("CombatPursue"));
  harness_.Frame(2);
  EXPECT_EQ(pressedOf(combat), std::vector<std::string>{"CombatPursue"});
  ASSERT_TRUE(harness_.ClickElement("SightHalt"));
  harness_.Frame(2);
  EXPECT_EQ(pressedOf(sighting), std::vector<std::string>{"SightHalt"});
  ASSERT_TRUE(harness_.ClickElement("CombatHoldFire"));
  harness_.Frame(2);
  EXPECT_EQ(pressedOf(combat), std::vector<std::string>{"CombatHoldFire"});
}

TEST_F(GameScreenControlsTest, TooltipsOfEveryRowShowInsideTheWindow) {
  struct TCase {
    const char* button;
    const char* tooltip;
  };
  // From the top row of the panel to the bottom one.
  const TCase cases[] = {
      {"Orders", "Give the orders of the next turn (O)"},
      {"Hold", "Hold where it stands (H)"},
      {"SightRetreat", "On sighting an enemy: fall back"},
      {"CombatRetreat", "Retreat under fire"},
  };
  const float height = static_cast<float>(TMapView::Instance()->GetScreenHeight());
  for (const TCase& c : cases) {
    HoverElement(c.button);
    const TText& hint = screen_->GetHintLine();
    EXPECT_EQ(hint.GetText(), c.tooltip) << c.button;
    EXPECT_TRUE(DrewExactly(c.tooltip)) << c.button;
    EXPECT_GE(hint.ScreenPosition().y, 0.0f) << c.button;
    EXPECT_LE(hint.ScreenPosition().y + 20.0f, height) << c.button;
    EXPECT_GE(hint.ScreenPosition().x, 0.0f) << c.button;
  }
}

TEST_F(GameScreenControlsTest, AHiddenOrderButtonTakesItsLabelWithIt) {
  const Combatant* unit = SelectForOrders();
  ASSERT_NE(unit, nullptr);
  harness_.Frame();
  struct TCase {
    const char* button;
    const char* label;
  };
  const TCase cases[] = {
      {"ShieldOn", "ShieldOnLabel"}, {"ShieldOff", "ShieldOffLabel"},         {"LayEgg", "LayEggLabel"},
      {"Eat", "EatLabel"},           {"CommitSuicide", "CommitSuicideLabel"}, {"WarpOn", "WarpOnLabel"},
      {"WarpOff", "WarpOffLabel"},
  };
  int32_t hidden = 0;
  for (const TCase& c : cases) {
    const auto* button = dynamic_cast<const TConditionalButton*>(screen_->FindByName(c.button));
    const auto* label = dynamic_cast<const TText*>(screen_->FindByName(c.label));
    ASSERT_NE(button, nullptr) << c.button;
    ASSERT_NE(label, nullptr) << c.label;
    EXPECT_EQ(label->IsHidden(), !button->IsShown()) << c.button;
    EXPECT_EQ(DrewExactly(label->GetText()), button->IsShown()) << c.label;
    hidden += button->IsShown() ? 0 : 1;
  }
  EXPECT_GT(hidden, 0) << "the battle's unit should lack some of these orders";
  // The labels of the buttons every unit has stay.
  EXPECT_TRUE(DrewExactly("Hold"));
}

}  // namespace
