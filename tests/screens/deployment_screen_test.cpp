// The deployment screen as a player meets it: a received first-turn file
// opens on the race choice, a race leads here, and clicks on the map place
// the previewed unit type on the player's squares (or take a unit back),
// keys step the cursor, open the rename window and send the deployment.
#include "screens/deployment_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/config_parser.h"
#include "app/files.h"
#include "app/mouse.h"
#include "battle_screens.h"
#include "display/map_view.h"
#include "platform/sdl_keys.h"
#include "platform/window.h"
#include "screens/screen_manager.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/hot_seat_mode.h"
#include "sim/game_record.h"
#include "sim/world.h"
#include "support/hot_seat_driver.h"
#include "support/screen_harness.h"
#include "ui/edit_box.h"
#include "ui/interface_sounds.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/deploy_orders.h"
#include "units/order_list.h"
#include "world/ammo_dump.h"
#include "world/deploy_tile.h"
#include "world/egg.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/unit_type.h"

namespace {

using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

TBattleSession& Session() { return *TGame::Instance()->GetSession(); }
TWorld& World() { return Session().GetWorld(); }
using battle_screens::ForcePoints;
using battle_screens::LastSound;

int32_t OwnUnitCount() {
  const TCombatantList& units = World().GetUnits();
  int32_t count = 0;
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit != nullptr && unit->GetOwner() == Session().GetPlayerNumber()) ++count;
  }
  return count;
}

HarnessSetup WithNames(const std::string& names) {
  HarnessSetup setup = battle_screens::ShippedInterface();
  setup.prepare = [names](TTempFolder& folder) {
    if (names.empty()) {
      std::filesystem::remove(folder.Path() / "Configs" / "name.cfg");
    } else {
      folder.Write("Configs/name.cfg", "# names\n" + names);
    }
  };
  return setup;
}

class DeploymentScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { battle_screens::ServerGame(); }

  explicit DeploymentScreenTest(const HarnessSetup& setup = battle_screens::ShippedInterface()) : harness_(setup) {}

  void SetUp() override {
    ASSERT_TRUE(battle_screens::OpenFirstTurn(harness_));
    ASSERT_EQ(harness_.ScreenName(), "Choose Race Screen");
  }

  // The race by its key; the frames that bring up the deployment screen
  // and give its cursor a preview.
  void ChooseRace(uint32_t key = '1') {
    harness_.Press(key);
    harness_.Frame(2);
    ASSERT_EQ(harness_.ScreenName(), TDeploymentScreen::kScreenName);
    squares_ = battle_screens::SpacedDeployPoints(Session());
    ASSERT_GE(squares_.size(), 8U) << "the game gives the player room";
  }

  TDeploymentScreen& Screen() { return dynamic_cast<TDeploymentScreen&>(harness_.Screen()); }
  TGameObject* Preview() { return Screen().GetCursorSelection().GetSelected(); }

  // A press inside the square, a frame later.
  void ClickSquare(const TVector3& square) {
    harness_.ClickWorld(TVector3(square.x + 0.1f, square.y + 0.1f, 0.0f));
    harness_.Frame();
  }

  Combatant* UnitAt(const TVector3& square) { return World().GetUnits().FindAtPoint(square); }

  ScreenHarness harness_;
  std::vector<TVector3> squares_;
};

