#include "session/server_mode.h"

#include <cstdlib>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/files.h"
#include "app/log.h"
#include "app/text_utils.h"
#include "platform/file_system.h"
#include "platform/log_file.h"
#include "platform/process_heap.h"
#include "platform/text_encoding.h"
#include "session/game.h"
#include "session/screen_host.h"
#include "session/server_battle.h"
#include "session/turn_files.h"
#include "sim/clock.h"

TServerMode::TServerMode(std::string argument)
    : battle_(std::make_unique<TServerBattle>()), argument_(std::move(argument)) {}

TServerMode::~TServerMode() = default;

std::vector<std::string> TServerMode::FileList(const std::string& argument) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = argument.find(',', start);
    pieces.push_back(TrimText(argument.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // A set-up text need not be named ".dvx": the first piece stays when it
    // names a new game.
    const bool setup = i == 0 && NamesNewGame(pieces[i]);
    if (setup || ContainsText(pieces[i], ".dvx") || i + 1 == pieces.size()) kept.push_back(pieces[i]);
  }
  return kept;
}

void TServerMode::Enter() {
  // The game server's files are outside data: what a player may not order
  // fails the turn rather than vanishing from it.
  battle_->SetRefuseDroppedOrders(true);
  battle_->SetRefuseLostLog(true);
  battle_->SetRefuseForeignFiles(true);
  if (!battle_->ProcessFile(FileList(argument_))) failure_ = battle_->GetError();
}

void TServerMode::Update() {
  TClockRegistry::Instance()->AdvanceAll();
  if (TScreenHost* host = GetScreenHost()) host->Think();
  battle_->Tick();
}

namespace {

constexpr std::string_view kLogOption = "--log=";
// More than a turn of the largest battle the server computes uses.
constexpr std::size_t kServerRunHeapBytes = std::size_t{32} << 20;

int Refuse(const std::string& message) {
  platform::PrintErrorLine("dvx --server: " + message);
  return 1;
}

}  // namespace

std::string ServerUsage() {
  return "usage: dvx --server [--log=FILE] start_<game>.cfg FOLDER | dvx --server [--log=FILE] GAMESTATE ORDERS1 "
         "ORDERS2 FOLDER";
}

namespace {

// What a run does with the game's singletons when its files are written.
enum class ERunEnd { kFreeSingletons, kLeaveToProcessExit };

int RunServerJob(const std::vector<std::string>& arguments, const std::string& programFolder, ERunEnd end) {
  const std::string usage = ServerUsage();
  std::vector<std::string> names = arguments;
  // A game server runs many turns at once on one installation: each run's
  // log goes where its caller says, standard error unless a file is named.
  std::string logFile;
  if (!names.empty() && names.front().compare(0, kLogOption.size(), kLogOption) == 0) {
    logFile = names.front().substr(kLogOption.size());
    if (logFile.empty()) return Refuse("--log= names no file");
    names.erase(names.begin());
  }
  if (names.empty()) return Refuse(usage);
  for (const std::string& name : names) {
    if (name.find(',') != std::string::npos) return Refuse("the name \"" + QuotedName(name) + "\" holds a \",\"");
    if (name.empty()) return Refuse("an empty name");
  }
  const std::size_t wanted = NamesNewGame(names.front()) ? 2 : 4;
  if (names.size() != wanted) return Refuse(usage);
  if (!platform::IsUserPathFolder(names.back())) {
    return Refuse("the output folder \"" + platform::ShownName(names.back()) + "\" does not exist");
  }

  std::string argument;
  for (const std::string& name : names) {
    const std::string path = platform::AbsoluteUserPath(name);
    if (path.find(',') != std::string::npos) {
      return Refuse("the path \"" + platform::ShownName(path) + "\" holds a \",\"");
    }
    argument += (argument.empty() ? "" : ",") + path;
  }
  SetLogDestination(logFile.empty() ? std::string() : platform::AbsoluteUserPath(logFile));

  // The rules and maps are read from the program's own folder, which the run
  // never writes to.
  setenv("DVX_HEADLESS", "1", 1);
  if (!programFolder.empty() && !platform::ChangeDirectory(programFolder)) {
    return Refuse("cannot enter the program's folder " + ShownPath(programFolder));
  }
  // The log is a run's only account: one that cannot be written ends the
  // run before anything is computed.
  if (!ResetLog() || !WriteLog("Server run\n")) return Refuse("the log " + ShownPath(logFile) + " cannot be written");
  std::string failure;
  if (!TGame::Instance()->SetMode(kServerMode, argument)) {
    failure = "the server mode is not available";
  } else {
    failure = TGame::Instance()->GetModeFailure();
  }
  if (end == ERunEnd::kFreeSingletons) DestroySingletons();
  if (!failure.empty()) return Refuse(failure);
  if (!WriteLog("Server run finished\n")) return Refuse("the log " + ShownPath(logFile) + " lost the run's last line");
  return 0;
}

}  // namespace

void RunServerCommand(const std::vector<std::string>& arguments) {
  platform::PrepareHeapForShortRun(kServerRunHeapBytes);
  const std::string folder = platform::GetExecutableFolder();
  // The process ends with the run: its files are written or discarded by
  // now, and the system takes back the game's structures faster than
  // freeing them would.
  platform::EndShortRun(RunServerJob(arguments, folder, ERunEnd::kLeaveToProcessExit));
}

int RunServerCommandIn(const std::vector<std::string>& arguments, const std::string& programFolder) {
  return RunServerJob(arguments, programFolder, ERunEnd::kFreeSingletons);
}
