/*
 * Runs one battle's world by passing most list operations on to thirteen typed object lists, in
 * their fixed order. That order decides which object a search finds first and what running index
 * an object has. Objects enter through Add, which picks a list by type name and settles the id
 * before ownership moves. Objects made during a step are gathered in one buffer and join the lists
 * only after the walk over them has ended. Typed pointers such as map_ and shields_ point into the
 * same lists and own nothing.
 */
#include "sim/world.h"

#include <utility>

#include "app/files.h"
#include "app/game_data.h"
#include "app/log.h"
#include "app/vector3.h"
#include "display/mapview/map_view_hooks.h"
#include "sim/corpse.h"
#include "sim/explosion.h"
#include "sim/goo.h"
#include "sim/projectile.h"
#include "sim/shield.h"
#include "sim/smoke.h"
#include "sim/world_records.h"
#include "sound/ambient_sound.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/ammo_dump.h"
#include "world/deploy_tile.h"
#include "world/egg.h"
#include "world/game_data.h"
#include "world/id_counter.h"
#include "world/map.h"
#include "world/surrogate.h"
#include "world/terrain_object.h"
#include "world/terrain_walk_index.h"

namespace {

constexpr const char* kWeaponsPath = "Configs\\Weapons.cfg";
constexpr const char* kAmbientSoundName = "Ambient";

// The text of a rule file; a missing file is an error the world reports.
std::string ReadRuleText(const std::string& path, bool& missing) {
  TTextBuffer text;
  if (!text.Load(path)) {
    WriteLog("Error: rule file " + ShownPath(path) + " is missing: the world has no rules from it\n");
    // Set here but never cleared, so one flag can collect the outcome of several reads; the caller
    // starts it at false.
    missing = true;
  }
  return text.Text();
}

}  // namespace

// --- construction -------------------------------------------------------------

TWorld::TWorld(const std::string& mapFileName)
    : TObjectList(TSpansLists{}),
      idCounter_(std::make_unique<TIdCounter>()),
      walkIndex_(std::make_unique<TTerrainWalkIndex>()) {
  // The readers are in place before CreateLists, which may already load a map file.
  RegisterWorldRecordReaders();
  ReadRules();
  CreateLists(mapFileName);
  // Takes its size from map_, so it has to follow CreateLists.
  SetCameraBounds();
  ambient_ = MakeAmbientSound(kAmbientSoundName);
}

// The lists go before the rules they refer to (member order).
TWorld::~TWorld() = default;

// A missing text sets rulesMissing_ but does not stop the build: gameData_ is made in every case,
// so the methods that dereference it need no null check and HasRules tells whether the tables are
// usable.
void TWorld::ReadRules() {
  const std::string& dataText = GetGameDataConfig().Text();
  if (dataText.empty()) {
    WriteLog("Error: rule file " + ShownPath(GetGameDataConfigPath()) +
             " is missing or empty: the world has no unit rules\n");
    rulesMissing_ = true;
  }
  const std::string weaponsText = ReadRuleText(kWeaponsPath, rulesMissing_);
  const std::string setName(kDefaultTerrainSet);
  const std::string setText = ReadRuleText(TGameData::TerrainSetPath(setName), rulesMissing_);
  gameData_ = std::make_unique<TGameData>(dataText, setName, setText, weaponsText);
}

