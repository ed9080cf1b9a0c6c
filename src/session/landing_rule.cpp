/*
 * Decides whether a piece may land where it stands, and names the reason when it may not. A
 * TLandingField joins the world's map and pieces with the side's squares and the pieces taken so
 * far; Check asks for the square first, then for crowding, then for walls, and the first refusal
 * is the answer. The session functions build a fresh field for one question, so no taken pieces
 * count there. A caller landing several pieces on one field must hand each kept piece to Take
 * before checking the next.
 */
#include "session/landing_rule.h"

#include <cmath>
#include <utility>

#include "session/battle_session.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/ammo_dump.h"
#include "world/deploy_tile.h"
#include "world/egg.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/unit_type.h"

namespace {

// Halves go up on both sides of zero, unlike std::round: 2.5 gives 3 and -1.5 gives -1, so squares
// keep the same width across zero.
float SquareMiddle(float value) { return std::floor(value + 0.5f); }

// Exact comparison of floats works here because both points hold whole numbers made by
// LandingSquareOf; a raw position would hardly ever match.
bool SameSquare(const TVector3& a, const TVector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The unit or store the piece is; null for anything else.
const TUnitType* PieceType(const TGameObject& piece) {
  if (piece.TypeName() == Combatant::kTypeName) return &static_cast<const Combatant&>(piece).GetType();
  if (piece.TypeName() == AmmoDump::kTypeName) return &static_cast<const AmmoDump&>(piece).GetType();
  return nullptr;
}

// How another piece crowds the square: it stands on it, or its body meets
// the volume.
TLandingRefusal CrowdingBy(TGameObject& other, const TVector3& square, TCompoundVolume& volume) {
  // The square is compared first: a piece on the same square may well meet the volume too, and
  // would then be reported as kNoRoom.
  if (SameSquare(LandingSquareOf(other.Position()), square)) return TLandingRefusal::kSquareTaken;
  if (other.GetLofVolume().AnyIntersects(volume)) return TLandingRefusal::kNoRoom;
  return TLandingRefusal::kNone;
}

// A piece standing on the square outweighs a body reaching into it.
void Worst(TLandingRefusal& found, TLandingRefusal next) {
  if (found != TLandingRefusal::kSquareTaken && next != TLandingRefusal::kNone) found = next;
}

void CrowdingIn(const TObjectList& list, const TVector3& square, TCompoundVolume& volume, TLandingRefusal& found) {
  // kNoRoom does not end the search, since a later piece may still turn out to stand on the square
  // itself.
  for (int32_t i = 0; i < list.Count() && found != TLandingRefusal::kSquareTaken; ++i) {
    TGameObject* other = list.GetAt(i);
    // Destroyed pieces leave their square free. The address of the volume tells the piece being
    // checked from the others, so it cannot crowd itself.
    if (other == nullptr || other->IsDestroyed() || &other->GetLofVolume() == &volume) continue;
    Worst(found, CrowdingBy(*other, square, volume));
  }
}

}  // namespace

TVector3 LandingSquareOf(const TVector3& point) {
  return TVector3(SquareMiddle(point.x), SquareMiddle(point.y), SquareMiddle(point.z));
}

std::string LandingRefusalText(TLandingRefusal refusal) {
  switch (refusal) {
    case TLandingRefusal::kNone:
      return "deploys";
    case TLandingRefusal::kNotYourSquare:
      return "deploys outside its deployment squares";
    case TLandingRefusal::kSquareTaken:
      return "deploys two units on one square";
    case TLandingRefusal::kTooNearAWall:
      return "deploys a unit too near a wall";
    case TLandingRefusal::kNoPointsLeft:
      return "deploys beyond its force points";
    case TLandingRefusal::kNoRoom:
      return "deploys a unit too large for the room beside another";
    case TLandingRefusal::kOffTheMap:
      return "deploys off the map";
  }
  // Reached only by a value outside the enumeration.
  return "deploys";
}

TLandingRefusal SessionLandingRefusal(TBattleSession& session, TGameObject& piece) {
  TWorld& world = session.GetWorld();
  const int32_t player = session.GetPlayerNumber();
  std::vector<TVector3> squares = TLandingField::SquaresOf(world.GetDeployTiles(), player);
  // The squares come with the first turn's results only; a campaign's later
  // landings (its own directions) are judged by the room they need here,
  // and by their squares when the turn takes them.
  if (squares.empty()) squares.push_back(LandingSquareOf(piece.Position()));
  const TLandingField field(world, player, std::move(squares));
  return field.Check(piece);
}

TLandingRefusal SessionLandingRefusal(TBattleSession& session, const std::string& typeName, const TVector3& point) {
  const TUnitType* type = session.GetWorld().GetGameData().FindUnitType(typeName);
  // Without a type no piece can be built to test, so an unknown name gets the same answer as a
  // foreign square.
  if (type == nullptr) return TLandingRefusal::kNotYourSquare;
  const std::unique_ptr<TGameObject> piece =
      TLandingField::MakePiece(session.GetWorld(), *type, session.GetPlayerNumber(), LandingSquareOf(point));
  return SessionLandingRefusal(session, *piece);
}

// Uses the same position and volume as the wall test in Check, so the blocker named belongs to
// that refusal.
const TTerrainObject* LandingBlocker(const TWorld& world, TGameObject& piece) {
  return world.GetMap().PlaceBlocker(piece.Position(), piece.GetLofVolume());
}

// The world is borrowed and must outlive the field. The squares must already be middles, because
// SquareIndexAt compares them exactly.
TLandingField::TLandingField(TWorld& world, int32_t player, std::vector<TVector3> squares)
    : world_(&world), player_(player), squares_(std::move(squares)) {}

// Defined here because the header only declares TGameObject, and destroying the taken pieces needs
// the complete type.
TLandingField::~TLandingField() = default;

std::vector<TVector3> TLandingField::SquaresOf(const TDeployTileList& tiles, int32_t player) {
  std::vector<TVector3> squares;
  for (int32_t i = 0; i < tiles.Count(); ++i) {
    const TGameObject* object = tiles.GetAt(i);
    // The type name is checked before the cast below, which does no checking of its own.
    if (object == nullptr || object->TypeName() != DeployTile::kTypeName) continue;
    const auto& tile = static_cast<const DeployTile&>(*object);
    if (tile.GetOwner() == player && !tile.IsRemoved()) squares.push_back(LandingSquareOf(tile.Position()));
  }
  return squares;
}

std::unique_ptr<TGameObject> TLandingField::MakePiece(const TWorld& world, const TUnitType& type, int32_t player,
                                                      const TVector3& at) {
  if (type.IsStoreType()) return std::make_unique<AmmoDump>(at, type, player);
  // The weapon is looked up under the unit type's own name.
  return std::make_unique<Combatant>(type, world.GetGameData().FindWeaponType(type.GetName()), player, at, 0.0f);
}

int32_t TLandingField::SquareIndexAt(const TVector3& point) const {
  const TVector3 square = LandingSquareOf(point);
  for (std::size_t i = 0; i < squares_.size(); ++i) {
    if (SameSquare(squares_[i], square)) return static_cast<int32_t>(i);
  }
  return -1;
}

TLandingRefusal TLandingField::Crowding(const TVector3& square, TGameObject& piece) const {
  TCompoundVolume& volume = piece.GetLofVolume();
  TLandingRefusal found = TLandingRefusal::kNone;
  CrowdingIn(world_->GetUnits(), square, volume, found);
  CrowdingIn(world_->GetAmmoDumps(), square, volume, found);
  CrowdingIn(world_->GetEggs(), square, volume, found);
  // The taken pieces are in none of the world's lists, so they are gone through separately; Worst
  // keeps a kSquareTaken found earlier.
  for (const auto& kept : taken_) Worst(found, CrowdingBy(*kept, square, volume));
  return found;
}

TLandingRefusal TLandingField::Check(TGameObject& piece) const {
  const TVector3 at = piece.Position();
  // A piece that is neither unit nor store is turned away here, whatever square it stands on.
  if (PieceType(piece) == nullptr || SquareIndexAt(at) < 0) return TLandingRefusal::kNotYourSquare;
  const TVector3 square = LandingSquareOf(at);
  if (const TLandingRefusal crowded = Crowding(square, piece); crowded != TLandingRefusal::kNone) return crowded;
  // Walls are tested at the piece's own position, not at the rounded square, so the piece should
  // already stand on the middle.
  if (!world_->GetMap().IsPlaceFree(at, piece.GetLofVolume())) return TLandingRefusal::kTooNearAWall;
  return TLandingRefusal::kNone;
}

TLandingRefusal TLandingField::Check(const TUnitType& type, const TVector3& point) const {
  const std::unique_ptr<TGameObject> piece = MakePiece(*world_, type, player_, LandingSquareOf(point));
  return Check(*piece);
}

// The field owns the piece from here on and keeps it until it is destroyed itself. Nothing is
// checked again, so Check has to come first.
void TLandingField::Take(std::unique_ptr<TGameObject> piece) {
  if (piece != nullptr) taken_.push_back(std::move(piece));
}
