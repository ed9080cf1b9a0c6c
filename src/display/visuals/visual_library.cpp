/*
 * Finds a visual's definition, parses it into a tree and hands out clones of the result.
 * BuildVisual splits the name and calls LoadVisual, which on a cache miss selects the section in
 * the category's parser and puts its lines into lines_. CreateVisualOfType then walks these by
 * recursive descent: it picks a builder by type word, and container builders call back into it for
 * their children. All builders share lines_, cursor_ and shader_, so one definition is built at a
 * time, and a leaf builder must not load another definition through the same library. Terrain
 * names have no definitions until LoadDefinitions or SetDefinitionText supplies them.
 */
#include "display/visuals/visual_library.h"

#include <utility>

#include "app/files.h"
#include "app/log.h"
#include "app/text_utils.h"
#include "display/colour.h"
#include "display/surface.h"
#include "display/surface_cache.h"
#include "display/visuals/bar_visual.h"
#include "display/visuals/visual_node.h"

namespace {

const char* const kMapViewDataFile = "MapViewData.cfg";
const char* const kMapViewDataSection = "MapView Data";
// Sprites of the explosion sheet are kept unreduced on a larger sheet.
const char* const kExplosionSheetImage = "ddexplosion_0.tga";

// An index past the end reads as empty text, so builders can ask for optional fields without
// checking how many the line has.
std::string Field(const std::vector<std::string>& fields, std::size_t index) {
  return index < fields.size() ? fields[index] : std::string();
}

float FloatField(const std::vector<std::string>& fields, std::size_t index) {
  return NarrowToFloat(StringToFloat(Field(fields, index)));
}

std::unique_ptr<TColour> ColourField(const std::vector<std::string>& fields, std::size_t index) {
  auto colour = std::make_unique<TColour>();
  colour->Parse(Field(fields, index));
  return colour;
}

// The "pos" field counts only when the entry has exactly its field count.
TVector3 EntryPosition(const std::vector<std::string>& fields, std::size_t count, const TVector3& given) {
  // With a count of 6 the position is field 5, the last one; an entry of 5 or 7 fields takes the
  // given position instead.
  return fields.size() == count ? ParseVector3(fields[count - 1]) : given;
}

// Names that become parts of file names must be plain names.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
}

}  // namespace

// The key owns a clone of the shader, because a cached key stays in the map after the caller's
// shader may be gone.
TVisualLibraryKey::TVisualLibraryKey(std::string name, const TPixelShader* shader)
    : name_(std::move(name)), shader_(ClonePixelShader(shader)) {}

// The unique_ptr member rules out a default copy, so copying a key clones the shader again and the
// two keys share nothing.
TVisualLibraryKey::TVisualLibraryKey(const TVisualLibraryKey& other)
    : name_(other.name_), shader_(ClonePixelShader(other.shader_.get())) {}

TVisualLibraryKey& TVisualLibraryKey::operator=(const TVisualLibraryKey& other) {
  if (this != &other) {
    name_ = other.name_;
    shader_ = ClonePixelShader(other.shader_.get());
  }
  return *this;
}

bool TVisualLibraryKey::operator<(const TVisualLibraryKey& other) const {
  const int byName = name_.compare(other.name_);
  if (byName != 0) return byName < 0;
  // This test must come first: with no shader on either side the keys are equal, and answering
  // true would make a key less than itself, which breaks the map's ordering. Within one name, a
  // key with a shader therefore sorts before the key without one.
  if (shader_ == nullptr) return false;
  if (other.shader_ == nullptr) return true;
  return PixelShaderLess(*shader_, *other.shader_);
}

// Tested in this order as substrings of the type field, so that the longer
// words holding "Bar" come before it.
const TVisualLibrary::TTypeEntry TVisualLibrary::kTypes[] = {
    {"Mesh", nullptr},
    {"TerrainSprite", nullptr},
    {"Compound", &TVisualLibrary::BuildCompound},
    {"Cycle", &TVisualLibrary::BuildCycle},
    {"Switch", &TVisualLibrary::BuildSwitch},
    {"DD7WorldBar", nullptr},
    {"StatBar", &TVisualLibrary::BuildStatBar},
    {"DirectDrawWorldBar", nullptr},
    {"Bar", &TVisualLibrary::BuildBar},
    {"Shadow", &TVisualLibrary::BuildShadow},
    {"PolygonSprite", nullptr},
    {"PictureVisual", nullptr},
    {"DirectDrawSprite", nullptr},
    {"DirectDrawPicture", nullptr},
    {"DirectDrawFloor", nullptr},
    {"DirectDrawTerrain", nullptr},
    {"Null", &TVisualLibrary::BuildNull},
};

