#include "session/game.h"

#include <functional>
#include <utility>

#include "app/command_line.h"
#include "app/data_stream.h"
#include "app/files.h"
#include "app/game_data.h"
#include "app/key_map.h"
#include "app/log.h"
#include "app/message_box.h"
#include "app/message_stream.h"
#include "app/mouse.h"
#include "app/random.h"
#include "app/string_table.h"
#include "app/system_clock.h"
#include "app/text_utils.h"
#include "app/unit_test_registry.h"
#include "display/arttools/art_tool_command.h"
#include "display/mapview/map_view_hooks.h"
#include "platform/file_system.h"
#include "platform/log_file.h"
#include "session/game_mode.h"
#include "session/languages.h"
#include "session/mail_message.h"
#include "session/saved_files.h"
#include "session/screen_host.h"
#include "session/smtp_session.h"
#include "session/turn_requester.h"
#include "sim/clock.h"
#include "ui/interface_loader.h"
#include "ui/interface_sounds.h"
#include "world/game_query.h"
#include "world/sides.h"

namespace {

// The game object listens to the key map and the mouse and leaves their
// lists when it goes. Its cell is made after theirs, so that at exit it goes
// before them.
std::unique_ptr<TGame>& GameCell() {
  static std::unique_ptr<TGame> game = (GetKeyMap(), GetMouse(), std::unique_ptr<TGame>());
  return game;
}

const char* const kArtTriggerFile = "PrepFile.cfg";

// The first argument naming a received game file (".dvx" in any case, as
// mail programs save attachments, tested first) or a rebuild ("buildgame");
// empty when none does.
std::string ReceivedGameArgument(const TCommandLine& commandLine, bool& received) {
  for (int i = 1; i < commandLine.Count(); ++i) {
    const std::string& element = commandLine.At(i);
    received = ContainsText(LowerCase(element), ".dvx");
    if (received || ContainsText(element, "buildgame")) return element;
  }
  received = false;
  return std::string();
}

// A start the player asked for: the designer, a hot-seat game or a game
// file. Rebuilding a game ("buildgame") is a maintainer's run and asks
// nothing.
bool AsksForStart(const TCommandLine& commandLine) {
  bool received = false;
  const bool file = !ReceivedGameArgument(commandLine, received).empty() && received;
  return commandLine.HasOption("designer") || commandLine.HasOption("hotseat") || file;
}

// A message shows at once: the game is drawn again after each one, if a game
// is still running then.
void RenderRunningGame() {
  if (GameCell()) GameCell()->Render();
}

// The temporaries that saves of killed runs left in the game's folders.
void RemoveKilledSavesTemporaries() {
  // A save writes a temporary beside its file and renames it; a run killed
  // in between leaves the temporary, which nothing else would ever remove.
  // Only the temporaries of files the program saves, in the folders it
  // saves them in, are its own (saved_files.h); no link is followed.
  int32_t removed = 0;
  for (const TSavedFolder& folder : FoldersWithSaves()) {
    removed += platform::RemoveDeadWritersTemporaries(folder.path, folder.depth, IsSavedFileName);
  }
  if (removed > 0) WriteLog("Removed " + IntToString(removed) + " temporary files of saves cut short\n");
}

}  // namespace

TGame* TGame::Instance() {
  auto& game = GameCell();
  if (!game) game.reset(new TGame());
  return game.get();
}

void TGame::DestroyInstance() { GameCell().reset(); }

TGame::TGame()
    : mailSender_(std::make_unique<TSmtpSession>()),
      turnRequester_(std::make_unique<TTurnRequester>()),
      mode_(CreateGameMode(kFrontEndMode)) {
  LoadPlayerData();
  TMessageStream::Instance()->SetRedraw(RenderRunningGame);
}

TGame::~TGame() = default;

void TGame::Init(const TCommandLine* commandLine) {
  RemoveKilledSavesTemporaries();
  // The trigger file asks for one art generation; it goes first so that the
  // next start runs normally even when the generation fails.
  if (FileExists(kArtTriggerFile)) {
    RemoveFile(kArtTriggerFile);
    if (!RunArtGeneration(".")) WriteLog("The art generation could not read or write some files\n");
  }
  // Whatever comes first is shown in an installed language.
  ApplyLanguage();
  TSides::Instance()->SetCurrentSide(0);
  std::string ordersAddress;
  if (commandLine != nullptr && commandLine->GetOptionValue("emailaddress", ordersAddress) &&
      !ordersAddress.empty()) {
    if (mail::IsPlainAddress(ordersAddress)) {
      mailSender_->SetOrdersMailbox(ordersAddress);
    } else {
      WriteLog("The emailaddress option is not a plain mail address; the orders mailbox is unchanged\n");
    }
  }
  // Nothing is shown in a language before the first run's choice of one,
  // whatever the command line starts.
  if (commandLine != nullptr && AsksForStart(*commandLine) && LoadLanguageSetting()) {
    startAfterLanguage_ = std::make_unique<TCommandLine>(*commandLine);
    mode_->Enter();
    RequestScreen("Language Selection");
    return;
  }
  if (commandLine != nullptr && StartFromCommandLine(*commandLine)) return;
  mode_->Enter();
  // The front end opens on its home screen.
  StartFrontEnd();
}

