#include "session/languages.h"

#include <algorithm>

#include "app/application.h"
#include "app/config_parser.h"
#include "app/files.h"
#include "app/log.h"
#include "app/settings_store.h"
#include "app/string_table.h"
#include "display/display.h"
#include "display/map_view.h"
#include "display/text/font_manager.h"
#include "session/game.h"

namespace {

const char* const kDefaultLanguage = "ENG";
const char* const kSettingsSection = "APP";
const char* const kLanguageKey = "Language";
// The version-control folder of the source tree, which installations made
// from a checkout carry along.
const char* const kVersionControlFolder = "CVS";

TSettingsStore* Settings() {
  TApplication* application = GetApplication();
  return application != nullptr ? application->GetSettings() : nullptr;
}

// Only the user file is written; the settings store keeps it in memory until
// the program ends unless it is saved earlier.
void SetLanguageSetting(const std::string& code) {
  TSettingsStore* settings = Settings();
  if (settings == nullptr) return;
  settings->SelectSection(kSettingsSection);
  settings->GetUserFile().SetValue(kLanguageKey, code);
}

bool IsLanguageFolder(const std::string& name) {
  return name != "." && name != ".." && name != kVersionControlFolder && IsLanguageCode(name) &&
         FolderExists(GetLanguagesFolder() + name);
}

}  // namespace

std::vector<std::string> ListLanguages() {
  std::vector<std::string> entries;
  ListFolder(GetLanguagesFolder(), entries);
  std::vector<std::string> languages;
  for (const std::string& name : entries) {
    if (IsLanguageFolder(name)) languages.push_back(name);
  }
  const auto english = std::find(languages.begin(), languages.end(), kDefaultLanguage);
  if (english != languages.end()) std::rotate(languages.begin(), english, english + 1);
  return languages;
}

std::string LanguageIdentity(const std::string& code) {
  if (!IsLanguageCode(code)) return std::string();
  TTextBuffer text;
  if (!text.Load(GetLanguagesFolder() + code + "\\Identity_" + code + GetConfigExtension())) return std::string();
  // A label is one line: the line break that ends the file is no part of it.
  std::string name = text.Text();
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  return name;
}

std::string GetFontStylesPath() { return LoadFontStyles(); }

bool LoadLanguageSetting() {
  if (!IsFileMissing(GetUserDataConfigPath()) || TGame::Instance()->IsLanguageChosen()) return false;
  const std::vector<std::string> languages = ListLanguages();
  if (languages.size() >= 2) return true;
  if (languages.size() == 1) SetLanguageSetting(languages.front());
  return false;
}

void ApplyLanguage() {
  const std::vector<std::string> languages = ListLanguages();
  // Nothing installed: there is nothing better to switch to.
  if (languages.empty()) return;
  // The language stored by the player stays while it is installed, whether
  // or not English is.
  const std::string current = GetStringTable()->GetLanguage();
  if (std::find(languages.begin(), languages.end(), current) != languages.end()) return;
  const std::string& first = languages.front();
  if (!current.empty()) {
    const std::string told = "The language \"" + current + "\" is not installed; the texts are shown in \"" + first + "\"";
    WriteLog(told + "\n");
    // What the missing language's files were told to have met gives way to
    // this: its whole folder is gone.
    GetStringTable()->TakeUntoldProblems();
    TGame::Instance()->AddNotice(told + ". Reinstall the game's language files to have it back.");
  }
  SetLanguageSetting(first);
  SwitchTexts(first);
  ReloadFonts();
}

bool StoreLanguageChoice(const std::string& code) {
  SetLanguageSetting(code);
  TGame::Instance()->SetLanguageChosen();
  TSettingsStore* settings = Settings();
  bool saved = false;
  if (settings != nullptr) {
    // The file written holds the settings of this run with the choice, so a
    // run that ends without its shutdown still keeps the choice.
    saved = settings->SaveUserFile();
  } else {
    TTextBuffer defaults;
    saved = defaults.Load(GetGeneralConfigPath()) && defaults.Save(GetUserDataConfigPath());
  }
  if (!saved) WriteLog("The language choice could not be written to " + ShownPath(GetUserDataConfigPath()) + "\n");
  return saved;
}

void SwitchTexts(const std::string& code) { GetStringTable()->SetLanguage(code); }

void ReloadFonts() {
  if (!TMapView::Exists()) return;
  TConfigFile styles;
  if (!styles.Load(GetFontStylesPath())) return;
  TMapView* mapView = TMapView::Instance();
  TFontManager* fonts = mapView->GetFontManager();
  if (fonts == nullptr) return;
  TDisplay* display = mapView->GetDisplay();
  fonts->Clear();
  fonts->LoadFonts(styles, display != nullptr && display->Is3D());
}