// The order inside lists_ must match EList, because GetList and saved worlds go by position: the
// map is fourth here and kMapList is 3. The raw pointers are taken before the moves, which leave
// the local owners null.
void TWorld::CreateLists(const std::string& mapFileName) {
  auto units = std::make_unique<TCombatantList>();
  auto projectiles = std::make_unique<TProjectileList>();
  auto corpses = std::make_unique<TCorpseList>();
  auto map = std::make_unique<TMap>(kEmptyMapWidth, kEmptyMapHeight);
  auto explosions = std::make_unique<TExplosionList>();
  auto smoke = std::make_unique<TSmokeList>();
  auto surrogates = std::make_unique<TSurrogateList>();
  auto ammoDumps = std::make_unique<TAmmoDumpList>();
  auto goo = std::make_unique<TGooList>();
  auto gooExplosions = std::make_unique<TGooExplosionList>();
  auto eggs = std::make_unique<TEggList>();
  auto deployTiles = std::make_unique<TDeployTileList>();
  auto shields = std::make_unique<TShieldList>();
  units_ = units.get();
  projectiles_ = projectiles.get();
  corpses_ = corpses.get();
  map_ = map.get();
  explosions_ = explosions.get();
  smoke_ = smoke.get();
  surrogates_ = surrogates.get();
  ammoDumps_ = ammoDumps.get();
  goo_ = goo.get();
  gooExplosions_ = gooExplosions.get();
  eggs_ = eggs.get();
  deployTiles_ = deployTiles.get();
  shields_ = shields.get();
  lists_ = {std::move(units),      std::move(projectiles), std::move(corpses),       std::move(map),
            std::move(explosions), std::move(smoke),       std::move(surrogates),    std::move(ammoDumps),
            std::move(goo),        std::move(gooExplosions), std::move(eggs),        std::move(deployTiles),
            std::move(shields)};
  // Comes last because the file is read into the map that map_ now points to. With an empty name
  // the map stays at 40 x 50.
  if (!mapFileName.empty()) ReadMapFile(mapFileName);
}

void TWorld::SetCameraBounds() const {
  // Leaves a margin of one unit on each side: the empty 40 x 50 map gives bounds from (-1, -1) to
  // (41, 51).
  SetMapCameraBounds(TVector3(-1.0f, -1.0f, 0.0f), TVector3(static_cast<float>(map_->GetWidth()) + 1.0f,
                                                            static_cast<float>(map_->GetHeight()) + 1.0f, 0.0f));
}

// --- the list -------------------------------------------------------------------

TObjectList* TWorld::ListFor(std::string_view typeName) const {
  for (const auto& list : lists_) {
    // The names are compared as text, so a new object type needs a list reporting exactly the same
    // name, or Add drops its objects.
    if (list->ElementTypeName() == typeName) return list.get();
  }
  return nullptr;
}

TObjectList* TWorld::GetList(int32_t index) const {
  return index >= 0 && index < kListCount ? lists_[static_cast<std::size_t>(index)].get() : nullptr;
}

void TWorld::Add(std::unique_ptr<TGameObject> object) {
  if (object == nullptr) return;
  TObjectList* list = ListFor(object->TypeName());
  if (list == nullptr) {
    // Nothing would ever update, save or delete it.
    WriteLog("World: an object of type \"" + std::string(object->TypeName()) +
             "\" belongs to no list and is dropped\n");
    return;
  }
  // Done while the object is still held here: the move below empties the pointer, and the list
  // should receive the object with its final id.
  AssignId(*object);
  list->Add(std::move(object));
}

void TWorld::RemoveById(int32_t id) {
  // An id does not tell which list holds it, so each list is asked.
  for (const auto& list : lists_) list->RemoveById(id);
}

void TWorld::Remove(const TGameObject* object) {
  for (const auto& list : lists_) list->Remove(object);
}

void TWorld::TakeSnapshot() {
  for (const auto& list : lists_) list->TakeSnapshot();
  // Pairs with Restore in RestoreSnapshot, so that ids given out after the snapshot can be given
  // out again once the world has gone back to it.
  idCounter_->Mark();
}

bool TWorld::RestoreSnapshot(const TGameData& gameData) {
  idCounter_->Restore();
  bool restored = true;
  // The call stands to the left of && so that it runs for each list. The other way round, one
  // failure would skip the remaining lists and leave them in their state from before the restore.
  for (const auto& list : lists_) restored = list->RestoreSnapshot(gameData) && restored;
  // Re-spawned surrogates link within their own list; the objects they
  // stand in for live in the other lists.
  surrogates_->SetLinksOwnerAll(this);
  // Waits until the unit list is restored, since shields look for their units through the world.
  shields_->Update(*this);
  return restored;
}

