// The player's account record: name, e-mail address and password read from a
// stream file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "app/game_data.h"
#include "fuzz_scratch_folder.h"
#include "fuzz_target.h"

namespace fuzz_player_account {

namespace {

constexpr const char* kTag = "Vorhelm-3-10";

bool SameFields(const TPlayerData& a, const TPlayerData& b) {
  return a.playerName == b.playerName && a.emailAddress == b.emailAddress && a.password == b.password;
}

}  // namespace

DVX_FUZZ_INITIALIZE(player_account) {
  fuzz::EnterScratchFolder("player");
  return 0;
}

DVX_FUZZ_TARGET(player_account, data, size) {
  const std::vector<uint8_t> bytes(data, data + size);
  TDataStream stream(kTag);
  if (!stream.LoadFromBytes(bytes)) return 0;
  TPlayerData player;
  if (!player.Load(stream)) return 0;

  // The three strings as the file holds them: a field longer than the
  // account keeps (written by a version whose boxes took more) comes back
  // cut to its bound, every other field whole.
  TDataStream raw(kTag);
  if (!raw.LoadFromBytes(bytes)) std::abort();
  const std::string name = raw.ReadString();
  const std::string email = raw.ReadString();
  const std::string password = raw.ReadString();
  if (raw.HasFailed() || raw.GetPosition() != stream.GetPosition()) std::abort();
  if (player.playerName != name.substr(0, TPlayerData::kMaxNameLength)) std::abort();
  if (player.emailAddress != email.substr(0, TPlayerData::kMaxEmailLength)) std::abort();
  if (player.password != password.substr(0, TPlayerData::kMaxPasswordLength)) std::abort();

  // What loads saves to a record that loads to the same fields; a record
  // within its bounds saves to the very bytes it came from.
  TDataStream copy(kTag);
  if (!player.Save(copy)) std::abort();
  copy.Rewind();
  TPlayerData again;
  if (!again.Load(copy) || !SameFields(again, player)) std::abort();
  const bool withinBounds = name.size() <= TPlayerData::kMaxNameLength &&
                            email.size() <= TPlayerData::kMaxEmailLength &&
                            password.size() <= TPlayerData::kMaxPasswordLength;
  if (!withinBounds) return 0;
  if (copy.Body().size() != stream.GetPosition()) std::abort();
  for (std::size_t i = 0; i < copy.Body().size(); ++i) {
    if (copy.Body()[i] != stream.Body()[i]) std::abort();
  }
  return 0;
}

}  // namespace fuzz_player_account