bool TGame::StartFromCommandLine(const TCommandLine& commandLine) {
  if (commandLine.HasOption("designer")) {
    // The designer asks for its start screen as it is entered.
    WriteLog("Map designer\n");
    SetMode(kMapDesignerMode);
    return true;
  }
  if (commandLine.HasOption("hotseat")) {
    WriteLog("Hot-seat game\n");
    OpenHotSeatFromCommandLine();
    return true;
  }
  bool received = false;
  const std::string argument = ReceivedGameArgument(commandLine, received);
  if (argument.empty()) return false;
  if (received) WriteLog("File Received: " + ShownPath(argument) + "\n");
  if (IsAccountIncomplete()) {
    WriteLog("The player's account is incomplete; the game file waits until it is filled in\n");
    mode_->Enter();
    RequestScreen("MissingInfoScreen");
  } else {
    OpenReceivedFile(argument);
  }
  return true;
}

bool TGame::IsAccountIncomplete() const {
  return playerData_.playerName.empty() || playerData_.emailAddress.empty() || playerData_.password.empty();
}

void TGame::Update() {
  mode_->Update();
  ApplyPendingSwitch();
  if (hotSeatOnStart_) OfferHotSeatGameOnStart();
  if (!refusalToTell_.empty()) TellRefusalOnIntro();
  if (!mailGamesToTell_.empty()) OfferMailGameOnIntro();
  if (!fileToOpen_.empty() && IsMailNoticeDone()) OpenReceivedFile(std::exchange(fileToOpen_, std::string()));
  TellNotices();
  if (!IsModeAtWork()) quitAllowed_ = false;
}

// Language problems in English: the language chosen may be the one that
// could not be read.
void TGame::TellNotices() {
  std::string language;
  for (const std::string& problem : GetStringTable()->TakeUntoldProblems()) {
    language += (language.empty() ? "" : " ") + problem;
  }
  if (!language.empty()) notices_.push_back(language + " Reinstall the game's language files to mend this.");
  // Told in the language of the run, which is known only once it runs.
  for (const std::string& label : std::exchange(unusableAccountFields_, {})) {
    notices_.push_back(UnusableAccountFieldText(label));
  }
  TScreenHost* host = GetScreenHost();
  if (notices_.empty() || host == nullptr || host->GetScreenName().empty() || host->IsQuestionShown()) return;
  const std::string text = notices_.front();
  notices_.erase(notices_.begin());
  host->ShowChoiceDialogue(text, {{"OK", nullptr}});
}

namespace {

// The current mode goes, and the state the modes share is as a fresh start
// has it; whether the mode showed a battle.
bool EndMode(std::unique_ptr<TGameMode>& mode) {
  const bool battleShown = mode && mode->GetSession() != nullptr;
  mode.reset();
  // What the modes share outlives each of them: the seat a battle left, and
  // the draw layer of that seat, would hand the next mode the other side's
  // turn (the computer's, in a mission; the scripted side's, whose moves
  // shut the player's input out, in a lesson).
  TSides::Instance()->SetCurrentSide(0);
  ShowMapLayer(0);
  return battleShown;
}

}  // namespace

void TGame::ApplyPendingSwitch() {
  if (pendingMode_ == kNoPendingMode) return;
  const int requested = pendingMode_;
  pendingMode_ = kNoPendingMode;
  const std::string screen = std::move(pendingModeScreen_);
  pendingModeScreen_.clear();
  if (!IsGameModeAvailable(requested)) {
    WriteLog("Game mode " + std::to_string(requested) + " is not available in this build\n");
    return;
  }
  // The old mode goes before the new one is made, as in SetMode.
  const bool battleShown = EndMode(mode_);
  mode_ = CreateGameMode(requested);
  ++modeSerial_;
  mode_->Enter();
  if (!screen.empty()) RequestScreen(screen);
  if (battleShown) ShowScreenOfNewMode();
}

void TGame::ShowScreenOfNewMode() {
  // The screen of a mode that showed a battle may hold commands bound to
  // that battle, which is gone: it must not see another frame once the new
  // mode has asked for its screen. (Other screens wait for the frame, so
  // that the first screen is made with the display the program set up.)
  if (TScreenHost* host = GetScreenHost()) host->ApplyPendingSwitch();
}

