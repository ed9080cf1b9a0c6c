// Two people at one machine, by clicks and keys alone, in a 1024 x 768
// window: neither seat sees what the other side has deployed, selected or
// ordered; the screens between the seats show no battle and name the
// player whose seat it is; the screen shown while the turn is worked out
// reads its text; and no text on the way is one the language lacks. In
// English and in German.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/string_table.h"
#include "battle_screens.h"
#include "display/interface_cursor.h"
#include "display/map_view.h"
#include "display/mapview/draw_layer.h"
#include "display/visuals/visual.h"
#include "platform/sdl_keys.h"
#include "screens/deployment_screen.h"
#include "screens/game_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/hot_seat_mode.h"
#include "sim/world.h"
#include "support/screen_harness.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/movement_order.h"
#include "units/order.h"
#include "units/order_list.h"
#include "units/path_search.h"
#include "units/walk_orders.h"
#include "world/sides.h"

namespace {

using testing_screens::ScreenHarness;

constexpr const char* kMissingText = "STE_OUT_OF_RANGE_OR_IS_EMPTY";

// What a player reads on the road, in one language.
struct TRoadTexts {
  const char* language;
  const char* seatOneNext;
  const char* seatTwoNext;
  const char* thinking;
  // The race choice of each seat, which names the player choosing.
  const char* seatOneChooses;
  const char* seatTwoChooses;
};

const TRoadTexts kRoads[] = {
    {"ENG", "Player 1 versus Player 2", "Player 2 versus Player 1", "The other player is thinking...",
     "Player 1: pick the force", "Player 2: pick the force"},
    {"DEU", "Spieler 1 gegen Spieler 2", "Spieler 2 gegen Spieler 1", "Der andere Spieler denkt nach...",
     "Spieler 1: W", "Spieler 2: W"},
};

// Names the case in the test output.
void PrintTo(const TRoadTexts& value, std::ostream* out) { *out << value.language; }

THotSeatMode& Mode() { return dynamic_cast<THotSeatMode&>(*TGame::Instance()->GetCurrentMode()); }
TBattleSession& SideSession(int32_t side) { return Mode().GetSideSession(side); }
using battle_screens::Seated;
using battle_screens::SeatedSide;

// The visuals the map view draws in a frame now: those of the layer it
// draws that are not hidden; none when it draws no layer.
std::set<const TVisual*> DrawnVisuals() {
  std::set<const TVisual*> drawn;
  TMapView& view = *TMapView::Instance();
  const TDrawLayer* layer = view.GetCurrentLayer();
  if (!view.GetDrawLayers() || layer == nullptr) return drawn;
  for (const TVisual* visual : layer->DrawOrder()) {
    if (!visual->IsHidden()) drawn.insert(visual);
  }
  return drawn;
}

// The visuals of the living units the side owns, in the side's own battle.
std::vector<const TVisual*> OwnUnitVisuals(int32_t side) {
  std::vector<const TVisual*> visuals;
  const TCombatantList& units = SideSession(side).GetWorld().GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit == nullptr || unit->IsDestroyed() || unit->GetOwner() != side) continue;
    if (unit->GetVisual() != nullptr) visuals.push_back(unit->GetVisual());
  }
  return visuals;
}

// The markers of the unit's orders in the session's battle: the routes they
// walk and the points they lead to.
std::vector<const TVisual*> RouteMarkers(const TBattleSession& session, int32_t unitId) {
  std::vector<const TVisual*> markers;
  for (const TOrder* order = session.GetOrderList().LastOrder(unitId); order != nullptr; order = order->Prev()) {
    const auto* walk = dynamic_cast<const TRouteOrder*>(order);
    if (walk == nullptr) continue;
    const auto* move = dynamic_cast<const TMovementOrder*>(order);
    if (move != nullptr && move->GetMarker() != nullptr && move->GetMarker()->GetVisual() != nullptr) {
      markers.push_back(move->GetMarker()->GetVisual());
    }
    const TPathSearch& route = walk->GetRoute();
    for (std::size_t i = 0; i < route.MarkerCount(); ++i) {
      if (route.MarkerAt(i) != nullptr) markers.push_back(route.MarkerAt(i));
    }
  }
  return markers;
}

int32_t CountDrawn(const std::set<const TVisual*>& drawn, const std::vector<const TVisual*>& visuals) {
  int32_t count = 0;
  for (const TVisual* visual : visuals) count += drawn.count(visual) > 0 ? 1 : 0;
  return count;
}

