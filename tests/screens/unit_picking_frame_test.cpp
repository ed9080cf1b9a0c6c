// Clicks land on what is drawn under the pointer: a click on the middle of a
// unit's picture selects that unit, and one on the middle of a deployment
// square lands the unit on that square. The battle is drawn with the shipped
// visuals on the 2D display and the 3D display's software rasteriser, at the
// zooms each display offers; what is clicked is found by its pixels in the
// frame (the frame drawn with and without its visual), and the mouse clicks
// there as a player's would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "battle_screens.h"
#include "screens/deployment_screen.h"
#include "session/hot_seat_mode.h"
#include "support/hot_seat_driver.h"
#include "world/deploy_tile.h"
#include "display/map_view.h"
#include "display/visuals/visual.h"
#include "platform/sdl_keys.h"
#include "display/interface_cursor.h"
#include "screens/game_screen.h"
#include "screens/map_view_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "support/frame_pixels.h"
#include "support/sanitizer_sample.h"
#include "support/screen_harness.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "display/unit_visual_hooks.h"
#include "units/order_list.h"
#include "world/game_data.h"
#include "units/combatant.h"
#include "world/ammo_dump.h"
#include "world/egg.h"
#include "sim/world.h"
#include "world/sides.h"
#include "world/unit_type.h"
#include "sim/game_record.h"

namespace {

using testing_screens::ScreenHarness;

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
// The strips of the game screen: units drawn under them cannot be clicked.
constexpr int32_t kTopStrip = 80;
constexpr int32_t kBottomStrip = 180;
// Fewer differing pixels are no picture a player would aim at.
constexpr int32_t kFewestPixels = 40;

using TFrame = std::vector<uint32_t>;

// The drawn middle of a unit: the mean of the pixels its picture covers.
struct TPicture {
  int32_t pixels = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The pixels one visual alone covers in the frame, found as PictureOf finds
// its middle.
using TPixelSet = std::vector<std::pair<int32_t, int32_t>>;

// The head, chest and feet of a picture: a pixel of it a little below its
// top, a third of the way down and a little above its bottom, each the one
// of its row nearest the picture's middle.
std::vector<std::pair<const char*, std::pair<int32_t, int32_t>>> PartsOf(const TPixelSet& pixels) {
  int32_t top = kHeight;
  int32_t bottom = -1;
  int64_t sumX = 0;
  for (const auto& [x, y] : pixels) {
    top = std::min(top, y);
    bottom = std::max(bottom, y);
    sumX += x;
  }
  if (pixels.empty()) return {};
  const int32_t middle = static_cast<int32_t>(sumX / static_cast<int64_t>(pixels.size()));
  const int32_t height = bottom - top + 1;
  const int32_t edge = std::max(1, height / 12);
  const auto at = [&](int32_t row) {
    std::pair<int32_t, int32_t> best{-1, -1};
    for (int32_t step = 0; step < height && best.first < 0; ++step) {
      for (const int32_t y : {row + step, row - step}) {
        for (const auto& [px, py] : pixels) {
          if (py == y && (best.first < 0 || std::abs(px - middle) < std::abs(best.first - middle))) best = {px, py};
        }
        if (best.first >= 0) break;
      }
    }
    return best;
  };
  return {{"head", at(top + edge)}, {"chest", at(top + height / 3)}, {"feet", at(bottom - edge)}};
}

class FramePickingTest : public ::testing::TestWithParam<std::tuple<const char*, float>> {
 protected:
  static const char* DisplayType() { return std::get<0>(GetParam()); }
  static float Zoom() { return std::get<1>(GetParam()); }

  static testing_screens::HarnessSetup ShippedLook() {
    testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
    setup.harnessPictures = false;
    setup.userSettings += std::string("  WindowWidth = 1024\n  WindowHeight = 768\n  DisplayType = ") + DisplayType() +
                          "\n";
    return setup;
  }

  static TBattleSession& Session() { return *TGame::Instance()->GetSession(); }

  TFrame DrawnFrame() {
    harness_.Frame();
    return testing_frames::LastFrame(kWidth, kHeight);
  }

