// Orders files come from the players: the server must read any bytes after
// a real game's gamestate without harm, refuse what it cannot read with a
// message, and keep only orders the player may give.
//
// Input: the bytes of an orders file (stream header and body). The first
// call creates a game on the shipped Foundry map in the scratch folder, named
// as the game the seed files were written for ("infantry"); each
// input is applied on turn 1 (deployment) in player 1's place, or in player
// 2's when its length is odd.
//
// Whatever the file holds, every line the run writes to its log, its
// refusal and each dropped order's reason must read as characters only:
// UTF-8 with no control but the line end and a tab and nothing that
// reorders a line; a text of the file quoted where it is read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "app/log.h"
#include "fuzz_server_data.h"
#include "fuzz_target.h"
#include "platform/text_encoding.h"
#include "session/server_battle.h"
#include "units/combatant.h"

namespace fuzz_server_orders {

namespace {

const char* const kSetUp =
    "# fuzz game\n[GameStart]\nscenario = WipeOut\nmap = Foundry\nplayer1 = A\nplayer2 = B\n"
    "forcePoints1 = 30\nforcePoints2 = 30\nmaxFPPerUnit1 = 10\nmaxFPPerUnit2 = 10\nturnLimit = 25\n";

const char* const kRunLog = "run.log";

// Characters only; a line end only where `lines` allows one.
bool ReadsAsCharactersOnly(const std::string& text, bool lines) {
  if (!platform::IsUtf8(text)) return false;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    const bool allowed = codePoint == U'\t' || (lines && codePoint == U'\n');
    if (!allowed && platform::IsHiddenCharacter(codePoint)) return false;
    i += length;
  }
  return true;
}

std::string ReadRunLog() {
  std::string text;
  if (std::FILE* file = std::fopen(kRunLog, "rb")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
    std::fclose(file);
  }
  return text;
}

}  // namespace

DVX_FUZZ_INITIALIZE(server_orders) {
  fuzz::EnterServerScratchFolder("server_orders");
  const std::string setUp(kSetUp);
  if (!fuzz::WriteFile("start_infantry.cfg", setUp.data(), setUp.size())) std::abort();
  TServerBattle battle;
  if (!battle.ProcessFile({"start_infantry.cfg", "."})) std::abort();
  SetLogDestination(fuzz::ScratchFolder() + "/" + kRunLog);
  std::atexit([] { std::remove((fuzz::ScratchFolder() + "/" + kRunLog).c_str()); });
  return 0;
}

DVX_FUZZ_TARGET(server_orders, data, size) {
  TDataStream stream;
  if (!stream.LoadFromBytes(std::vector<uint8_t>(data, data + size))) return 0;
  if (!ResetLog()) std::abort();
  TServerBattle battle;
  if (!battle.LoadGameState("gamestate_Ginfantry_T0.dvx")) std::abort();
  const int32_t place = static_cast<int32_t>(size % 2);
  stream.ReadString();
  if (stream.HasFailed()) return 0;
  const bool applied = battle.ApplyOrders(stream, place);
  if (!applied && battle.GetError().empty()) std::abort();
  if (!ReadsAsCharactersOnly(battle.GetError(), false)) std::abort();
  for (const std::string& reason : battle.GetDroppedOrders()) {
    if (!ReadsAsCharactersOnly(reason, false)) std::abort();
  }
  if (!ReadsAsCharactersOnly(ReadRunLog(), true)) std::abort();
  return 0;
}

}  // namespace fuzz_server_orders
