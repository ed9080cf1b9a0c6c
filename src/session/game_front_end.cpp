// What the front end's buttons ask of the game object: switching between the
// top-level modes with the first screen of each, the web pages, the free
// challenge and the home screen of each mode.
#include <string>

#include "app/command_line.h"
#include "app/data_stream.h"
#include "app/files.h"
#include "app/save_failure.h"
#include "app/log.h"
#include "app/message_stream.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "app/version_info.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"
#include "platform/web_opener.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "session/hot_seat_mode.h"
#include "session/languages.h"
#include "session/mail_message.h"
#include "session/orders_file.h"
#include "session/screen_host.h"
#include "session/server_requests.h"
#include "session/smtp_session.h"
#include "session/turn_files.h"
#include "session/web_interface.h"
#include "sim/game_record.h"

namespace {

constexpr const char* kPlayerFile = "player.dat";
constexpr const char* kSinglePlayerFolder = "SinglePlayer";
constexpr const char* kWebsiteFile = "Website.url";
constexpr const char* kFreeStartFile = "DVX Game Request.dvx";
// A field of the account file that holds no printable text.
constexpr const char* kUnusableAccountFieldText = "@3234";

TScreenPosition FromCentre(float x, float y) {
  return TScreenPosition(x, y, TScreenPosition::kXModeNames[TScreenPosition::kCentred],
                         TScreenPosition::kYModeNames[TScreenPosition::kCentred]);
}

// The dialogue that asks for an e-mail address before a free challenge.
TDialogueLayout MissingAddressLayout() {
  return {FromCentre(-300, -245), FromCentre(300, -145), FromCentre(-280, -235),
          FromCentre(280, -185),  FromCentre(0, -185),   FromCentre(0, -181)};
}

TDialogueLayout AccountLayout() {
  return {FromCentre(-200, -110), FromCentre(200, 30), FromCentre(-180, -90),
          FromCentre(180, -10),   FromCentre(0, -10),  FromCentre(0, -6)};
}

std::string InterfaceText(const std::string& reference) {
  TStringTable* table = GetStringTable();
  table->EnsureSection("Interface");
  return table->TranslateIn("Interface", reference);
}

}  // namespace

TGameRecord* TGame::GetGameRecord() const { return mode_ ? mode_->GetGameRecord() : nullptr; }

// The screens take the request at their next switch.
void TGame::RequestScreen(const std::string& screen) {
  requestedScreen_ = screen;
  RequestScreenFromHost(screen);
}

void TGame::ShowMessageDialogue(const std::string& text, const TDialogueLayout& layout) {
  dialogueText_ = text;
  if (TScreenHost* host = GetScreenHost()) host->ShowMessageDialogue(text, layout);
}

void TGame::StartFrontEnd() {
  if (startAfterLanguage_) {
    const std::unique_ptr<TCommandLine> commandLine = std::move(startAfterLanguage_);
    if (StartFromCommandLine(*commandLine)) return;
  }
  // The first run has no user settings yet: the player chooses a language
  // before anything else is shown in one.
  if (LoadLanguageSetting()) {
    RequestScreen("Language Selection");
    return;
  }
  RequestScreen("Intro Screen");
  // Nothing of a game by e-mail is forgotten between runs: orders to give,
  // or orders written that never went.
  mailGamesToTell_ = MailGamesWaitingForThePlayer();
}

void TGame::ReturnToFrontEnd() {
  SwitchMode(kFrontEndMode);
  ReturnToIntroScreen();
}

namespace {

// The account as written: the version tag, then the three fields and nothing
// after them. False when any of that is missing or more is there; the fields
// read before the fault are kept in the account.
bool ReadAccountFile(TPlayerData& account) {
  TDataStream stream;
  if (!stream.LoadRaw(kPlayerFile)) return false;
  // A file written with a stream header starts with the version tag.
  const std::string first = stream.ReadString();
  stream.Rewind();
  stream.ClearFailure();
  if (ContainsText(first, "Vorhelm-")) {
    stream.Clear();
    if (!stream.LoadFromFile(kPlayerFile)) return false;
  }
  return account.Load(stream) && stream.Remaining() == 0;
}

}  // namespace

std::string TGame::UnusableAccountFieldText(const std::string& label) {
  const std::string text = ReplaceAll(InterfaceText(kUnusableAccountFieldText), "%a", kPlayerFile);
  return ReplaceAll(text, "%f", InterfaceText(label));
}