  // The pixels that the unit's visual alone changes: drawn, not drawn, and
  // drawn again, so that whatever else moves between frames is left out.
  TPicture PictureOf(TVisual* visual) {
    if (visual == nullptr) return {};
    const TFrame shown = DrawnFrame();
    visual->Hide();
    const TFrame hidden = DrawnFrame();
    visual->Show();
    const TFrame again = DrawnFrame();
    int64_t sumX = 0;
    int64_t sumY = 0;
    int32_t left = kWidth;
    int32_t right = -1;
    int32_t top = kHeight;
    int32_t bottom = -1;
    TPicture picture;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
        if (shown[i] != again[i] || shown[i] == hidden[i]) continue;
        ++picture.pixels;
        sumX += x;
        sumY += y;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    if (picture.pixels > 0) {
      picture.x = static_cast<int32_t>(sumX / picture.pixels);
      picture.y = static_cast<int32_t>(sumY / picture.pixels);
      picture.width = right - left + 1;
      picture.height = bottom - top + 1;
    }
    return picture;
  }

  // The pixels the visual alone covers in the map's part of the frame.
  TPixelSet PixelsOf(TVisual* visual) {
    TPixelSet pixels;
    if (visual == nullptr) return pixels;
    const TFrame shown = DrawnFrame();
    visual->Hide();
    const TFrame hidden = DrawnFrame();
    visual->Show();
    const TFrame again = DrawnFrame();
    for (int32_t y = kTopStrip; y < kHeight - kBottomStrip; ++y) {
      for (int32_t x = 8; x < kWidth - 8; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
        if (shown[i] == again[i] && shown[i] != hidden[i]) pixels.emplace_back(x, y);
      }
    }
    return pixels;
  }

  // Frames until the view stands still: it glides to a unit selected.
  void SettleView() {
    TVector3 last = TMapView::Instance()->GetCameraPosition();
    for (int32_t still = 0, i = 0; still < 3 && i < 400; ++i) {
      harness_.Frame();
      const TVector3 now = TMapView::Instance()->GetCameraPosition();
      still = now.DistanceTo(last) < 0.0001f ? still + 1 : 0;
      last = now;
    }
  }

  // The standard zoom, then the zoom keys until the view stands at the zoom.
  void ZoomTo(float zoom) {
    harness_.Press('Z');
    harness_.Frame();
    for (int32_t i = 0; i < 6 && std::fabs(TMapView::Instance()->GetZoom() - zoom) > 0.001f; ++i) {
      harness_.Press(TMapView::Instance()->GetZoom() < zoom ? platform::VK_ADD : platform::VK_SUBTRACT);
      harness_.Frame();
    }
  }

  // Whether the picture lies where the mouse can reach it on the map.
  static bool Clickable(const TPicture& picture) {
    return picture.pixels >= kFewestPixels && picture.y >= kTopStrip && picture.y <= kHeight - kBottomStrip &&
           picture.x >= 8 && picture.x <= kWidth - 8;
  }

  ScreenHarness harness_{ShippedLook()};
};

class UnitPickingFrameTest : public FramePickingTest {
 protected:
  static void SetUpTestSuite() { battle_screens::TwoTurnGame(); }
};

class DeploySquarePickingFrameTest : public FramePickingTest {};

TEST_P(UnitPickingFrameTest, AClickOnTheMiddleOfAUnitsPictureSelectsIt) {
  ASSERT_TRUE(battle_screens::OpenSecondTurn(harness_, battle_screens::TwoTurnGame()));
  ASSERT_EQ(harness_.ScreenName(), "Game Screen");
  harness_.Press('O');
  harness_.Frame();
  ZoomTo(Zoom());
  ASSERT_FLOAT_EQ(TMapView::Instance()->GetZoom(), Zoom());
  // The camera on the player's units, as the Tab key brings them into view.
  harness_.Press(platform::VK_TAB);
  harness_.Frame();

  const TCombatantList& units = Session().GetCombatantList();
  int32_t clicked = 0;
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit == nullptr || unit->IsDestroyed() || unit->GetOwner() != Session().GetPlayerNumber()) continue;
    // Another unit selected first, so that the click has something to
    // change; the view follows the selection, so the picture is looked for
    // after.
    for (int32_t tries = 0; tries < 8 && units.GetSelected() == unit; ++tries) {
      harness_.Press(platform::VK_TAB);
      harness_.Frame();
    }
    // The mouse rests on the panel: a hovered unit is tinted.
    harness_.MoveMouse(4, kHeight - 4);
    SettleView();
    const TPicture picture = PictureOf(unit->GetVisual());
    if (!Clickable(picture)) continue;
    SCOPED_TRACE(unit->GetName() + " drawn about " + std::to_string(picture.x) + ", " + std::to_string(picture.y));
    const float zoomBefore = TMapView::Instance()->GetZoom();
    harness_.MoveMouse(picture.x, picture.y);
    harness_.Frame();
    harness_.Click(picture.x, picture.y);
    harness_.Frame();
    ASSERT_FLOAT_EQ(TMapView::Instance()->GetZoom(), zoomBefore);
    EXPECT_EQ(units.GetSelected(), unit);
    ++clicked;
  }
  EXPECT_GE(clicked, 2) << "too few of the player's units stand in view";
}