TEST_F(DeploymentScreenTest, TheRaceLeadsToThePanelOfItsUnitTypesAndAPreviewOfTheFirst) {
  ChooseRace('1');
  const TGameData& data = World().GetGameData();
  // Marines: the table's entries of race "marn" in table order, then the
  // first entry for the panel slots beyond them.
  std::vector<int32_t> expected;
  for (int32_t i = 0; i < data.GetUnitTypeCount(); ++i) {
    if (data.GetUnitType(i)->GetRace() == "marn") expected.push_back(i);
  }
  ASSERT_EQ(expected.size(), 3U);
  for (int32_t n = 0; n < TDeploymentScreen::kPanelSlots; ++n) {
    const int32_t index = n < 3 ? expected[static_cast<std::size_t>(n)] : 0;
    EXPECT_EQ(Screen().UnitType(n), index) << n;
    EXPECT_EQ(Screen().UnitText(n), data.GetUnitType(index)->GetDisplayName()) << n;
    EXPECT_EQ(Screen().UnitFPText(n), std::to_string(static_cast<int32_t>(data.GetUnitType(index)->GetCost())));
  }
  ASSERT_NE(Preview(), nullptr);
  EXPECT_EQ(Screen().GetCursorSelection().GetIndex(), expected[0]);
  EXPECT_EQ(Screen().GetDeploy(0), 1);
  EXPECT_EQ(Screen().GetDeploy(1), 0);
  EXPECT_EQ(Screen().DeployGraphic(), 0);
  harness_.Frame();
  EXPECT_TRUE(harness_.Drew("Player 1: place your force"));
  EXPECT_TRUE(harness_.Drew(data.GetUnitType(expected[1])->GetDisplayName()));
  EXPECT_TRUE(harness_.Drew("30"));
}

TEST_F(DeploymentScreenTest, APlacementSpendsThePointsAndGivesANamedDeployOrder) {
  ChooseRace('1');
  const std::string type = World().GetGameData().GetUnitType(Screen().GetCursorSelection().GetIndex())->GetName();
  const int32_t cost = static_cast<int32_t>(World().GetGameData().FindUnitType(type)->GetCost());
  const int32_t before = ForcePoints();
  ClickSquare(squares_[0]);
  EXPECT_EQ(LastSound(), "Deployment");
  EXPECT_EQ(ForcePoints(), before - cost);
  Combatant* unit = UnitAt(squares_[0]);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetType().GetName(), type);
  EXPECT_EQ(unit->GetName(), "Boom") << "the first name of the type's list in name.cfg";
  auto* order = dynamic_cast<TDeployOrder*>(Session().GetOrderList().LastOrder(unit->GetId()));
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->GetTypeName(), type);
  EXPECT_EQ(order->GetUnitName(), "Boom");
  // The same type stays under the cursor while it can still be bought.
  ASSERT_NE(Preview(), nullptr);
  ClickSquare(squares_[1]);
  ASSERT_NE(UnitAt(squares_[1]), nullptr);
  EXPECT_EQ(UnitAt(squares_[1])->GetName(), "Sparks");
}

