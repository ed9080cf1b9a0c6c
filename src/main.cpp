#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ai/controller_factory.h"
#include "ai/designer_graph.h"
#include "app/application.h"
#include "app/command_line.h"
#include "app/files.h"
#include "app/text_utils.h"
#include "display/arttools/art_tool_command.h"
#include "platform/file_system.h"
#include "platform/log_file.h"
#include "platform/window.h"
#include "program/game_application.h"
#include "program/program_usage.h"
#include "screens/screen_manager_host.h"
#include "session/player_controller.h"
#include "session/screen_host.h"
#include "session/server_mode.h"

namespace {

// An entry option after other arguments would be taken for one of the
// game's own options and the window would open with a server's names: the
// entry options come first or not at all.
std::string LateEntryOption(int argc, const char* const* argv) {
  const TCommandLine line = TCommandLine::FromArguments(argc, argv);
  for (int i = 1; i < line.Count(); ++i) {
    const std::string option = LowerCase(TrimText(line.At(i)));
    if (option == "--server" || option == "--arttool") return option;
  }
  return std::string();
}

std::vector<std::string> ArgumentsOf(int argc, const char* const* argv) {
  const TCommandLine line = TCommandLine::FromArguments(argc, argv);
  std::vector<std::string> arguments;
  for (int i = 1; i < line.Count(); ++i) arguments.push_back(line.At(i));
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  // A run that meets the file size limit says so, as it does of a full disk.
  platform::IgnoreFileSizeSignal();
  // The game server runs the program headless to create games and compute
  // turns.
  if (argc > 1 && std::string(argv[1]) == "--server") {
    RunServerCommand(std::vector<std::string>(argv + 2, argv + argc));
  }
  // Derives the 2D art and its definitions from the 3D set in a data folder.
  if (argc > 1 && std::string(argv[1]) == "--arttool") {
    return RunArtToolCommand(std::vector<std::string>(argv + 2, argv + argc));
  }
  // A question about the command line is answered before anything is
  // started or written.
  std::string unknown;
  switch (UsageRequestOf(ArgumentsOf(argc, argv), unknown)) {
    case EUsageRequest::kHelp:
      std::cout << ProgramUsage();
      return 0;
    case EUsageRequest::kUnknownOption:
      platform::PrintErrorLine("dvx: unknown option " + QuotedName(unknown));
      std::cerr << ProgramUsage();
      return 2;
    case EUsageRequest::kRun:
      break;
  }
  if (const std::string late = LateEntryOption(argc, argv); !late.empty()) {
    platform::PrintErrorLine("dvx: " + QuotedName(late) + " must be the first argument");
    std::cerr << ServerUsage() << "\nusage: dvx --arttool [DATAFOLDER]\n";
    return 2;
  }
  // A closed terminal ends the game as a termination does, never by the
  // signal's default, which would leave the folder locked.
  platform::EndRunOnHangUp();
  // The game modes reach the screens through the host.
  InstallScreenHost(MakeScreenManagerHost());
  // The map designer edits the computer opponent's movement graph.
  InstallDesignerGraph();
  // The tutorial's and the missions' opponents come from the controllers.
  InstallPlayerControllerFactory(MakeControllerFactory());
  return RunProgram(argc, argv, [] { return std::make_unique<TGameApplication>(); });
}