// The head, the chest and the feet of each of the player's units, drawn
// among others (a unit's picture rises over the squares behind it): the
// selection is let go ("D") before each click, and the click selects the
// unit whose picture is drawn there.
TEST_P(UnitPickingFrameTest, AClickOnTheHeadChestOrFeetOfAUnitsPictureSelectsThatUnit) {
  ASSERT_TRUE(battle_screens::OpenSecondTurn(harness_, battle_screens::TwoTurnGame()));
  harness_.Press('O');
  harness_.Frame();
  ZoomTo(Zoom());
  ASSERT_FLOAT_EQ(TMapView::Instance()->GetZoom(), Zoom());
  const TCombatantList& units = Session().GetCombatantList();
  int32_t clicked = 0;
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit == nullptr || unit->IsDestroyed() || unit->GetOwner() != Session().GetPlayerNumber()) continue;
    TMapView::Instance()->CentreOn(unit->Position());
    harness_.MoveMouse(4, kHeight - 4);
    harness_.Frame(2);
    const TPixelSet body = PixelsOf(GetVisualPart(unit->GetVisual(), 0));
    if (static_cast<float>(body.size()) < kFewestPixels * Zoom() * Zoom()) continue;
    for (const auto& [part, point] : PartsOf(body)) {
      SCOPED_TRACE(unit->GetName() + "'s " + part + " at " + std::to_string(point.first) + ", " +
                   std::to_string(point.second));
      harness_.Press('D');
      harness_.Frame();
      ASSERT_EQ(units.GetSelected(), nullptr);
      harness_.MoveMouse(point.first, point.second);
      harness_.Frame();
      harness_.Click(point.first, point.second);
      harness_.Frame();
      EXPECT_EQ(units.GetSelected(), unit);
    }
    ++clicked;
  }
  EXPECT_GE(clicked, 2) << "too few of the player's units stand in view";
}

