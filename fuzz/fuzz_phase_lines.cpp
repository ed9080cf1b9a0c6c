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
#include "session/battle_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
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
