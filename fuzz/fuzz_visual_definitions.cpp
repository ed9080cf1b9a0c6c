// Feeds arbitrary text to the visual library as a definition file would hold
// it (and as the list of reduced copies), builds every section's visual with
// the 2D display's own leaves and drives it through what its owners do with
// it: clone, animate, select, hit-test and draw on the 2D display's real
// surfaces (bars and world bars of any length and thickness among them).
// Nothing may crash, hang or recurse without bound, and a tree stays within
// the nesting limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/config_parser.h"
#include "display/display.h"
#include "display/map_view.h"
#include "display/surface_cache.h"
#include "display/visuals/bar_visual.h"
#include "display/visuals/visual_library.h"
#include "display/visuals/visual_node.h"
#include "fuzz_check.h"
#include "fuzz_scratch_folder.h"
#include "fuzz_target.h"

namespace fuzz_visual_definitions {

namespace {

constexpr int32_t kMaxSections = 64;

int32_t Depth(const TVisual* visual) {
  const auto* node = dynamic_cast<const TVisualNode*>(visual);
  if (node == nullptr) return 0;
  int32_t deepest = 0;
  for (int32_t i = 0; i < node->GetChildCount(); ++i) {
    const int32_t depth = Depth(node->GetChild(i));
    if (depth > deepest) deepest = depth;
  }
  return deepest + 1;
}

void Drive(TVisual& visual) {
  visual.SetStartTime(1.0f);
  visual.Update(0.0f);
  visual.Update(2.5f);
  visual.Update(1e30f);
  if (auto* choice = dynamic_cast<TVisualSwitch*>(&visual)) {
    choice->Select(choice->GetChildCount());
    visual.Draw(TVector3(), nullptr);
    choice->Select(-1);
    visual.Draw(TVector3(), nullptr);
    choice->Select(0);
  }
  if (auto* stat = dynamic_cast<TStatBar*>(&visual)) stat->SetFraction(0.5f);
  visual.SetRate(3.0f);
  visual.HitTest(TVector3(1.0f, 1.0f, 0.0f));
  visual.GetPosition();
  visual.Draw(TVector3(0.5f, 0.5f, 0.0f), nullptr);
  visual.Hide();
  visual.Render();
  visual.Show();
  visual.SetOnTop();
  visual.Render();
}

}  // namespace

DVX_FUZZ_INITIALIZE(visual_definitions) {
  fuzz::EnterScratchFolder("visuals");
  setenv("DVX_HEADLESS", "1", 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // Bars draw through the map view's display: the 2D one, on its own
  // software surfaces, small so that each input stays quick.
  TMapView::Create(CreateDisplay("DIRECTDRAW_2D", false, 64, 48));
  return 0;
}

DVX_FUZZ_TARGET(visual_definitions, data, size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TDisplay* display = TMapView::Instance()->GetDisplay();
  if (display == nullptr) return 0;
  TSurfaceCache surfaces(display);
  TVisualLibrary library("2D.cfg", &surfaces, nullptr, "missing/");
  display->RegisterVisualTypes(library);
  library.SetDefinitionText("Interface", text);
  library.SetMapViewDataText(text);
  TConfigParser sections(text, true);
  TVector3 where(1.0f, 2.0f, 0.0f);
  int32_t count = 0;
  do {
    const std::string name = sections.GetSectionName();
    std::unique_ptr<TVisual> visual = library.BuildVisual(&where, (count & 1) != 0, name, "Interface", nullptr);
    if (visual) {
      Check(Depth(visual.get()) <= TVisualLibrary::kMaxNesting + 1);
      Drive(*visual);
      std::unique_ptr<TVisual> copy = visual->Clone(nullptr, true);
      Check(Depth(copy.get()) == Depth(visual.get()));
      Drive(*copy);
    }
    // A second request must come from the cache.
    const int32_t loads = library.GetLoadCount();
    library.BuildVisual(&where, false, name, "Interface", nullptr);
    Check(library.GetLoadCount() == loads);
  } while (++count < kMaxSections && sections.NextSection());
  return 0;
}

}  // namespace fuzz_visual_definitions