TVisualLibrary::TVisualLibrary(std::string suffix, TSurfaceCache* surfaces, TVertexDevice* device, std::string root)
    : shapeFactory_(device), suffix_(std::move(suffix)), root_(std::move(root)), surfaces_(surfaces) {
  // LoadFile uses root_ and suffix_, which the initialiser list has already set. With the suffix
  // "2D.cfg" this reads "interfaceVisual2D.cfg".
  interfaceDefs_ = LoadFile("interfaceVisual" + suffix_);
  effectsDefs_ = LoadFile("effectsVisual" + suffix_);
  explosionDefs_ = LoadFile("explosionVisual" + suffix_);
  terrainDefs_ = std::make_unique<TConfigParser>();
}

TVisualLibrary::~TVisualLibrary() = default;

std::unique_ptr<TConfigParser> TVisualLibrary::LoadFile(const std::string& fileName) const {
  auto parser = std::make_unique<TConfigParser>();
  const std::string path = root_ + GetConfigsFolder() + fileName;
  // An unreadable file behaves as an empty one: every name in it is missing.
  if (!parser->LoadFile(path)) WriteLog("Visual definitions: cannot read " + ShownPath(path) + "\n");
  return parser;
}

// Only the parser is exchanged. Prototypes already in cache_ stay and keep answering for their
// names until ClearCache is called.
void TVisualLibrary::LoadDefinitions(const std::string& terrainSetName) {
  if (!IsPlainName(terrainSetName)) {
    WriteLog("Visual definitions: terrain set name \"" + terrainSetName + "\" is not a plain name\n");
    // A rejected name leaves an empty terrain set, not the one loaded before.
    terrainDefs_ = std::make_unique<TConfigParser>();
    return;
  }
  terrainDefs_ = LoadFile(terrainSetName + "Visual" + suffix_);
}

// Returns the owning slot and not the parser, so that SetDefinitionText can replace what the slot
// holds. Null means that the category belongs in categoryDefs_. The names are compared exactly,
// including case.
std::unique_ptr<TConfigParser>* TVisualLibrary::FixedParser(const std::string& category) {
  if (category == "Interface") return &interfaceDefs_;
  if (category == "Effects") return &effectsDefs_;
  if (category == "Explosion") return &explosionDefs_;
  if (category == "Terrain") return &terrainDefs_;
  return nullptr;
}

void TVisualLibrary::SetDefinitionText(const std::string& category, const std::string& text) {
  // For a category outside the fixed four, the map's operator[] creates the slot; ParserFor then
  // finds it there and does not read the category's file.
  std::unique_ptr<TConfigParser>* fixed = FixedParser(category);
  (fixed != nullptr ? *fixed : categoryDefs_[category]) = std::make_unique<TConfigParser>(text);
}

void TVisualLibrary::SetMapViewDataText(const std::string& text) {
  mapViewData_ = std::make_unique<TConfigParser>(text);
  // MakeReducedCopy looks up keys without selecting a section, so the section has to be selected
  // when the parser is set up, here as in ReadConfig.
  mapViewData_->SelectSection(kMapViewDataSection);
}

// Other categories are loaded at their first use and then kept. Their file name is the category
// plus the suffix, without the word "Visual" that the fixed sets have: "Foo" with "2D.cfg" gives
// "Foo2D.cfg". A rejected or unreadable category is kept as an empty parser, so it is logged once
// and not tried again.
TConfigParser* TVisualLibrary::ParserFor(const std::string& category) {
  if (std::unique_ptr<TConfigParser>* fixed = FixedParser(category)) return fixed->get();
  auto found = categoryDefs_.find(category);
  if (found == categoryDefs_.end()) {
    std::unique_ptr<TConfigParser> parser;
    if (IsPlainName(category)) {
      parser = LoadFile(category + suffix_);
    } else {
      WriteLog("Visual definitions: category \"" + category + "\" is not a plain name\n");
      parser = std::make_unique<TConfigParser>();
    }
    found = categoryDefs_.emplace(category, std::move(parser)).first;
  }
  return found->second.get();
}

