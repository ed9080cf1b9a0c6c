// The installed languages and the rules that settle the language at start-up.
// A language is a folder under "Languages\" named by its code, holding the
// language's own name ("Identity_" + code + ".cfg"), its font styles
// ("FontStyles_" + code + ".cfg") and its texts. The choice is kept under the
// key "Language" of the user's settings, section "APP".
//
// The language screen uses these to show and apply the player's choice; the
// game object's start-up uses them before any screen is shown.
#pragma once

#include <string>
#include <vector>

// The codes of the installed languages in listing order, "ENG" first when it
// is among them. Only folders whose names can be codes count: a stray file
// or a "CVS" folder is no language.
std::vector<std::string> ListLanguages();

// The language's own name as the player reads it: the whole text of its
// identity file, empty when it cannot be read.
std::string LanguageIdentity(const std::string& code);

// The font-style file of the text table's current language, or the one of
// "Configs\" when the language has none.
std::string GetFontStylesPath();

// Whether the player must be asked for a language before the front end: on a
// first run (no user settings file yet, and no language chosen in this run)
// with two languages or more. With just one, that one is stored without
// asking.
bool LoadLanguageSetting();

// Makes sure the language the texts are read in is installed: a language
// whose folder is missing gives way to the first installed one ("ENG" when
// there), which is stored in the settings, and the texts and fonts follow.
// With no language installed nothing changes.
void ApplyLanguage();

// The player's choice: stored in the settings and written to the user
// settings file at once, so that it holds from the next start on; false when
// the file could not be written (the choice still holds for this run).
bool StoreLanguageChoice(const std::string& code);

// The text table reads the language's texts from now on.
void SwitchTexts(const std::string& code);

// Loads the fonts of the current language's font-style file in place of the
// ones loaded, when the file can be read; otherwise the fonts stay. Texts
// laid out before must be laid out again.
void ReloadFonts();
