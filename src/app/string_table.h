// The texts shown to the player, read per language from
// "Languages\<language>\<section>_<language>.cfg", one config section per text
// named by its number. Code and interface files refer to a text as "@" and
// its number.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The answer for a number beyond a section's texts.
extern const char* const kStringTableOutOfRange;

// One loaded language file: texts by number.
class TStringTableSection {
 public:
  TStringTableSection() = default;
  // Reads the file; a missing or unreadable file gives an empty section,
  // and Problem says why.
  explicit TStringTableSection(const std::string& path);

  // The texts of the game's own English, in place of a file.
  static std::unique_ptr<TStringTableSection> BuiltIn(const std::string& name);

  // Replaces the texts by those of a language file's text.
  void Parse(const std::string& text);
  // The text of the number (possibly empty), or kStringTableOutOfRange when
  // the number lies beyond the section.
  std::string At(int32_t number) const;
  std::size_t Size() const { return texts_.size(); }
  // Whether the file gave the number a text (an empty one counts).
  bool Has(int32_t number) const;
  // Why the file gave no texts; empty when it was read.
  const std::string& Problem() const { return problem_; }
  // Whether the texts were read from a language file (a section no file
  // could stand for has none to miss).
  bool IsRead() const { return read_; }
  // The file the texts were read from, or that could not be read; empty
  // for the game's own English.
  const std::string& Path() const { return path_; }
  // Where the texts come from, as a player finds it.
  std::string Origin() const;

  // Entry numbers outside [0, kMaxNumber] are ignored: each one would size
  // the section.
  static constexpr int32_t kMaxNumber = 65535;

 private:
  void Set(int32_t number, const std::string& text);

  std::vector<std::string> texts_;
  std::vector<bool> given_;
  std::string problem_;
  std::string path_;
  bool read_ = false;
};

class TStringTable {
 public:
  TStringTable() = default;

  // Switches to another language folder and reloads every section loaded so
  // far. A name that is not a plain folder name (letters, digits, "_", "-")
  // selects "ENG".
  void SetLanguage(const std::string& language);
  const std::string& GetLanguage() const { return language_; }

  // Reads the section's file of the current language, replacing any loaded
  // copy, and makes it current. Always true: a missing file loads empty.
  bool LoadSection(const std::string& name);
  // Makes the section current, loading it first when it is not loaded.
  bool EnsureSection(const std::string& name);

  // The text of the number in the named section; empty when the section is
  // not loaded.
  std::string GetText(const std::string& sectionName, int32_t number) const;
  // "@" followed by a number becomes that text of the current section; any
  // other text is returned as it is.
  std::string Translate(const std::string& text) const;
  std::string TranslateIn(const std::string& sectionName, const std::string& text) const;
  // As TranslateIn, loading the section first when it is not loaded; the
  // current section stays the one it was, for the "@" texts of its caller.
  std::string TranslateLoading(const std::string& sectionName, const std::string& text);

  const std::vector<std::string>& GetLoadedNames() const { return loadedNames_; }
  // The language files that could not be read since the last call, each
  // told once, in English: the language chosen may be what is missing.
  std::vector<std::string> TakeUntoldProblems();
  std::string MakeSectionPath(const std::string& name) const;

 private:
  // A file that gave no texts, and a number its file does not give, are
  // each told once in the log: a label would show no text without a word.
  // The texts then come from another language where one has them.
  void ReportUnread(const TStringTableSection& section, const TStringTableSection* standIn);
  std::string LookUp(const std::string& name, const TStringTableSection& section, int32_t number) const;
  std::unique_ptr<TStringTableSection> ReadSection(const std::string& name, const std::string& language) const;
  // The languages that stand in for the chosen one: English's file first,
  // then the game's own English, then every other language folder.
  const std::vector<std::string>& StandInLanguages() const;
  // The section's file in that language, read once.
  const TStringTableSection& StandInSection(const std::string& name, const std::string& language) const;

  std::map<std::string, std::unique_ptr<TStringTableSection>> sections_;
  std::vector<std::string> loadedNames_;
  std::string language_;
  std::string missingSectionText_;
  const TStringTableSection* currentSection_ = nullptr;
  std::string currentName_;
  mutable std::set<std::string> reported_;
  mutable std::optional<std::vector<std::string>> standInLanguages_;
  mutable std::map<std::string, std::unique_ptr<TStringTableSection>> standIns_;
  std::vector<std::string> untold_;
};

// A cell holding a text table; resetting it deletes the table held before.
class TStringTableHolder {
 public:
  TStringTable* Get() const { return table_.get(); }
  void Reset(TStringTable* table) { table_.reset(table); }

 private:
  std::unique_ptr<TStringTable> table_;
};

// The program's text table, created on first use.
TStringTable* GetStringTable();
TStringTableHolder& GetStringTableHolder();
void DestroyStringTable();

// Whether the name can be a language code, and so a folder name: letters,
// digits, "_" and "-" only.
bool IsLanguageCode(const std::string& name);

// The font-style file of the current language, or Configs\FontStyles.cfg when
// the language has none.
std::string LoadFontStyles();
