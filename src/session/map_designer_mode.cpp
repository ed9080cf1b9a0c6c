// The designer's frame, its start screen's values, a new or opened map, and
// the deployment boxes and areas drawn over it.
#include "session/map_designer_mode.h"
#include "session/map_file_set.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "app/files.h"
#include "app/log.h"
#include "app/message_stream.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "display/bounding_box.h"
#include "display/colour.h"
#include "display/interface_cursor.h"
#include "display/map_view.h"
#include "session/battle_session.h"
#include "session/designer_node_graph.h"
#include "session/game.h"
#include "session/screen_host.h"
#include "session/turn_files.h"
#include "sim/clock.h"
#include "sim/world.h"
#include "sim/world_events.h"
#include "world/deploy_tile.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/sides.h"
#include "world/terrain_object.h"

namespace {

std::unique_ptr<TColour> Colour(float r, float g, float b) { return std::make_unique<TColour>(r, g, b, 1.0f); }

// The colour of a side's deployment boxes: the first side blue, every other
// green (the colours' names say the same).
bool IsBlueSide(int32_t side) { return side == 0; }

std::unique_ptr<TColour> SideColour(int32_t side) {
  return IsBlueSide(side) ? Colour(0.0f, 0.0f, 1.0f) : Colour(0.0f, 1.0f, 0.0f);
}

// A dimension as the start screen's field gives it: read as a number and
// truncated; 0 when it is no number or outside the sizes a map may take.
int32_t DimensionOf(const std::string& text) {
  const double value = std::trunc(StringToFloat(text));
  if (!std::isfinite(value) || value < TMapDesignerMode::kMinDimension || value > TMapDesignerMode::kMaxDimension) {
    return 0;
  }
  return static_cast<int32_t>(value);
}

std::string InterfaceText(const std::string& reference) {
  TStringTable* table = GetStringTable();
  table->EnsureSection("Interface");
  return table->TranslateIn("Interface", reference);
}

}  // namespace

std::string TMapDesignerMode::SideColourText(int32_t side) {
  return InterfaceText(IsBlueSide(side) ? "@2978" : "@2979");
}

TMapDesignerMode::TMapDesignerMode() : session_(std::make_unique<TBattleSession>(0)) {
  ResetAreas();
  CreatePointLists();
}

TMapDesignerMode::~TMapDesignerMode() {
  // The points' visuals and the graph's go before the session's map view
  // objects; the squares go with the session's world.
  ClearMapPoints();
  nodeGraph_.reset();
}

// --- the mode ---------------------------------------------------------------------------

void TMapDesignerMode::Enter() {
  session_->GetWorld().SetTerrainSet(terrainType_);
  if (TMapView::Exists()) TMapView::Instance()->SetLighting(false);
  TGame::Instance()->RequestScreen("Map Designer Start");
  // The designer places whole tiles: the cursor snaps to them.
  if (TInterfaceCursor* cursor = session_->GetCursor()) cursor->SetWholeUnits(true);
}

void TMapDesignerMode::Update() {
  Render();
  TClockRegistry::Instance()->AdvanceAll();
  TScreenHost* host = GetScreenHost();
  if (host != nullptr) host->Think();
  if (host != nullptr && !pendingNotice_.empty() && host->GetScreenName() == "Map Designer") {
    const std::string notice = pendingNotice_;
    pendingNotice_.clear();
    Tell(notice);
  }
  // The world's objects animate; no turn is ever computed here.
  session_->Tick();
}

// --- the start screen's values ----------------------------------------------------------

namespace {

// The bytes the game's character set leaves without a letter: no font
// draws them, and no desktop file name could be made of them.
bool IsDrawnLetter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte == 0x7F) return false;
  for (const unsigned char unused : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    if (byte == unused) return false;
  }
  return true;
}

// A hot-seat game names its map in a set-up text, whose reader takes "#"
// for a comment and "[" or "]" for a section.
bool HoldsSetUpMark(const std::string& name) { return name.find_first_of("#[]") != std::string::npos; }

}  // namespace

std::string TMapDesignerMode::NameProblem(const std::string& name) {
  if (name.empty()) return "@1751";
  if (!IsPlainName(name)) return "@1752";
  if (name.size() > kMaxNameLength) return "@1753";
  if (!std::all_of(name.begin(), name.end(), IsDrawnLetter)) return "@1761";
  if (HoldsSetUpMark(name)) return "@1762";
  // Maps so named are the lessons' own, never offered for a game.
  if (ContainsText(LowerCase(name), "tutorial")) return "@1763";
  return std::string();
}

std::string TMapDesignerMode::NameOf(const std::string& typed) { return TrimText(typed); }

