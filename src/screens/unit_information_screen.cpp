/*
 * Builds a race's information page and refills it whenever another unit is chosen. The constructor
 * loads the unit and weapon types, settles the race from the page name, adapts the shared
 * interface to that race and reads its descriptions, then shows unit 0. From there SetUnitInfo
 * drives everything: it resolves the index among the race's own types and rewrites figures,
 * picture and ability lines. One index n ties together the unit type, its button, its picture and
 * its description entry, so the order of the unit data matters to all of them.
 */
#include "screens/unit_information_screen.h"

#include <array>
#include <utility>

#include "app/config_parser.h"
#include "app/files.h"
#include "app/game_data.h"
#include "app/log.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "display/visuals/visual_node.h"
#include "screens/commands/game_command_table.h"
#include "screens/unit_descriptions.h"
#include "session/game.h"
#include "ui/button.h"
#include "ui/commands/command_interpreter.h"
#include "ui/panel.h"
#include "ui/text_widgets.h"
#include "world/unit_type.h"
#include "world/weapon.h"

const char* const TUnitInformationScreen::kSectionName = "Unit Information";
const char* const TUnitInformationScreen::kDescriptionsFile = "UnitDescriptions.cfg";

namespace {

struct TPage {
  const char* screenName;
  // Compared with the race of each unit type and also used as the section name in the descriptions
  // file, so it must match both.
  const char* race;
  // The race's tab: the button that opens the page.
  const char* tab;
};

// In the order of the picture sets.
constexpr std::array<TPage, 4> kPages = {{{"Marines Information", "marn", "MarinesPage"},
                                          {"Machina Information", "mech", "MachinaPage"},
                                          {"Spawn Information", "spwn", "SpawnPage"},
                                          {"Greys Information", "grey", "GreysPage"}}};

// 180 divided by pi; the accuracy is held in radians and shown in degrees.
constexpr float kRadiansToDegrees = 57.29578f;

std::string WholeFigure(float value) { return IntToString(TruncatedFigure(value)); }

std::string Translated(const std::string& text) { return GetStringTable()->TranslateIn(kUnitDescriptionTexts, text); }

// The words for the sizes 1 to 6 of the unit data, smallest first; a size
// the data should never give still reads as a word of the language.
constexpr std::array<const char*, 6> kSizeTexts = {"@56", "@57", "@58", "@1600", "@1601", "@1602"};
constexpr const char* kUnknownSizeText = "@1603";

std::string SizeText(int32_t size) {
  // Size 1 takes the first entry, "@56", and size 6 the last, "@1602"; 0 or 7 falls outside and
  // takes the unknown text instead of indexing past the array.
  const bool known = size >= 1 && size <= static_cast<int32_t>(kSizeTexts.size());
  return GetStringTable()->TranslateIn("Interface", known ? kSizeTexts[static_cast<std::size_t>(size - 1)]
                                                          : kUnknownSizeText);
}

// The unit data's speed is squares per time unit; a square is 2 m and the
// page gives times in seconds, as it does the ranges and aim times.
std::string SpeedText(float squaresPerTimeUnit) { return FloatToString(2.0f * squaresPerTimeUnit, 1) + " m/s"; }

std::string NumberedName(const char* head, int32_t i) { return head + IntToString(i); }

}  // namespace

TUnitInformationScreen::TUnitInformationScreen(const std::string& screenName)
    : TScreen(screenName, kLoadLater) {
  // The four pages share one section.
  TGameCommandInterpreter interpreter(GetGameCommandTable(), this, TGame::Instance()->GetSession());
  // The elements must exist before the calls below, which look them up by name and skip those they
  // do not find.
  Populate(kSectionName, interpreter);
  const std::string& unitText = GetGameDataConfig().Text();
  TTextBuffer weaponText;
  weaponText.Load(GetConfigsFolder() + "Weapons.cfg");
  // RaceUnitType walks this list, so it has to be filled before the buttons, the descriptions or
  // the first unit are handled.
  unitTypes_ = std::make_unique<TUnitTypeList>(unitText);
  weaponTypes_ = std::make_unique<TWeaponTypeList>(unitText, weaponText.Text());
  // The race and picture set are filled in even when this returns false, so the page can go on
  // being built after the log line.
  if (!RaceOfPage(screenName, race_, pictureSet_)) {
    WriteLog("\"" + screenName + "\" is no unit information page; the marines are shown\n");
  }
  SelectPictureSet();
  MarkRaceTab();
  BuildUnitButtons();
  ReadDescriptions();
  SetUnitInfo(0);
}

