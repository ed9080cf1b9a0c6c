#include "screens/scenario_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/files.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "platform/text_encoding.h"
#include "session/game.h"
#include "session/hot_seat_mode.h"
#include "session/map_choice.h"
#include "sim/game_record.h"
#include "world/game_mode_number.h"
#include "ui/button.h"
#include "ui/commands/command_functors.h"
#include "ui/screen_position.h"
#include "ui/switches.h"
#include "ui/text_widgets.h"

namespace {

// The grid of the map choices, beside the "Map:" label of the section.
constexpr int kFirstColumnX = -60;
constexpr int kColumnSpacing = 110;
constexpr int kFirstRowY = -100;
constexpr int kRowSpacing = 30;
// The label beside each switch, as the section's other rows place theirs.
constexpr int kLabelOffsetX = 26;
constexpr int kLabelOffsetY = 3;
// A label ends this far short of the next column's switch; the last
// column's ends short of the frame's right edge.
constexpr int kLabelGap = 10;
constexpr int kRowRight = 274;
// The page buttons stand under the "Map:" label, on the grid's last row.
constexpr int kPreviousPageX = -256;
constexpr int kNextPageX = -200;
constexpr int kPageButtonY = kFirstRowY + (TScenarioScreen::kRows - 1) * kRowSpacing - 3;
// The middle of a tiny button, where its caption stands.
constexpr int kCaptionOffsetX = 24;
constexpr int kCaptionOffsetY = 4;

const char* const kRadioLook = "Radio_button";
const char* const kPageButtonLook = "Tiny_button";
const char* const kLabelStyle = "^2";
const char* const kCaptionStyle = "^3";
const char* const kRandomLabel = "@1750";

TScreenPosition At(int x, int y) {
  return ParseScreenPosition("CentrePosX = " + std::to_string(x) + ", CentrePosY = " + std::to_string(y));
}

template <class Result, class Operation>
std::unique_ptr<TCommand> MapCommand(TScenarioScreen* screen, Operation operation, const std::string& name) {
  std::unique_ptr<TArgumentCommand> command = MakeArgumentCommand<Result, std::string>(screen, operation);
  command->SetArgument(name);
  return command;
}

// The width of a map's name as the rows draw it; a name is shown as it is,
// even one that looks like a text reference.
float LabelWidth(const std::string& name) {
  TText probe(std::string(), At(0, 0), std::string(), false, kLabelStyle);
  probe.SetText(name);
  return probe.GetWidth();
}

// The name shown whole when it fits the room; a longer one loses letters
// from its end, as few as it must, and ends in "..".
void ShowNameWithin(TText& text, const std::string& name, float room) {
  text.SetText(name);
  for (std::size_t kept = name.size(); text.GetWidth() > room && kept > 0; --kept) {
    text.SetText(name.substr(0, kept - 1) + "..");
  }
}

// Where a page's columns stand and how wide a name each may show. The
// columns keep the grid's spacing where the names fit it; a longer name
// widens its column, and the columns close up to the width their names
// need when the row has no room else. Only when even that is too wide are
// the longest names cut, as little as the row asks.
struct TPageColumns {
  std::array<int, TScenarioScreen::kColumns> x{};
  float room = 0.0f;
};

// What the set-up chooses, of a game left for it, as far as the game keeps
// it (its record holds no clock).
struct TSetUpChoices {
  std::string scenarioType;
  std::string map;
  int32_t forcePoints = 0;
  int32_t maxCost = 0;
  int32_t turns = 0;
};

std::optional<TSetUpChoices>& ChoicesOfLeftGame() {
  static std::optional<TSetUpChoices> choices;
  return choices;
}

TPageColumns LayOutColumns(const std::array<float, TScenarioScreen::kColumns>& widest, int32_t used) {
  const auto rowEnd = [&](float room, int spacing, TPageColumns* columns) {
    int x = kFirstColumnX;
    for (int32_t c = 0; c < used; ++c) {
      if (columns != nullptr) columns->x[static_cast<std::size_t>(c)] = x;
      const int label = static_cast<int>(std::ceil(std::min(widest[static_cast<std::size_t>(c)], room)));
      x += c + 1 < used ? std::max(spacing, kLabelOffsetX + label + kLabelGap) : kLabelOffsetX + label;
    }
    return x;
  };
  TPageColumns columns;
  columns.room = *std::max_element(widest.begin(), widest.end());
  for (const int spacing : {kColumnSpacing, 0}) {
    if (rowEnd(columns.room, spacing, nullptr) <= kRowRight) {
      rowEnd(columns.room, spacing, &columns);
      return columns;
    }
  }
  while (columns.room > 0.0f && rowEnd(columns.room, 0, nullptr) > kRowRight) columns.room -= 1.0f;
  rowEnd(columns.room, 0, &columns);
  return columns;
}

}  // namespace

const char* const TScenarioScreen::kScreenName = "Scenario Screen";

TScenarioScreen::TScenarioScreen() : TScreen(kScreenName, kLoadLater) {
  TakeChoicesOfLeftGame();
  LoadOwnSection();
  CollectMapChoices();
  AddMapRows();
  AddPageButtons();
  ShowPage(PageOfChosenMap());
  Relayout();
}

void TScenarioScreen::ShowChoicesOfLeftGame(const TGameRecord& left) {
  ChoicesOfLeftGame() = TSetUpChoices{left.GetScenarioTypeName(), left.GetMap(), left.GetForcePoints(),
                                      left.GetMaxFPPerUnit(), left.GetTurnLimit()};
}