// A hot-seat game on the Foundry, its first player landing marines.
TEST_P(DeploySquarePickingFrameTest, AClickOnTheMiddleOfADeploySquareLandsTheUnitThere) {
  harness_.Frame();
  auto owned = std::make_unique<THotSeatMode>();
  THotSeatMode* mode = owned.get();
  TGame::Instance()->AdoptMode(std::move(owned));
  THotSeatDriver driver(*mode);
  ASSERT_TRUE(driver.StartGame("Foundry", 60, 8)) << mode->GetFailure();
  harness_.Frame();
  ASSERT_EQ(harness_.ScreenName(), "Choose Race Screen");
  harness_.Press('1');
  harness_.Frame(2);
  ASSERT_EQ(harness_.ScreenName(), TDeploymentScreen::kScreenName);
  // The Grunt of the panel under the cursor.
  harness_.Press('1');
  harness_.Frame();
  ZoomTo(Zoom());
  ASSERT_FLOAT_EQ(TMapView::Instance()->GetZoom(), Zoom());

  TBattleSession& session = Session();
  const TDeployTileList& tiles = session.GetWorld().GetDeployTiles();
  // The squares of the middle of the landing ground first, a row clear of
  // the Foundry's walls, which stand along its northern edge.
  TVector3 middle;
  tiles.ZoneCentre(middle, session.GetPlayerNumber());
  middle.y += 1.0f;
  std::vector<const DeployTile*> own;
  for (int32_t i = 0; i < tiles.Count(); ++i) {
    const auto* tile = dynamic_cast<const DeployTile*>(tiles.GetAt(i));
    if (tile != nullptr && tile->GetOwner() == session.GetPlayerNumber()) own.push_back(tile);
  }
  std::stable_sort(own.begin(), own.end(), [&middle](const DeployTile* a, const DeployTile* b) {
    return a->Position().DistanceTo(middle) < b->Position().DistanceTo(middle);
  });
  int32_t landed = 0;
  for (const DeployTile* tile : own) {
    if (landed == 3) break;
    // Squares apart: a unit's picture rises over the squares behind it.
    const TVector3 square = tile->Position();
    bool apart = true;
    for (int32_t u = 0; u < session.GetWorld().GetUnits().Count(); ++u) {
      const Combatant* standing = session.GetWorld().GetUnits().UnitAt(u);
      apart = apart && (standing == nullptr || standing->Position().DistanceTo(square) >= 2.5f);
    }
    if (!apart) continue;
    harness_.MoveMouse(4, kHeight - 4);
    SettleView();
    const TPicture picture = PictureOf(tile->GetTileVisual());
    // The whole diamond in sight: one partly hidden has its middle elsewhere.
    const bool whole = picture.width >= static_cast<int32_t>(60.0f * Zoom()) &&
                       picture.height >= static_cast<int32_t>(28.0f * Zoom());
    if (!Clickable(picture) || !whole) continue;
    SCOPED_TRACE("square " + std::to_string(square.x) + ", " + std::to_string(square.y) + " drawn about " +
                 std::to_string(picture.x) + ", " + std::to_string(picture.y));
    harness_.MoveMouse(picture.x, picture.y);
    harness_.Frame();
    const TVector3 top = TMapViewScreen::GetCursor()->GetTopPosition();
    EXPECT_NEAR(top.x, square.x, 0.01f) << "the cursor marks another square";
    EXPECT_NEAR(top.y, square.y, 0.01f) << "the cursor marks another square";
    harness_.Click(picture.x, picture.y);
    harness_.Frame();
    const Combatant* unit = session.GetWorld().GetUnits().FindAtPoint(square);
    ASSERT_NE(unit, nullptr) << "no unit landed on the square";
    EXPECT_NEAR(unit->Position().x, square.x, 0.01f);
    EXPECT_NEAR(unit->Position().y, square.y, 0.01f);
    ++landed;
  }
  EXPECT_GE(landed, 2) << "too few of the player's squares stand in view";
}

// Every unit type of a race, each landed beside the race's largest piece,
// on both displays: the head, the chest and the feet of each unit's picture
// select it. The landings are the ones the session takes, and the turn
// keeps them all.
class RacePickingFrameTest : public ::testing::TestWithParam<std::tuple<const char*, uint32_t>> {
 protected:
  // The display type, with "+HighTextures" for the 3D display's full-size
  // textures.
  static std::string Display() { return std::get<0>(GetParam()); }
  static std::string DisplayType() { return Display().substr(0, Display().find('+')); }
  static bool HighTextures() { return Display().find("+HighTextures") != std::string::npos; }
  static uint32_t RaceKey() { return std::get<1>(GetParam()); }
  // The zooms each display offers; full-size textures differ only where a
  // pixel spans more than one texel.
  static std::vector<float> Zooms() {
    if (HighTextures()) return {0.5f};
    return DisplayType() == "DD8_3D" ? std::vector<float>{0.5f, 1.0f, 2.0f} : std::vector<float>{0.5f, 1.0f};
  }

  static testing_screens::HarnessSetup ShippedLook() {
    testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
    setup.harnessPictures = false;
    setup.userSettings += "  WindowWidth = 1024\n  WindowHeight = 768\n  DisplayType = " + DisplayType() + "\n";
    if (HighTextures()) setup.userSettings += "  HighTextureResolution = YES\n";
    return setup;
  }

  TBattleSession& Seated() { return driver_->Session(); }

  TFrame DrawnFrame() {
    harness_.Frame();
    return testing_frames::LastFrame(kWidth, kHeight);
  }

