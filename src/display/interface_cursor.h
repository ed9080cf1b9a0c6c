// The map cursor: two visuals that follow the mouse over the map. The top
// one marks the square under the mouse, the grid point nearest to the ground
// point under it at half map units (whole units for the map designer); the
// bottom one marks the foot of what stands under the mouse. The battle
// session that shows the map owns it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/vector3.h"
#include "display/interface_visual.h"

class TInterfaceCursor {
 public:
  static constexpr const char* kTopVisual = "Cursor Top";
  static constexpr const char* kBottomVisual = "Cursor Bottom";
  // Draw parameters: the top cursor over the map's objects, the bottom one
  // on the floor.
  static constexpr float kTopDepth = 1.0f;
  static constexpr float kBottomDepth = -5000.0f;

  // Builds both visuals from the map view's "Interface" definitions, unlit,
  // started at the system clock's time; without a map view neither exists.
  TInterfaceCursor();
  ~TInterfaceCursor();
  TInterfaceCursor(const TInterfaceCursor&) = delete;
  TInterfaceCursor& operator=(const TInterfaceCursor&) = delete;

  // The top position from the mouse's map point and the camera; returns it.
  TVector3 UpdateTop();
  // The bottom position from the mouse's map point and the camera; returns it.
  // A standing figure is drawn upwards from its foot, so the pointer over
  // its head lies over ground far behind the figure: the bottom is the foot
  // of the front-most picture drawn under the pointer; without one, the
  // ground point under the pointer.
  TVector3 UpdateBottom();
  // The foot of what may be picked whose picture, as the map view drew it
  // last, is the front-most one over the view pixel; nothing when no such
  // picture is there. Without a pick nothing is found.
  using TPicturePick = std::function<std::optional<TVector3>(int32_t x, int32_t y)>;
  void SetPicturePick(TPicturePick pick) { picturePick_ = std::move(pick); }
  // Off, only the ground point itself is tried: for a player who aims at map
  // points rather than at what is drawn.
  void SetPictureAim(bool on) { pictureAim_ = on; }
  // For the screens that act on whole squares (landing units, painting
  // tiles): the top position on the middle of the map square under the
  // mouse, and the bottom outline on that square, so that the outline shows
  // the square a click acts on; returns the square's middle.
  TVector3 UpdateSquare();
  // The top position, then both visuals advanced to the clock's time.
  void Update();
  void SetVisible(bool visible);
  // The system clock's time (in seconds) of the next step of a shown
  // visual's animation after `now`: the top marker's next picture;
  // infinity when neither is shown or animated.
  double NextStepTime(double now) const;

  // The look of the top visual: 0 neutral, 1 over something the player may
  // use (its own objects, a terrain object with an action), 2 over anything
  // else.
  void SetSetting(int32_t setting);
  int32_t GetSetting() const { return setting_; }

  void SetWholeUnits(bool whole) { wholeUnits_ = whole; }
  bool GetWholeUnits() const { return wholeUnits_; }
  const TVector3& GetTopPosition() const { return *topPosition_; }
  const TVector3& GetBottomPosition() const { return *bottomPosition_; }
  TVisual* GetTopVisual() const { return top_.get(); }
  TVisual* GetBottomVisual() const { return bottom_.get(); }

  // The snapped top position of a map point seen from the camera (z kept):
  // the nearest point of the half-unit (or whole-unit) grid.
  static TVector3 SnapTop(float worldX, float worldY, float z, const TVector3& camera, bool wholeUnits);

 private:
  // The positions come first so that they outlive the visuals that follow
  // them.
  std::unique_ptr<TVector3> topPosition_;
  std::unique_ptr<TVector3> bottomPosition_;
  TInterfaceVisualPtr top_;
  TInterfaceVisualPtr bottom_;
  bool wholeUnits_ = false;
  int32_t setting_ = 0;
  TPicturePick picturePick_;
  bool pictureAim_ = true;
};
