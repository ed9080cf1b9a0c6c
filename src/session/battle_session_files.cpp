// The session's side of the turn files: a first-turn or results file read
// into the battle, and the client's own files of the game (gamestate copies
// and the events of the game so far).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "app/files.h"
#include "app/save_failure.h"
#include "app/game_data.h"
#include "app/log.h"
#include "app/text_utils.h"
#include "app/version_info.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/game_rebuild.h"
#include "session/mail_games.h"
#include "session/mail_message.h"
#include "session/orders_file.h"
#include "session/server_requests.h"
#include "session/smtp_session.h"
#include "session/session_mute.h"
#include "session/turn_file_reader.h"
#include "session/turn_files.h"
#include "sim/clock.h"
#include "sim/event_factory.h"
#include "sim/event_list.h"
#include "sim/game_record.h"
#include "sim/scenario.h"
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "sim/world_effect.h"
#include "units/order_list.h"
#include "units/reaction_manager.h"
#include "world/game_query.h"
#include "world/id_mapper.h"
#include "world/map.h"

namespace {

constexpr float kGameDataInGameStateAbove = 2.999f;
constexpr float kReactionsInGameStateAbove = 2.089f;
// Turn numbers far beyond any game: a file claiming more is damaged.
constexpr int32_t kMaxTurn = 100000;

// A server that names the players puts each one's address in the record of
// his files, the other's as the opponent's.
bool NamesAsOpponent(const TGameRecord& record, const std::string& address) {
  const std::string own = LowerCase(TrimText(address));
  return !own.empty() && LowerCase(TrimText(record.GetOpponentEmail())) == own &&
         LowerCase(TrimText(record.GetPlayerEmail())) != own;
}

std::string SideText(int32_t side) { return "player " + IntToString(side + 1); }

// The game server's own file of a game: the records of both players, then
// the game's name.
bool IsServerGameState(const std::string& path) {
  TDataStream stream;
  if (!stream.LoadFromFile(path)) return false;
  const int64_t records = stream.ReadInt();
  if (stream.HasFailed() || records < 1 || records > 2) return false;
  for (int64_t i = 0; i < records; ++i) {
    TGameRecord record;
    if (!record.Load(stream)) return false;
  }
  const std::string game = stream.ReadString();
  return !stream.HasFailed() && IsGameFolderName(game);
}

// What a game file that holds no player's turn is, and what to do with it;
// empty when it is none of the game's files.
std::string OtherGameFileKind(const std::string& path) {
  const std::string address = mail::WithoutAngleBrackets(TGame::Instance()->GetMailSender()->GetOrdersMailbox());
  TDataStream stream;
  if (stream.LoadFromFile(path)) {
    const std::string action = RequestValue(stream.ReadString(), "actionReq");
    if (action == "orders") {
      return "it is an orders file: send it to the game server, as an attachment to " + address +
             ". The game server mails back the turn files to open here.";
    }
    if (!stream.HasFailed() && !action.empty()) {
      return "it is a request to the game server: send it as an attachment to " + address + ".";
    }
  }
  if (IsServerGameState(path)) {
    return "it is the game server's own record of the game, which stays with the game server. Open the results "
           "file of your side that the game server mails you.";
  }
  return std::string();
}

// Turn 0 is the landing: the player knows it by that name, not by its
// number.
std::string PlayedTurnName(int32_t turn) {
  return turn == 0 ? std::string("the landing (turn 0)") : "turn " + IntToString(turn);
}

}  // namespace

TEventFactoryContext TBattleSession::EventContext() const {
  TEventFactoryContext context;
  context.world = &GetWorld();
  context.reactionManager = &GetReactionManager();
  context.specialEffects = &GetSpecialEffects();
  context.gameRecord = record_.get();
  return context;
}

// A game's data comes with its files so that a player's program computes
// with the server's numbers; this program keeps its own installation's data
// and says so when the two differ.
void TBattleSession::ApplyGameDataText(const std::string& text) {
  if (text != GetGameDataConfig().Text()) {
    WriteLog("The game " + GetName() + " was computed with other game data than this installation's\n");
  }
}

std::string TBattleSession::GameStateFileName(int32_t turn) const {
  return GameFolder() + "gamestate" + PlayerDigitOutsideMail() + TurnFileNameFor(turn);
}

std::string TBattleSession::EventsFileName() const {
  return GameFolder() + "events" + PlayerDigitOutsideMail() + "_G" + GetName();
}