bool TMapDesignerMode::SetDesignerName(const std::string& text) {
  typedName_ = NameOf(text);
  if (!NameProblem(typedName_).empty()) {
    WriteLog("Map name \"" + text + "\" refused: only a plain file name may name a map\n");
    return false;
  }
  mapName_ = typedName_;
  return true;
}

bool TMapDesignerMode::TakeDimension(const std::string& text, const char* axis, int32_t& value,
                                     std::optional<std::string>& refused) {
  const int32_t typed = DimensionOf(text);
  if (typed == 0) {
    refused = TrimText(text);
    TMessageStream::Instance()->Write(DimensionRangeText(axis, *refused) + "\n");
    WriteLog("Map size \"" + text + "\" refused: outside the sizes a map takes\n");
    return false;
  }
  value = typed;
  refused.reset();
  return true;
}

std::string TMapDesignerMode::DimensionRangeText(const char* axis, const std::string& typed) {
  return RangeFilledIn(ReplaceAll(ReplaceAll(InterfaceText("@1764"), "%s", InterfaceText(axis)), "%t", typed));
}

std::string TMapDesignerMode::RangeFilledIn(const std::string& text) {
  return ReplaceAll(ReplaceAll(text, "%min", IntToString(kMinDimension)), "%max", IntToString(kMaxDimension));
}

std::string TMapDesignerMode::SizeShownText() const {
  const std::string text = ReplaceAll(InterfaceText("@2970"), "%w", IntToString(width_));
  return ReplaceAll(text, "%h", IntToString(height_));
}

bool TMapDesignerMode::SetXDimension(const std::string& text) {
  return TakeDimension(text, kWidthLabel, width_, refusedWidth_);
}

bool TMapDesignerMode::SetYDimension(const std::string& text) {
  return TakeDimension(text, kHeightLabel, height_, refusedHeight_);
}

// The fields show the sizes "Create Map" makes the map with: a size refused
// is named only in the message that says why.
std::string TMapDesignerMode::GetXDimension() const { return IntToString(width_); }

std::string TMapDesignerMode::GetYDimension() const { return IntToString(height_); }

std::string TMapDesignerMode::SizeProblem() const {
  if (refusedWidth_ && refusedHeight_) {
    // Both named: the player mends both fields before the next Create Map.
    return RangeFilledIn(ReplaceAll(ReplaceAll(InterfaceText(kBothSizesRefusedText), "%t", *refusedWidth_), "%u",
                                    *refusedHeight_));
  }
  if (refusedWidth_) return DimensionRangeText(kWidthLabel, *refusedWidth_);
  if (refusedHeight_) return DimensionRangeText(kHeightLabel, *refusedHeight_);
  return std::string();
}

void TMapDesignerMode::Report(const std::string& problem) const {
  WriteLog(problem + "\n");
  TMessageStream::Instance()->Write(problem + "\n");
  lastProblem_ = problem;
}

void TMapDesignerMode::Tell(const std::string& text) const {
  if (TScreenHost* host = GetScreenHost()) host->ShowChoiceDialogue(text, {{"OK", nullptr}});
}

bool TMapDesignerMode::OpenTypedMap() {
  const std::string problem = NameProblem(typedName_);
  if (!problem.empty()) {
    WriteLog("Map name \"" + typedName_ + "\" refused on the start screen\n");
    Tell(InterfaceText(problem));
    return false;
  }
  // A size refused as it was typed (perhaps by the very click on "Create
  // Map") makes no map of another size unasked: the player is told the size
  // the fields now show, and the next "Create Map" makes it.
  if (const std::string size = SizeProblem(); !size.empty()) {
    WriteLog("No map made: a size typed is outside the sizes a map takes\n");
    refusedWidth_.reset();
    refusedHeight_.reset();
    Tell(size + "\n" + SizeShownText());
    return false;
  }
  mapName_ = typedName_;
  lastProblem_.clear();
  const bool whole = CreateMap();
  if (!mapLoaded_) {
    Tell(InterfaceText("@1758") + "\n" + lastProblem_);
    return false;
  }
  filesAreOwn_ = FileExists(MapFilePath(".map"));
  TGame::Instance()->RequestScreen("Map Designer");
  // Told over the designer's screen once it is up: a message on show now
  // would hold the start screen, and the map would never open.
  // The files left out are named; the log holds the whole of each problem.
  if (!whole) {
    std::string files;
    for (const std::string& file : unreadFiles_) files += (files.empty() ? "" : ", ") + ShownPath(file);
    pendingNotice_ = InterfaceText("@1759") + "\n" + (files.empty() ? lastProblem_ : files);
  }
  return true;
}