  // The pixels of the map that the unit's picture alone puts on the screen:
  // they change when the picture is hidden and stay when every other unit
  // is, so no other picture is drawn over or under them. Beside them, the
  // pixels near the picture that it leaves as they were, with no other unit
  // drawn.
  struct TDrawnAlone {
    TPixelSet drawn;
    TPixelSet left;
  };
  TDrawnAlone PixelsDrawnAloneBy(const Combatant& unit) {
    TDrawnAlone pixels;
    TVisual* body = GetVisualPart(unit.GetVisual(), 0);
    if (body == nullptr) return pixels;
    std::vector<TVisual*> others;
    const TCombatantList& units = Seated().GetWorld().GetUnits();
    for (int32_t i = 0; i < units.Count(); ++i) {
      const Combatant* other = units.UnitAt(i);
      TVisual* visual = other != nullptr && other != &unit ? other->GetVisual() : nullptr;
      if (visual != nullptr && !visual->IsHidden()) others.push_back(visual);
    }
    const TFrame shown = DrawnFrame();
    body->Hide();
    const TFrame hidden = DrawnFrame();
    for (TVisual* other : others) other->Hide();
    const TFrame bare = DrawnFrame();
    body->Show();
    const TFrame alone = DrawnFrame();
    for (TVisual* other : others) other->Show();
    const TFrame again = DrawnFrame();
    int32_t left = kWidth;
    int32_t right = -1;
    int32_t top = kHeight;
    int32_t bottom = -1;
    for (int32_t y = kTopStrip; y < kHeight - kBottomStrip; ++y) {
      for (int32_t x = 8; x < kWidth - 8; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
        if (alone[i] != bare[i]) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
        if (shown[i] == again[i] && shown[i] != hidden[i] && shown[i] == alone[i]) pixels.drawn.emplace_back(x, y);
      }
    }
    // A smooth edge fades: a pixel next to one the picture changes may hold
    // too little of it to change, and is neither side's.
    const auto touches = [&](int32_t x, int32_t y) {
      for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const std::size_t j = static_cast<std::size_t>(y + dy) * kWidth + (x + dx);
          if (alone[j] != bare[j]) return true;
        }
      }
      return false;
    };
    for (int32_t y = std::max(kTopStrip, top - 2); y <= std::min(kHeight - kBottomStrip - 1, bottom + 2); ++y) {
      for (int32_t x = std::max(8, left - 2); x <= std::min(kWidth - 9, right + 2); ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
        if (alone[i] == bare[i] && !touches(x, y)) pixels.left.emplace_back(x, y);
      }
    }
    return pixels;
  }

  void ZoomTo(float zoom) {
    harness_.Press('Z');
    harness_.Frame();
    for (int32_t i = 0; i < 6 && std::fabs(TMapView::Instance()->GetZoom() - zoom) > 0.001f; ++i) {
      harness_.Press(TMapView::Instance()->GetZoom() < zoom ? platform::VK_ADD : platform::VK_SUBTRACT);
      harness_.Frame();
    }
  }

  // The race's types; the largest piece first (a store may be it), then
  // the units.
  static std::vector<const TUnitType*> TypesOfRace(const TBattleSession& session, const std::string& race) {
    std::vector<const TUnitType*> types;
    const TUnitTypeList& list = session.GetWorld().GetGameData().GetUnitTypes();
    for (int32_t i = 0; i < list.Count(); ++i) {
      const TUnitType* type = list.At(i);
      if (type != nullptr && type->GetRace() == race) types.push_back(type);
    }
    std::stable_sort(types.begin(), types.end(),
                     [](const TUnitType* a, const TUnitType* b) { return a->GetSize() > b->GetSize(); });
    return types;
  }

  // The race chosen by its key; the largest piece on the side's square
  // nearest the middle of its squares that the session takes, then each
  // unit type on the square the session takes nearest to it, and the points
  // left on the cheapest unit; "D" and the splash screen's button.
  void LandEveryTypeBesideTheLargest(uint32_t raceKey) {
    ASSERT_EQ(harness_.ScreenName(), "Choose Race Screen");
    harness_.Press(raceKey);
    harness_.Frame(2);
    ASSERT_EQ(harness_.ScreenName(), TDeploymentScreen::kScreenName);
    TBattleSession& session = Seated();
    const int32_t player = session.GetPlayerNumber();
    std::vector<TVector3> squares;
    const TDeployTileList& tiles = session.GetWorld().GetDeployTiles();
    for (int32_t i = 0; i < tiles.Count(); ++i) {
      const auto* tile = dynamic_cast<const DeployTile*>(tiles.GetAt(i));
      if (tile != nullptr && tile->GetOwner() == player) squares.push_back(tile->Position());
    }
    ASSERT_FALSE(squares.empty());
    TVector3 middle;
    session.GetWorld().GetDeployTiles().ZoneCentre(middle, player);
    const std::vector<const TUnitType*> types = TypesOfRace(session, session.GetGameRecord().GetRace());
    ASSERT_FALSE(types.empty());
    TVector3 near = middle;
    for (std::size_t t = 0; t < types.size(); ++t) {
      const TUnitType& type = *types[t];
      if (type.IsSpawnRace() && type.GetName() == "Egg") continue;
      std::stable_sort(squares.begin(), squares.end(), [&near](const TVector3& a, const TVector3& b) {
        return a.DistanceTo(near) < b.DistanceTo(near);
      });
      bool landed = false;
      for (const TVector3& square : squares) {
        landed = session.GiveDeployOrder(type.GetName(), square);
        if (landed) {
          if (t == 0) near = square;
          if (!type.IsStoreType()) landedTypes_[player].push_back(type.GetName());
          break;
        }
      }
      EXPECT_TRUE(landed) << type.GetName() << " found no square beside " << types[0]->GetName();
    }
    // The points left go on the race's cheapest unit, as far as they and
    // the squares reach: the send needs them spent.
    const TUnitType* cheapest = nullptr;
    for (const TUnitType* type : types) {
      if (!type->IsStoreType() && (cheapest == nullptr || type->GetCost() < cheapest->GetCost())) cheapest = type;
    }
    ASSERT_NE(cheapest, nullptr);
    for (bool landed = true; landed;) {
      landed = false;
      for (const TVector3& square : squares) {
        landed = session.GiveDeployOrder(cheapest->GetName(), square);
        if (landed) {
          landedTypes_[player].push_back(cheapest->GetName());
          break;
        }
      }
    }
    harness_.Press('D');
    harness_.Frame(2);
    ASSERT_TRUE(harness_.ClickElement("Continue")) << harness_.ScreenName();
    harness_.Frame(3);
    for (int32_t i = 0; i < 20 && harness_.ScreenName() == "Splash Screen"; ++i) {
      harness_.ClickElement("Continue");
      harness_.Frame(3);
    }
  }

  ScreenHarness harness_{ShippedLook()};
  THotSeatMode* mode_ = nullptr;
  std::unique_ptr<THotSeatDriver> driver_;
  std::map<int32_t, std::vector<std::string>> landedTypes_;
};