TEST_F(DeploymentScreenTest, EachFailingPlacementPlaysErrorAndPlacesNothing) {
  ChooseRace('1');
  const TGameData& data = World().GetGameData();
  const TUnitType& enemyType = *data.FindUnitType("Spiker");
  const TUnitType& storeType = *data.FindUnitType("Mech HQ");
  const TUnitType& eggType = *data.FindUnitType("Egg");
  // The other side's objects on three of the player's squares.
  auto enemy = std::make_unique<Combatant>(enemyType, data.FindWeaponType("Spiker"), 1, squares_[1], 0.0f);
  enemy->SetName("Enemy");
  const Combatant* enemyUnit = enemy.get();
  World().GetUnits().Add(std::move(enemy));
  World().GetAmmoDumps().Add(std::make_unique<AmmoDump>(squares_[2], storeType, 1));
  World().GetEggs().Add(std::make_unique<Egg>(squares_[3], eggType, 1, 0.0f));
  // A square away from the player's area, and one that the map blocks.
  TVector3 away = squares_[0];
  while (World().GetDeployTiles().AnyCovers(away, 0) && away.y < 200.0f) away.y += 1.0f;
  // The blocked square nearest the player's area, so that it is on show.
  TVector3 blocked(-1.0f, -1.0f, 0.0f);
  TMap& map = World().GetMap();
  for (int32_t reach = 1; reach < 12 && blocked.x < 0.0f; ++reach) {
    for (int32_t dy = -reach; dy <= reach && blocked.x < 0.0f; ++dy) {
      for (int32_t dx = -reach; dx <= reach && blocked.x < 0.0f; ++dx) {
        const TVector3 at(squares_[0].x + static_cast<float>(dx), squares_[0].y + static_cast<float>(dy), 0.0f);
        if (at.x < 0.0f || at.y < 0.0f || at.x >= static_cast<float>(map.GetWidth()) ||
            at.y >= static_cast<float>(map.GetHeight())) {
          continue;
        }
        Preview()->SetPosition(at);
        if (!map.IsPlaceFree(at, Preview()->GetLofVolume())) blocked = at;
      }
    }
  }
  ASSERT_GE(blocked.x, 0.0f) << "the map has a blocked square";
  const std::vector<std::pair<const char*, TVector3>> cases = {
      {"off the player's squares", away},
      {"on a unit", squares_[1]},
      {"on an ammunition store", squares_[2]},
      {"on an egg", squares_[3]},
      {"on a blocked square", blocked},
  };
  for (const auto& [what, at] : cases) {
    SCOPED_TRACE(what);
    const int32_t points = ForcePoints();
    const int32_t units = World().GetUnits().Count();
    const std::size_t orders = Session().GetOrderList().CollectOrders().size();
    TInterfaceSounds::Instance()->Play("Selection");
    harness_.MoveMouseToWorld(TVector3(at.x + 0.1f, at.y + 0.1f, 0.0f));
    harness_.Frame();
    ClickSquare(at);
    EXPECT_EQ(LastSound(), "Error");
    EXPECT_EQ(ForcePoints(), points);
    EXPECT_EQ(World().GetUnits().Count(), units);
    EXPECT_EQ(Session().GetOrderList().CollectOrders().size(), orders);
  }
  // The unit that stood in the way is neither selected nor named.
  EXPECT_EQ(enemyUnit->GetName(), "Enemy");
  EXPECT_NE(World().GetUnits().GetSelected(), enemyUnit);
}

TEST_F(DeploymentScreenTest, AUsedUpTypeMovesTheCursorOnAndNoPointsLeaveNoPreview) {
  ChooseRace('1');
  const TGameData& data = World().GetGameData();
  const int32_t hq = Screen().UnitType(2);
  const int32_t grunt = Screen().UnitType(1);
  const int32_t grenadier = Screen().UnitType(0);
  ASSERT_EQ(data.GetUnitType(hq)->GetName(), "Marine HQ");
  // 30 points: the store (8), three grenadiers (18) leave 4, which buys no
  // grenadier (6) but a grunt (4).
  harness_.Press('2');
  harness_.Frame();
  EXPECT_EQ(Screen().GetCursorSelection().GetIndex(), hq);
  EXPECT_EQ(Preview()->TypeName(), AmmoDump::kTypeName) << "an HQ is previewed as a store";
  ClickSquare(squares_[0]);
  EXPECT_EQ(ForcePoints(), 22);
  // The store is wider than a unit: the next units stand clear of it.
  std::vector<TVector3> clear;
  for (const TVector3& square : squares_) {
    if (square.DistanceTo(squares_[0]) >= 2.5f) clear.push_back(square);
  }
  ASSERT_GE(clear.size(), 6U);
  squares_ = clear;
  harness_.Press('0');
  harness_.Frame();
  for (std::size_t i = 1; i <= 3; ++i) ClickSquare(squares_[i]);
  EXPECT_EQ(ForcePoints(), 4);
  EXPECT_EQ(Screen().GetDeploy(0), 2) << "grenadiers are no longer buyable";
  EXPECT_EQ(Screen().GetCursorSelection().GetIndex(), grunt);
  ASSERT_NE(Preview(), nullptr);
  EXPECT_NE(Screen().GetCursorSelection().GetIndex(), grenadier);
  ClickSquare(squares_[4]);
  EXPECT_EQ(ForcePoints(), 0);
  EXPECT_EQ(Preview(), nullptr);
  // With nothing to preview a click places nothing.
  const int32_t units = OwnUnitCount();
  ClickSquare(squares_[5]);
  EXPECT_EQ(OwnUnitCount(), units);
}