std::unique_ptr<TVisual> TVisualLibrary::BuildVisual(TVector3* position, bool ownsPosition, const std::string& name,
                                                     const std::string& category, const TPixelShader* shader) {
  const std::vector<std::string> pieces = SplitString(name, "|");
  if (pieces.empty()) return nullptr;
  const std::string& visualName = pieces[0];
  // "rock|Effects" overrides the category argument. With one piece, or with three or more, the
  // argument stands and only the first piece is used as the name.
  const std::string& visualCategory = pieces.size() == 2 ? pieces[1] : category;
  if (!LoadVisual(visualName, visualCategory, shader)) return nullptr;
  const auto found = cache_.find(TVisualLibraryKey(visualName, shader));
  // LoadVisual also answers true for a definition that built nothing, which is cached as null, so
  // the pointer needs its own test before cloning.
  if (found == cache_.end() || found->second == nullptr) return nullptr;
  return found->second->Clone(position, ownsPosition);
}

bool TVisualLibrary::LoadVisual(const std::string& name, const std::string& category, const TPixelShader* shader) {
  TVisualLibraryKey key(name, shader);
  // The category is not part of the key: once a name is built with a shader, later requests for
  // that pair get the same prototype whatever category they give.
  if (cache_.count(key) != 0) return true;
  // "Null" needs no section in a definition file, and it does not count in loads_.
  if (name == "Null") {
    cache_.emplace(std::move(key), std::make_unique<TNullVisual>(nullptr, true));
    return true;
  }
  TConfigParser* parser = ParserFor(category);
  if (parser == nullptr || !parser->SelectSection(name)) return false;
  // The shader is borrowed for the length of the build, where LoadSurface uses it to key the
  // images. The cache key has its own clone.
  shader_ = shader;
  lines_ = SplitString(parser->GetSectionBody(), "\n");
  cursor_ = 0;
  // One call builds the whole tree from the first entry; lines left after that entry's tree has
  // ended are not read. The prototype is built at the origin because each clone is given its own
  // position.
  std::unique_ptr<TVisual> prototype = CreateVisualOfType(TVector3(), 0);
  ++loads_;
  if (prototype == nullptr) WriteLog("Visual definitions: \"" + name + "\" builds no visual\n");
  // Lines and shader belong to this build only.
  lines_.clear();
  shader_ = nullptr;
  // A null prototype is stored too, so a definition that builds nothing is parsed and logged once
  // and not at every request.
  cache_.emplace(std::move(key), std::move(prototype));
  return true;
}

// Builds the entry at the cursor together with everything nested in it. Null tells the caller that
// its list is over: the lines have run out, an "End" was read, the line is unknown, the nesting is
// too deep or a leaf builder gave nothing.
std::unique_ptr<TVisual> TVisualLibrary::CreateVisualOfType(const TVector3& position, int32_t depth) {
  if (cursor_ >= lines_.size()) return nullptr;
  // The root has depth 0, so entries at depth 64 are still built and one at 65 is refused. Moving
  // the cursor to the end makes the enclosing lists stop as well; otherwise they would take the
  // remaining lines for their own children.
  if (depth > kMaxNesting) {
    WriteLog("Visual definitions: entries nest too deep; the rest of the definition is left out\n");
    cursor_ = lines_.size();
    return nullptr;
  }
  const std::vector<std::string> fields = SplitString(lines_[cursor_], "|");
  const std::string type = Field(fields, 0);
  for (const TTypeEntry& entry : kTypes) {
    if (!ContainsText(type, entry.word)) continue;
    // Every builder starts past its own line.
    ++cursor_;
    // The table's word is passed on, not the line's type text, because leafBuilders_ is keyed by
    // that word.
    if (entry.builder == nullptr) return BuildLeaf(entry.word, fields, position);
    return (this->*entry.builder)(fields, position, depth);
  }
  // An "End" closes a child list; any other unknown line ends every list
  // without being consumed.
  if (ContainsText(type, "End")) ++cursor_;
  return nullptr;
}

