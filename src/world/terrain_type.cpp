/*
 * Turns the text of a terrain set into linked type records and answers questions about them. The
 * table walks the sections with one parser and each entry reads itself from the parser's current
 * position. Its shape texts become plain shape values at that moment, and its kind words become
 * bits, so later queries and volume building never touch the text again. Once the entries are in,
 * the table joins them through their destroyed names. The table owns the types, and the links
 * between them are bare pointers, so they hold only until the table is cleared or switched to
 * another set.
 */
#include "world/terrain_type.h"

#include <cmath>
#include <unordered_map>

#include "app/config_parser.h"
#include "app/log.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "world/volume.h"

namespace {

const char* const kTerrainSection = "Terrain Data";
const char* const kNoType = "none";
const char* const kAnyKey = "any";
const char* const kBoxShape = "Box";
const char* const kSphereShape = "Sphere";

// Exact, case-sensitive match. The parser uses it both to accept a shape name and to notice that
// an argument list has ended early.
bool IsShapeName(const std::string& token) {
  return token == kBoxShape || token == kSphereShape;
}

bool IsFinite(const TVector3& point) {
  return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

void LogShapeProblem(const std::string& typeName, const std::string& problem) {
  WriteLog("Terrain type \"" + typeName + "\": " + problem + "\n");
}

// "N", "E", "S", "W" as directions 0 to 3; -1 for anything else.
int32_t SideIndex(const std::string& letter) {
  static const char* const kSides[] = {"N", "E", "S", "W"};
  for (int32_t side = 0; side < 4; ++side) {
    if (letter == kSides[side]) {
      return side;
    }
  }
  return -1;
}

// A box between two corner points: centred between them, as wide as they are
// apart on each axis.
TTerrainShape MakeBox(const TVector3& corner1, const TVector3& corner2) {
  TTerrainShape shape;
  shape.kind = TTerrainShape::Kind::Box;
  shape.centre = TVector3((corner1.x + corner2.x) * 0.5f, (corner1.y + corner2.y) * 0.5f,
                          (corner1.z + corner2.z) * 0.5f);
  // The absolute difference makes the order of the corners irrelevant: (1, 0, 0) and (0, 2, 1)
  // give centre (0.5, 1, 0.5) and size (1, 2, 1) either way round.
  shape.size = TVector3(std::fabs(corner2.x - corner1.x), std::fabs(corner2.y - corner1.y),
                        std::fabs(corner2.z - corner1.z));
  return shape;
}

TTerrainShape MakeSphere(const TVector3& centre, float radius) {
  TTerrainShape shape;
  shape.kind = TTerrainShape::Kind::Sphere;
  shape.centre = centre;
  shape.radius = radius;
  return shape;
}

// Builds the shape named by tokens[0] from its arguments; false (logged) when
// its numbers are unusable.
bool MakeShape(const std::string& shapeName, const std::vector<std::string>& arguments,
               const std::string& typeName, TTerrainShape& out) {
  // The caller has already checked the name and collected exactly two arguments, so indexing them
  // needs no test here and anything that is not a box is a sphere.
  if (shapeName == kBoxShape) {
    const TVector3 corner1 = ParseVector3(arguments[0]);
    const TVector3 corner2 = ParseVector3(arguments[1]);
    if (!IsFinite(corner1) || !IsFinite(corner2)) {
      LogShapeProblem(typeName, "Box shape with unusable corners ignored");
      return false;
    }
    out = MakeBox(corner1, corner2);
    return true;
  }
  const TVector3 centre = ParseVector3(arguments[0]);
  const float radius = NarrowToFloat(StringToFloat(arguments[1]));
  // The finite test is needed beside the sign test, because a NaN radius compares false with 0 and
  // would pass. A radius of exactly 0 is accepted.
  if (!IsFinite(centre) || !std::isfinite(radius) || radius < 0.0f) {
    LogShapeProblem(typeName, "Sphere shape with unusable centre or radius ignored");
    return false;
  }
  out = MakeSphere(centre, radius);
  return true;
}

// Only appends, so a caller can put several shape lists into one compound volume. Every volume
// receives the same position pointer, with the shape's centre as its place relative to it.
void AddShapes(const std::vector<TTerrainShape>& shapes, TCompoundVolume& out,
               const TVector3* positionRef) {
  for (const TTerrainShape& shape : shapes) {
    if (shape.kind == TTerrainShape::Kind::Box) {
      out.Add(std::make_unique<TBoxVolume>(positionRef, shape.centre, shape.size));
    } else {
      out.Add(std::make_unique<TSphereVolume>(positionRef, shape.centre, shape.radius));
    }
  }
}

}  // namespace

std::vector<TTerrainShape> ParseTerrainShapes(const std::string& text,
                                              const std::string& typeName) {
  std::vector<TTerrainShape> shapes;
  const std::vector<std::string> tokens = SplitString(text, "|");
  std::size_t index = 0;
  while (index < tokens.size()) {
    const std::string& shapeName = tokens[index];
    // Stepping past the name before judging it means each pass uses up at least one token, so the
    // loop ends on faulty text too.
    ++index;
    if (!IsShapeName(shapeName)) {
      LogShapeProblem(typeName, "unknown shape \"" + shapeName + "\" skipped");
      continue;
    }
    // Both shapes take two arguments; a shape name standing where an
    // argument belongs starts the next shape.
    std::vector<std::string> arguments;
    while (arguments.size() < 2 && index < tokens.size() && !IsShapeName(tokens[index])) {
      arguments.push_back(tokens[index]);
      ++index;
    }
    // With "Box|a|Sphere|b|c" the box has collected only "a" when "Sphere" stops it, so the box is
    // reported and the sphere is still read from "b" and "c". A surplus third argument is instead
    // met by the outer loop as an unknown shape name.
    if (arguments.size() < 2) {
      LogShapeProblem(typeName, "incomplete " + shapeName + " shape ignored");
      continue;
    }
    TTerrainShape shape;
    if (MakeShape(shapeName, arguments, typeName, shape)) {
      shapes.push_back(shape);
    }
  }
  return shapes;
}

// ---------------------------------------------------------------------------
// TTerrainType

TTerrainType::TTerrainType(TConfigParser& parser) { Read(parser); }

void TTerrainType::Read(TConfigParser& parser) {
  name_ = parser.GetSectionName();
  parser.GetString("Shown Name", shownName_);
  parser.GetString("Door Type", doorState_);
  parser.GetString("Next Door", nextDoor_);
  doorKey_ = kAnyKey;
  parser.GetFloat("Strength", strength_);
  parser.GetString("Destroyed", destroyedName_);
  ReadMovement(parser);
  parser.GetString("LOS Shape", sightShapeText_);
  parser.GetString("LOF Shape", fireShapeText_);
  parser.GetBool("Window", window_);
  parser.GetFloat("Explosion Damage", explosionDamage_);
  parser.GetFloat("Explosion Radius", explosionRadius_);
  parser.GetString("Type", kind_);
  parser.GetString("Action", action_);
  material_ = "normal";
  parser.GetString("Material", material_);
  std::string offsetText;
  if (parser.GetString("ActionOffset", offsetText)) {
    actionOffset_ = ParseVector3(offsetText);
  }
  parser.GetString("PowerConnection", powerConnection_);

  // Parsing waits until the name and both texts are read, since the name goes into the log
  // messages.
  sightShapes_ = ParseTerrainShapes(sightShapeText_, name_);
  fireShapes_ = ParseTerrainShapes(fireShapeText_, name_);
  SetKindBits();
}

std::string TTerrainType::GetShownName() const {
  if (shownName_.empty()) return name_;
  const std::string shown = GetStringTable()->TranslateLoading(kLanguageSection, shownName_);
  // A text no language file gives leaves the player the name he could look up.
  return shown.empty() || shown == kStringTableOutOfRange ? name_ : shown;
}

// The three words in exactly this case; any other text keeps the value.
void TTerrainType::ReadMovement(TConfigParser& parser) {
  std::string word;
  if (!parser.GetString("Movement Type", word)) {
    return;
  }
  // A missing key or an unknown word changes nothing and logs nothing, so a freshly built type
  // stays at kTerrainMovementEmpty, for instance with "Blocked" in capitals.
  if (word == "empty") {
    movement_ = kTerrainMovementEmpty;
  } else if (word == "blocked") {
    movement_ = kTerrainMovementBlocked;
  } else if (word == "flying") {
    movement_ = kTerrainMovementFlying;
  }
}

void TTerrainType::SetKindBits() {
  const bool door = doorState_ == "open" || doorState_ == "opening" || doorState_ == "closed" ||
                    doorState_ == "closing";
  // All bits are rebuilt from the two texts, so this must run after both are read. A "wall" with
  // door state "closed" gives 2 + 8 + 32 = 42, while "opening" and "closing" set the door bit but
  // neither the open nor the closed one.
  kindBits_ = static_cast<uint8_t>((kind_ == "ground" ? kGroundBit : 0) | (kind_ == "wall" ? kWallBit : 0) |
                                   (kind_ == "object" ? kObjectBit : 0) | (door ? kDoorBit : 0) |
                                   (doorState_ == "open" ? kOpenBit : 0) | (doorState_ == "closed" ? kClosedBit : 0));
}

bool TTerrainType::DoorTypeIs(const std::string& name) const {
  return IsDoorState() && (doorKey_ == kAnyKey || doorKey_ == name);
}

int32_t TTerrainType::PowerExit(int32_t direction) const {
  if (direction < 0 || direction > 3) {
    return -1;
  }
  const std::vector<std::string> letters = SplitString(powerConnection_, ",");
  std::vector<int32_t> sides;
  for (const std::string& letter : letters) {
    const int32_t side = SideIndex(letter);
    // One unknown letter makes the whole tile carry nothing, rather than being left out of the
    // count.
    if (side < 0) {
      return -1;
    }
    sides.push_back(side);
  }
  // A tile joined on four sides is a crossing: power goes straight on.
  if (sides.size() == 4) {
    return direction;
  }
  if (sides.size() == 2) {
    // Power travelling in a direction enters by the opposite side.
    const int32_t entry = (direction + 2) % 4;
    // For "S,E" and direction 0 (north), power enters by side 2 (south), which is sides[0], so it
    // leaves by 1 (east). Travelling west (3) it enters by 1 and leaves by 2.
    return sides[0] == entry ? sides[1] : sides[0];
  }
  return -1;
}

void TTerrainType::BuildFireVolume(TCompoundVolume& out, const TVector3* positionRef) const {
  // Whatever blocks sight blocks fire as well. A shape given only in the fire text stops shots but
  // leaves the view open.
  AddShapes(sightShapes_, out, positionRef);
  AddShapes(fireShapes_, out, positionRef);
}

void TTerrainType::BuildSightVolume(TCompoundVolume& out, const TVector3* positionRef) const {
  AddShapes(sightShapes_, out, positionRef);
}

// ---------------------------------------------------------------------------
// TTerrainTypeTable

TTerrainTypeTable::TTerrainTypeTable(const std::string& setName, const std::string& text)
    : setName_(setName) {
  Load(text);
}

void TTerrainTypeTable::Load(const std::string& text) {
  TConfigParser parser(text);
  if (!parser.SelectSection(kTerrainSection)) {
    return;
  }
  // Every following header is one type, whatever its name.
  while (parser.NextSection()) {
    // Each type has its own allocation, so its address survives the growth of the vector and links
    // to it stay valid.
    types_.push_back(std::make_unique<TTerrainType>(parser));
  }
  // Linking comes last because an entry may name a type that stands further down. It covers the
  // whole table, including types from an earlier Load.
  LinkDestroyedTypes();
}

// Ends every pointer obtained from Find or At, including the one a TTerrainObject keeps to its
// type.
void TTerrainTypeTable::Clear() { types_.clear(); }

const TTerrainType* TTerrainTypeTable::Find(const std::string& name) const {
  for (const std::unique_ptr<TTerrainType>& type : types_) {
    if (type->GetName() == name) {
      return type.get();
    }
  }
  return nullptr;
}

int32_t TTerrainTypeTable::IndexOf(const std::string& name) const {
  for (std::size_t index = 0; index < types_.size(); ++index) {
    if (types_[index]->GetName() == name) {
      return static_cast<int32_t>(index);
    }
  }
  // 0 is also the index of the first type, so a caller that must recognise an unknown name has to
  // use Find.
  return 0;
}

const TTerrainType* TTerrainTypeTable::At(int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= types_.size()) {
    return nullptr;
  }
  return types_[static_cast<std::size_t>(index)].get();
}