TUnitInformationScreen::~TUnitInformationScreen() = default;

bool TUnitInformationScreen::RaceOfPage(const std::string& screenName, std::string& race, int32_t& pictureSet) {
  // The first page's values are set before the search, so a caller that gets false still holds a
  // usable race and index.
  race = kPages[0].race;
  pictureSet = 0;
  for (std::size_t i = 0; i < kPages.size(); ++i) {
    if (screenName != kPages[i].screenName) continue;
    race = kPages[i].race;
    pictureSet = static_cast<int32_t>(i);
    return true;
  }
  return false;
}

// Counts only types of this race: in a list of marn, mech, marn, the marn page's unit 1 is the
// third entry. The pointer is into unitTypes_, so it is not to be kept beyond the screen.
const TUnitType* TUnitInformationScreen::RaceUnitType(int32_t n) const {
  if (n < 0) return nullptr;
  int32_t seen = 0;
  for (int32_t i = 0; i < unitTypes_->Count(); ++i) {
    const TUnitType* type = unitTypes_->At(i);
    if (type->GetRace() != race_) continue;
    if (seen == n) return type;
    ++seen;
  }
  return nullptr;
}

// Asks for units 0, 1, 2 and so on until null comes back, so the count agrees with the indices
// RaceUnitType accepts.
int32_t TUnitInformationScreen::RaceUnitCount() const {
  int32_t count = 0;
  while (RaceUnitType(count) != nullptr) ++count;
  return count;
}

void TUnitInformationScreen::SelectPictureSet() {
  auto* panel = dynamic_cast<TPanel*>(FindByName("UnitPiccy"));
  auto* sets = panel != nullptr ? dynamic_cast<TVisualSwitch*>(panel->GetVisual()) : nullptr;
  // The outer switch picks the race's set; ShowPicture later picks the unit within the selected
  // set, so this has to run first.
  if (sets != nullptr) sets->Select(pictureSet_);
}

void TUnitInformationScreen::MarkRaceTab() {
  // The tab of the race shown stays down and deaf: it says which race this
  // is, and opening the page again would only rebuild it.
  for (std::size_t i = 0; i < kPages.size(); ++i) {
    auto* tab = dynamic_cast<TButton*>(FindByName(kPages[i].tab));
    if (tab == nullptr) continue;
    // The picture set index is also the position in kPages, which is what lets it identify the
    // tab.
    const bool shown = static_cast<int32_t>(i) == pictureSet_;
    tab->SetPressed(shown);
    tab->SetEnabled(!shown);
  }
}

void TUnitInformationScreen::BuildUnitButtons() {
  const int32_t count = RaceUnitCount();
  for (int32_t k = 0; k < count; ++k) {
    // The egg keeps the label of the interface.
    const TUnitType* type = RaceUnitType(k);
    if (type->GetName() != "Egg") SetElementText(NumberedName("UnitButton", k), type->GetDisplayName());
  }
  // The page has a button group for each unit of the largest race: the
  // groups this race has no unit for go.
  for (int32_t k = count;; ++k) {
    // Starts at the first number without a unit and ends at the first name not found: with 7 units
    // and groups Unit0 to Unit9, groups 7 to 9 are hidden. A gap in the group numbers would leave
    // later groups showing.
    TWidget* group = FindByName(NumberedName("Unit", k));
    if (group == nullptr) break;
    group->Hide();
  }
}

void TUnitInformationScreen::ReadDescriptions() {
  TConfigParser file;
  const std::string path = GetConfigsFolder() + kDescriptionsFile;
  // An unreadable file is only logged; the figures do not depend on it, so the page still opens.
  if (!file.LoadFile(path)) {
    WriteLog("Unit information: cannot read " + ShownPath(path) + "\n");
  }
  // The callback captures this screen and relies on race_ and unitTypes_ being set already; it
  // gives entry i the same type that button i shows.
  TUnitDescriptions read = ReadUnitDescriptions(file, race_, [this](int32_t i) { return RaceUnitType(i); });
  descriptions_ = std::move(read.descriptions);
  abilities_ = std::move(read.abilities);
}