// Reads siblings until null comes back. For the lines "Compound", "Bar", "End", the compound
// leaves the cursor at 1, the bar moves it to 2, and "End" moves it to 3 and closes the list. Each
// child consumes at least its own line, so the loop comes to an end.
void TVisualLibrary::BuildChildren(TVisualNode& node, int32_t depth) {
  std::unique_ptr<TVisual> child = CreateVisualOfType(TVector3(), depth + 1);
  while (child != nullptr) {
    node.AddChild(std::move(child));
    if (cursor_ >= lines_.size()) break;
    child = CreateVisualOfType(TVector3(), depth + 1);
  }
}

std::unique_ptr<TVisual> TVisualLibrary::BuildCompound(const std::vector<std::string>& /*fields*/,
                                                       const TVector3& position, int32_t depth) {
  // The constructors take a pointer to a mutable vector, hence the local copy. Passing true makes
  // TVisual copy the value, so the node does not keep the address of this local; the other
  // builders rely on the same.
  TVector3 at = position;
  auto node = std::make_unique<TCompoundVisual>(&at, true);
  BuildChildren(*node, depth);
  return node;
}

std::unique_ptr<TVisual> TVisualLibrary::BuildCycle(const std::vector<std::string>& fields, const TVector3& position,
                                                    int32_t depth) {
  TVector3 at = position;
  auto node = std::make_unique<TVisualCycle>(&at, true, FloatField(fields, 1), StringToBool(Field(fields, 2)));
  BuildChildren(*node, depth);
  return node;
}

std::unique_ptr<TVisual> TVisualLibrary::BuildSwitch(const std::vector<std::string>& /*fields*/,
                                                     const TVector3& position, int32_t depth) {
  TVector3 at = position;
  auto node = std::make_unique<TVisualSwitch>(&at, true);
  BuildChildren(*node, depth);
  return node;
}

std::unique_ptr<TVisual> TVisualLibrary::BuildStatBar(const std::vector<std::string>& fields,
                                                      const TVector3& position, int32_t /*depth*/) {
  // Six fields make a full entry: the type word, two vectors, two colours and the position.
  TVector3 at = EntryPosition(fields, 6, position);
  return std::make_unique<TStatBar>(&at, true, ParseVector3(Field(fields, 1)), ParseVector3(Field(fields, 2)),
                                    ColourField(fields, 3), ColourField(fields, 4));
}

std::unique_ptr<TVisual> TVisualLibrary::BuildBar(const std::vector<std::string>& fields, const TVector3& position,
                                                  int32_t /*depth*/) {
  // Also six fields, but field 4 is a flag here where a stat bar has its second colour.
  TVector3 at = EntryPosition(fields, 6, position);
  return std::make_unique<TBarVisual>(&at, true, ParseVector3(Field(fields, 1)), ParseVector3(Field(fields, 2)),
                                      ColourField(fields, 3), StringToBool(Field(fields, 4)));
}

std::unique_ptr<TVisual> TVisualLibrary::BuildShadow(const std::vector<std::string>& /*fields*/,
                                                     const TVector3& position, int32_t depth) {
  // Exactly the next two entries, with no "End": the object, then its shadow.
  std::unique_ptr<TVisual> object = CreateVisualOfType(TVector3(), depth + 1);
  // The two entries are read in separate statements because the order in which function arguments
  // are evaluated is not fixed, and object and shadow could change places. Either is null when its
  // line yields no visual.
  std::unique_ptr<TVisual> shadow = CreateVisualOfType(TVector3(), depth + 1);
  TVector3 at = position;
  return std::make_unique<TShadowVisual>(&at, true, std::move(object), std::move(shadow));
}

std::unique_ptr<TVisual> TVisualLibrary::BuildNull(const std::vector<std::string>& /*fields*/,
                                                   const TVector3& position, int32_t /*depth*/) {
  TVector3 at = position;
  return std::make_unique<TNullVisual>(&at, true);
}