bool TWorld::RestoreSnapshot() { return RestoreSnapshot(*gameData_); }

void TWorld::Update(float time) {
  // These three updates take the whole world, unlike the pass over all lists further down, which
  // gives each list only the time. Doors and power are also handled before that pass, so doors see
  // the units as they stood when the tick began.
  explosions_->Update(*this);
  gooExplosions_->Update(*this);
  shields_->Update(*this);
  UpdateDoors(time);
  map_->UpdatePower();
  for (const auto& list : lists_) list->Update(time);
  // Started again whenever it has stopped, which keeps the sound looping.
  if (!ambient_->IsPlaying()) ambient_->Play();
}

TGameObject* TWorld::FindById(int32_t id) const {
  for (const auto& list : lists_) {
    if (TGameObject* found = list->FindById(id)) return found;
  }
  return nullptr;
}

uint64_t TWorld::SpannedRemovalCount() const {
  uint64_t removals = 0;
  for (const auto& list : lists_) removals += list->RemovalCount();
  return removals;
}

int32_t TWorld::SpannedCount() const {
  int32_t count = 0;
  for (const auto& list : lists_) count += list->Count();
  return count;
}

TGameObject* TWorld::SpannedAt(int32_t index) const {
  if (index < 0) return nullptr;
  for (const auto& list : lists_) {
    const int32_t count = list->Count();
    if (index < count) return list->At(index);
    // Turns the index into one relative to the next list. With 10 units and 4 projectiles, index
    // 12 passes the units, becomes 2 and gives the third projectile; an index past the last list
    // ends in null.
    index -= count;
  }
  return nullptr;
}

void TWorld::CollectInArea(std::vector<TGameObject*>& out, const TBoundingBox& box) const {
  for (const auto& list : lists_) list->CollectInArea(out, box);
}

void TWorld::CollectWithinRadius(std::vector<TGameObject*>& out, const TVector3& centre, float r) const {
  for (const auto& list : lists_) list->CollectWithinRadius(out, centre, r);
}

void TWorld::BeginTurn() {
  for (const auto& list : lists_) list->BeginTurn();
}

void TWorld::RefreshVisuals() {
  for (const auto& list : lists_) list->RefreshVisuals();
  ambient_->Update();
}

void TWorld::RemoveDestroyed() {
  for (const auto& list : lists_) list->RemoveDestroyed();
}

// --- rules ------------------------------------------------------------------------

bool TWorld::HasRules() const { return !rulesMissing_ && gameData_->HasRules(); }

bool TWorld::SetTerrainSet(const std::string& name) {
  // The game data goes first because it can refuse the set; the map then keeps its old name and
  // the two still agree.
  if (!gameData_->SetTerrainSet(name)) return false;
  map_->SetTerrainSet(name);
  return true;
}

bool TWorld::ReloadWeapons() {
  // A local flag instead of rulesMissing_, so a file missing now makes this call return false
  // without changing what the world recorded about its rules.
  bool missing = false;
  const std::string weaponsText = ReadRuleText(kWeaponsPath, missing);
  const bool reloaded = gameData_->ReloadWeapons(GetGameDataConfig().Text(), weaponsText);
  return reloaded && !missing;
}

bool TWorld::ReloadRules() { return gameData_->ReloadRules(GetGameDataConfig().Text()); }

// --- ids ----------------------------------------------------------------------------

TTerrainWalkIndex& TWorld::GetTerrainWalkIndex() const {
  // Refreshed on each call, so fetch the index again after the terrain changes instead of keeping
  // the reference.
  walkIndex_->Refresh(*map_);
  return *walkIndex_;
}

