// dvx_missions: plays single-player missions headless, the computer
// opponent against a stand-in for the player, and prints each game's seed,
// winner and turns.
//
//   dvx_missions [--data FOLDER] [--scenario FOLDER] [--level N] [--seed S]
//                [--games N] [--player passive|scripted|attacking] [--draw]
//                [--trace]
//
// The data set (default: the current folder) is copied into a temporary
// folder the games are played in, so the data set itself is only read.
// --scenario names the scenario folder in the data set (default
// "SinglePlayer\Campaign1\Scenario1"); --level the difficulty, 1 to 3;
// --games how many games, seeded S, S + 1, ...; --player what plays side 0:
// "passive" lands a random force and gives no orders, "scripted" (the
// default) is the tutorial's opponent in random play, "attacking" the same
// after it has landed a whole force from the squares nearest the enemy;
// --draw draws the
// frames; --trace prints each turn's living units and their places. The status is 1 when a game stopped without its end.
#include <stdlib.h>  // mkdtemp

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/log.h"
#include "platform/window.h"
#include "program/mission_runner.h"

namespace {

namespace fs = std::filesystem;

struct TOptions {
  std::string data = ".";
  TMissionSetup setup;
  int32_t games = 1;
};

int Usage() {
  std::fprintf(stderr,
               "usage: dvx_missions [--data FOLDER] [--scenario FOLDER] [--level N] [--seed S] [--games N] "
               "[--player passive|scripted|attacking] [--draw] [--trace]\n");
  return 2;
}

bool ParseOptions(int argc, char** argv, TOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--draw") {
      options.setup.drawing = true;
      continue;
    }
    if (option == "--trace") {
      options.setup.trace = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (option == "--data") {
      options.data = value;
    } else if (option == "--scenario") {
      options.setup.scenarioFolder = value;
    } else if (option == "--level") {
      options.setup.level = std::stoi(value);
    } else if (option == "--seed") {
      options.setup.seed = static_cast<uint32_t>(std::stoul(value));
    } else if (option == "--games") {
      options.games = std::stoi(value);
    } else if (option == "--player" && value == "passive") {
      options.setup.sideZero = TMissionSetup::ESideZero::kPassive;
    } else if (option == "--player" && value == "scripted") {
      options.setup.sideZero = TMissionSetup::ESideZero::kScripted;
    } else if (option == "--player" && value == "attacking") {
      options.setup.sideZero = TMissionSetup::ESideZero::kAttacking;
    } else {
      return false;
    }
  }
  return options.games > 0;
}

// The copy of the data set the games are played in; removed at the end.
class TPlayFolder {
 public:
  explicit TPlayFolder(const std::string& data) {
    std::string pattern = (fs::temp_directory_path() / "dvx-missions-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    std::error_code error;
    fs::copy(data, path_, fs::copy_options::recursive, error);
    if (error) return;
    fs::current_path(path_, error);
    ready_ = !error;
  }
  ~TPlayFolder() {
    std::error_code error;
    fs::current_path(fs::temp_directory_path(), error);
    if (!path_.empty()) fs::remove_all(path_, error);
  }
  TPlayFolder(const TPlayFolder&) = delete;
  TPlayFolder& operator=(const TPlayFolder&) = delete;
  bool IsReady() const { return ready_; }

 private:
  fs::path path_;
  bool ready_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  try {
    if (!ParseOptions(argc, argv, options)) return Usage();
  } catch (const std::exception&) {
    return Usage();
  }
  const std::string data = fs::absolute(options.data).string();
  if (!fs::exists(fs::path(data) / "Configs")) {
    std::fprintf(stderr, "%s: no data set\n", data.c_str());
    return 1;
  }
  TPlayFolder folder(data);
  if (!folder.IsReady()) {
    std::fprintf(stderr, "the data set cannot be copied to a temporary folder\n");
    return 1;
  }
  // The games are played without a window or a sound card, unless the
  // caller's environment chooses other devices.
  platform::PreferHeadlessDevices();
  // The program's log goes to standard error: one run's lines per game.
  SetLogDestination("");
  int status = 0;
  for (int32_t game = 0; game < options.games; ++game) {
    TMissionSetup setup = options.setup;
    setup.seed = options.setup.seed + static_cast<uint32_t>(game);
    TMissionRunner runner(setup);
    TMissionOutcome outcome;
    if (runner.Start()) outcome = runner.Run();
    if (!runner.GetFailure().empty()) outcome.failure = runner.GetFailure();
    if (!outcome.failure.empty()) {
      std::printf("seed %u: fault after turn %d: %s\n", setup.seed, outcome.turns, outcome.failure.c_str());
      status = 1;
    } else {
      const std::string winner = outcome.winner < 0 ? "draw" : "side " + std::to_string(outcome.winner);
      std::printf("seed %u: winner %s, turns %d, scores %.0f-%.0f, units left %d-%d\n", setup.seed, winner.c_str(),
                  outcome.turns, outcome.scores[0], outcome.scores[1], outcome.livingUnits[0],
                  outcome.livingUnits[1]);
    }
    std::fflush(stdout);
  }
  return status;
}