void TMapDesignerMode::SaveFromScreen(const std::function<void()>& afterSaved) {
  TScreenHost* host = GetScreenHost();
  if (filesAreOwn_ || !FileExists(MapFilePath(".map")) || host == nullptr) {
    SaveAndTell(afterSaved);
    return;
  }
  // Another map of the name came to be since this one was made: it stays
  // unless the player says otherwise.
  host->ShowChoiceDialogue(InterfaceText("@1756") + "\n" + mapName_,
                           {{"@1757", [this, afterSaved] { SaveAndTell(afterSaved); }}, {"@340", nullptr}});
}

void TMapDesignerMode::SaveAndTell(const std::function<void()>& afterSaved) {
  lastProblem_.clear();
  if (SaveMap()) {
    filesAreOwn_ = true;
    WriteLog("Map saved: " + mapName_ + "\n");
    if (afterSaved) {
      afterSaved();
      return;
    }
    std::string text = InterfaceText("@1754") + " " + mapName_;
    // A battle places each side's force in its boxes: a map that lacks them
    // is saved, but cannot be played yet.
    if (!EverySideHasABox()) text += "\n" + InterfaceText("@1760");
    Tell(text);
    return;
  }
  Tell(InterfaceText("@1755") + "\n" + lastProblem_);
}

// --- leaving ------------------------------------------------------------------------------

namespace {

// The question's answer leaves once the frame is over: the designer's
// screen holds commands bound to this mode, which must go with the screen.
void LeaveDesigner() { TGame::Instance()->SwitchModeWithScreen(kFrontEndMode, "Intro Screen"); }

}  // namespace

bool TMapDesignerMode::HasUnsavedWork() {
  if (!mapLoaded_) return false;
  return MarksFingerprint() != savedMarks_ || (nodeGraph_ != nullptr && GraphFingerprint() != savedGraph_);
}

void TMapDesignerMode::LeaveFromScreen(bool askWhenSaved) {
  TScreenHost* host = GetScreenHost();
  if (host != nullptr && host->IsQuestionShown()) return;
  const bool unsaved = HasUnsavedWork();
  if (host == nullptr || (!unsaved && !askWhenSaved)) {
    LeaveDesigner();
    return;
  }
  if (unsaved) {
    host->ShowChoiceDialogue(InterfaceText("@1790") + "\n" + mapName_,
                             {{"@1791", [this] { SaveFromScreen(LeaveDesigner); }},
                              {"@1792", LeaveDesigner},
                              {"@1782", nullptr}});
    return;
  }
  host->ShowChoiceDialogue(InterfaceText("@1793"), {{"@1794", LeaveDesigner}, {"@1782", nullptr}});
}

// --- a new map or an opened one ----------------------------------------------------------

bool TMapDesignerMode::CreateMap() {
  mapLoaded_ = false;
  ClearPointLists();
  linkStart_ = -1;
  if (!IsPlainName(mapName_)) {
    Report("The map name \"" + mapName_ + "\" is not a plain file name.");
    return false;
  }
  // A save cut short is finished, or its parts cleared, before the map is
  // looked for.
  TMapFileSet::Recover(MapFilePath(""));
  const bool made = FileExists(MapFilePath(".map")) ? LoadMapSet(mapName_) : MakeNewMap();
  // What did not read of an opened map is no work of the player's.
  if (mapLoaded_) RememberSavedState();
  return made;
}

bool TMapDesignerMode::MakeNewMap() {
  TWorld& world = session_->GetWorld();
  // The tiles of the map shown so far belong to their set's types: they go
  // before another set replaces those.
  world.ResizeMap(width_, height_);
  const TTerrainType* fill = world.SetTerrainSet(terrainType_) ? world.GetGameData().GetTerrainType(1) : nullptr;
  if (fill == nullptr) {
    Report("The terrain set \"" + terrainType_ + "\" has fewer than two terrain types: no map was made.");
    return false;
  }
  // A new map starts without the points, areas and graph of a map opened
  // before it.
  ClearMapPoints();
  ResetAreas();
  nodeGraph_.reset();
  nodeGraphAsked_ = false;
  unreadFiles_.clear();
  // Through the world, so that every tile has its id when it is saved and
  // an opened map saves back the same.
  for (int32_t x = 0; x < width_; ++x) {
    for (int32_t y = 0; y < height_; ++y) {
      world.Add(std::make_unique<TTerrainObject>(*fill, TVector3(static_cast<float>(x), static_cast<float>(y), 0.0f),
                                                 0.0f));
    }
  }
  mapLoaded_ = true;
  return true;
}

// --- deployment boxes ---------------------------------------------------------------------

void TMapDesignerMode::CreatePointLists() {
  pointLists_.clear();
  PadPointLists();
}

