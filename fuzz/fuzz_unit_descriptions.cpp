// "Configs\UnitDescriptions.cfg": the unit information pages read the race's
// section, entry by entry and line by line, and expand the figure tokens of
// each ability line from the race's unit types.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/config_parser.h"
#include "fuzz_target.h"
#include "screens/unit_descriptions.h"
#include "world/unit_type.h"

namespace fuzz_unit_descriptions {

namespace {

const TUnitTypeList& Units() {
  static const TUnitTypeList units(
      "[Unit Data]\n[Scout]\n  Race = grey\n  Healing Rate = 0.3\n  Tracking Range = 12\n"
      "  Death Explosion Damage = 1e30\n[Tank]\n  Race = grey\n");
  return units;
}

}  // namespace

DVX_FUZZ_TARGET(unit_descriptions, data, size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TConfigParser file(text);
  const TUnitDescriptions read =
      ReadUnitDescriptions(file, "grey", [](int32_t i) { return Units().At(i); });
  // Every line read came from the text, and so did every key.
  if (read.abilities.size() > size || read.descriptions.size() > size) std::abort();
  return 0;
}

}  // namespace fuzz_unit_descriptions