int TUnitInformationScreen::SetUnitInfo(int32_t n) {
  const TUnitType* unit = RaceUnitType(n);
  // A bad index leaves the unit shown before, and currentUnit_, untouched. The result is 0 either
  // way, so it does not tell a caller whether the unit changed.
  if (unit == nullptr) {
    WriteLog("Unit information: the " + race_ + " page has no unit " + IntToString(n) + "\n");
    return 0;
  }
  // Set before the show calls, because ShowSpecialAbility builds its keys from currentUnit_ and
  // would otherwise show the previous unit's lines.
  currentUnit_ = n;
  ShowFigures(*unit);
  ShowPicture(n);
  ShowSpecialAbility();
  return 0;
}

void TUnitInformationScreen::ShowFigures(const TUnitType& unit) {
  SetElementText("CostText", WholeFigure(unit.GetCost()));
  SetElementText("HealthText", WholeFigure(unit.GetEndurance()));
  SetElementText("ArmourText", WholeFigure(unit.GetArmour()));
  SetElementText("SpeedText", SpeedText(unit.GetSpeed()));
  SetElementText("AttackTime", FloatToString(unit.GetAimTime(), 1) + " s");
  // An accuracy of 0.05 radians shows as 2.86.
  SetElementText("Accuracy", FloatToString(unit.GetAccuracy() * kRadiansToDegrees, 2));
  // Squares are truncated before being doubled into metres, so a vision of 7.9 shows as 14 m, not
  // 15. The weapon range below is treated the same way.
  SetElementText("VisionRange", IntToString(2 * TruncatedFigure(unit.GetVision())) + " m");
  SetElementText("ReactionTime", FloatToString(unit.GetReactionTime(), 1) + " s");
  SetElementText("Size", SizeText(unit.GetSize()));
  // The map is keyed by the name as translated on reading, so an entry is found only where that
  // equals GetName(). Without one the text is emptied, so the previous unit's description does not
  // linger.
  const auto description = descriptions_.find(unit.GetName());
  SetElementText("Description", description == descriptions_.end() ? std::string() : Translated(description->second));
  SetElementText("UnitName", unit.GetDisplayName());
  // A type without a weapon record shows no weapon figures.
  const TWeaponType* weapon = weaponTypes_->Find(unit.GetName());
  // Weapon fields are written even without a weapon, since skipping them would leave the last
  // unit's figures standing.
  SetElementText("DamageText", weapon != nullptr ? WholeFigure(weapon->GetDamage()) : std::string());
  SetElementText("Ammunition", weapon != nullptr ? IntToString(weapon->GetAmmunition()) : std::string());
  SetElementText("WeaponRange", weapon != nullptr ? IntToString(2 * TruncatedFigure(weapon->GetRange())) + " m" : std::string());
}

void TUnitInformationScreen::ShowPicture(int32_t n) {
  auto* panel = dynamic_cast<TPanel*>(FindByName("UnitPiccy"));
  // The picture panel holds a switch of race sets whose selected set is itself a switch of unit
  // pictures; if either level is missing or of another kind, nothing changes.
  auto* sets = panel != nullptr ? dynamic_cast<TVisualSwitch*>(panel->GetVisual()) : nullptr;
  auto* pictures = sets != nullptr ? dynamic_cast<TVisualSwitch*>(sets->GetSelected()) : nullptr;
  if (pictures != nullptr) pictures->Select(n);
}

void TUnitInformationScreen::ShowSpecialAbility() {
  // Every line of the unit before goes, however many it had.
  for (int32_t j = 0; FindByName(NumberedName("SpecialAbility", j)) != nullptr; ++j) {
    SetElementText(NumberedName("SpecialAbility", j), std::string());
  }
  for (int32_t j = 0;; ++j) {
    const auto line = abilities_.find(UnitAbilityKey(currentUnit_, j));
    // An empty line ends the list as a missing one does, so lines after it are not shown.
    if (line == abilities_.end() || line->second.empty()) break;
    SetElementText(NumberedName("SpecialAbility", j), line->second);
  }
}

void TUnitInformationScreen::SetElementText(const std::string& name, const std::string& text) {
  // A cast from null gives null, so a missing element and one that is not a text are both passed
  // over.
  if (auto* element = dynamic_cast<TText*>(FindByName(name))) element->SetText(text);
}

std::string TUnitInformationScreen::ElementText(const std::string& name) {
  auto* element = dynamic_cast<TText*>(FindByName(name));
  return element != nullptr ? element->GetText() : std::string();
}