std::string TGame::UnreadableAccountText() {
  return std::string("Your account file ") + kPlayerFile +
         " could not be read. It is kept as it is and will not be written over; fill in your account "
         "again for this run, or move the file away to start a new one.";
}

// The account's fields stand in the window, in the requests to the server
// and in its mails: each is held to the rule the server holds a signature
// to, so that no line break, control or reordering character of a damaged
// file reaches them. Only the field's label is told: a password is not
// shown, and the text itself is what cannot be shown.
void TGame::LeaveUnprintableAccountFieldsEmpty() {
  const struct {
    std::string* field;
    const char* label;  // the reference of its box's label
    const char* name;
  } fields[] = {{&playerData_.playerName, "@603", "name"},
                {&playerData_.emailAddress, "@604", "e-mail address"},
                {&playerData_.password, "@605", "password"}};
  for (const auto& account : fields) {
    if (platform::IsPrintableText(*account.field)) continue;
    WriteLog(std::string("The ") + account.name + " in the account file " + kPlayerFile +
             " is no printable text; it is left empty\n");
    account.field->clear();
    unusableAccountFields_.emplace_back(account.label);
  }
}

void TGame::LoadPlayerData() {
  if (IsPathAbsent(kPlayerFile)) return;
  TPlayerData loaded;
  const bool whole = ReadAccountFile(loaded);
  playerData_ = loaded;
  LeaveUnprintableAccountFieldsEmpty();
  if (whole) return;
  accountFileUnreadable_ = true;
  ReportProblem(std::string("The account file ") + kPlayerFile +
                " could not be read; it is left as it is and this run will not save the account.");
}

bool TGame::SavePlayerData() {
  if (accountFileUnreadable_) {
    WriteLog(std::string("The account was not saved: ") + kPlayerFile + " could not be read and is not written over\n");
    TMessageStream::Instance()->Write(std::string("Your account details were not saved: ") + kPlayerFile +
                                      " could not be read when the game started and is not written over.\n");
    return false;
  }
  TDataStream stream(kVersionTag);
  playerData_.Save(stream);
  if (stream.SaveToFile(kPlayerFile)) return true;
  WriteLog(std::string("The account could not be saved to ") + kPlayerFile + "\n");
  TMessageStream::Instance()->Write(std::string("Your account details could not be saved to ") + kPlayerFile +
                                    ".\n");
  return false;
}

bool TGame::RequireAccount() {
  if (!IsAccountIncomplete()) return true;
  ShowAccountDialogue();
  return false;
}

void TGame::ShowAccountDialogue() { ShowMessageDialogue(InterfaceText("@347"), AccountLayout()); }

// --- modes and their first screens ---------------------------------------------------------

void TGame::EnterModeWithScreen(int modeNumber, const std::string& screen) {
  if (!SetMode(modeNumber)) {
    WriteLog("Game mode " + std::to_string(modeNumber) + " is not available in this build; " + screen +
             " is not shown\n");
    return;
  }
  RequestScreen(screen);
}

void TGame::StartMapDesigner() { EnterModeWithScreen(3, "Map Designer Start"); }

void TGame::ExitDesigner() { EnterModeWithScreen(kFrontEndMode, "Intro Screen"); }

void TGame::HotseatGame() {
  if (!SetMode(kHotSeatMode)) {
    WriteLog("Game mode 1 is not available in this build; the hot-seat game is not shown\n");
    return;
  }
  const auto* hotSeat = dynamic_cast<const THotSeatMode*>(mode_.get());
  TScreenHost* host = GetScreenHost();
  if (hotSeat == nullptr || host == nullptr || !hotSeat->HasGameInProgress()) {
    RequestScreen("Scenario Screen");
    return;
  }
  // A new game empties the game folder: only the player's yes lets it.
  host->ShowChoiceDialogue(InterfaceText("@381"), {{"@382", [this] { ContinueHotSeatGame(); }},
                                                    {"@383", [this] { NewHotSeatGame(); }},
                                                    {"@384", [this] { SwitchMode(kFrontEndMode); }}});
}