int32_t TWorld::NextId() { return idCounter_->Next(); }

void TWorld::AssignId(TGameObject& object) {
  // An id no file may carry is renumbered like a missing one.
  const int32_t id = idCounter_->Reserve(object.GetId());
  // An id that Reserve accepts comes back unchanged, so a second pass over the same object does
  // nothing. AddNewObjects relies on this: it assigns the id, and Add does so again.
  if (object.GetId() != id) object.SetId(id);
}

int32_t TWorld::PeekNextId() const { return idCounter_->Peek(); }

// --- objects made during a step -----------------------------------------------------

bool TWorld::SpawnFromRecord(const TGameObjectRecord& record) {
  std::unique_ptr<TGameObject> object = record.Spawn(*gameData_, *this);
  if (object == nullptr) {
    WriteLog("World: a \"" + std::string(record.TypeName()) + "\" record does not spawn\n");
    return false;
  }
  Add(std::move(object));
  return true;
}

void TWorld::AddNewObjects(float time) {
  eggs_->UpdateCanHatch(*units_);
  newObjects_.clear();
  // Only gathers into the buffer; adding here would make lists grow while they are being walked.
  for (const auto& list : lists_) list->HandleDestroyedAll(newObjects_, *gameData_, time);
  bool surrogatesMade = false;
  for (std::unique_ptr<TGameObject>& object : newObjects_) {
    if (object == nullptr) continue;
    AssignId(*object);
    // Ids pile up over several calls until ClearVisionObjects empties the list.
    visionObjects_.push_back(object->GetId());
    // Noted now because AddObjects moves the objects out and empties the buffer.
    surrogatesMade = surrogatesMade || object->TypeName() == Surrogate::kTypeName;
  }
  AddObjects(newObjects_);
  // A new surrogate holds what it links to by address until both are in the
  // world; from then on it looks them up by id, as the object it follows (an
  // explosion, a corpse) may be gone before the surrogate is.
  if (surrogatesMade) surrogates_->SetLinksOwnerAll(this);
}

void TWorld::AddObjects(TNewObjects& objects) {
  for (std::unique_ptr<TGameObject>& object : objects) {
    if (object == nullptr) continue;
    // Named before it joins the unit list, so the search for a name no unit bears does not meet
    // the object itself.
    AssignUnitName(*object);
    Add(std::move(object));
  }
  objects.clear();
}

void TWorld::CollectEffects(TNewObjects& out, float time) {
  // The effects only go to the caller's vector and are not added to the world here.
  for (const auto& list : lists_) list->EmitEffectsAll(out, *gameData_, time);
}

void TWorld::NotifyTileChanged(TGameObject& object) {
  // This test is also what makes the static_cast below valid.
  if (object.TypeName() != TTerrainObject::kTypeName) return;
  map_->MarkForRemoval(static_cast<TTerrainObject*>(&object));
}

// --- doors --------------------------------------------------------------------------

void TWorld::UpdateDoors(float time) {
  // Doors admit units by their owner's number.
  map_->UpdateDoors(time, *units_, *gameData_, [](const TGameObject& unit) {
    // A unit that is not a combatant has no owner to ask, so it counts as owner -1.
    const Combatant* combatant = AsCombatant(&unit);
    return combatant != nullptr ? combatant->GetOwner() : -1;
  });
}

std::string TWorld::DoorStateTypeName(const std::string& typeName, const std::string& state) const {
  return TMap::DoorStateTypeName(*gameData_, typeName, state);
}

// --- score and sound ----------------------------------------------------------------

float TWorld::GetScore(int32_t player) const { return corpses_->GetScore(player); }

void TWorld::SetAmbientSound(std::unique_ptr<TAmbientSound> sound) {
  // A null sound is ignored because Update, RefreshVisuals and GetAmbientSound dereference
  // ambient_ without a check.
  if (sound != nullptr) ambient_ = std::move(sound);
}
