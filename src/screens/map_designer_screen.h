// The map designer's screen: it shows the map being edited and turns keys
// and clicks into edits. Terrain is painted tile by tile, filled by boxes
// (with one tile or random variants of it), and boxes of objects are moved;
// the deployment boxes of each side, the vision areas, the computer's points
// and its movement node graph are marked on the map. The map and its files
// belong to the designer mode; the screen keeps only the editing state.
//
// Tools, chosen by held keys ("F" box fill, "R" random fill, "C" box move,
// "D" deployment boxes) or by keys that stay chosen ("N" the node tools in
// turn, "V" and "X" the vision areas, "P" the point kinds, "Y" route preview,
// "space" back to painting); the mouse then works the current tool on the map.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/vector3.h"
#include "screens/map_view_screen.h"

class TGameData;
class TLight;
class TMap;
class TMapDesignerMode;
class TTerrainObject;
class TTerrainType;
class TWorld;

// The terrain types offered for placement: those of one type word but the
// opening, open and closing door states (a door is laid closed), by their
// place in the game data's table.
class TPlacementPalette {
 public:
  TPlacementPalette(const TGameData& gameData, const std::string& typeWord);

  int32_t Count() const { return static_cast<int32_t>(indices_.size()); }
  // The table index of the n-th tile; -1 outside the palette.
  int32_t TableIndexAt(int32_t n) const;
  // The palette place of the table index; -1 when it is not offered.
  int32_t PlaceOf(int32_t tableIndex) const;
  // The table index `delta` places from the tile of `tableIndex`, held to
  // the palette's ends; a tile that is not offered steps from the first.
  // -1 for an empty palette.
  int32_t Step(int32_t tableIndex, int32_t delta) const;

 private:
  std::vector<int32_t> indices_;
};

class TMapDesignerScreen : public TMapViewScreen {
 public:
  static constexpr std::string_view kTypeName = "TMapDesignerScreen";
  static const char* const kScreenName;

  enum ETool : int32_t {
    kPaint = 0,
    kBoxFill = 1,
    kBoxMove = 2,
    kDeployBox = 3,
    kDeployBoxDrag = 4,
    kRandomFill = 5,
    kAddNode = 6,
    kRemoveNode = 7,
    kLinkNodes = 8,
    kQueueNodes = 9,
    kRoutePreview = 10,
    kRemoveArea = 11,
    kAddArea = 12,
    kPoints = 13,
  };
  static constexpr int32_t kToolCount = 14;
  // The placement tile steps this many places for "Q", "A" and the wheel.
  static constexpr int32_t kTileStep = 4;
  static constexpr float kSamePoint = 0.0001f;

  TMapDesignerScreen();
  ~TMapDesignerScreen() override;

  std::string_view GetTypeName() const override { return kTypeName; }
  // The first tile of the placement type is chosen when none is.
  void OnShown() override;
  void Draw() override;
  void Update() override;
  void HandleKeys() override;
  void Think() override;

  // --- commands ------------------------------------------------------------
  // "X = " x ", Y = " y of the cursor, truncated to whole numbers; empty
  // while the pointer is over the strips or beyond the map's edge.
  std::string GetPosition();
  // The n-th placement tile's visual reference ("name|Terrain"); "Null"
  // without terrain types or outside the palette.
  std::string SelectedTile(int32_t n);
  // The n-th placement tile becomes the one placed; a place outside the
  // palette changes nothing. 0.
  int32_t SetPlacementTile(int32_t n);
  // Tiles of the type word are offered; the first of them is placed. 0.
  int32_t SetPlacementType(const std::string& word);
  bool GetPlacementType(const std::string& word);

  // --- state, for the interface and tests -------------------------------------
  int32_t GetTool() const { return tool_; }
  void SetTool(int32_t tool);
  int32_t GetPlacementIndex() const { return placementIndex_; }
  const std::string& GetPlacementTypeWord() const { return placementType_; }
  const TTerrainObject* GetPreview() const { return preview_.get(); }
  int32_t GetCurrentSide() const { return currentSide_; }
  bool IsLightingOn() const { return lightingOn_; }
  const TVector3* GetDragStart() const { return dragStart_.get(); }
  bool HasBoxSelection() const { return boxSelected_; }
  std::size_t CollectedCount() const { return collected_.size(); }
  int32_t GetPointKind() const { return pointKind_; }
  // The name of the current tool and of the placement tile (with its place
  // in the tile list, "name (3/20)"), as the tool strip shows them.
  std::string ToolText() const;
  std::string TileText() const;
  // The side whose deployment boxes "D" draws, as "T" chose it, with the
  // colour its boxes are drawn in.
  std::string SideText() const;

