/*
 * Turns a unit type into the visuals drawn for it and the collision members it is hit by.
 * Composite visuals go through one helper that uses a registered maker or else the map view's
 * library, while poses come from a registered maker alone. The makers are state shared by the
 * whole program, so registering one changes every later request. Collision shapes are built from
 * the list the type parsed at load, and a regenerator's sphere then replaces them.
 */
#include "world/unit_shapes.h"

#include <memory>
#include <utility>

#include "display/colour.h"
#include "display/unit_visual_hooks.h"
#include "world/unit_type.h"
#include "world/volume.h"

namespace {

// A function-local static is built on first use, so a maker can be registered during another
// file's static initialisation. Returning a reference lets the setter and the readers share one
// slot.
TUnitVisualMakers::TLibraryMaker& LibraryMaker() {
  static TUnitVisualMakers::TLibraryMaker maker;
  return maker;
}

TUnitVisualMakers::TPoseMaker& PoseMaker() {
  static TUnitVisualMakers::TPoseMaker maker;
  return maker;
}

constexpr const char* kUnitCategory = "Visual";

// The map view's library: the shared "Visual" definitions first, then those
// of the type's race, where the data set keeps each race's units.
TVisual* MakeMapLibraryVisual(const std::string& name, const TUnitType& unitType, const TVector3& position,
                              int32_t owner) {
  // The visual follows the object's own position, which outlives it.
  auto* at = const_cast<TVector3*>(&position);
  const TColour& tint = GetRaceColour(unitType);
  if (TVisual* visual = BuildUnitLibraryVisual(kUnitCategory, name, at, tint, true, owner)) return visual;
  // Reached only when the shared category gave null. Race "spwn" asks for "spwnVisual" here.
  return BuildUnitLibraryVisual(unitType.GetRace() + kUnitCategory, name, at, tint, true, owner);
}

TVisual* MakeLibraryVisual(const std::string& name, const TUnitType& unitType, const TVector3& position,
                           int32_t owner) {
  const TUnitVisualMakers::TLibraryMaker& maker = LibraryMaker();
  // An empty std::function tests false. A registered maker replaces both library lookups: a null
  // from it is returned as it is, without trying the race's category.
  if (!maker) {
    return MakeMapLibraryVisual(name, unitType, position, owner);
  }
  return maker(kUnitCategory, name, position, GetRaceColour(unitType), true, owner);
}

TVisual* MakePoseVisual(const std::string& name, const TVector3& position) {
  const TUnitVisualMakers::TPoseMaker& maker = PoseMaker();
  return maker ? maker(name, position) : nullptr;
}

// Every member refers to the same position through positionRef, so that position must outlive the
// members. Any kind other than Box is built as a sphere.
void AddShapes(const std::vector<TTerrainShape>& shapes, TCompoundVolume& out, const TVector3* positionRef) {
  for (const TTerrainShape& shape : shapes) {
    if (shape.kind == TTerrainShape::Kind::Box) {
      out.Add(std::make_unique<TBoxVolume>(positionRef, shape.centre, shape.size));
    } else {
      out.Add(std::make_unique<TSphereVolume>(positionRef, shape.centre, shape.radius));
    }
  }
}

}  // namespace

void TUnitVisualMakers::SetLibraryMaker(TLibraryMaker maker) { LibraryMaker() = std::move(maker); }

void TUnitVisualMakers::SetPoseMaker(TPoseMaker maker) { PoseMaker() = std::move(maker); }

// Both sides of a race share its tint; the owner picks the side colours of
// the marks the art paints.
TVisual* CreateUnitVisual(const TUnitType& unitType, const TVector3& position, int32_t owner) {
  return MakeLibraryVisual(unitType.GetName(), unitType, position, owner);
}

// The suffix has no space here but has one for poses: "Marine HQ" asks for "Marine HQDeath" here
// and "Marine HQ Death" there.
TVisual* CreateDeathVisual(const TUnitType& unitType, const TVector3& position, int32_t owner) {
  return MakeLibraryVisual(unitType.GetName() + "Death", unitType, position, owner);
}

TVisual* CreatePoseVisual(const TUnitType& unitType, const TVector3& position) {
  return MakePoseVisual(unitType.GetName(), position);
}

TVisual* CreateDeathPoseVisual(const TUnitType& unitType, const TVector3& position) {
  return MakePoseVisual(unitType.GetName() + " Death", position);
}

const TColour& GetSpawnRaceColour() {
  // A greenish cast over the creatures' own colours.
  static const TColour colour(0.75f, 1.0f, 0.7f, 1.0f);
  return colour;
}

const TColour& GetOtherRaceColour() {
  static const TColour colour(1.0f, 1.0f, 1.0f, 1.0f);
  return colour;
}

const TColour& GetRaceColour(const TUnitType& unitType) {
  return unitType.IsSpawnRace() ? GetSpawnRaceColour() : GetOtherRaceColour();
}

// Appends only, so a second call on the same volume doubles its members.
void CreateUnitVolume(const TUnitType& unitType, TCompoundVolume& out, const TVector3* positionRef) {
  AddShapes(unitType.GetSightShapes(), out, positionRef);
}

void CreateRegeneratorVolume(const TUnitType& unitType, TCompoundVolume& out, const TVector3* positionRef) {
  if (!unitType.IsRegeneratorType()) {
    return;
  }
  // Clearing first drops members made from the shape text, so this must run after
  // CreateUnitVolume. The sphere reaches from 0.6 below the position to 1.2 above it.
  out.DeleteAll();
  out.Add(std::make_unique<TSphereVolume>(positionRef, TVector3(0.0f, 0.0f, 0.3f), 0.9f));
}