class HotSeatSeatsTest : public ::testing::TestWithParam<TRoadTexts> {
 protected:
  void SetUp() override {
    testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
    setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + GetParam().language +
                         "\n  WindowWidth = 1024\n  WindowHeight = 768\n";
    // The battle's own art, order markers included, as a player sees it.
    setup.harnessPictures = false;
    harness_ = std::make_unique<ScreenHarness>(setup);
  }

  ScreenHarness& H() { return *harness_; }

  // A frame, and that none of its texts is one the language lacks.
  void Frame(int32_t count = 1) {
    for (int32_t i = 0; i < count; ++i) {
      H().Frame();
      for (const std::string& text : H().DrawnTexts()) {
        EXPECT_EQ(text.find(kMissingText), std::string::npos) << "on the " << H().ScreenName();
        EXPECT_FALSE(!text.empty() && text[0] == '@') << text << " on the " << H().ScreenName();
      }
    }
  }

  void SetUpGame() {
    Frame();
    ASSERT_EQ(H().ScreenName(), "Intro Screen");
    ASSERT_TRUE(H().ClickElement("HotseatGame"));
    Frame(2);
    ASSERT_EQ(H().ScreenName(), "Scenario Screen");
    ASSERT_TRUE(H().ClickElement("ScenarioMapFoundry"));
    Frame();
    ASSERT_TRUE(H().ClickElement("FP40"));
    Frame();
    ASSERT_TRUE(H().ClickElement("Continue"));
    Frame(2);
    ASSERT_EQ(TGame::Instance()->GetCurrentMode()->GetFailure(), "");
    ASSERT_EQ(H().ScreenName(), "Choose Race Screen");
  }

  // The race by its key, then each slot key followed by clicks on fresh
  // squares; then "D".
  void Deploy(uint32_t raceKey, const std::vector<std::pair<uint32_t, int32_t>>& buys) {
    ASSERT_EQ(H().ScreenName(), "Choose Race Screen");
    H().Press(raceKey);
    Frame(2);
    ASSERT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName);
    const std::vector<TVector3> squares = battle_screens::SpacedDeployPoints(Seated());
    std::size_t next = 0;
    for (const auto& [slotKey, count] : buys) {
      H().Press(slotKey);
      Frame();
      for (int32_t i = 0; i < count; ++i, ++next) {
        ASSERT_LT(next, squares.size());
        const TVector3 at(squares[next].x + 0.1f, squares[next].y + 0.1f, 0.0f);
        H().MoveMouseToWorld(at);
        Frame();
        const int32_t before = Seated().GetScenarioForcePoints();
        H().ClickWorld(at);
        Frame();
        ASSERT_LT(Seated().GetScenarioForcePoints(), before) << "placed";
      }
    }
    H().Press('D');
    Frame(2);
  }

  // From the splash screen to the seated side's orders phase.
  void TakeSeat() {
    ASSERT_EQ(H().ScreenName(), "Splash Screen");
    ASSERT_TRUE(H().ClickElement("Continue"));
    Frame(3);
    ASSERT_EQ(H().ScreenName(), TGameScreen::kScreenName);
    H().Press('O');
    Frame(2);
  }

  // The first own unit selected by its key and sent forward by a click.
  void SelectAndMove() {
    H().Press(platform::VK_TAB);
    Frame();
    const Combatant* unit = Seated().GetWorld().GetUnits().GetSelected();
    ASSERT_NE(unit, nullptr);
    const float step = SeatedSide() == 0 ? 2.5f : -2.5f;
    H().ClickWorld(TVector3(unit->Position().x + 0.1f, unit->Position().y + step + 0.1f, 0.0f));
    Frame();
    const TOrder* last = Seated().GetOrderList().LastOrder(unit->GetId());
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->Name(), "Movement");
  }

  std::unique_ptr<ScreenHarness> harness_;
};