  // The map's objects of the tile's kind at the point (within 0.0001) are
  // replaced by one of the tile.
  static void PlaceTile(TWorld& world, const TTerrainType& type, const TVector3& point);
  // Where a tile of the type stands for a cell point: walls on its corner.
  static TVector3 TilePoint(const TTerrainType& type, const TVector3& cellPoint);
  // The digit of the name ("0" to "3", the last of them) that random fill
  // varies; npos when the name has none.
  static std::size_t VariantDigit(const std::string& name);
  // The types whose names are the name with that digit made "0" to "3", in
  // that order; the name alone when it has no such digit.
  static std::vector<const TTerrainType*> Variants(const TGameData& gameData, const std::string& name);

 private:
  // An object taken by the box move tool: found again on the map by its
  // type and place before it is moved, so that nothing is kept of the
  // map's own objects.
  struct TCollected {
    std::string typeName;
    TVector3 position;
    TVector3 offset;
  };

  // False once the designer mode the screen was made in has gone; what the
  // screen kept of it is dropped then.
  bool HoldsOwnMode();
  static TMapDesignerMode* Mode();
  static TWorld* ShownWorld();
  const TTerrainType* PlacementType() const;
  void RebuildPreview();
  void StepPlacementTile(int32_t delta);
  void DropBox();
  // The tool without the box under way (and, but for box move, without the
  // collected objects).
  void ChangeTool(int32_t tool);
  void SelectHeldTool(const char* key, int32_t tool);
  static bool IsHeldTool(int32_t tool);
  void HandleToolKeys();
  void HandleMarkKeys();
  void PickTileUnderMouse();
  // Whether the placement tile is drawn at the pointer: only where a click
  // of a tool that lays tiles would edit the map, and not over the cell the
  // last paint changed while the pointer still rests there, where it would
  // hide the change.
  bool ShowsPreview();

  // The tools (map_designer_tools.cpp).
  void RunTool(const TVector3& point, int32_t event);
  void Paint();
  // Paints the placement tile at the cursor's cell, or erases there.
  void PaintAt(TVector3 point, bool erase);
  void BoxFill(const TVector3& point, int32_t event, bool random);
  void FillBox(TWorld& world, const TVector3& a, const TVector3& b, bool random);
  void BoxMove(const TVector3& point, int32_t event);
  void CollectBox(TWorld& world, const TVector3& a, const TVector3& b);
  void PlaceCollected(TWorld& world, const TVector3& point);

  // The marks of the mode (map_designer_marks.cpp).
  void DeployBox(const TVector3& point, int32_t event);
  void FinishDeployBox(const TVector3& point, int32_t event);
  void NodeTool(const TVector3& point, int32_t event);
  void RoutePreview(const TVector3& point, int32_t event);
  void AreaTool(const TVector3& point, int32_t event);
  void PointTool(const TVector3& point, int32_t event);
  void DrawMarks();
  void DrawDraggedBox();

  int32_t placementIndex_ = -1;
  std::unique_ptr<TTerrainObject> preview_;
  int32_t tool_ = kPaint;
  // The tool that the held keys' tools took over from: a released key gives
  // it back, so that a box filled on the way does not lose the node or
  // area tool the designer was working with.
  int32_t heldFrom_ = kPaint;
  std::unique_ptr<TVector3> dragStart_;
  std::unique_ptr<TVector3> dragEnd_;
  bool boxSelected_ = false;
  std::vector<TCollected> collected_;
  bool lightingOn_ = false;
  std::unique_ptr<TLight> light_;
  TVector3 cursorPoint_;
  // The cell the last paint or erase changed, until the pointer leaves it.
  std::optional<TVector3> changedCell_;
  int32_t currentSide_ = 0;
  std::string placementType_ = "ground";
  int32_t searchStart_ = 0;
  // The point kind the point tool places (the mode's order).
  int32_t pointKind_ = 0;
  uint64_t modeSerial_ = 0;
};
