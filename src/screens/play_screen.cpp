#include "screens/play_screen.h"

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "app/config_parser.h"
#include "app/files.h"
#include "app/log.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "screens/message_dialogue.h"
#include "screens/screen_manager.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "session/single_player_mode.h"
#include "ui/button.h"
#include "ui/commands/command.h"
#include "ui/commands/command_functors.h"
#include "ui/interface_visuals.h"
#include "ui/switches.h"
#include "ui/text_widgets.h"

namespace {

struct TCampaignLayout {
  const char* heading;
  int32_t headingX;
  int32_t headingY;
  int32_t titleX;
  int32_t buttonX;
  int32_t firstRowY;
};

// Campaigns 1 and 2 in the left column, 3 and 4 in the right.
constexpr std::array<TCampaignLayout, TPlayScreen::kCampaigns> kCampaignLayouts = {{
    {"@330", -320, -170, -290, -320, -140},
    {"@331", -320, 20, -290, -320, 50},
    {"@332", 0, -170, 30, 0, -140},
    {"@333", 0, 20, 30, 0, 50},
}};

struct TDifficultySwitch {
  int32_t switchX;
  const char* label;
  int32_t labelX;
};

constexpr std::array<TDifficultySwitch, TPlayScreen::kDifficulties> kDifficultySwitches = {{
    {-130, "@334", -100},
    {0, "@335", 30},
    {130, "@336", 160},
}};

constexpr int32_t kSelectorY = -205;
constexpr int32_t kTitleY = -233;

// A row's title in the style of its state, in the order of the states.
constexpr std::array<const char*, 4> kStateStyles = {"^R", "^G", "^1", "^5"};

// A mission's title is as good as its round button: a click on the words
// chooses the mission. The words stand on the row's line, which is as tall
// as the row spacing.
class TMissionTitle : public TText {
 public:
  using TText::TText;
  bool IsUnderMouse() override {
    if (IsHidden()) return false;
    const TVector3 mouse = MousePoint();
    const TVector3& at = ScreenPosition();
    const float top = at.y - kAboveLine;
    return mouse.x >= at.x && mouse.x < at.x + GetWidth() && mouse.y >= top &&
           mouse.y < top + static_cast<float>(TPlayScreen::kRowSpacing);
  }

 private:
  static constexpr float kAboveLine = 10.0f;
};

// The title of a mission under way names the turn it stands at: the
// colour alone says nothing to a player who does not know its meaning.
class TUnderWayTitle : public TMissionTitle {
 public:
  TUnderWayTitle(const TScreenPosition& position, const std::string& title, const std::string& style,
                 std::string scenarioFolder)
      : TMissionTitle(std::string(), position, title, false, style), title_(GetText()),
        scenarioFolder_(std::move(scenarioFolder)) {}

  void Think() override {
    TMissionTitle::Think();
    const std::string shown = title_ + " " + TPlayScreen::TurnUnderWayText(scenarioFolder_);
    if (GetText() != shown) SetText(shown);
  }

 private:
  std::string title_;
  std::string scenarioFolder_;
};

TScreenPosition Centred(int32_t x, int32_t y) {
  return ParseScreenPosition("CentrePosX = " + IntToString(x) + ", CentrePosY = " + IntToString(y));
}

void MakeCurrentSection(const char* section) { GetStringTable()->EnsureSection(section); }

// The difficulty switches reach the mode the menu was built in while it is
// the game's current mode: a mode switch deletes it before the screens
// switch, and the menu may think once more in between.
struct TBoundMode {
  TSinglePlayerMode* mode = nullptr;
  uint64_t serial = 0;
  TSinglePlayerMode* Live(const TGame* game) const { return game->GetModeSerial() == serial ? mode : nullptr; }
};

std::unique_ptr<TCommand> DifficultyCommand(const TBoundMode& bound, int32_t difficulty) {
  auto command = MakeArgumentCommand<int32_t, int32_t>(TGame::Instance(), [bound](TGame* game, int32_t& level) {
    if (TSinglePlayerMode* mode = bound.Live(game)) mode->ChooseDifficulty(level);
    return int32_t{0};
  });
  command->SetArgument(difficulty);
  return command;
}

std::unique_ptr<TCommand> DifficultyTest(const TBoundMode& bound, int32_t difficulty) {
  auto command = MakeArgumentCommand<bool, int32_t>(TGame::Instance(), [bound](TGame* game, int32_t& level) {
    const TSinglePlayerMode* mode = bound.Live(game);
    return mode != nullptr && mode->IsDifficulty(level);
  });
  command->SetArgument(difficulty);
  return command;
}

}  // namespace

