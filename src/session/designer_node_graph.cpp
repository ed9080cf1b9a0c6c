/*
 * Holds one maker for the whole program, empty until installed; making a graph before then gives
 * null instead of failing.
 */
#include "session/designer_node_graph.h"

#include <utility>

namespace {

TDesignerNodeGraphMaker& MakerCell() {
  static TDesignerNodeGraphMaker maker;
  return maker;
}

}  // namespace

void InstallDesignerNodeGraphMaker(TDesignerNodeGraphMaker maker) { MakerCell() = std::move(maker); }

std::unique_ptr<TDesignerNodeGraph> MakeDesignerNodeGraph() {
  const TDesignerNodeGraphMaker& maker = MakerCell();
  return maker ? maker() : nullptr;
}