void TMapDesignerMode::PadPointLists() {
  const int32_t sides = std::max(TSides::Instance()->GetSideCount(), TSides::kDefaultSideCount);
  while (CountPointLists() < sides) pointLists_.push_back(std::make_unique<TAreaList>());
  for (int32_t side = 0; side < CountPointLists(); ++side) pointLists_[static_cast<std::size_t>(side)]->SetColour(SideColour(side));
}

void TMapDesignerMode::ClearPointLists() {
  pointLists_.clear();
  session_->GetWorld().GetDeployTiles().DeleteAll();
  CreatePointLists();
}

bool TMapDesignerMode::EverySideHasABox() const {
  for (int32_t side = 0; side < TSides::kDefaultSideCount; ++side) {
    const TAreaList* list = GetPointList(side);
    if (list == nullptr || list->Count() == 0) return false;
  }
  return true;
}

TAreaList* TMapDesignerMode::GetPointList(int32_t side) const {
  return side >= 0 && side < CountPointLists() ? pointLists_[static_cast<std::size_t>(side)].get() : nullptr;
}

bool TMapDesignerMode::ContainedInAny(const std::vector<const TAreaList*>& lists, const TBoundingBox& box) const {
  for (const TAreaList* list : lists) {
    for (std::size_t i = 0; i < list->Count(); ++i) {
      if (list->At(i)->ContainsBox(box, kContainMargin)) return true;
    }
  }
  return false;
}

TBoundingBox* TMapDesignerMode::AddPoint(int32_t side, const TVector3& a, const TVector3& b) {
  TAreaList* list = GetPointList(side);
  if (list == nullptr) return nullptr;
  auto box = std::make_unique<TBoundingBox>(a, b);
  std::vector<const TAreaList*> lists;
  for (const auto& each : pointLists_) lists.push_back(each.get());
  if (ContainedInAny(lists, *box)) return nullptr;
  TBoundingBox* added = box.get();
  list->Add(std::move(box));
  PlaceBox(side, *added);
  return added;
}

void TMapDesignerMode::PlaceBox(int32_t side, const TBoundingBox& box) {
  // The same walk the game lays the squares with when a battle starts, so
  // the designer shows what the players will get.
  // A box from a file may be vast: the squares of all boxes together stay
  // within what a battle lays.
  std::vector<TVector3> points;
  TWorld& world = session_->GetWorld();
  const auto laid = static_cast<int64_t>(world.GetDeployTiles().Count());
  if (!TDeploymentEvent::AreaPoints(box, points) ||
      laid + static_cast<int64_t>(points.size()) > TDeploymentEvent::kMaxSquares) {
    WriteLog("Map designer: a deployment box of side " + std::to_string(side) + " is too large and lays no squares\n");
    return;
  }
  for (const TVector3& point : points) world.Add(std::make_unique<DeployTile>(RoundVector(point), side));
}

void TMapDesignerMode::RebuildDeployTiles() {
  session_->GetWorld().GetDeployTiles().DeleteAll();
  for (int32_t side = 0; side < CountPointLists(); ++side) {
    const TAreaList& list = *pointLists_[static_cast<std::size_t>(side)];
    for (std::size_t i = 0; i < list.Count(); ++i) PlaceBox(side, *list.At(i));
  }
}

void TMapDesignerMode::RemovePoint(const TBoundingBox* box) {
  bool removed = false;
  for (const auto& list : pointLists_) removed = list->Remove(box) || removed;
  // Squares under boxes that overlapped the removed one must stay: they are
  // laid again from the boxes that are left.
  if (removed) RebuildDeployTiles();
}

void TMapDesignerMode::RemovePointAt(const TVector3& position) {
  for (const auto& list : pointLists_) {
    if (TBoundingBox* box = list->FindContaining(position)) RemovePoint(box);
  }
}

// --- map areas ---------------------------------------------------------------------------

void TMapDesignerMode::ResetAreas() {
  areas_ = std::make_unique<TAreaList>();
  areas_->SetColour(Colour(1.0f, 0.0f, 0.0f));
}

TBoundingBox* TMapDesignerMode::AddArea(const TVector3& a, const TVector3& b) {
  auto box = std::make_unique<TBoundingBox>(a, b);
  if (ContainedInAny({areas_.get()}, *box)) return nullptr;
  TBoundingBox* added = box.get();
  areas_->Add(std::move(box));
  return added;
}

void TMapDesignerMode::RemoveAreaAt(const TVector3& position) {
  if (TBoundingBox* box = areas_->FindContaining(position)) areas_->Remove(box);
}

void TMapDesignerMode::RemoveArea(const TBoundingBox* box) { areas_->Remove(box); }