TEST_F(DeploymentScreenTest, AClickOnAnOwnUnitTakesItBackAndGivesThePointsBack) {
  ChooseRace('1');
  ClickSquare(squares_[0]);
  ASSERT_NE(UnitAt(squares_[0]), nullptr);
  const int32_t spent = ForcePoints();
  ClickSquare(squares_[0]);
  EXPECT_EQ(LastSound(), "Undo");
  EXPECT_EQ(UnitAt(squares_[0]), nullptr);
  EXPECT_EQ(ForcePoints(), 30);
  EXPECT_LT(spent, 30);
  EXPECT_EQ(OwnUnitCount(), 0);
  EXPECT_NE(Preview(), nullptr);
}

TEST_F(DeploymentScreenTest, TheSendRuleWaitsUntilNoneOfTheFirstTypesIsAffordable) {
  ChooseRace('1');
  harness_.Press('D');
  EXPECT_FALSE(Screen().IsSendPending());
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), TDeploymentScreen::kScreenName);
  // The refusal is told in the panel, in place of the help line, and
  // takes nothing from the placing.
  EXPECT_EQ(LastSound(), "Error");
  EXPECT_FALSE(harness_.Manager().IsDialogueShown());
  EXPECT_TRUE(harness_.Drew("You can still buy and place a unit: spend your force points first."));
  EXPECT_FALSE(harness_.Drew("Click a square to place"));
  // Five grenadiers spend all 30 points.
  for (std::size_t i = 0; i < 5; ++i) ClickSquare(squares_[i]);
  ASSERT_EQ(ForcePoints(), 0);
  harness_.Press('D');
  EXPECT_TRUE(Screen().IsSendPending());
  harness_.Frame(2);
  // A received game's orders go by the orders screen.
  EXPECT_EQ(harness_.ScreenName(), "Send Orders Screen");
}

TEST_F(DeploymentScreenTest, KeysStepTheCursorAndEscAndTabWaitForTheRenameWindow) {
  ChooseRace('4');  // spawn: six types
  const int32_t first = Screen().GetCursorSelection().GetIndex();
  harness_.Press('Q');
  harness_.Frame();
  const int32_t second = Screen().GetCursorSelection().GetIndex();
  EXPECT_NE(second, first);
  EXPECT_TRUE(World().GetGameData().GetUnitType(second)->GetRace() == "spwn");
  harness_.Press('A');
  harness_.Frame();
  EXPECT_EQ(Screen().GetCursorSelection().GetIndex(), first);
  ClickSquare(squares_[0]);
  const int32_t selected = World().GetUnits().GetSelectedId();
  harness_.Press('B');
  harness_.Press(platform::VK_TAB);
  harness_.Press(platform::VK_ESCAPE);
  harness_.Frame();
  EXPECT_EQ(Screen().GetRenameWindow(), nullptr);
  EXPECT_EQ(World().GetUnits().GetSelectedId(), selected);
  EXPECT_EQ(Screen().GetCursorSelection().GetIndex(), first);
  EXPECT_NE(UnitAt(squares_[0]), nullptr);
}

