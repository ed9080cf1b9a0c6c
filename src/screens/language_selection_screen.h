// The screen on which the player chooses the language of the game's texts:
// one radio button per installed language, labelled with the language's own
// name, and the confirmation that stores the choice, switches texts and
// fonts and goes on to the front end. A first run with several languages
// opens on it; the intro screen's Language button leads to it later on.
// The rules that settle the language without asking live in
// session/languages.h, as the game object's start-up needs them too.
#pragma once

#include <string>
#include <string_view>

#include "screens/screen.h"

class TLanguageSelectionScreen : public TScreen {
 public:
  static constexpr std::string_view kTypeName = "TLanguageSelectionScreen";
  static const char* const kScreenName;

  // The language in force starts chosen.
  TLanguageSelectionScreen();

  std::string_view GetTypeName() const override { return kTypeName; }

  // Stores the chosen language, writes the user settings, asks for the
  // front end's first screen and switches texts and fonts.
  void ConfirmSelection();
  // Escape and the Back button: asks, then leaves without a choice of the
  // player's. On a first run English is taken (the first listed without
  // it), as the front end needs a language; later the language in force
  // stays and the intro screen follows, at once when the language in
  // force is the one chosen.
  void AskToLeave();
  // The press and state of a language's radio button; 0.
  int SelectLanguage(const std::string& code);
  bool IsSelectedLanguage(const std::string& code);

  const std::string& GetChosenLanguage() const { return chosen_; }

 private:
  void AddLanguageRows();
  // The first run's way out: English when installed, else the language
  // that stands chosen.
  void TakeEnglish();
  // The fonts were replaced: every text of the screen is laid out again
  // with the new ones, as the old styles are gone.
  void LayOutTextsAgain();

  std::string chosen_;
  // No language was settled when the screen opened.
  bool firstRun_ = false;
};