std::unique_ptr<TVisual> TVisualLibrary::BuildLeaf(const std::string& word, const std::vector<std::string>& fields,
                                                   const TVector3& position) {
  const auto found = leafBuilders_.find(word);
  // A builder that returns null ends the enclosing child list at this entry, and the lines after
  // it are then read by the list further out.
  if (found != leafBuilders_.end() && found->second) return found->second(*this, fields, position);
  TVector3 at = position;
  return std::make_unique<TNullVisual>(&at, true);
}

// Takes effect only for words without a builder in kTypes; for a word such as "Bar" the table's
// own builder is used. Prototypes already cached are not rebuilt.
void TVisualLibrary::SetLeafBuilder(const std::string& typeWord, TLeafBuilder builder) {
  leafBuilders_[typeWord] = std::move(builder);
}

// Outside a build shader_ is null, so the image is then looked up without a shader.
TSurface* TVisualLibrary::LoadSurface(const std::string& fileName) {
  if (surfaces_ == nullptr || fileName.empty()) return nullptr;
  return surfaces_->FindOrLoad(TSurfaceKey(fileName, shader_));
}

// The parser is handed over only after the file has been read, so a failure leaves mapViewData_ as
// it was, and MakeReducedCopy tries the file again next time while there is no list.
void TVisualLibrary::ReadConfig() {
  auto parser = std::make_unique<TConfigParser>();
  if (!parser->LoadFile(root_ + GetConfigsFolder() + kMapViewDataFile)) return;
  parser->SelectSection(kMapViewDataSection);
  mapViewData_ = std::move(parser);
}

TReducedCopy TVisualLibrary::MakeReducedCopy(const std::string& fileName, const TShape& shape) {
  if (mapViewData_ == nullptr) ReadConfig();
  if (mapViewData_ == nullptr) return {};
  // The sheet list writes the folder separator as a backslash; a name too
  // short to have one is looked up as it is.
  std::string key = fileName;
  // The separator is taken to be the fourth character, after a three-character folder:
  // "abc/rock.tga" is looked up as "abc\rock.tga".
  if (key.size() > 3) key[3] = '\\';
  std::string value;
  if (!mapViewData_->GetString(key, value)) return {};
  // The value holds x, y and the sheet's file name: "128,64,sheet.tga" places the copy at (128,
  // 64) on sheet.tga. With fewer than three parts the image counts as having no copy.
  const std::vector<std::string> parts = SplitString(value, ",");
  if (parts.size() < 3) return {};
  const bool explosion = ContainsText(fileName, kExplosionSheetImage);
  // A scale of 2 halves the image on a 256-pixel sheet: a picture 64 pixels wide takes up 32
  // there. A scale of 1 keeps explosion images at full size on a 512-pixel sheet.
  const float scale = explosion ? 1.0f : 2.0f;
  const float sheetSize = explosion ? 512.0f : 256.0f;
  // The copy is placed by the size of the image it was made from; an image
  // that is not at hand counts as being as large as the sheet.
  float imageWidth = 0.0f;
  float imageHeight = 0.0f;
  if (const TSurface* image = LoadSurface(fileName)) {
    imageWidth = static_cast<float>(image->GetWidth());
    imageHeight = static_cast<float>(image->GetHeight());
  }
  TReducedCopy copy;
  // Surface and shape are obtained independently, so the surface can be null while the shape is
  // set.
  copy.surface = LoadSurface(parts[2]);
  copy.shape = shapeFactory_.CreateReducedShape(shape.GetClassName(), shape, parts[0], parts[1], scale, sheetSize,
                                                imageWidth, imageHeight);
  return copy;
}

// The pointer is borrowed from the cache and is valid until ClearCache or the library's end.
// Nothing is loaded by asking.
const TVisual* TVisualLibrary::FindPrototype(const std::string& name, const TPixelShader* shader) const {
  const auto found = cache_.find(TVisualLibraryKey(name, shader));
  return found != cache_.end() ? found->second.get() : nullptr;
}

// Also true for a definition cached as null, which tells one that built nothing from one not yet
// built; FindPrototype gives null for both.
bool TVisualLibrary::IsCached(const std::string& name, const TPixelShader* shader) const {
  return cache_.count(TVisualLibraryKey(name, shader)) != 0;
}