TEST_P(RacePickingFrameTest, AClickOnTheHeadChestOrFeetOfEveryUnitTypeBesideTheLargestSelectsIt) {
  harness_.Frame();
  auto owned = std::make_unique<THotSeatMode>();
  mode_ = owned.get();
  TGame::Instance()->AdoptMode(std::move(owned));
  driver_ = std::make_unique<THotSeatDriver>(*mode_);
  ASSERT_TRUE(driver_->StartGame("Foundry", 60, 10)) << mode_->GetFailure();
  harness_.Frame();
  ASSERT_NO_FATAL_FAILURE(LandEveryTypeBesideTheLargest(RaceKey()));
  // The other side: another race, landed the same way.
  ASSERT_NO_FATAL_FAILURE(LandEveryTypeBesideTheLargest(RaceKey() == '1' ? '2' : '1'));
  ASSERT_EQ(harness_.ScreenName(), TGameScreen::kScreenName);
  ASSERT_EQ(Seated().GetPlayerNumber(), 0);
  harness_.Press('O');
  harness_.Frame(2);
  const TCombatantList& units = Seated().GetWorld().GetUnits();
  // Every type landed is in the world: the turn kept every landing.
  std::vector<std::string> standing;
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit != nullptr && unit->GetOwner() == 0) standing.push_back(unit->GetType().GetName());
  }
  std::sort(standing.begin(), standing.end());
  std::vector<std::string> landed = landedTypes_[0];
  std::sort(landed.begin(), landed.end());
  ASSERT_EQ(standing, landed);

  // The sanitizers look for memory faults, which a sample meets as well:
  // under them one unit in three is clicked, the units taking turns over
  // the zooms.
  uint32_t sweepCase = 0;
  for (const float zoom : Zooms()) {
    ZoomTo(zoom);
    ASSERT_FLOAT_EQ(TMapView::Instance()->GetZoom(), zoom);
    for (int32_t i = 0; i < units.Count(); ++i) {
      const Combatant* unit = units.UnitAt(i);
      if (unit == nullptr || unit->IsDestroyed() || unit->GetOwner() != 0) continue;
      if (!sanitizer_sample::Keeps(sweepCase++, 3)) continue;
      TMapView::Instance()->CentreOn(unit->Position());
      harness_.MoveMouse(4, kHeight - 4);
      harness_.Frame(2);
      const TDrawnAlone pixels = PixelsDrawnAloneBy(*unit);
      const TPixelSet& body = pixels.drawn;
      ASSERT_GE(static_cast<float>(body.size()), kFewestPixels * zoom * zoom)
          << unit->GetType().GetName() << " is hardly drawn at zoom " << zoom;
      // The picture is found under every pixel it alone puts on the screen,
      // and under none that it leaves as it was.
      const TVisual* picture = GetVisualPart(unit->GetVisual(), 0);
      for (const auto& [x, y] : body) {
        if (picture->DrawnOver(x, y) == 0) {
          ADD_FAILURE() << unit->GetType().GetName() << " is drawn at " << x << ", " << y << " but not found there"
                        << " at zoom " << zoom;
          break;
        }
      }
      for (const auto& [x, y] : pixels.left) {
        if (picture->DrawnOver(x, y) != 0) {
          ADD_FAILURE() << unit->GetType().GetName() << " leaves " << x << ", " << y << " as it was but is found there"
                        << " at zoom " << zoom;
          break;
        }
      }
      for (const auto& [part, point] : PartsOf(body)) {
        SCOPED_TRACE(unit->GetType().GetName() + "'s " + part + " at " + std::to_string(point.first) + ", " +
                     std::to_string(point.second) + ", zoom " + std::to_string(zoom));
        harness_.Press('D');
        harness_.Frame();
        ASSERT_EQ(units.GetSelected(), nullptr);
        harness_.MoveMouse(point.first, point.second);
        harness_.Frame();
        harness_.Click(point.first, point.second);
        harness_.Frame();
        EXPECT_EQ(units.GetSelected(), unit);
      }
    }
  }
}

