// The map designer's screens through the harness, driven as a player drives
// them: a map made on the start screen by typing into its fields, and on the
// designer's screen the mouse over a map cell (the view scrolled by the arrow
// keys until the cell is clear of the strips), clicks, holds, drags, the
// wheel and keys.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/mouse.h"
#include "display/map_view.h"
#include "platform/file_system.h"
#include "platform/sdl_keys.h"
#include "platform/window.h"
#include "screens/map_designer_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/map_designer_mode.h"
#include "sim/world.h"
#include "support/screen_harness.h"
#include "world/deploy_tile.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "world/terrain_type.h"

namespace designer_screens {

using Names = std::vector<std::string>;

inline TMapDesignerMode& Mode() {
  auto* mode = dynamic_cast<TMapDesignerMode*>(TGame::Instance()->GetCurrentMode());
  if (mode == nullptr) {
    ADD_FAILURE() << "the game is not in the designer";
    std::abort();
  }
  return *mode;
}

inline TWorld& World() { return Mode().GetDesignerSession().GetWorld(); }

// The names of the map's objects standing at the point, sorted.
inline Names NamesAt(float x, float y) {
  std::vector<TGameObject*> found;
  World().GetMap().CollectAt(found, static_cast<int32_t>(x), static_cast<int32_t>(y));
  Names names;
  for (const TGameObject* object : found) {
    const TVector3& at = object->Position();
    if (std::fabs(at.x - x) < 0.0001f && std::fabs(at.y - y) < 0.0001f) {
      names.push_back(static_cast<const TTerrainObject*>(object)->GetTypeName());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The bytes of a file the designer wrote; empty when it is missing.
inline std::string FileBytes(const std::string& path) {
  std::ifstream in(platform::ResolvePath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The designer started from the command line on the shipped interface and
// visuals, in the program's own window on the display type given.
inline testing_screens::HarnessSetup ShippedLook(const char* displayType) {
  const auto shipped = [](const std::string& relative) {
    std::ifstream in(std::filesystem::path(DVX_DATA_DIR) / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  testing_screens::HarnessSetup setup;
  setup.interfaceText = shipped("Configs/Interface.cfg");
  setup.commandText = shipped("Configs/Command.cfg");
  setup.harnessPictures = false;
  setup.userSettings +=
      std::string("  WindowWidth = 1024\n  WindowHeight = 768\n  DisplayType = ") + displayType + "\n";
  setup.arguments = {"designer"};
  return setup;
}

// The deployment squares of the side that stand.
inline int32_t DeployTilesOf(int32_t owner) {
  int32_t count = 0;
  const TObjectList& tiles = World().GetDeployTiles();
  for (int32_t i = 0; i < tiles.Count(); ++i) {
    const auto* tile = static_cast<const DeployTile*>(tiles.At(i));
    if (tile->GetOwner() == owner && !tile->IsRemoved()) ++count;
  }
  return count;
}

class TDesignerDriver {
 public:
  explicit TDesignerDriver(const testing_screens::HarnessSetup& setup) : harness_(setup) {}
  virtual ~TDesignerDriver() = default;

  // The designer's start screen, reached from the home screen by its button.
  void OpenStartScreen() {
    harness_.Frame();
    ASSERT_EQ(harness_.ScreenName(), "Intro Screen");
    // The front end's buttons stand closer than the harness's pictures are
    // tall: the button is clicked below the one above it.
    const TWidget* button = harness_.Screen().FindByName("StartMapDesigner");
    ASSERT_NE(button, nullptr);
    const TVector3& at = button->ScreenPosition();
    harness_.Click(static_cast<int32_t>(at.x) + 2, static_cast<int32_t>(at.y) + 12);
    harness_.Frame(2);
    ASSERT_EQ(harness_.ScreenName(), "Map Designer Start");
  }

  // On the start screen: the name, the size and the terrain set typed in,
  // then "CreateMap"; the designer's screen stands when it returns.
  void CreateMap(const std::string& name, int32_t size, const std::string& terrainSet) {
    ASSERT_EQ(harness_.ScreenName(), "Map Designer Start");
    ReplaceField("DesignerName", name);
    ReplaceField("XDimension", std::to_string(size));
    ReplaceField("YDimension", std::to_string(size));
    ReplaceField("TerrainType", terrainSet);
    ASSERT_TRUE(harness_.ClickElement("CreateMap"));
    harness_.Frame(2);
    ASSERT_EQ(harness_.ScreenName(), "Map Designer");
    screen_ = dynamic_cast<TMapDesignerScreen*>(&harness_.Screen());
    ASSERT_NE(screen_, nullptr);
  }

  void ReplaceField(const std::string& name, const std::string& text) {
    ASSERT_TRUE(harness_.ClickElement(name));
    for (int i = 0; i < 12; ++i) {
      harness_.Press(platform::VK_BACK);
      harness_.Press(platform::VK_DELETE);
    }
    harness_.Type(text);
    harness_.Press(platform::VK_TAB);
  }

  // The mouse over the middle of the cell (its whole-numbered point), where
  // the cursor takes the cell; the arrow keys first scroll the cell clear of
  // the screen's strips, and `margin` pixels further in when a test needs
  // room around the point.
  void MoveTo(float x, float y, int32_t margin = 0) {
    const TVector3 point(x, y, 0.0f);
    const int32_t width = TMapView::Instance()->GetScreenWidth();
    const int32_t height = TMapView::Instance()->GetScreenHeight();
    for (int i = 0; i < 400; ++i) {
      const auto [px, py] = testing_screens::ScreenHarness::DisplayPointOf(point);
      uint32_t key = 0;
      if (py > height - 80 - margin) {
        key = platform::VK_DOWN;
      } else if (py < 100 + margin) {
        key = platform::VK_UP;
      } else if (px > width - 40 - margin) {
        key = platform::VK_RIGHT;
      } else if (px < 40 + margin) {
        key = platform::VK_LEFT;
      }
      if (key == 0) break;
      harness_.Press(key);
      harness_.Frame();
    }
    harness_.MoveMouseToWorld(point);
  }
  void ClickAt(float x, float y, int32_t margin = 0) {
    MoveTo(x, y, margin);
    harness_.Frame();
    harness_.Click(Mouse().first, Mouse().second);
    harness_.Frame();
  }
  void RightClickAt(float x, float y) {
    MoveTo(x, y);
    harness_.Frame();
    harness_.RightClick();
    harness_.Frame();
  }
  // A press, a frame with the button held and a release.
  void HoldAt(float x, float y, bool left = true) {
    MoveTo(x, y);
    harness_.Frame();
    const auto [px, py] = Mouse();
    harness_.Send(left ? platform::WM_LBUTTONDOWN : platform::WM_RBUTTONDOWN, 0, platform::MakeLParam(px, py));
    harness_.Frame();
    harness_.Send(left ? platform::WM_LBUTTONUP : platform::WM_RBUTTONUP, 0, platform::MakeLParam(px, py));
    harness_.Frame();
  }
  // Pressed over one cell, released over another.
  void HoldDrag(float x1, float y1, float x2, float y2) {
    MoveTo(x1, y1);
    harness_.Frame();
    harness_.Send(platform::WM_LBUTTONDOWN, 0, platform::MakeLParam(Mouse().first, Mouse().second));
    harness_.Frame();
    MoveTo(x2, y2);
    harness_.Frame();
    harness_.Send(platform::WM_LBUTTONUP, 0, platform::MakeLParam(Mouse().first, Mouse().second));
    harness_.Frame();
  }
  // Two clicks with the key held, for the tools of the held keys.
  void HeldClicks(char key, float x1, float y1, float x2, float y2) {
    harness_.KeyDown(static_cast<uint32_t>(key));
    ClickAt(x1, y1);
    ClickAt(x2, y2);
    harness_.KeyUp(static_cast<uint32_t>(key));
  }
  // Both sides' deployment boxes where the scripted battle deploys, drawn
  // with "D" held, "T" between them; the second side stays chosen.
  void DrawBothSidesBoxes() {
    harness_.KeyDown('D');
    HoldDrag(2, 15, 10, 19);
    harness_.KeyUp('D');
    Key('T');
    harness_.KeyDown('D');
    HoldDrag(2, 29, 10, 33);
    harness_.KeyUp('D');
  }
  void Wheel(int32_t notches) {
    const auto [px, py] = Mouse();
    harness_.Send(platform::WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<uint16_t>(notches * 120)) << 16,
                  platform::MakeLParam(px, py));
    harness_.Frame();
  }
  std::pair<int32_t, int32_t> Mouse() const { return {GetMouse()->GetX(), GetMouse()->GetY()}; }
  void Key(char key) {
    harness_.Press(static_cast<uint32_t>(key));
    harness_.Frame();
  }
  // Chooses tiles of the type word with the strip's button.
  void ChooseTiles(const std::string& element) {
    ASSERT_TRUE(harness_.ClickElement(element));
    harness_.Frame();
  }
  // The placement tile's name; "none" without one.
  std::string Tile() const {
    const TTerrainType* type = World().GetGameData().GetTerrainType(screen_->GetPlacementIndex());
    return type != nullptr ? type->GetName() : "none";
  }
  // The placement tile as the strip names it, in the language chosen.
  std::string ShownTile() const {
    const TTerrainType* type = World().GetGameData().GetTerrainType(screen_->GetPlacementIndex());
    return type != nullptr ? type->GetShownName() : "none";
  }

  testing_screens::ScreenHarness harness_;
  TMapDesignerScreen* screen_ = nullptr;
};

}  // namespace designer_screens
