// Mode 3: the map designer. A map is made at a chosen size and terrain set,
// or an existing one opened, in the world of the mode's own battle session;
// the two sides' deployment boxes, the map's areas, its points and its
// movement node graph are edited beside it, and the whole set is saved as the
// files named after the map in the map folder: ".map" (the grid), ".ara" (the
// deployment boxes), ".pts" (the points), ".vsn" (the areas) and ".nde" (the
// node graph). The "Map Designer" screen turns clicks into calls of this
// mode; the start screen's fields reach it through the named commands.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/vector3.h"
#include "display/interface_visual.h"
#include "session/game_mode.h"

class TAreaList;
class TBattleSession;
class TBoundingBox;
class TDataStream;
class TDesignerNodeGraph;
class TVisual;

class TMapDesignerMode : public TGameMode {
 public:
  // The sizes a new map may take, in tiles on either axis.
  static constexpr int32_t kMinDimension = 30;
  static constexpr int32_t kMaxDimension = 60;
  static constexpr const char* kDefaultMapName = "default";
  static constexpr const char* kDefaultTerrainSet = "city";
  // A box already held by another within this margin is not added again.
  static constexpr float kContainMargin = 0.001f;
  // Streams from this version on hold all four point kinds; older ones the
  // first two.
  static constexpr float kFourKindsAbove = 2.2199f;
  static constexpr int32_t kOldPointKindCount = 2;

  // The point kinds, in the order of the ".pts" file; each is shown by the
  // "Interface" visual of its name.
  enum EPointKind : int32_t { kHotPoint = 0, kHQPoint, kLargeHotPoint, kMovementPoint, kPointKindCount };
  static constexpr std::array<const char*, kPointKindCount> kPointKindNames = {"HotPoint", "HQPoint",
                                                                               "LargeHotPoint", "MovementPoint"};

  TMapDesignerMode();
  ~TMapDesignerMode() override;

  // The name of the colour the side's deployment boxes are drawn in, in the
  // player's language.
  static std::string SideColourText(int32_t side);

  // --- the mode -------------------------------------------------------------------
  void Update() override;
  void Enter() override;
  int GetModeNumber() const override { return kMapDesignerMode; }
  TBattleSession* GetSession() const override { return session_.get(); }
  TBattleSession& GetDesignerSession() const { return *session_; }

  // --- the start screen's commands -----------------------------------------------------
  // Only a plain name is taken (no folder separators, no ".."): the name
  // becomes part of the paths of the map's files. False (the name kept) for
  // any other.
  bool SetDesignerName(const std::string& text);
  // The longest name a map may have: its files' names stay well within what
  // file systems take, and the set-up screen's list can show it.
  static constexpr std::size_t kMaxNameLength = 40;
  // The reference of the text that says why a map may not bear the name;
  // empty when it may.
  static std::string NameProblem(const std::string& name);
  // The name a typed text gives a map: without the spaces at its ends, which
  // the file's name would keep but a hot-seat game's set-up would lose.
  static std::string NameOf(const std::string& typed);
  const std::string& GetDesignerName() const { return mapName_; }
  // The text read as a number and truncated; taken only within 30 to 60.
  // Any other is refused in the start screen's messages with the range; the
  // field goes on showing the size taken before, the one "Create Map" uses.
  bool SetXDimension(const std::string& text);
  std::string GetXDimension() const;
  bool SetYDimension(const std::string& text);
  std::string GetYDimension() const;
  // Why the sizes typed make no map yet (the first refused, with the range);
  // empty when both were taken, or once "Create Map" has told the refusal.
  std::string SizeProblem() const;
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  void SetTerrainType(const std::string& text) { terrainType_ = text; }
  const std::string& GetTerrainType() const { return terrainType_; }
  // Opens the map of the name when its ".map" file exists, else makes a new
  // one of the set size filled with the set's terrain type 1. False, with a
  // message, when the map could not be opened or made (a damaged ".map", a
  // terrain set of fewer than two types).
  bool CreateMap();
  // Writes the map's files; ".pts", ".vsn" and ".nde" only when they have
  // something to hold (an old one is removed when they have not; ".nde" is
  // left alone unless the graph was opened). False, with a message, when a
  // file was not written.
  bool SaveMap();
  // The start screen's "Create": the name as the player typed it is
  // checked first, and a name that cannot be a map's is refused on the
  // screen with the reason; the designer's screen follows once the map is
  // open. A map whose files only partly read is opened with what read, and
  // the player is told.
  bool OpenTypedMap();
  // The strip's "Save": asks before replacing the files of a map that this
  // designer did not open or save, then tells the player how the save went;
  // with afterSaved, a save that went runs it instead of telling.
  void SaveFromScreen(const std::function<void()>& afterSaved = nullptr);