TEST_F(DeploymentScreenTest, TheRenameWindowStoresATypedNameCutToTwentyOnTheUnitAndItsOrder) {
  ChooseRace('1');
  ClickSquare(squares_[0]);
  ClickSquare(squares_[1]);
  // The unit placed last is selected: the window opens on it.
  harness_.Press('N');
  harness_.Frame();
  ASSERT_NE(Screen().GetRenameWindow(), nullptr);
  ASSERT_NE(Screen().FindByName(TDeploymentScreen::kRenameWindowName), nullptr);
  for (int32_t n = 0; n < TDeploymentScreen::kPanelSlots; ++n) {
    EXPECT_TRUE(Screen().FindByName("DeployUnit" + std::to_string(n))->IsHidden());
  }
  const Combatant* first = World().GetUnits().GetSelected();
  ASSERT_NE(first, nullptr);
  TEditBox* box = Screen().GetRenameEditBox();
  EXPECT_EQ(box->GetEditedText(), first->GetName());
  // The old name goes; of a 30-character one the box takes the twenty a
  // name keeps, so the player sees the whole of what will be stored.
  for (std::size_t i = 0; i < first->GetName().size(); ++i) harness_.Press(platform::VK_BACK);
  const std::string typed = "Abcdefghijklmnopqrstuvwxyz1234";
  harness_.Type(typed);
  EXPECT_EQ(box->GetEditedText(), "Abcdefghijklmnopqrst");
  harness_.Press(platform::VK_RETURN);
  harness_.Frame();
  EXPECT_EQ(first->GetName(), typed.substr(0, 20));
  auto* order = dynamic_cast<TDeployOrder*>(Session().GetOrderList().LastOrder(first->GetId()));
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->GetUnitName(), typed.substr(0, 20));
  // Tab steps to the other unit and shows its name.
  harness_.Press(platform::VK_TAB);
  harness_.Frame();
  const Combatant* second = World().GetUnits().GetSelected();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(box->GetEditedText(), second->GetName());
  // A press on the map picks the unit to rename instead of placing one.
  const int32_t units = OwnUnitCount();
  ClickSquare(squares_[1]);
  EXPECT_EQ(OwnUnitCount(), units);
  EXPECT_EQ(World().GetUnits().GetSelected(), UnitAt(squares_[1]));
  EXPECT_EQ(box->GetEditedText(), UnitAt(squares_[1])->GetName());
  // Esc closes: the panel is back and the cursor previews again.
  harness_.Press(platform::VK_ESCAPE);
  harness_.Frame(2);
  EXPECT_EQ(Screen().GetRenameWindow(), nullptr);
  EXPECT_EQ(Screen().FindByName(TDeploymentScreen::kRenameWindowName), nullptr);
  EXPECT_FALSE(Screen().FindByName("DeployUnit0")->IsHidden());
  EXPECT_NE(Preview(), nullptr);
  EXPECT_EQ(World().GetUnits().GetSelected(), nullptr);
}

// While the rename box is open it takes the keys: the arrows move its caret
// and leave the map where it is, and a letter or a digit is typed rather
// than sending the deployment or choosing a unit type.
TEST_F(DeploymentScreenTest, TheKeysTheRenameBoxTakesNeitherScrollNorSendNorChoose) {
  ChooseRace('1');
  ClickSquare(squares_[0]);
  harness_.Press('N');
  harness_.Frame();
  ASSERT_NE(Screen().GetRenameWindow(), nullptr);
  TEditBox* box = Screen().GetRenameEditBox();
  ASSERT_NE(box, nullptr);
  const TVector3 camera = TMapView::Instance()->GetCameraPosition();
  const int32_t cursorType = Screen().GetCursorSelection().GetIndex();
  for (const uint32_t key : {platform::VK_LEFT, platform::VK_LEFT, platform::VK_RIGHT}) {
    harness_.Press(key);
    harness_.Frame();
  }
  EXPECT_EQ(TMapView::Instance()->GetCameraPosition().x, camera.x);
  EXPECT_EQ(TMapView::Instance()->GetCameraPosition().y, camera.y);
  harness_.Type("d2");
  harness_.Frame();
  EXPECT_NE(box->GetEditedText().find("d2"), std::string::npos) << box->GetEditedText();
  EXPECT_FALSE(Screen().IsSendPending());
  EXPECT_EQ(Screen().GetCursorSelection().GetIndex(), cursorType);
  harness_.Frame(2);
  EXPECT_EQ(harness_.ScreenName(), TDeploymentScreen::kScreenName);
}

TEST_F(DeploymentScreenTest, APressOnAWidgetOrAReleaseOnTheMapPlacesNothing) {
  ChooseRace('1');
  ASSERT_TRUE(harness_.ClickElement("DeployPanel"));
  harness_.Frame();
  harness_.MoveMouseToWorld(TVector3(squares_[0].x + 0.1f, squares_[0].y + 0.1f, 0.0f));
  harness_.Frame();
  const intptr_t at = platform::MakeLParam(GetMouse()->GetX(), GetMouse()->GetY());
  harness_.Send(platform::WM_LBUTTONUP, 0, at);
  harness_.Send(platform::WM_RBUTTONUP, 0, at);
  harness_.Frame();
  EXPECT_EQ(OwnUnitCount(), 0);
  EXPECT_EQ(ForcePoints(), 30);
}