bool TBattleSession::LoadTurnFile(const std::string& fileName) {
  ordersSent_ = false;
  ordersSaved_ = false;
  turnCommitted_ = false;
  failure_.clear();
  // The orders given for the turn before belong to that turn alone; a
  // session kept from turn to turn (hot-seat) must not send them again.
  GetOrderList().Clear();
  if (ContainsText(fileName, "buildgame")) return BuildGame(fileName);
  TDataStream stream;
  if (!stream.LoadFromFile(fileName)) {
    if (!IsPathAbsent(fileName)) return FailShown(UnloadableFileText(fileName, stream));
    // The program works in its own folder, not the one it was started from.
    const bool relative = !fileName.empty() && fileName.front() != '/';
    return FailShown("Unable to open file " + ShownPath(fileName) +
                     (relative ? " (looked for in " + platform::ShownName(platform::GetCurrentDirectory()) + ")" : std::string()));
  }
  WriteLog("Loaded turn file\n");
  if (stream.GetName() == kPackedGameName) {
    RequestScreen("Rebuild Games");
    return UnpackGame(stream);
  }
  if (!ReadTurnHeader(stream)) {
    // A game file of another kind is named for what it is.
    const std::string kind = OtherGameFileKind(fileName);
    if (!kind.empty()) Fail("The file " + ShownPath(fileName) + " was not opened: " + kind, false);
    return false;
  }
  if (RefuseOtherPlayersTurn(fileName)) return false;
  const std::string tag = stream.ReadString();
  // Refused before the game folder is made: a refusal leaves nothing behind.
  if (tag == kNextTurnTag && RefuseTurnWithoutItsStart(fileName)) return false;
  openingKeptTurn_ = ShownPath(fileName) == ShownPath(KeptTurnFileName());
  openingFile_ = ShownPath(fileName);
  if (!CreateFolders()) return Fail("Could not create the folders of the game " + GetName(), true);
  if (tag == kFirstTurnTag) {
    const bool played = ProcessFirstTurn(stream);
    if (played) KeepTurnFile(fileName);
    return played;
  }
  if (tag == kNextTurnTag) {
    if (ProcessNextTurn(stream)) KeepTurnFile(fileName);
    return false;
  }
  return Fail(ShownPath(fileName) + " is not a game file", false);
}

bool TBattleSession::ReadTurnHeader(TDataStream& stream) {
  // The record names the player the file was written for: a received
  // results2 file makes this session player 2's.
  if (!record_->Load(stream)) return Fail("The game record of the turn file does not read.", false);
  const int32_t player = record_->GetPlayerNumber();
  if (player < 0 || player > 1) return Fail("The turn file names no player of the game.", false);
  const TPlayerData& account = TGame::Instance()->GetPlayerData();
  forOpponentOfAccount_ = NamesAsOpponent(*record_, account.emailAddress);
  record_->SetFromPlayerData(account);
  const std::string gameId = record_->GetGameId();
  // The game id names a folder: only a plain, short name may.
  if (!IsGameFolderName(gameId)) return Fail("The turn file names no valid game.", false);
  SetName(gameId);
  const auto turn = static_cast<int32_t>(stream.ReadInt());
  if (stream.HasFailed() || turn < 0 || turn > kMaxTurn) return Fail("The turn file is damaged (turn).", false);
  turn_ = turn;
  GetTurnClock().SetTurn(turn);
  return true;
}

bool TBattleSession::ProcessFirstTurn(TDataStream& stream) {
  TTurnSimulator& sim = GetSimulator();
  sim.SetScenario(TScenario::FromGameRecord(*record_));
  record_->FillFromPlayer();
  if (RunningGameMode() == kReceivedGameMode) {
    if (FileExists(EventsFileName())) {
      if (!OpenEvents()) return false;
      // Turn 0 stands in the events once it was opened here, but it is
      // played only once its orders were written (saved, or sent): until
      // then its file takes the player back to the race choice, where the
      // first turn was left.
      const int32_t played = GetEventList().GetTurnCount();
      const bool ordersWritten = FileExists(::OrdersFileName(OrdersFolder(), GetPlayerNumber(), GetName(), turn_ + 1));
      if (played > 1 || (played == 1 && ordersWritten)) return RefusePlayedTurn();
    }
    GetEventList().Clear();
    WriteBounty(*record_);
  }
  if (!ReadFirstTurnBody(stream)) return false;
  PlayClientTurn();
  WriteLog("Processed First Turn\n");
  return failure_.empty();
}

bool TBattleSession::ReadFirstTurnBody(TDataStream& stream) {
  std::string gameDataText;
  if (!ReadFirstTurnMap(stream, GetWorld(), gameDataText)) {
    return Fail("The first-turn file is damaged (map header).", false);
  }
  if (!gameDataText.empty()) ApplyGameDataText(gameDataText);
  if (!SaveGameState()) return false;
  stream.ReadString();
  if (stream.HasFailed() || !GetEventList().LoadTurn(stream, EventContext())) {
    return Fail("The events of the first-turn file do not read.", false);
  }
  return true;
}

