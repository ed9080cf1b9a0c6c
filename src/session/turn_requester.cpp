#include "session/turn_requester.h"

#include <cctype>
#include <optional>

#include "app/data_stream.h"
#include "app/files.h"
#include "app/log.h"
#include "app/message_stream.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "app/version_info.h"
#include "session/game.h"
#include "session/mail_games.h"
#include "session/mail_message.h"
#include "session/orders_file.h"
#include "session/server_requests.h"
#include "session/smtp_session.h"
#include "session/turn_files.h"
#include "sim/game_record.h"

namespace {

void Tell(const std::string& text) { TMessageStream::Instance()->Write(text); }

std::string InterfaceText(const std::string& reference) {
  TStringTable* table = GetStringTable();
  table->EnsureSection("Interface");
  return table->TranslateIn("Interface", reference);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr const char* kDvxEnding = ".dvx";
constexpr const char* kTurnMark = "_T";

// The turn number of an orders file name, or -1 when the name is none: it
// must end in ".dvx" with no earlier ".dvx" in it, and hold "_T".
int64_t TurnNumberOf(const std::string& name) {
  const std::size_t ending = name.find(kDvxEnding);
  if (ending == std::string::npos || ending + 4 != name.size()) return -1;
  const std::size_t mark = name.find(kTurnMark);
  if (mark == std::string::npos) return -1;
  std::size_t end = mark + 2;
  while (end < name.size() && IsDigit(name[end])) ++end;
  const std::size_t digits = end - (mark + 2);
  if (digits > TTurnRequester::kMaxTurnDigits) return -1;
  int64_t turn = 0;
  for (std::size_t i = mark + 2; i < end; ++i) turn = turn * 10 + (name[i] - '0');
  return turn;
}

// The player of an orders file name "orders<N>_...", 0 when it names none.
int32_t PlayerNumberOf(const std::string& name) {
  const std::string prefix = "orders";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  return IsDigit(name[prefix.size()]) ? name[prefix.size()] - '0' : 0;
}

}  // namespace

const TTurnRequester::TRequestKind TTurnRequester::kLastTurn = {kLastTurnFile, "last turn", &BuildLastTurnRequest};
const TTurnRequester::TRequestKind TTurnRequester::kAllTurns = {kAllTurnsFile, "all turns", &BuildAllTurnsRequest};

int TTurnRequester::SetGameID(const std::string& text) {
  gameId_ = TrimText(text);
  return 0;
}

namespace {

bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

bool IsGameFolder(const std::string& name) { return FolderExists(GetGamesFolder() + name); }

}  // namespace

std::string TTurnRequester::FindGame(bool mustExist) const {
  if (gameId_.empty()) {
    Tell(InterfaceText("@1556") + "\n");
    return std::string();
  }
  // The id becomes a folder name and a line of the request: only a plain
  // name of one line may.
  const bool nameable = gameId_.size() <= kMaxGameIdLength && IsPlainName(gameId_) && gameId_ != "." &&
                        IsSafeRequestValue(gameId_);
  if (nameable && IsGameFolder(gameId_)) return gameId_;
  if (nameable && IsNumber(gameId_) && gameId_.size() < kGameNumberLength) {
    const std::string number = std::string(kGameNumberLength - gameId_.size(), '0') + gameId_;
    if (IsGameFolder(number)) return number;
  }
  if (nameable && !mustExist) return gameId_;
  Tell("Game " + gameId_ + " does not exist\n");
  return std::string();
}

bool TTurnRequester::PrepareGameRecord(const std::string& gameId) const {
  TGame* game = TGame::Instance();
  TGameRecord* record = game->GetGameRecord();
  if (record == nullptr) {
    WriteLog("No game record to build a turn request from in game mode " + std::to_string(game->GetModeNumber()) +
             "\n");
    return false;
  }
  record->FillFromPlayer();
  record->SetFromPlayerData(game->GetPlayerData());
  record->SetGameId(gameId);
  // A turn request has no message of its own: whatever an earlier challenge
  // left in the record is not the player's word on this request.
  record->SetMessage(std::string());
  return true;
}

bool TTurnRequester::WriteRequest(const TRequestKind& kind, const std::string& game, TDataStream& stream) const {
  if (!PrepareGameRecord(game)) {
    Tell("There is no game record to ask for the turns with.\n");
    return false;
  }
  TRequestRefusal refusal;
  const std::string request = kind.build(*TGame::Instance()->GetGameRecord(), &refusal);
  // A name that a request cannot carry gives no request at all.
  if (request.empty()) {
    Tell("The request was not written: " + RequestRefusalText(refusal) + "\n");
    return false;
  }
  stream.WriteString(request);
  return true;
}

bool TTurnRequester::MailFromPlayer(const char* sentScreen) {
  if (!MailAttachmentFromPlayer()) return false;
  ShowSent(sentScreen);
  return true;
}

bool TTurnRequester::MailAttachmentFromPlayer() {
  TGame* game = TGame::Instance();
  // The mail client's own words stay in the message stream when it failed.
  return game->GetMailSender()->SendGameMail(game->GetPlayerData().emailAddress);
}

void TTurnRequester::ShowSent(const char* sentScreen) {
  TMessageStream::Instance()->DetachView();
  TGame::Instance()->RequestScreen(sentScreen);
}

bool TTurnRequester::MailRequest(const TRequestKind& kind) {
  const std::string game = FindGame(false);
  if (game.empty()) return false;
  TDataStream stream(kVersionTag);
  if (!WriteRequest(kind, game, stream)) return false;
  if (!TGame::Instance()->GetMailSender()->AttachStream(stream, kind.fileName)) {
    Tell(std::string("Could not save \"") + kind.fileName + "\" to send it.\n");
    return false;
  }
  return MailFromPlayer(kSentScreen);
}

bool TTurnRequester::SaveRequest(const TRequestKind& kind) {
  const std::string game = FindGame(false);
  if (game.empty()) return false;
  TDataStream stream(kVersionTag);
  if (!WriteRequest(kind, game, stream)) return false;
  const std::string path = GetGamesFolder() + kind.fileName;
  CreateFolder(GetGamesFolder());
  // The player is told where the file is only when it is there.
  if (!stream.SaveToFile(path)) {
    Tell(std::string("Could not save the ") + kind.savedWords + " request to: \n" + ShownPath(path) + "\n");
    return false;
  }
  Tell(std::string("Saving request ") + kind.savedWords + " file to: \n" + ShownPath(path) + "\n");
  return true;
}

bool TTurnRequester::RequestLastTurn() { return MailRequest(kLastTurn); }

bool TTurnRequester::RequestAllTurns() { return MailRequest(kAllTurns); }

bool TTurnRequester::SaveLastTurnRequest() { return SaveRequest(kLastTurn); }

bool TTurnRequester::SaveAllTurnsRequest() { return SaveRequest(kAllTurns); }

bool TTurnRequester::SendGameRequest() {
  const std::string game = FindGame(true);
  if (game.empty()) return false;
  // A game whose newest turn ended it waits for no orders: none are mailed.
  const TMailGameState state = LookAtMailGame(game);
  if (state.over) {
    Tell("Game " + game + " is over: its turn " + IntToString(state.turn) +
         " ended it, so the game server takes no more orders for it. Nothing was sent.\n");
    return false;
  }
  const std::string folder = GetGamesFolder() + game + "\\" + GetOrdersFolder();
  const std::string fileName = FindLatestTurnFileIn(folder);
  if (fileName.empty()) {
    Tell("Game " + game + " has no orders to send again: there is no orders file of a turn in " + ShownPath(folder) +
         "\n");
    return false;
  }
  const std::string path = folder + fileName;
  TDataStream stream;
  if (!stream.LoadFromFile(path)) {
    Tell("The orders file " + ShownPath(path) + " could not be read.\n");
    return false;
  }
  // The file as it is goes out: it is not written again. The mail says as
  // the first one did which game, turn and player it is, with the message
  // the orders carry; a set saved in place of one mailed says that it
  // replaces it. Only a set that went before is told as sent again.
  const std::optional<TOrdersSentMark> mark = ReadOrdersSentMark(path);
  const bool wentBefore = mark.has_value() && mark->fileMailed;
  const bool replacing = mark.has_value() && !mark->fileMailed;
  TMailSender* mail = TGame::Instance()->GetMailSender();
  mail->AttachFile(path);
  mail->SetBody(RequestValue(stream.ReadString(), "message"));
  mail->SetSubject(mail::OrdersSubject(game, TurnNumberOf(fileName), PlayerNumberOf(fileName), replacing));
  if (!MailAttachmentFromPlayer()) return false;
  if (!MarkOrdersSent(path, mail::WithoutAngleBrackets(mail->GetOrdersMailbox()))) {
    WriteLog("The orders went again, but their mark could not be written: " + ShownPath(path) + "\n");
    // The player stays here and is told: a screen that said they were
    // sent, no more, would leave every start telling them as unsent.
    TGame::Instance()->TellOrdersMarkUnwritten(game, path);
    return true;
  }
  ShowSent(wentBefore ? kResentScreen : kFirstSentScreen);
  return true;
}

std::string TTurnRequester::FindLatestTurnFile(const std::vector<std::string>& names) {
  std::string chosen;
  int64_t best = 0;
  for (const std::string& name : names) {
    const int64_t turn = TurnNumberOf(name);
    if (turn > best) {
      best = turn;
      chosen = name;
    }
  }
  return chosen;
}

std::string TTurnRequester::FindLatestTurnFileIn(const std::string& folder) {
  std::vector<std::string> names;
  ListFolder(folder, names);
  return FindLatestTurnFile(names);
}