TEST_F(DeploymentScreenTest, RenameWithoutAnyOwnUnitOpensNoWindow) {
  ChooseRace('1');
  harness_.Press('N');
  harness_.Frame();
  EXPECT_EQ(Screen().GetRenameWindow(), nullptr);
  EXPECT_FALSE(Screen().FindByName("DeployUnit0")->IsHidden());
}

TEST_F(DeploymentScreenTest, AShortUnitTableIsReadOnlyAsFarAsItGoes) {
  // Two types, both of the marines: the send rule and the panel must not
  // read past them.
  TGameData& data = World().GetGameData();
  TTextBuffer text;
  ASSERT_TRUE(text.Load("Configs\\Drannoc Data.cfg"));
  TConfigParser parser(text.Text());
  std::string table = "[Unit Data]\n";
  for (const char* name : {"Grenadier", "Grunt"}) {
    ASSERT_TRUE(parser.SelectSection(name));
    table += std::string("[") + name + "]\n" + parser.GetSectionBody() + "\n";
  }
  ASSERT_TRUE(data.ReloadRules(table));
  ASSERT_EQ(data.GetUnitTypeCount(), 2);
  ChooseRace('1');
  EXPECT_EQ(Screen().UnitType(5), 0);
  // 30 points: four grenadiers and a grunt leave 2, less than both types.
  for (std::size_t i = 0; i < 4; ++i) ClickSquare(squares_[i]);
  harness_.Press('1');
  harness_.Frame();
  ClickSquare(squares_[4]);
  ASSERT_EQ(ForcePoints(), 2);
  harness_.Press('D');
  EXPECT_TRUE(Screen().IsSendPending());
}

TEST_F(DeploymentScreenTest, AnEmptyUnitTableGivesNoPreviewAndNoSlot) {
  World().GetGameData().ReloadRules("[Unit Data]\n");
  ASSERT_EQ(World().GetGameData().GetUnitTypeCount(), 0);
  ChooseRace('1');
  EXPECT_EQ(Preview(), nullptr);
  for (int32_t n = 0; n < TDeploymentScreen::kPanelSlots; ++n) {
    EXPECT_EQ(Screen().GetDeploy(n), 2);
    EXPECT_EQ(Screen().UnitText(n), "");
  }
  harness_.Press('0');
  ClickSquare(squares_[0]);
  EXPECT_EQ(Preview(), nullptr);
  EXPECT_EQ(OwnUnitCount(), 0);
  EXPECT_EQ(ForcePoints(), 30);
}

// --- default names ----------------------------------------------------------------------

class DeploymentNamesTest : public DeploymentScreenTest {
 protected:
  explicit DeploymentNamesTest(const std::string& names) : DeploymentScreenTest(WithNames(names)) {}

  std::string NameOfPlacedAt(std::size_t square) {
    ClickSquare(squares_[square]);
    const Combatant* unit = UnitAt(squares_[square]);
    return unit != nullptr ? unit->GetName() : "(none)";
  }
};

class TwoNamesTest : public DeploymentNamesTest {
 protected:
  TwoNamesTest() : DeploymentNamesTest("[Grenadier]\nAlpha|Bravo\n") {}
};

TEST_F(TwoNamesTest, TheFirstNameNoUnitBearsIsTakenAndAThirdUnitKeepsItsOwn) {
  ChooseRace('1');
  EXPECT_EQ(NameOfPlacedAt(0), "Alpha");
  EXPECT_EQ(NameOfPlacedAt(1), "Bravo");
  const std::string third = NameOfPlacedAt(2);
  EXPECT_NE(third, "Alpha");
  EXPECT_NE(third, "Bravo");
  // Taking Alpha back frees its name for the next unit.
  ClickSquare(squares_[0]);
  EXPECT_EQ(NameOfPlacedAt(3), "Alpha");
}

