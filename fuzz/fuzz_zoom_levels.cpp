// Feeds arbitrary text as "Configs\Display.cfg" to the zoom levels and steps
// through them. The list must never be empty or longer than its cap, every
// level must be a usable zoom, and the indices must stay inside the list.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/config_parser.h"
#include "fuzz_check.h"
#include "fuzz_target.h"
#include "screens/map_view_screen.h"

namespace fuzz_zoom_levels {

namespace {

void CheckLevels(const TZoomLevels& zoom) {
  const std::size_t count = zoom.Levels().size();
  Check(count >= 1 && count <= TZoomLevels::kMaxLevels);
  Check(zoom.GetStandardIndex() < count);
  Check(zoom.GetCurrentIndex() < count);
  for (const float level : zoom.Levels()) Check(std::isfinite(level) && level > 0.0f);
}

}  // namespace

DVX_FUZZ_TARGET(zoom_levels, data, size) {
  TConfigParser config(std::string(reinterpret_cast<const char*>(data), size));
  TZoomLevels zoom;
  zoom.Load(config);
  CheckLevels(zoom);
  for (std::size_t i = 0; i <= zoom.Levels().size(); ++i) {
    zoom.StepIn();
    CheckLevels(zoom);
  }
  for (std::size_t i = 0; i <= zoom.Levels().size(); ++i) {
    zoom.StepOut();
    CheckLevels(zoom);
  }
  zoom.ToStandard();
  CheckLevels(zoom);
  return 0;
}

}  // namespace fuzz_zoom_levels