TEST_P(HotSeatSeatsTest, NeitherSeatSeesTheOtherSidesDeploymentSelectionOrOrders) {
  ASSERT_NO_FATAL_FAILURE(SetUpGame());
  // Marines: four grenadiers and four grunts spend all 40 points.
  ASSERT_NO_FATAL_FAILURE(Deploy('1', {{'0', 4}, {'1', 4}}));
  ASSERT_EQ(OwnUnitVisuals(0).size(), 8U);
  ASSERT_EQ(H().ScreenName(), "MidDeploySplash Screen");
  EXPECT_TRUE(DrawnVisuals().empty()) << "the screen between the seats shows no battle";
  ASSERT_TRUE(H().ClickElement("Continue"));
  Frame(2);
  ASSERT_EQ(H().ScreenName(), "Choose Race Screen");
  ASSERT_EQ(SeatedSide(), 1);
  {
    const std::set<const TVisual*> drawn = DrawnVisuals();
    EXPECT_FALSE(drawn.empty()) << "the second seat's map is drawn";
    EXPECT_EQ(CountDrawn(drawn, OwnUnitVisuals(0)), 0) << "the first side's deployment shows to the second seat";
  }
  // Greys: three psykers and two warp gunners.
  ASSERT_NO_FATAL_FAILURE(Deploy('3', {{'0', 3}, {'1', 2}}));

  // Turn 1: the first seat selects a unit and orders it forward.
  ASSERT_EQ(H().ScreenName(), "Splash Screen");
  Frame();
  EXPECT_TRUE(H().Drew(GetParam().seatOneNext));
  EXPECT_TRUE(DrawnVisuals().empty());
  ASSERT_NO_FATAL_FAILURE(TakeSeat());
  ASSERT_EQ(SeatedSide(), 0);
  ASSERT_NO_FATAL_FAILURE(SelectAndMove());
  const Combatant* firstSelected = Seated().GetWorld().GetUnits().GetSelected();
  ASSERT_NE(firstSelected, nullptr);
  const int32_t firstSelectedId = firstSelected->GetId();
  {
    // What the first seat sees of its own orders: the selected unit and the
    // markers of its route.
    const std::set<const TVisual*> drawn = DrawnVisuals();
    ASSERT_EQ(drawn.count(firstSelected->GetVisual()), 1U);
    const std::vector<const TVisual*> markers = RouteMarkers(SideSession(0), firstSelectedId);
    ASSERT_FALSE(markers.empty());
    ASSERT_GT(CountDrawn(drawn, markers), 0);
  }
  H().PressSendAndConfirm();
  // The splash screen's texts are asked for once it stands, and drawn in
  // the frame after.
  Frame(3);

  ASSERT_EQ(H().ScreenName(), "Splash Screen");
  ASSERT_EQ(SeatedSide(), 1);
  EXPECT_TRUE(H().Drew(GetParam().seatTwoNext));
  EXPECT_FALSE(H().Drew(GetParam().seatOneNext));
  EXPECT_TRUE(DrawnVisuals().empty());
  ASSERT_NO_FATAL_FAILURE(TakeSeat());
  ASSERT_EQ(SeatedSide(), 1);
  {
    // The first side's battle is still there, with its orders, but none of
    // it is drawn: not its units, not the unit it selected, not the markers
    // of that unit's route.
    const std::set<const TVisual*> drawn = DrawnVisuals();
    const std::vector<const TVisual*> markers = RouteMarkers(SideSession(0), firstSelectedId);
    ASSERT_FALSE(markers.empty());
    EXPECT_EQ(CountDrawn(drawn, markers), 0) << "the first seat's order markers show to the second";
    // Looked up again: the seat change may rebuild the first side's objects.
    const TGameObject* selected = SideSession(0).GetWorld().GetUnits().FindById(firstSelectedId);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(drawn.count(selected->GetVisual()), 0U) << "the first seat's selection shows to the second";
    EXPECT_EQ(CountDrawn(drawn, OwnUnitVisuals(0)), 0);
    // The second seat's own units are on show.
    EXPECT_EQ(CountDrawn(drawn, OwnUnitVisuals(1)), 5);
  }
  ASSERT_NO_FATAL_FAILURE(SelectAndMove());
  // The second seat finishes: the turn is worked out behind the waiting
  // text, in the language of the game.
  H().PressSendAndConfirm();
  Frame();
  EXPECT_TRUE(H().Drew(GetParam().thinking));
  ASSERT_EQ(Mode().GetFailure(), "");
  ASSERT_EQ(H().ScreenName(), "Splash Screen");
  ASSERT_EQ(SeatedSide(), 0);
  Frame(2);
  EXPECT_TRUE(H().Drew(GetParam().seatOneNext));
  EXPECT_TRUE(DrawnVisuals().empty());
}