bool TBattleSession::ProcessNextTurn(TDataStream& stream) {
  TTurnSimulator& sim = GetSimulator();
  sim.SetScenario(TScenario::FromGameRecord(*record_));
  record_->FillFromPlayer();
  if (!LoadGameState(turn_)) return false;
  loadedGameStateTurn_ = turn_;
  if (!OpenEvents()) return false;
  TEventList& events = GetEventList();
  if (events.GetTurnCount() > turn_ + 1) return RefusePlayedTurn();
  if (events.GetTurnCount() < turn_) {
    // The turns before this one were never played here: the results cannot
    // follow on from them.
    return Fail("The events of the turns before turn " + IntToString(turn_) + " are missing.", true);
  }
  if (events.GetTurnCount() == turn_) {
    if (!events.LoadTurn(stream, EventContext())) return Fail("The events of the results file do not read.", false);
  }
  ReplayLatestTurn();
  WriteLog("Processed Turn\n");
  if (RunningGameMode() == kReceivedGameMode) loadedGameStateTurn_ = turn_;
  return true;
}

bool TBattleSession::SaveGameState() {
  TDataStream& stream = *stateStream_;
  stream = TDataStream(kVersionTag);
  stream.WriteString(GetGameDataConfig().Text());
  if (!GetWorld().Save(stream) || !GetReactionManager().Write(stream)) {
    return Fail("The state of the game does not write.", false);
  }
  const std::string fileName = GameStateFileName(GetTurnClock().GetTurn());
  // A turn played back again (after a turn that could not be computed)
  // stores the state it stored before: the file already kept stands.
  if (!stream.SaveToFileUnlessKept(fileName)) {
    return Fail("Could not save " + ShownPath(fileName) + LastSaveNoRoomReason(), true);
  }
  return true;
}

bool TBattleSession::LoadGameState(int32_t turn) {
  const std::string fileName = GameStateFileName(turn);
  TDataStream stream;
  if (!stream.LoadFromFile(fileName)) return FailShown(UnloadableFileText(fileName, stream));
  if (stream.GetVersion() > kGameDataInGameStateAbove) ApplyGameDataText(stream.ReadString());
  TWorld& world = GetWorld();
  if (!world.Load(stream)) return Fail("The state of the game in " + ShownPath(fileName) + " does not read.", true);
  TReactionManager& reactions = GetReactionManager();
  TRawIdMapper raw;
  if (stream.GetVersion() > kReactionsInGameStateAbove) {
    if (!reactions.Read(stream, raw)) return Fail("The reactions in " + ShownPath(fileName) + " do not read.", true);
  } else {
    // Older games kept the reactions in a file of their own; without it the
    // units keep the reactions they have.
    TDataStream old;
    if (old.LoadFromFile(GameFolder() + "reactions_G" + GetName())) reactions.Read(old, raw);
  }
  TSessionMute mute;
  world.Update(GetTurnClock().GetTime());
  return true;
}

bool TBattleSession::OpenEvents() {
  const std::string fileName = EventsFileName();
  TDataStream stream;
  if (!stream.LoadFromFile(fileName)) return FailShown(UnloadableFileText(fileName, stream));
  if (!GetEventList().Load(stream, EventContext()))
    return Fail("The events in " + ShownPath(fileName) + " do not read.", true);
  return true;
}

bool TBattleSession::SaveTurnEvents() {
  TDataStream stream(kVersionTag);
  TRawIdMapper raw;
  if (!GetEventList().Save(stream, raw)) return Fail("The events of the game do not write.", false);
  bool saved = true;
  if (RunningGameMode() != kReceivedGameMode) {
    saved = stream.SaveToFileUnlessKept(GameFolder() + "events" + PlayerDigitOutsideMail() + TurnFileName());
  }
  saved = stream.SaveToFileUnlessKept(EventsFileName()) && saved;
  if (!saved) return Fail("Could not save the events of the game " + GetName() + LastSaveNoRoomReason(), true);
  return true;
}

std::string KeptTurnFilePath(const std::string& gameFolder, const std::string& game) {
  return gameFolder + "received_G" + game + ".dvx";
}

std::string TBattleSession::KeptTurnFileName() const { return KeptTurnFilePath(GameFolder(), GetName()); }