TPlayScreen::TPlayScreen() : TScreen(kScreenName, kLoadLater) {
  LoadOwnSection();
  WriteUnlockMarkers();
  BuildMenu();
  // Every row knows its state before the first frame is drawn.
  Think();
}

TPlayScreen::~TPlayScreen() = default;

void TPlayScreen::OnShown() {
  // Only now: the battle the screen before showed is gone with that screen.
  if (TSinglePlayerMode* mode = SinglePlayerMode("the reset of the single-player mode")) mode->Reset();
}

TSinglePlayerMode* TPlayScreen::SinglePlayerMode(const std::string& what) {
  TGame* game = TGame::Instance();
  TGameMode* mode = game->GetCurrentMode();
  if (mode != nullptr && mode->GetModeNumber() == kSinglePlayerMode) {
    if (auto* singlePlayer = dynamic_cast<TSinglePlayerMode*>(mode)) return singlePlayer;
  }
  WriteLog("The campaign menu is shown in game mode " + IntToString(game->GetModeNumber()) +
           ", not in the single-player mode; " + what + " is not done\n");
  return nullptr;
}

// --- input and frames ------------------------------------------------------------------

void TPlayScreen::Update() {
  if (!dialogueOpen_) {
    TScreen::Update();
    return;
  }
  openGuard_ = false;
  if (TWidget* dialogue = FindByName(kConfirmationName)) dialogue->Update();
}

// The key pass, not the mouse pass: a key must not replay the last mouse
// event into the buttons. While a dialogue is open the keys are its alone.
void TPlayScreen::HandleKeys() {
  if (!dialogueOpen_) {
    TScreen::HandleKeys();
    return;
  }
  if (TWidget* dialogue = FindByName(kConfirmationName)) dialogue->HandleKeys();
  if (IsCancelKeyReleased()) closePending_ = true;
}

void TPlayScreen::Think() {
  if (closePending_) {
    closePending_ = false;
    dialogueOpen_ = false;
    RemoveChildByName(kConfirmationName);
    Relayout();
  }
  TScreen::Think();
}

// --- the menu --------------------------------------------------------------------------------

std::string TPlayScreen::ScenarioFolder(int32_t campaign, int32_t scenario) {
  return "SinglePlayer\\Campaign" + IntToString(campaign) + "\\Scenario" + IntToString(scenario);
}

int32_t TPlayScreen::GetLevelState(const std::string& scenarioFolder) {
  const std::string status = GetLevelStatus(scenarioFolder);
  if (status == kFinished) return kStateFinished;
  if (status == kStart) return kStateStart;
  if (status == kContinue) return kStateContinue;
  return kStateUnable;
}

void TPlayScreen::QuitTutorial() { TGame::Instance()->ReturnToFrontEnd(); }

void TPlayScreen::ShowHelp() { TScreenManager::Instance()->RequestScreen(kHelpScreenName); }