void TTerrainTypeTable::SetTerrainSet(const std::string& name, const std::string& text) {
  if (name == setName_) {
    return;
  }
  // Load appends, so the old types must go first. The early return above compares names only: the
  // same name with a different text keeps the current types and their addresses.
  Clear();
  setName_ = name;
  Load(text);
}

// The links are plain pointers into this table, resolved by name; a chain
// that comes back to itself is allowed but reported, since damage that
// follows it would only stop when its leftover runs out.
void TTerrainTypeTable::LinkDestroyedTypes() {
  // First type of each name, so that linking stays linear in the table size.
  std::unordered_map<std::string, const TTerrainType*> byName;
  for (const std::unique_ptr<TTerrainType>& type : types_) {
    // emplace leaves an existing entry alone, so among duplicate names the first wins, just as in
    // Find.
    byName.emplace(type->GetName(), type.get());
  }
  for (const std::unique_ptr<TTerrainType>& type : types_) {
    const std::string& target = type->GetDestroyedName();
    const auto found = byName.find(target);
    const bool linked = !target.empty() && target != kNoType && found != byName.end();
    // Set for every type, null included, so a repeated Load overwrites earlier links.
    type->SetDestroyedType(linked ? found->second : nullptr);
  }

  enum class Mark { Unseen, OnPath, Done };
  std::unordered_map<const TTerrainType*, Mark> marks;
  for (const std::unique_ptr<TTerrainType>& start : types_) {
    std::vector<const TTerrainType*> path;
    const TTerrainType* type = start.get();
    // Looking up a type not yet in the map inserts the zero value, which is Unseen only because
    // that enumerator comes first. Each type is walked once, so the search stays linear.
    while (type != nullptr && marks[type] == Mark::Unseen) {
      marks[type] = Mark::OnPath;
      path.push_back(type);
      type = type->GetDestroyedType();
    }
    // For A to B to C to B, the walk from A stops at B while B is still on the path, and B is
    // reported.
    if (type != nullptr && marks[type] == Mark::OnPath) {
      WriteLog("Terrain type \"" + type->GetName() +
               "\": its \"Destroyed\" chain leads back to itself\n");
    }
    for (const TTerrainType* visited : path) {
      // Without this step a later chain that merely joins an earlier one would look like a loop.
      // It also keeps each loop to a single report.
      marks[visited] = Mark::Done;
    }
  }
}
