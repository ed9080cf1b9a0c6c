// The base of the screens that show the battle map: the map view draws
// under them, the camera stays over the map, scrolls from commands and from
// a middle-button drag and zooms through a list of zoom levels (commands and
// the wheel), and the game object under the mouse pulses in a colour that
// tells whether it is the player's own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/vector3.h"
#include "display/colour.h"
#include "screens/screen.h"

class TBattleSession;
class TConfigParser;
class TGameData;
class TGameObject;
class TInterfaceCursor;
class TObjectRef;
class TWorld;

// The zoom factors the screens step through, the standard one and the
// current one, and the world point that wheel zooming keeps in place.
class TZoomLevels {
 public:
  static constexpr const char* kFileName = "Configs\\Display.cfg";
  static constexpr const char* kSection = "Zoom";
  // More levels than any display needs: a file that lists more is cut there.
  static constexpr std::size_t kMaxLevels = 32;

  // The one level 1.0.
  TZoomLevels();
  // The 2D display's two zooms, else the levels of the file.
  static std::unique_ptr<TZoomLevels> ForDisplay(bool directDraw2D);

  // [0.5, 1.0], starting at 1.0.
  void SetTwoDimensional();
  // "level0", "level1" ... up to the first key missing (or not a positive
  // number), and "StandardLevel". A file without any usable level keeps the
  // one level 1.0; a standard index past the list is the last level. False
  // when "StandardLevel" is missing (both indices are then 0).
  bool Load(TConfigParser& config);

  // One level in or out, within the list; the standard level.
  void StepIn();
  void StepOut();
  void ToStandard() { currentIndex_ = standardIndex_; }
  // The level of the index, the last one for an index past the list.
  void ToLevel(std::size_t index) { currentIndex_ = std::min(index, levels_.size() - 1); }

  float Current() const { return levels_[currentIndex_]; }
  const std::vector<float>& Levels() const { return levels_; }
  std::size_t GetStandardIndex() const { return standardIndex_; }
  std::size_t GetCurrentIndex() const { return currentIndex_; }
  TVector3& ZoomPoint() { return zoomPoint_; }

 private:
  std::vector<float> levels_;
  std::size_t standardIndex_ = 0;
  std::size_t currentIndex_ = 0;
  TVector3 zoomPoint_;
};

class TMapViewScreen : public TScreen {
 public:
  static constexpr std::string_view kTypeName = "TMapViewScreen";

  // Cursor settings: neutral, over something of the player's (or a terrain
  // object that can be used), over anything else.
  static constexpr int32_t kCursorNeutral = 0;
  static constexpr int32_t kCursorOwn = 1;
  static constexpr int32_t kCursorOther = 2;

  // A map-view screen of the section of that name.
  explicit TMapViewScreen(const std::string& screenName);
  ~TMapViewScreen() override;

  std::string_view GetTypeName() const override { return kTypeName; }
  // A fresh hover reference in the shown battle's world; the camera is held
  // to the map.
  void OnShown() override;
  // The widgets, then the wheel's zoom about the cursor.
  void Update() override;
  // The widgets, then drag scrolling and the hover highlight.
  void Think() override;
  // The map cursor's next picture; while an object is hovered, the next
  // step of its highlight's pulse too.
  double NextStepTime(double now) const override;

  // --- commands ------------------------------------------------------------
  // "Up", "Down", "Left", "Right", "UpLeft", "UpRight", "DownLeft",
  // "DownRight"; any other name scrolls by nothing. 0.
  int32_t Scroll(const std::string& direction);
  void ZoomIn();
  void ZoomOut();
  void StandardZoom();

  // --- for the derived screens ------------------------------------------------
  static bool IsKeyReleased(const std::string& keyName);
  static bool IsKeyDown(const std::string& keyName);
  // The shown session's map cursor; null without one.
  static TInterfaceCursor* GetCursor();
  static TBattleSession* GetShownSession();
  // The rules of the shown session's battle; null without a session.
  static const TGameData* GetShownGameData();
  static void PlayInterfaceSound(const std::string& eventName);
  // The sum of the squared differences, without a root.
  static float SquaredDistance(const TVector3& a, const TVector3& b);
  // The unit at the point, else the nearer of the ammo dump and the egg that
  // cover it (a tie keeps the earlier candidate); null when none.
  static TGameObject* PickObjectAt(TWorld& world, const TVector3& point);
  // The object's highlight goes off and nothing is hovered.
  void ClearHover();
  void SetHovered(int32_t objectId);
  // The hovered object, null when none.
  TGameObject* GetHovered() const;
  const TColour& GetHighlightColour() const { return highlightColour_; }
  TZoomLevels& GetZoomLevels() { return *zoom_; }
  // The pulse of the highlight at the time in seconds: a triangle wave from
  // -1.0 to -0.5 and back, once a second.
  static float PulseAt(double seconds);
  // The pulse is drawn anew this often while nothing else moves: as often
  // as the map cursor changes its picture.
  static constexpr double kPulseStepSeconds = 1.0 / 6.0;

 protected:
  // For the screens of their own class, which end their constructors with
  // LoadOwnSection.
  TMapViewScreen(const std::string& screenName, TLoadLater);

 private:
  void Construct();
  // The map view's zoom becomes the current level, keeping the view centre.
  void ApplyZoom();
  // The level the player chose holds for the mode's next map screens.
  void KeepZoomChoice();
  void DragScroll();
  void UpdateHover();
  void HoldCameraToMap();

  std::unique_ptr<TObjectRef> hovered_;
  // The game mode whose battle the reference belongs to.
  uint64_t hoveredMode_ = 0;
  TColour highlightColour_;
  std::unique_ptr<TZoomLevels> zoom_;
};