void TGame::OpenHotSeatFromCommandLine() {
  SetMode(kHotSeatMode);
  const auto* hotSeat = dynamic_cast<const THotSeatMode*>(mode_.get());
  if (hotSeat != nullptr && GetScreenHost() != nullptr && hotSeat->HasGameInProgress()) {
    // The offer is put on the home screen once that is up.
    hotSeatOnStart_ = true;
    ReturnToIntroScreen();
    return;
  }
  RequestScreen("Scenario Screen");
}

void TGame::OfferHotSeatGameOnStart() {
  TScreenHost* host = GetScreenHost();
  if (host == nullptr || host->GetScreenName() != "Intro Screen") return;
  hotSeatOnStart_ = false;
  HotseatGame();
}

void TGame::ContinueHotSeatGame() {
  auto* hotSeat = dynamic_cast<THotSeatMode*>(mode_.get());
  if (hotSeat != nullptr && hotSeat->ContinueSavedGame()) return;
  const std::string reason = GetModeFailure();
  WriteLog("The hot-seat game could not be continued: " + reason + "\n");
  const bool noRoom = LastSaveFoundNoRoom();
  SwitchMode(kFrontEndMode);
  // The player is told why, stays on the home screen, and may start anew:
  // the files stay until a new game is started. The reason stands in the
  // home screen's messages, the question over it.
  TMessageStream::Instance()->Write("The saved game could not be continued: " + reason + "\n");
  TScreenHost* host = GetScreenHost();
  if (host == nullptr) return;
  const std::string text = noRoom ? THotSeatMode::StoppedGameText(reason, true) : InterfaceText("@393");
  host->ShowChoiceDialogue(text, {{"@383", [this] { EnterModeWithScreen(kHotSeatMode, "Scenario Screen"); }},
                                  {"@384", nullptr}});
}

void TGame::NewHotSeatGame() { RequestScreen("Scenario Screen"); }

void TGame::TutorialMenu() { EnterModeWithScreen(kTutorialMode, "Tutorial Menu"); }

void TGame::PlayMenu() { EnterModeWithScreen(kSinglePlayerMode, "Play"); }

// The missions need their folder and a build that plays them.
bool TGame::CanPlay() const { return IsGameModeAvailable(kSinglePlayerMode) && FolderExists(kSinglePlayerFolder); }

std::string TGame::PlayText() const { return CanPlay() ? InterfaceText("@329") : std::string(); }

void TGame::RebuildGamesScreen() {
  SwitchMode(kReceivedGameMode);
  RequestScreen("Rebuild Games");
}

void TGame::InitialScreen() {
  const int mode = GetModeNumber();
  if (mode == kSinglePlayerMode) {
    RequestScreen("Play");
  } else if (mode == kTutorialMode) {
    RequestScreen("Tutorial Menu");
  } else if (mode == kReceivedGameMode) {
    LeaveMailGame();
  } else {
    // Each player at the machine is told the end on his own seat before
    // the game is left.
    TScreenHost* host = GetScreenHost();
    const bool toldOfEnd = host != nullptr && host->GetScreenName() == TScreenHost::kGameOverScreen;
    if (mode == kHotSeatMode && toldOfEnd && mode_->SeatNextForGameEnd()) return;
    // Leaving a hot-seat game ends it.
    if (mode == kHotSeatMode) SwitchMode(kFrontEndMode);
    RequestScreen("Intro Screen");
  }
}

void TGame::LeaveMailGame() {
  mailGamesToTell_.clear();
  if (const TBattleSession* session = GetSession(); session != nullptr && !session->GetName().empty()) {
    TMailGameState game = LookAtMailGame(session->GetName());
    // The battle is over: who won, as the game-over screen says it.
    game.over = game.over || session->GetGameRecord().IsGameOver();
    if (game.over) game.result = TrimText(session->ResultText());
    mailGamesToTell_.push_back(std::move(game));
  }
  SwitchMode(kFrontEndMode);
  RequestScreen("Intro Screen");
}

namespace {

std::string KeptText(const std::string& game) { return "The game by e-mail \"" + game + "\" is kept on this machine. "; }

const char* const kRunOnNewestFile = "run the program on the newest turn file of the game again";

}  // namespace