// The map cursor a seat moves over its battle is drawn with that battle
// alone: each seat's in the seat's own layer, in no other.
// The two players share the screen: the race choice says whose seat chooses.
TEST_P(HotSeatSeatsTest, TheRaceChoiceNamesThePlayerWhoseSeatChooses) {
  ASSERT_NO_FATAL_FAILURE(SetUpGame());
  Frame();
  EXPECT_TRUE(H().Drew(GetParam().seatOneChooses));
  EXPECT_FALSE(H().Drew(GetParam().seatTwoChooses));
  ASSERT_NO_FATAL_FAILURE(Deploy('1', {{'0', 4}, {'1', 4}}));
  ASSERT_TRUE(H().ClickElement("Continue"));
  Frame(2);
  ASSERT_EQ(H().ScreenName(), "Choose Race Screen");
  ASSERT_EQ(SeatedSide(), 1);
  EXPECT_TRUE(H().Drew(GetParam().seatTwoChooses));
  EXPECT_FALSE(H().Drew(GetParam().seatOneChooses));
}

TEST_P(HotSeatSeatsTest, EachSeatsMapCursorIsBuiltInTheSeatsOwnLayer) {
  ASSERT_NO_FATAL_FAILURE(SetUpGame());
  TMapView& view = *TMapView::Instance();
  const uint32_t shown = view.GetCurrentLayerIndex();
  // Side n draws in layer n, the turn's computation in the layer past them.
  const uint32_t layers[] = {0, 1, 2};
  for (int32_t side = 0; side < 2; ++side) {
    const TInterfaceCursor* cursor = SideSession(side).GetCursor();
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(cursor->GetTopVisual(), nullptr);
    ASSERT_NE(cursor->GetBottomVisual(), nullptr);
    for (const uint32_t layer : layers) {
      ASSERT_TRUE(view.SetLayer(layer));
      const bool own = layer == static_cast<uint32_t>(side);
      EXPECT_EQ(view.GetCurrentLayer()->Contains(cursor->GetTopVisual()), own) << "side " << side << " layer " << layer;
      EXPECT_EQ(view.GetCurrentLayer()->Contains(cursor->GetBottomVisual()), own)
          << "side " << side << " layer " << layer;
    }
  }
  view.SetLayer(shown);
}

// The sections of the screens a hot-seat game passes through.
const char* const kRoadSections[] = {"Intro Screen",      "Scenario Screen",        "Choose Race Screen",
                                     "Deployment Screen", "MidDeploySplash Screen", "Splash Screen",
                                     "Game Screen",       "Game Over Screen"};
// The texts the program itself shows on that road: the waiting texts, the
// players' names, the game-over lines and every reason a game can end for.
const int32_t kRoadTexts[] = {317, 318, 319, 320, 321, 322, 323, 324, 344, 1,  2,  3,
                              4,   5,   6,   7,   8,   9,   10,  11,  12,  13, 14, 15};

// Every "@" number in the lines of the section.
std::vector<int32_t> ReferencedTexts(const std::string& config, const std::string& section) {
  std::vector<int32_t> numbers;
  const std::size_t start = config.find("\n[" + section + "]\n");
  if (start == std::string::npos) return numbers;
  const std::size_t end = config.find("\n[", start + 1);
  const std::string body = config.substr(start, end == std::string::npos ? std::string::npos : end - start);
  for (std::size_t at = body.find('@'); at != std::string::npos; at = body.find('@', at + 1)) {
    int32_t number = 0;
    std::size_t digits = at + 1;
    for (; digits < body.size() && body[digits] >= '0' && body[digits] <= '9'; ++digits) {
      number = number * 10 + (body[digits] - '0');
    }
    if (digits > at + 1) numbers.push_back(number);
  }
  return numbers;
}

TEST_P(HotSeatSeatsTest, EveryTextOfTheRoadIsInTheLanguage) {
  const std::string language = GetParam().language;
  const TStringTableSection texts(std::string(DVX_DATA_DIR) + "/Languages/" + language + "/Interface_" + language +
                                  ".cfg");
  const std::string config = "\n" + H().Folder().Read("Configs/Interface.cfg");
  std::vector<int32_t> numbers(std::begin(kRoadTexts), std::end(kRoadTexts));
  for (const char* section : kRoadSections) {
    const std::vector<int32_t> referenced = ReferencedTexts(config, section);
    EXPECT_FALSE(referenced.empty()) << section;
    numbers.insert(numbers.end(), referenced.begin(), referenced.end());
  }
  for (const int32_t number : numbers) {
    const std::string text = texts.At(number);
    EXPECT_NE(text, kMissingText) << "@" << number;
    EXPECT_FALSE(text.empty()) << "@" << number;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, HotSeatSeatsTest, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<TRoadTexts>& info) {
                           return std::string(info.param.language);
                         });

}  // namespace