// The new mode is entered; the screen of a battle shown before is switched
// at once.
void TGame::AdoptMode(std::unique_ptr<TGameMode> mode) {
  if (!mode) return;
  const bool battleShown = EndMode(mode_);
  mode_ = std::move(mode);
  ++modeSerial_;
  mode_->Enter();
  if (battleShown) ShowScreenOfNewMode();
}

bool TGame::SetMode(int modeNumber, const std::string& argument) {
  if (!IsGameModeAvailable(modeNumber)) return false;
  // The old mode goes before the new one is made: a new mode starts as from
  // a fresh start, with nothing of the old one's battles beside its own.
  const bool battleShown = EndMode(mode_);
  mode_ = CreateGameMode(modeNumber, argument);
  ++modeSerial_;
  mode_->Enter();
  if (battleShown) ShowScreenOfNewMode();
  return true;
}

bool TGame::OpenReceivedFile(const std::string& file) {
  SetMode(kReceivedGameMode, file);
  const std::string refusal = GetModeFailure();
  if (refusal.empty()) return true;
  // A player who opened the file from a file manager has only the window:
  // the reason stands there, and the program stays open on its home screen.
  quitNow_ = false;
  // A refusal that names the file is logged as it stands.
  const bool namesFile = refusal.compare(0, 9, "The file ") == 0;
  WriteLog((namesFile ? refusal : "The file " + ShownPath(file) + " was not opened: " + refusal) + "\n");
  platform::PrintErrorLine(refusal);
  if (exitStatus_ == 0) exitStatus_ = 1;
  SetMode(kFrontEndMode);
  refusalToTell_ = refusal;
  ReturnToIntroScreen();
  return false;
}

void TGame::TellRefusalOnIntro() {
  TScreenHost* host = GetScreenHost();
  if (host == nullptr || host->GetScreenName() != "Intro Screen") return;
  const std::string text = std::move(refusalToTell_);
  refusalToTell_.clear();
  host->ShowChoiceDialogue(text, {{"OK", std::function<void()>()}});
}

std::string TGame::GetModeFailure() const { return mode_ ? mode_->GetFailure() : std::string(); }

void TGame::Render() { mode_->Render(); }

TBattleSession* TGame::GetSession() const { return mode_ ? mode_->GetSession() : nullptr; }

void TGame::OnKeyEvent() {
  if (mode_) mode_->OnKeyEvent();
}

void TGame::OnMouseEvent() {
  if (mode_) mode_->OnMouseEvent();
}

void TGame::Redraw() {
  if (TScreenHost* host = GetScreenHost()) host->Relayout();
  mode_->OnRedraw();
  mode_->Render();
}

bool TGame::AcceptsInput() const {
  return !(GetModeNumber() == kTutorialMode && TSides::Instance()->GetCurrentSide() == 1);
}

bool TGame::RunsWhileInactive() const { return mode_->GetModeNumber() == kSinglePlayerMode && mode_->IsBusy(); }

bool TGame::IsModeAtWork() const { return mode_->IsComputerSideMoving() || mode_->IsComputingAsServer(); }

bool TGame::AllowsQuit() const { return quitAllowed_ || !mode_ || !mode_->IsComputingAsServer(); }

void TGame::OnCloseRequest() {
  TMessageStream::Instance()->Write("The turn is still being worked out; close again to quit now.\n");
  quitAllowed_ = true;
}

int TGame::GetModeNumber() const { return mode_ ? mode_->GetModeNumber() : -1; }

int TGame::GetLocalPlayer() const { return mode_ ? mode_->GetLocalPlayer() : -1; }

bool TGame::IsComputingAsServer() const {
  const int mode = GetModeNumber();
  return (mode == kHotSeatMode || mode == kTutorialMode || mode == kSinglePlayerMode) && mode_->IsComputingAsServer();
}

int RunningGameMode() { return GameCell() ? GameCell()->GetModeNumber() : -1; }

int RunningLocalPlayer() { return GameCell() ? GameCell()->GetLocalPlayer() : -1; }

bool IsComputingTurnAsServer() { return GameCell() && GameCell()->IsComputingAsServer(); }

int RunningExitStatus() { return GameCell() ? GameCell()->GetExitStatus() : 0; }

void DestroySingletons() {
  // The screens go while the game object still lives: the intro screen saves
  // the account of the game object as it goes. What it says then is not
  // drawn: the screens are going, and the window may be gone.
  TMessageStream::Instance()->SetRedraw(nullptr);
  if (TScreenHost* host = GetScreenHost()) host->FreeScreens();
  TGame::DestroyInstance();
  DestroyGameDataConfig();
  DestroyRandom();
  TInterfaceLoader::Free();
  DestroyMouse();
  TSystemClock::Free();
  DestroyKeyMap();
  TMessageStream::DestroyInstance();
  DestroyStringTable();
  DestroyUnitTestRegistry();
  TInterfaceSounds::DestroyInstance();
  TSides::Free();
  TClockRegistry::Free();
  DestroyCommandLine();
}