void TScenarioScreen::TakeChoicesOfLeftGame() {
  std::optional<TSetUpChoices>& left = ChoicesOfLeftGame();
  TGameRecord* record = TGame::Instance()->GetGameRecord();
  if (!left || record == nullptr) return;
  record->SetScenarioType(left->scenarioType);
  // The game's record may hold the map as the scenario text wrote it,
  // after a blank.
  record->SetBasicMap(TrimText(left->map));
  record->SetFP(left->forcePoints);
  record->SetMaxCost(left->maxCost);
  record->SetTurns(left->turns);
  left.reset();
}

int32_t TScenarioScreen::PageCount() const {
  return static_cast<int32_t>((choices_.size() + kChoicesPerPage - 1) / kChoicesPerPage);
}

void TScenarioScreen::CollectMapChoices() {
  choices_.push_back({TGameRecord::kRandomMap, TGameRecord::kRandomMap});
  TTextBuffer config;
  config.Load(THotSeatMode::kMapsConfig);
  const std::vector<std::string> configured = NonTutorialMaps(config.Text());
  const std::vector<std::string> files = PlayableMaps(GetMapPath());
  const auto sameMap = [](const std::vector<std::string>& names, const std::string& name) {
    const auto found = std::find_if(names.begin(), names.end(),
                                    [&name](const std::string& each) { return LowerCase(each) == LowerCase(name); });
    return found != names.end() ? *found : name;
  };
  // The hot-seat set-up offers every map of the map folder. A file's name
  // that the listing could not spell in the game's code page is read as any
  // name from outside: its well-formed UTF-8 characters as themselves.
  if (TGame::Instance()->GetModeNumber() == kHotSeatMode) {
    for (const std::string& file : files) choices_.push_back({sameMap(configured, file), platform::WindowText(file)});
    return;
  }
  for (const std::string& name : configured) choices_.push_back({name, sameMap(files, name)});
}

void TScenarioScreen::AddMapRows() {
  TStringTable* texts = GetStringTable();
  texts->EnsureSection("Interface");
  const std::string randomLabel = texts->TranslateIn("Interface", kRandomLabel);
  for (std::size_t first = 0; first < choices_.size(); first += kChoicesPerPage) {
    auto page = std::make_unique<TRadio>(std::string());
    const std::size_t last = std::min(choices_.size(), first + kChoicesPerPage);
    std::array<float, kColumns> widest{};
    for (std::size_t i = first; i < last; ++i) {
      float& column = widest[(i - first) % kColumns];
      column = std::max(column, LabelWidth(i == 0 ? randomLabel : choices_[i].label));
    }
    const auto used = static_cast<int32_t>(std::min<std::size_t>(last - first, kColumns));
    const TPageColumns columns = LayOutColumns(widest, used);
    for (std::size_t i = first; i < last; ++i) {
      const std::string& name = choices_[i].value;
      const std::string& label = choices_[i].label;
      const auto place = static_cast<int>(i - first);
      const int x = columns.x[static_cast<std::size_t>(place % kColumns)];
      const int y = kFirstRowY + (place / kColumns) * kRowSpacing;
      page->AddChild(std::make_unique<TSwitch>(kMapSwitchPrefix + label, At(x, y), kRadioLook,
                                               MapCommand<int32_t>(this, &TScenarioScreen::ChooseMap, name),
                                               std::make_unique<TNullCommand>(),
                                               MapCommand<bool>(this, &TScenarioScreen::IsChosenMap, name),
                                               std::string()));
      const bool random = i == 0;
      auto text = std::make_unique<TText>(std::string(), At(x + kLabelOffsetX, y + kLabelOffsetY),
                                           random ? kRandomLabel : std::string(), false, kLabelStyle);
      if (!random) ShowNameWithin(*text, label, columns.room);
      page->AddChild(std::move(text));
    }
    pages_.push_back(page.get());
    AddChild(std::move(page));
  }
}

void TScenarioScreen::AddPageButtons() {
  const auto addButton = [this](const char* name, int x, const char* caption, int32_t step) {
    AddChild(std::make_unique<TButton>(
        name, At(x, kPageButtonY), kPageButtonLook,
        MakeCallbackCommand(this, [step](TScenarioScreen* screen) { screen->ShowPage(screen->GetPage() + step); }),
        std::string()));
    AddChild(std::make_unique<TText>(std::string(), At(x + kCaptionOffsetX, kPageButtonY + kCaptionOffsetY), caption,
                                     true, kCaptionStyle));
  };
  addButton(kPreviousPageName, kPreviousPageX, "<", -1);
  addButton(kNextPageName, kNextPageX, ">", 1);
}

void TScenarioScreen::ShowPage(int32_t page) {
  if (pages_.empty()) return;
  page_ = std::clamp(page, 0, PageCount() - 1);
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    if (static_cast<int32_t>(i) == page_) {
      pages_[i]->Show();
    } else {
      pages_[i]->Hide();
    }
  }
}

int32_t TScenarioScreen::PageOfChosenMap() {
  for (std::size_t i = 0; i < choices_.size(); ++i) {
    if (IsChosenMap(choices_[i].value)) return static_cast<int32_t>(i / kChoicesPerPage);
  }
  return 0;
}

int32_t TScenarioScreen::ChooseMap(const std::string& name) {
  if (TGameRecord* record = TGame::Instance()->GetGameRecord()) record->SetBasicMap(name);
  return 0;
}

bool TScenarioScreen::IsChosenMap(const std::string& name) {
  const TGameRecord* record = TGame::Instance()->GetGameRecord();
  return record != nullptr && LowerCase(record->GetMap()) == LowerCase(name);
}