// The game stays in its folder on this machine: the player is offered to go
// on with it, or told how it goes on.
void TGame::OfferMailGameOnIntro() {
  TScreenHost* host = GetScreenHost();
  if (host == nullptr || host->GetScreenName() != "Intro Screen" || GetModeNumber() != kFrontEndMode ||
      host->IsQuestionShown()) {
    return;
  }
  const TMailGameState game = mailGamesToTell_.front();
  mailGamesToTell_.erase(mailGamesToTell_.begin());
  if (game.over) {
    TellMailGameOver(game);
  } else if (game.HasUnsentOrders()) {
    TellUnsentOrders(game);
  } else if (game.AwaitsOrders()) {
    OfferGameAwaitingOrders(game);
  } else {
    host->ShowChoiceDialogue(KeptText(game.game) + "It goes on when the game server sends its next turn: " +
                                 kRunOnNewestFile + " then.",
                             {{"OK", nullptr}});
  }
}

// Nothing more comes for a game that is over: its files only show the end.
void TGame::TellMailGameOver(const TMailGameState& game) {
  const bool closed = !game.result.empty() && game.result.back() == '.';
  GetScreenHost()->ShowChoiceDialogue("The game by e-mail \"" + game.game + "\" is over. " + game.result +
                                          (game.result.empty() || closed ? "" : ".") +
                                          " Its turn files open on how it ended.",
                                      {{"OK", nullptr}});
}

namespace {

// The orders may have gone, or not: the mark beside them does not read.
constexpr const char* kUnreadMarkText = "@3230";
// The orders went, but no mark beside them tells so.
constexpr const char* kUnwrittenMarkText = "@3231";
// A second set's mail failed, and the set that went could not be put back.
constexpr const char* kNotPutBackText = "@3233";

// Other orders of the turn went before: the file is not them.
std::string ReplacedText(const std::optional<TOrdersSentMark>& mark) {
  if (!mark || mark->fileMailed) return std::string();
  return " Other orders for that turn were mailed " +
         (mark->when ? "on " + SentTimeText(*mark->when) : std::string("before")) + "; these replace them once sent.";
}

std::string UnsentOrdersText(const TMailGameState& game, const std::optional<TOrdersSentMark>& mark,
                             const std::string& address) {
  return "The orders of turn " + std::to_string(game.ordersTurn) + " of the game by e-mail \"" + game.game +
         "\" were not sent to the game server." + ReplacedText(mark) + " Send them with Turn Requests: type " +
         game.game + " and press Resend Orders. Or mail the file " + FullShownPath(game.ordersFile) +
         " as an attachment to " + address + " yourself.";
}

std::string UnreadMarkText(const TMailGameState& game, const std::string& address) {
  std::string text = ReplaceAll(InterfaceText(kUnreadMarkText), "%t", std::to_string(game.ordersTurn));
  text = ReplaceAll(text, "%g", game.game);
  text = ReplaceAll(text, "%m", FullShownPath(OrdersSentMarkName(game.ordersFile)));
  text = ReplaceAll(text, "%f", FullShownPath(game.ordersFile));
  // The address last: it may hold a "%" of its own.
  return ReplaceAll(text, "%a", address);
}

}  // namespace

void TGame::TellUnsentOrders(const TMailGameState& game) {
  const std::string address = mail::WithoutAngleBrackets(mailSender_->GetOrdersMailbox());
  // Read as it stands now.
  const std::optional<TOrdersSentMark> mark = ReadOrdersSentMark(game.ordersFile);
  GetScreenHost()->ShowChoiceDialogue(
      mark && !mark->readable ? UnreadMarkText(game, address) : UnsentOrdersText(game, mark, address),
      {{"OK", nullptr}});
}

void TGame::TellOrdersMarkUnwritten(const std::string& game, const std::string& ordersFile) {
  const std::string text = ReplaceAll(InterfaceText(kUnwrittenMarkText), "%g", game);
  // The path last: the folders above the game's may hold a "%" of their own.
  GetScreenHost()->ShowChoiceDialogue(ReplaceAll(text, "%m", FullShownPath(OrdersSentMarkName(ordersFile))),
                                      {{"OK", nullptr}});
}

void TGame::TellMailedOrdersNotPutBack(const std::string& game, const std::string& ordersFile) {
  const std::string text = ReplaceAll(InterfaceText(kNotPutBackText), "%g", game);
  // The path last: the folders above the game's may hold a "%" of their own.
  GetScreenHost()->ShowChoiceDialogue(ReplaceAll(text, "%f", FullShownPath(ordersFile)), {{"OK", nullptr}});
}