std::string RaceCaseName(const ::testing::TestParamInfo<std::tuple<const char*, uint32_t>>& info) {
  const std::string type = std::get<0>(info.param);
  const std::string display = type == "DD8_3D"                 ? "Software3D"
                              : type == "DD8_3D+HighTextures" ? "Software3DFullTextures"
                                                               : "Surfaces2D";
  static const std::map<uint32_t, std::string> kRaces = {{'1', "Marines"}, {'2', "Machina"}, {'3', "Greys"},
                                                         {'4', "Spawn"}};
  return display + kRaces.at(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(DisplaysAndRaces, RacePickingFrameTest,
                         ::testing::Combine(::testing::Values("DIRECTDRAW_2D", "DD8_3D"),
                                            ::testing::Values(uint32_t{'1'}, uint32_t{'2'}, uint32_t{'3'},
                                                              uint32_t{'4'})),
                         RaceCaseName);
INSTANTIATE_TEST_SUITE_P(FullTextures, RacePickingFrameTest,
                         ::testing::Combine(::testing::Values("DD8_3D+HighTextures"), ::testing::Values(uint32_t{'1'})),
                         RaceCaseName);

std::string CaseName(const ::testing::TestParamInfo<std::tuple<const char*, float>>& info) {
  const std::string display = std::string(std::get<0>(info.param)) == "DD8_3D" ? "Software3D" : "Surfaces2D";
  return display + "Zoom" + std::to_string(static_cast<int32_t>(std::get<1>(info.param) * 100.0f));
}

// The 2D display knows only the zooms 0.5 and 1.
const auto kDisplaysAndZooms =
    ::testing::Values(std::make_tuple("DIRECTDRAW_2D", 0.5f), std::make_tuple("DIRECTDRAW_2D", 1.0f),
                      std::make_tuple("DD8_3D", 0.5f), std::make_tuple("DD8_3D", 1.0f), std::make_tuple("DD8_3D", 2.0f));
INSTANTIATE_TEST_SUITE_P(Displays, UnitPickingFrameTest, kDisplaysAndZooms, CaseName);
INSTANTIATE_TEST_SUITE_P(Displays, DeploySquarePickingFrameTest, kDisplaysAndZooms, CaseName);



}  // namespace
