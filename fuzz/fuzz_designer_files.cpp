// The map designer opens maps from anywhere: the deployment boxes (".ara"),
// the points (".pts") and the areas (".vsn") of a map must load or be refused
// cleanly, every side must keep a list, the squares laid must stay bounded,
// and what loads must write and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "app/data_stream.h"
#include "app/version_info.h"
#include "display/bounding_box.h"
#include "fuzz_check.h"
#include "fuzz_scratch_folder.h"
#include "fuzz_target.h"
#include "session/battle_session.h"
#include "session/map_designer_mode.h"
#include "sim/world.h"
#include "sim/world_events.h"
#include "world/deploy_tile.h"

namespace fuzz_designer_files {

namespace {

// The versions the files branch on: points with a component count, two
// point kinds, four point kinds, and the program's own.
const char* const kTags[] = {"Vorhelm-1-05", "Vorhelm-2-21", "Vorhelm-2-22", kVersionTag};

TMapDesignerMode& Designer() {
  static const std::unique_ptr<TMapDesignerMode> mode = std::make_unique<TMapDesignerMode>();
  return *mode;
}

int32_t PointCount(const TMapDesignerMode& mode) {
  int32_t count = 0;
  for (int32_t kind = 0; kind < TMapDesignerMode::kPointKindCount; ++kind) count += mode.CountMapPoints(kind);
  return count;
}

void ExercisePointLists(TMapDesignerMode& mode, TDataStream& stream) {
  const bool loaded = mode.ReadPointLists(stream);
  Check(mode.CountPointLists() >= 2);
  for (int32_t side = 0; side < mode.CountPointLists(); ++side) Check(mode.GetPointList(side)->GetColour() != nullptr);
  Check(mode.GetDesignerSession().GetWorld().GetDeployTiles().Count() <= TDeploymentEvent::kMaxSquares);
  if (!loaded) return;
  TDataStream copy(stream.GetVersionTag());
  mode.WritePointLists(copy);
  copy.Rewind();
  const int32_t lists = mode.CountPointLists();
  Check(mode.ReadPointLists(copy) && copy.Remaining() == 0 && mode.CountPointLists() == lists);
}

void ExercisePoints(TMapDesignerMode& mode, TDataStream& stream) {
  if (!mode.ReadPoints(stream)) {
    Check(PointCount(mode) == 0);
    return;
  }
  const int32_t count = PointCount(mode);
  TDataStream copy(kVersionTag);
  mode.WritePoints(copy);
  copy.Rewind();
  Check(mode.ReadPoints(copy) && copy.Remaining() == 0 && PointCount(mode) == count);
}

void ExerciseAreas(TMapDesignerMode& mode, TDataStream& stream) {
  TAreaList& areas = *mode.GetAreaList();
  if (!areas.Load(stream)) {
    Check(areas.Count() == 0);
    return;
  }
  TVector3 centre;
  for (std::size_t i = 0; i < areas.Count(); ++i) {
    areas.At(i)->Centre(centre);
    mode.RemoveAreaAt(centre);
  }
}

}  // namespace

DVX_FUZZ_INITIALIZE(designer_files) {
  // The designer's session reads its rules from the working folder and logs
  // what it misses there.
  fuzz::EnterScratchFolder("designer_files");
  Designer();
  return 0;
}

// The first byte picks the file (bits 0-1) and its version (bits 2-3); the
// rest is the file's body.
DVX_FUZZ_TARGET(designer_files, data, size) {
  if (size == 0) return 0;
  TDataStream stream(kTags[(data[0] >> 2) & 3]);
  stream.Body().assign(data + 1, data + size);
  stream.Rewind();
  TMapDesignerMode& mode = Designer();
  switch (data[0] & 3) {
    case 0:
      ExercisePointLists(mode, stream);
      break;
    case 1:
      ExercisePoints(mode, stream);
      break;
    default:
      ExerciseAreas(mode, stream);
      break;
  }
  return 0;
}

}  // namespace fuzz_designer_files