// A game chosen at one notice opens once every notice behind it was
// answered: opening it first would take the player away from them, or
// them away from him.
bool TGame::IsMailNoticeDone() const {
  const TScreenHost* host = GetScreenHost();
  return mailGamesToTell_.empty() && (host == nullptr || !host->IsQuestionShown());
}

void TGame::OfferGameAwaitingOrders(const TMailGameState& game) {
  // One game opens at a time: with one already chosen, the others are told
  // how they go on.
  if (!fileToOpen_.empty()) {
    GetScreenHost()->ShowChoiceDialogue(KeptText(game.game) + "It waits for your orders: " + kRunOnNewestFile +
                                            " to give them.",
                                        {{"OK", nullptr}});
    return;
  }
  GetScreenHost()->ShowChoiceDialogue(KeptText(game.game) + "Continue it now? Later, " + kRunOnNewestFile + ".",
                                      {{"Continue the game", [this, file = game.keptFile] { fileToOpen_ = file; }},
                                       {"Later", nullptr}});
}

// --- web pages --------------------------------------------------------------------------

void TGame::Website() {
  const std::string address = ReadWebsiteAddress(GetDocsFolder() + kWebsiteFile);
  if (address.empty()) {
    WriteLog("No web site address in " + ShownPath(GetDocsFolder() + kWebsiteFile) + "\n");
    TMessageStream::Instance()->Write(InterfaceText("@1550") + "\n");
    return;
  }
  switch (platform::OpenWebAddress(address)) {
    case platform::WebOpenResult::kLaunched:
      return;
    case platform::WebOpenResult::kHeadless:
      WriteLog("No display: the web site " + address + " was not opened\n");
      return;
    case platform::WebOpenResult::kFailed:
      break;
  }
  WriteLog("The web site " + address + " could not be opened\n");
  TMessageStream::Instance()->Write(InterfaceText("@1551") + " " + address + "\n");
}

void TGame::WebInterface() {
  if (!RequireAccount()) return;
  SavePlayerData();
  // Ending the game is only for a page the player can now see.
  if (!OpenLoginCheckPage(playerData_.playerName, playerData_.password)) {
    TMessageStream::Instance()->Write(InterfaceText("@1552") + "\n");
    return;
  }
  RequestQuit();
}

// --- the free challenge -------------------------------------------------------------------

void TGame::FreeChallenge() {
  if (!playerData_.emailAddress.empty()) {
    RequestScreen("Send Free Challenge");
    return;
  }
  ShowMessageDialogue(InterfaceText("@348"), MissingAddressLayout());
}

bool TGame::WriteFreeStart(TDataStream& stream) {
  TGameRecord* record = GetGameRecord();
  if (record == nullptr) {
    WriteLog("No game record to build a free challenge from in game mode " + std::to_string(GetModeNumber()) + "\n");
    return false;
  }
  record->SetFromPlayerData(playerData_);
  TRequestRefusal refusal;
  const std::string request = BuildFreeStartRequest(*record, &refusal);
  // An empty request would reach the server as a challenge of nothing.
  if (request.empty()) {
    TMessageStream::Instance()->Write("The free challenge was not sent: " + RequestRefusalText(refusal) + "\n");
    return false;
  }
  stream.WriteString(request);
  return true;
}

bool TGame::SendFree() {
  TDataStream stream(kVersionTag);
  if (!WriteFreeStart(stream)) return false;
  if (!mailSender_->AttachStream(stream, kFreeStartFile)) {
    TMessageStream::Instance()->Write(std::string("Could not save \"") + kFreeStartFile + "\" to send it.\n");
    return false;
  }
  if (!mailSender_->SendGameMail(playerData_.emailAddress)) return false;
  TMessageStream::Instance()->DetachView();
  RequestScreen("Sent Ok Screen");
  return true;
}

bool TGame::SaveFree() {
  TDataStream stream(kVersionTag);
  if (!WriteFreeStart(stream)) return false;
  const std::string path = GetGamesFolder() + kFreeStartFile;
  CreateFolder(GetGamesFolder());
  // The player is told where the file is only when it is there.
  if (!stream.SaveToFile(path)) {
    TMessageStream::Instance()->Write("Could not save the challenge as \"" + ShownPath(path) + "\".\n");
    return false;
  }
  TMessageStream::Instance()->Write("Challenge saved as \"" + ShownPath(path) +
                                    "\"\n    for manual attachment and sending.\n");
  return true;
}
