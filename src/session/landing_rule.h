// Where a side may land a unit before (and, in a campaign, during) the
// battle. One rule, asked by the deployment screen for its ghost and its
// clicks, by the tutorial's and the computer's landings through the session,
// and by the turn when it takes the orders: a landing the screen shows is a
// landing the turn keeps, and one it refuses is refused for the same reason.
//
// A unit lands on the middle of one of its side's squares (the square the
// cursor outlines); a square holds one piece, and the piece's body must
// clear the walls there and every other piece.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/vector3.h"

class TBattleSession;
class TDeployTileList;
class TGameObject;
class TTerrainObject;
class TUnitType;
class TWorld;

enum class TLandingRefusal : int32_t {
  kNone = 0,
  // The point lies on none of the side's squares.
  kNotYourSquare,
  // A piece stands on the square.
  kSquareTaken,
  // The unit's body does not fit between the walls on the square.
  kTooNearAWall,
  // The force points left buy no unit of the type.
  kNoPointsLeft,
  // The square is free, but the body of a piece beside it reaches into the
  // room the unit needs there.
  kNoRoom,
  // The point lies in the dark beside the map. The rule's own answer there
  // is kNotYourSquare (no side has a square off the map); the screens tell
  // it apart, since the player did not aim at a square at all.
  kOffTheMap,
};

// The middle of the map square the point lies in (whole-numbered x, y and
// z; a square's edge belongs to the square on its far side).
TVector3 LandingSquareOf(const TVector3& point);

// The words of the turn's list of refused orders after "player N" (the
// session's log uses them too).
std::string LandingRefusalText(TLandingRefusal refusal);

// The landing rule's answer for the session's player: for a piece not part
// of the world (the deployment screen's ghost) where it stands, or for a new
// unit of the type at the middle of the point's square.
TLandingRefusal SessionLandingRefusal(TBattleSession& session, TGameObject& piece);
TLandingRefusal SessionLandingRefusal(TBattleSession& session, const std::string& typeName, const TVector3& point);
// What keeps the piece off its square where the rule answers kTooNearAWall:
// the terrain object its body meets there (a wall, a crate, a closed door),
// or the ground that nothing may stand on; null for none.
const TTerrainObject* LandingBlocker(const TWorld& world, TGameObject& piece);

class TLandingField {
 public:
  // The side's squares (their middles) on the world's map and pieces.
  TLandingField(TWorld& world, int32_t player, std::vector<TVector3> squares);
  ~TLandingField();
  TLandingField(const TLandingField&) = delete;
  TLandingField& operator=(const TLandingField&) = delete;

  // The middles of the player's deploy tiles.
  static std::vector<TVector3> SquaresOf(const TDeployTileList& tiles, int32_t player);
  // A piece of the type for the player, not part of the world: an
  // ammunition store or a unit.
  static std::unique_ptr<TGameObject> MakePiece(const TWorld& world, const TUnitType& type, int32_t player,
                                                const TVector3& at);

  // The index of the side's square that holds the point; -1 for none.
  int32_t SquareIndexAt(const TVector3& point) const;
  // The answer for the piece landing where it stands: its square must be
  // one of the side's, free, and its body clear of walls and pieces. The
  // piece is a unit or a store of the side, not part of the world.
  TLandingRefusal Check(TGameObject& piece) const;
  // The same for a new piece of the type at the middle of the point's square.
  TLandingRefusal Check(const TUnitType& type, const TVector3& point) const;
  // A landing kept though the world does not hold the piece yet (the turn
  // takes the orders before it computes them): its square is taken and its
  // body stands there for the landings after it.
  void Take(std::unique_ptr<TGameObject> piece);

  int32_t GetPlayer() const { return player_; }
  const std::vector<TVector3>& GetSquares() const { return squares_; }

 private:
  // Whether a piece holds the square (kSquareTaken) or meets the piece's
  // body (kNoRoom); kNone when neither.
  TLandingRefusal Crowding(const TVector3& square, TGameObject& piece) const;

  TWorld* world_;
  int32_t player_;
  std::vector<TVector3> squares_;
  std::vector<std::unique_ptr<TGameObject>> taken_;
};
