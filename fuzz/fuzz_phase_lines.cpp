// The tutorial's configuration file gives the scripted opponent its phase
// lines: any text must split into lines and run to the end without reading
// past a line's fields, and every run of lines must end.
//
// Input: the configuration text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ai/scripted_player.h"
#include "fuzz_target.h"
#include "session/battle_session.h"

namespace fuzz_phase_lines {

DVX_FUZZ_TARGET(phase_lines, data, size) {
  static TBattleSession* session = new TBattleSession(1);
  const std::string text(reinterpret_cast<const char*>(data), size);
  TScriptedPlayer player;
  player.SetInstructionsText(text);
  const auto lines = static_cast<int32_t>(player.Lines().size());
  // Each run uses at least one line.
  for (int32_t run = 0; run <= lines; ++run) {
    if (!player.RunScriptLines(*session)) break;
  }
  if (player.LineIndex() != lines) std::abort();
  return 0;
}

}  // namespace fuzz_phase_lines