void TPlayScreen::BuildMenu() {
  MakeCurrentSection("Interface");
  // Below the bronze band that frames the smallest screen, above the
  // difficulty row.
  AddChild(std::make_unique<TText>(std::string(), Centred(0, kTitleY), "@329", true, "^4"));
  BuildLevelSelector();
  for (int32_t campaign = 1; campaign <= kCampaigns; ++campaign) BuildCampaign(campaign);
  MakeCurrentSection("Interface");
  // Help beside the way back, which says where it leads: both within the
  // smallest screen.
  AddChild(std::make_unique<TButton>(kMainMenuButtonName, Centred(-80, 210), "Centred_Button",
                                     MakeCallbackCommand(this, [](TPlayScreen*) { QuitTutorial(); }), std::string()));
  AddChild(std::make_unique<TText>(std::string(), Centred(-80, 214), "@655", true, "^3"));
  AddChild(std::make_unique<TButton>(kHelpButtonName, Centred(80, 210), "Centred_Button",
                                     MakeCallbackCommand(this, &TPlayScreen::ShowHelp), std::string()));
  AddChild(std::make_unique<TText>(std::string(), Centred(80, 214), "@18", true, "^3"));
}

void TPlayScreen::BuildCampaign(int32_t campaign) {
  const TCampaignLayout& layout = kCampaignLayouts[static_cast<std::size_t>(campaign - 1)];
  // A campaign the data set does not ship has no heading over an empty
  // column.
  if (!FolderExists(ScenarioFolder(campaign, 1))) return;
  MakeCurrentSection("Interface");
  AddChild(std::make_unique<TText>(std::string(), Centred(layout.headingX, layout.headingY), layout.heading, false,
                                   "^1"));
  // The titles are texts of the campaigns' own section.
  MakeCurrentSection(TSinglePlayerMode::kTextsSection);
  for (int32_t scenario = 1; scenario <= kScenariosPerCampaign; ++scenario) {
    const int32_t y = layout.firstRowY + (scenario - 1) * kRowSpacing;
    const std::string folder = ScenarioFolder(campaign, scenario);
    // The numbers have no gaps: the first missing folder ends the list.
    if (!FolderExists(folder)) break;
    const std::string title = MissionTitle(folder);

    auto state = MakeArgumentCommand<int32_t, std::string>(this, &TPlayScreen::GetLevelState);
    state->SetArgument(folder);
    auto pickTitle = MakeArgumentCommand<int32_t, std::string>(this, &TPlayScreen::SelectLevel);
    pickTitle->SetArgument(folder);
    auto row = std::make_unique<TSwitchItem>(std::string(), std::move(pickTitle), std::move(state));
    for (int32_t state = 0; state < static_cast<int32_t>(kStateStyles.size()); ++state) {
      const char* style = kStateStyles[static_cast<std::size_t>(state)];
      if (state == kStateContinue) {
        row->AddChild(std::make_unique<TUnderWayTitle>(Centred(layout.titleX, y), title, style, folder));
      } else {
        row->AddChild(std::make_unique<TMissionTitle>(std::string(), Centred(layout.titleX, y), title, false, style));
      }
    }
    AddChild(std::move(row));

    auto select = MakeArgumentCommand<int32_t, std::string>(this, &TPlayScreen::SelectLevel);
    select->SetArgument(folder);
    AddChild(std::make_unique<TButton>(std::string(), Centred(layout.buttonX, y), "Round_button", std::move(select),
                                       std::string()));
  }
}

void TPlayScreen::BuildLevelSelector() {
  AddChild(std::make_unique<TText>(std::string(), Centred(-300, kSelectorY), "@337", false, "^2"));
  TBoundMode bound;
  if (TSinglePlayerMode* mode = SinglePlayerMode("the difficulty choice")) {
    bound = TBoundMode{mode, TGame::Instance()->GetModeSerial()};
  }
  auto radio = std::make_unique<TRadio>(std::string());
  int32_t difficulty = 1;
  for (const TDifficultySwitch& place : kDifficultySwitches) {
    radio->AddChild(std::make_unique<TSwitch>(std::string(), Centred(place.switchX, kSelectorY), "Radio_button",
                                              DifficultyCommand(bound, difficulty), std::make_unique<TNullCommand>(),
                                              DifficultyTest(bound, difficulty), std::string()));
    AddChild(std::make_unique<TText>(std::string(), Centred(place.labelX, kSelectorY), place.label, false, "^2"));
    ++difficulty;
  }
  AddChild(std::move(radio));
}
