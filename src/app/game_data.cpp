/*
 * Holds one shared game data text and reads and writes the player's record. The text is loaded on
 * first use, and LoadTestGameDataConfig replaces it inside the same buffer, so references handed
 * out earlier see the new text. They dangle after DestroyGameDataConfig, and the next use loads
 * the normal file again.
 */
#include "app/game_data.h"

#include <memory>

#include "app/config_parser.h"
#include "app/data_stream.h"
#include "app/files.h"

namespace {

std::unique_ptr<TTextBuffer>& GameDataCell() {
  static std::unique_ptr<TTextBuffer> text;
  return text;
}

}  // namespace

std::string GetGameDataConfigPath() { return GetConfigsFolder() + "Drannoc Data.cfg"; }

std::string GetTestGameDataConfigPath() { return GetConfigsFolder() + "Test Drannoc Data.cfg"; }

const TTextBuffer& GetGameDataConfig() {
  auto& text = GameDataCell();
  if (!text) {
    text = std::make_unique<TTextBuffer>();
    if (!text->Load(GetGameDataConfigPath())) {
      // The empty buffer stays in the cell, so a failed load is not tried again on the next call.
      text->Clear();
    }
  }
  return *text;
}

bool LoadTestGameDataConfig() {
  auto& text = GameDataCell();
  if (!text) {
    text = std::make_unique<TTextBuffer>();
  }
  // Load inserts in front of existing text, so the old data would otherwise follow the test data.
  text->Clear();
  if (!text->Load(GetTestGameDataConfigPath())) {
    text->Clear();
    return false;
  }
  return true;
}

void DestroyGameDataConfig() { GameDataCell().reset(); }

std::string GetGameDataVersion(const std::string& text) {
  TConfigParser parser(text);
  std::string version;
  if (parser.SelectSection("Version Info")) {
    parser.GetString("Version", version);
  }
  return version;
}

bool TPlayerData::Save(TDataStream& stream) const {
  return stream.WriteString(playerName) && stream.WriteString(emailAddress) &&
         stream.WriteString(password);
}

bool TPlayerData::Load(TDataStream& stream) {
  // The whole string is read before it is cut, which leaves the stream at the next field: a
  // 25-character name keeps 20.
  playerName = stream.ReadString().substr(0, kMaxNameLength);
  emailAddress = stream.ReadString().substr(0, kMaxEmailLength);
  password = stream.ReadString().substr(0, kMaxPasswordLength);
  return !stream.HasFailed();
}