int32_t TBattleSession::SideOfGameFolder() const {
  TDataStream kept;
  TGameRecord record;
  if (kept.LoadFromFile(KeptTurnFileName()) && record.Load(kept)) return record.GetPlayerNumber();
  std::vector<std::string> names;
  ListFolder(OrdersFolder(), names);
  for (const std::string& name : names) {
    if (LowerCase(name).rfind("orders1_g", 0) == 0) return 0;
    if (LowerCase(name).rfind("orders2_g", 0) == 0) return 1;
  }
  return -1;
}

bool TBattleSession::RefuseOtherPlayersTurn(const std::string& fileName) {
  if (RunningGameMode() != kReceivedGameMode) return false;
  const int32_t side = record_->GetPlayerNumber();
  const int32_t played = SideOfGameFolder();
  if (!forOpponentOfAccount_ && (played < 0 || played == side)) return false;
  std::string reason = "The file " + FileNamePart(fileName) + " was not opened: this turn is for the other player (" +
                       SideText(side) + " of the game " + GetName() + ")";
  if (played >= 0 && played != side) reason += "; " + SideText(played) + " plays the game here";
  Fail(reason + ".", false);
  return true;
}

bool TBattleSession::RefuseTurnWithoutItsStart(const std::string& fileName) {
  if (RunningGameMode() != kReceivedGameMode || FileExists(GameStateFileName(turn_))) return false;
  const std::string refused = "The file " + ShownPath(fileName) + " was not opened: it is turn " +
                              IntToString(turn_) + " of the game " + GetName() + ", and ";
  const std::string allTurns = "or ask the game server for all turns of the game (Turn Requests).";
  TKeptTurn kept;
  if (!FolderExists(GameFolder())) {
    Fail(refused + "the first turn of this game has not reached this machine. Open the game's first turn file "
                   "first, " + allTurns,
         false);
  } else if (!ReadKeptTurn(KeptTurnFileName(), kept)) {
    Fail(refused + "the turn before it has not been opened on this machine. Open the game's turn files in their "
                   "order, " + allTurns,
         false);
  } else if (kept.turn == turn_ - 1) {
    // Opened, but left before its playback ran to its end: the state the
    // turn ends in, which this one starts from, was never stored.
    Fail(refused + "turn " + IntToString(kept.turn) + ", the newest turn here, was left before it had played to "
                   "its end, so the state this turn starts from is not on this machine. Open the file of turn " +
                   IntToString(kept.turn) + " again and let it play to its end, then this file, " + allTurns,
         false);
  } else if (kept.turn < turn_) {
    const std::string missing = kept.turn + 1 == turn_ - 1
                                    ? "turn " + IntToString(turn_ - 1) + " has"
                                    : "turns " + IntToString(kept.turn + 1) + " to " + IntToString(turn_ - 1) + " have";
    Fail(refused + missing + " not been opened on this machine; the newest turn here is turn " +
             IntToString(kept.turn) + ". Open the game's turn files in their order, " + allTurns,
         false);
  } else {
    Fail(refused + "the state this turn starts from is missing on this machine, though turn " +
             IntToString(kept.turn) + " was opened here. Ask the game server for all turns of the game (Turn "
             "Requests) to build the game here again.",
         false);
  }
  return true;
}

bool TBattleSession::RefusePlayedTurn() {
  std::string text = "The file " + ShownPath(openingFile_) + " was not opened: it is " + PlayedTurnName(turn_) +
                     " of the game " + GetName() + ", which was already played on this machine.";
  TKeptTurn kept;
  const bool known = ReadKeptTurn(KeptTurnFileName(), kept);
  const int32_t newest = known ? kept.turn : GetEventList().GetTurnCount() - 1;
  if (newest == turn_) {
    // A game that is over has no later turn to wait for.
    if (!known || !kept.over) text += " No later turn of the game " + GetName() + " has been opened here yet.";
  } else if (newest >= 0) {
    text += " The newest turn of the game " + GetName() + " here is " + PlayedTurnName(newest) + ".";
  }
  if (known && kept.map != record_->GetMap()) {
    text += " The game " + GetName() + " here is another game of that name, on the map " + kept.map + ".";
  } else if (known && kept.over) {
    text += " This game is over.";
  }
  return FailShown(text);
}

// A copy as it came, so that the game can be taken up again from this
// machine's own folder.
void TBattleSession::KeepTurnFile(const std::string& fileName) {
  if (RunningGameMode() != kReceivedGameMode) return;
  const std::string kept = KeptTurnFileName();
  if (openingKeptTurn_) return;
  std::vector<uint8_t> bytes;
  TFile in(fileName, "in");
  TFile out(kept, "out");
  const bool copied = in.Open() && in.ReadAll(bytes) && out.Open() && out.WriteBytes(bytes) && out.Close();
  if (!copied) WriteLog("The turn file could not be kept as " + ShownPath(kept) + "\n");
}