  // --- leaving ---------------------------------------------------------------------------
  // Whether the map and its marks differ from what they were when the map
  // was opened, made or last saved.
  bool HasUnsavedWork();
  // The strip's "Main Menu" (askWhenSaved false) and Escape (true): with
  // unsaved work the player chooses to save and leave, to leave without
  // saving, or to stay; without, Escape still asks and the button leaves.
  // Nothing while a question is on show.
  void LeaveFromScreen(bool askWhenSaved);

  // --- files ---------------------------------------------------------------------------
  // The map folder path of one of the map's files: folder + name + extension.
  std::string MapFilePath(const std::string& extension) const;
  // Opens every file of the map of the name; false when the ".map" file does
  // not load or another file is damaged (what did load stays).
  bool LoadMapSet(const std::string& name);
  // The files' bodies, as they are written and read.
  void WritePointLists(TDataStream& stream) const;
  bool ReadPointLists(TDataStream& stream);
  void WritePoints(TDataStream& stream) const;
  bool ReadPoints(TDataStream& stream);
  bool LoadPointLists(const std::string& fileName);
  bool LoadPoints(const std::string& fileName);
  bool LoadAreas(const std::string& fileName);

  // --- deployment boxes ------------------------------------------------------------------
  // One list per side; side 0 drawn in blue, side 1 in green.
  int32_t CountPointLists() const { return static_cast<int32_t>(pointLists_.size()); }
  // Null for a side outside the lists.
  TAreaList* GetPointList(int32_t side) const;
  // Both sides of a battle have a deployment box to place their force in.
  bool EverySideHasABox() const;
  // A new box of the side between the corners, with its squares laid; null
  // when a box of any side already holds it, or for a side outside the lists.
  TBoundingBox* AddPoint(int32_t side, const TVector3& a, const TVector3& b);
  // Lays the side's deployment squares over the box, one per whole step.
  void PlaceBox(int32_t side, const TBoundingBox& box);
  // Deletes the box from the list that holds it and lays the squares of the
  // boxes that stay again.
  void RemovePoint(const TBoundingBox* box);
  // Removes, for each side, the first box that holds the position.
  void RemovePointAt(const TVector3& position);
  // Deletes every box and square; the lists are made again empty.
  void ClearPointLists();

  // --- map areas ------------------------------------------------------------------------
  TAreaList* GetAreaList() const { return areas_.get(); }
  TBoundingBox* AddArea(const TVector3& a, const TVector3& b);
  void RemoveAreaAt(const TVector3& position);
  void RemoveArea(const TBoundingBox* box);

  // --- points ---------------------------------------------------------------------------
  int32_t CountMapPoints(int32_t kind) const;
  // Null for a kind or index outside the lists.
  const TVector3* GetMapPoint(int32_t kind, int32_t index) const;
  TVisual* GetMapPointVisual(int32_t kind, int32_t index) const;
  // Adds a point of the kind with its visual; false for a kind outside the
  // four or a point of that kind already there.
  bool AddMapPoint(int32_t kind, const TVector3& position);
  // Removes the point of the kind at the position (within the same tile);
  // false when none is there.
  bool RemoveMapPointAt(int32_t kind, const TVector3& position);
  void ClearMapPoints();