class LongNamesTest : public DeploymentNamesTest {
 protected:
  // Two names that agree in their first 20 characters; the 20th of the
  // first is a Windows-1252 letter.
  LongNamesTest() : DeploymentNamesTest("[Grenadier]\nAbcdefghijklmnopqrs\xE9uvwxy|Abcdefghijklmnopqrs\xE9zzzzz|Other\n") {}
};

TEST_F(LongNamesTest, ANameIsCutToTwentyCharactersAndTestedForUniquenessCut) {
  ChooseRace('1');
  const std::string cut = "Abcdefghijklmnopqrs\xE9";
  EXPECT_EQ(NameOfPlacedAt(0), cut);
  const Combatant* unit = UnitAt(squares_[0]);
  auto* order = dynamic_cast<TDeployOrder*>(Session().GetOrderList().LastOrder(unit->GetId()));
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->GetUnitName(), cut);
  EXPECT_EQ(NameOfPlacedAt(1), "Other");
}

class NoNamesFileTest : public DeploymentNamesTest {
 protected:
  NoNamesFileTest() : DeploymentNamesTest("") {}
};

TEST_F(NoNamesFileTest, WithoutTheNamesFileAPlacedUnitKeepsItsName) {
  ChooseRace('1');
  ClickSquare(squares_[0]);
  const Combatant* unit = UnitAt(squares_[0]);
  ASSERT_NE(unit, nullptr);
  auto* order = dynamic_cast<TDeployOrder*>(Session().GetOrderList().LastOrder(unit->GetId()));
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->GetUnitName(), "");
  EXPECT_NE(unit->GetName(), "Boom");
}

// Against the computer the single-player mode adds the level's deployments
// when the deployment is sent; the screen then finishes the orders, and
// the seat goes to the computer.
class DeploymentStepMode : public THotSeatMode {
 public:
  DeploymentStepMode() : THotSeatMode(6, THotSeatMode::kGamesFolder) {}
  void StartDeployment() override { ++steps; }
  int steps = 0;
};

TEST(DeploymentSinglePlayerTest, SendingAddsTheSinglePlayerDeploymentsAndFinishesTheOrders) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  harness.Frame();
  auto owned = std::make_unique<DeploymentStepMode>();
  DeploymentStepMode& mode = *owned;
  TGame::Instance()->AdoptMode(std::move(owned));
  THotSeatDriver driver(mode);
  ASSERT_TRUE(driver.StartGame("Foundry", 30, 8)) << mode.GetFailure();
  harness.Frame();
  ASSERT_EQ(harness.ScreenName(), "Choose Race Screen");
  harness.Press('1');
  harness.Frame(2);
  ASSERT_EQ(harness.ScreenName(), TDeploymentScreen::kScreenName);
  const std::vector<TVector3> points = battle_screens::SpacedDeployPoints(Session());
  ASSERT_GE(points.size(), 5U);
  for (std::size_t i = 0; i < 5; ++i) {
    harness.ClickWorld(TVector3(points[i].x + 0.1f, points[i].y + 0.1f, 0.0f));
    harness.Frame();
  }
  ASSERT_EQ(ForcePoints(), 0);
  harness.Press('D');
  harness.Frame(2);
  EXPECT_EQ(mode.steps, 1);
  EXPECT_TRUE(mode.GetSideSession(0).HaveOrdersBeenSent());
  EXPECT_TRUE(mode.IsOpponentMoving());
  EXPECT_EQ(harness.ScreenName(), "Choose Race Screen");
}

TEST(DeploymentNameCut, CutsAtTwentyBytesAndLeavesShorterNames) {
  EXPECT_EQ(TDeploymentScreen::CutName("Short"), "Short");
  EXPECT_EQ(TDeploymentScreen::CutName(std::string(25, 'x')), std::string(20, 'x'));
  EXPECT_EQ(TDeploymentScreen::CutName(std::string(20, 'y')), std::string(20, 'y'));
}

}  // namespace