  // --- the movement node graph -----------------------------------------------------------
  // The graph, loaded from the map's ".nde" on first use; null when this
  // program has no graph to offer.
  TDesignerNodeGraph* GetNodeGraph();
  // Adds a node at the point unless one is there; its index, or -1.
  int32_t AddNodeAt(const TVector3& point);
  // Removes the node at the point with its links; false when none is there.
  bool RemoveNodeAt(const TVector3& point);
  // The first call picks the node at the point as the link's start; the next
  // links it with the node at that point both ways and queues both for their
  // costs. True when a link was made. A point without a node drops the start.
  bool LinkNodeAt(const TVector3& point);
  bool HasLinkStart() const { return linkStart_ >= 0; }
  // Queues the nodes near the point and works out the costs of a few queued
  // nodes in the map as it stands.
  void ComputeNodeCostsAt(const TVector3& point);
  // The designer's route preview between two clicked points, as a Grunt
  // would walk it; true when a route was found and marked.
  bool TryRoutePoint(const TVector3& point);
  // Draws the graph's markers, links and the route preview.
  void RefreshNodeVisuals();

 private:
  // A point owns its position, which its visual follows: the visual goes
  // first.
  struct TMapPoint {
    std::unique_ptr<TVector3> position;
    TInterfaceVisualPtr visual;
  };

  // The interface texts naming the two sizes.
  static constexpr const char* kWidthLabel = "@692";
  static constexpr const char* kHeightLabel = "@693";
  // Both sizes refused, named together.
  static constexpr const char* kBothSizesRefusedText = "@3022";
  bool TakeDimension(const std::string& text, const char* axis, int32_t& value, std::optional<std::string>& refused);
  static std::string DimensionRangeText(const char* axis, const std::string& typed);
  // The text with the sizes a map takes in place of "%min" and "%max".
  static std::string RangeFilledIn(const std::string& text);
  // The sizes the fields show, which the next "Create Map" makes.
  std::string SizeShownText() const;
  void CreatePointLists();
  // Adds empty lists until every side has one, and colours each by its side.
  void PadPointLists();
  void AppendMapPoint(int32_t kind, const TVector3& position);
  // Reads the map's ".nde" into a new graph; false when the file is there but
  // does not read.
  bool OpenNodeGraph();
  // Deletes every deploy square of the world and lays those of every box.
  void RebuildDeployTiles();
  void ResetAreas();
  bool ContainedInAny(const std::vector<const TAreaList*>& lists, const TBoundingBox& box) const;
  bool MakeNewMap();
  // Reads the file with the reader when it exists; a file that does not
  // load or read is reported under the name of what it holds.
  bool ReadFile(const std::string& fileName, const std::string& what, const std::function<bool(TDataStream&)>& read);
  void Report(const std::string& problem) const;
  // A message to the player with an "OK" to close it.
  void Tell(const std::string& text) const;
  void SaveAndTell(const std::function<void()>& afterSaved);
  // What a save would write of the grid, the boxes, the points and the
  // areas, and of the node graph (nothing while it is not opened).
  std::string MarksFingerprint() const;
  std::string GraphFingerprint() const;
  // The map as it stands is the one its files hold.
  void RememberSavedState();
  // Whether the map's file of the extension stands and goes with a save
  // that empties it (one that did not read stays).
  bool IsEmptiedFile(const std::string& extension) const;

  std::vector<std::unique_ptr<TAreaList>> pointLists_;
  std::unique_ptr<TBattleSession> session_;
  std::string mapName_ = kDefaultMapName;
  // The start screen's name field as the player left it, taken or not.
  std::string typedName_;
  // The map's files on disk are the ones this designer opened or saved.
  bool filesAreOwn_ = false;
  // A map stands in the designer: made, or its ".map" read.
  bool mapLoaded_ = false;
  // What the last reported problem said, for the player's message.
  mutable std::string lastProblem_;
  // What the player is told once the designer's screen is up: the parts of
  // an opened map that could not be read.
  std::string pendingNotice_;
  int32_t width_ = 50;
  int32_t height_ = 50;
  // The sizes as last typed, while they lie outside the range.
  std::optional<std::string> refusedWidth_;
  std::optional<std::string> refusedHeight_;
  std::string terrainType_ = kDefaultTerrainSet;
  std::array<std::vector<std::unique_ptr<TMapPoint>>, kPointKindCount> points_;
  std::unique_ptr<TDesignerNodeGraph> nodeGraph_;
  bool nodeGraphAsked_ = false;
  std::unique_ptr<TAreaList> areas_;
  // The files of the opened map that were there but did not read.
  std::set<std::string> unreadFiles_;
  int32_t linkStart_ = -1;
  // The fingerprints of the state the files hold.
  std::string savedMarks_;
  std::string savedGraph_;
};
