#include "app/string_table.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <utility>

#include "app/built_in_texts.h"
#include "app/config_parser.h"
#include "app/files.h"
#include "app/log.h"
#include "app/text_utils.h"

const char* const kStringTableOutOfRange = "STE_OUT_OF_RANGE_OR_IS_EMPTY";

namespace {

const char* const kDefaultLanguage = "ENG";
// Stands for the English built into the program; no folder can bear the name.
const char* const kBuiltInLanguage = "*";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Decimal digits from `position` on, saturated at the largest int; -1 stands
// for "no digits". Digits only: no sign, no blanks.
int64_t ReadDigits(const std::string& text, std::size_t position) {
  int64_t value = -1;
  for (; position < text.size() && std::isdigit(static_cast<unsigned char>(text[position]));
       ++position) {
    // The -1 gives way to 0 at the first digit: "42" goes -1, 4, 42.
    value = (value < 0 ? 0 : value) * 10 + (text[position] - '0');
    // Checked after each digit, so the value never grows past what 64 bits hold, however long the
    // text.
    if (value > std::numeric_limits<int32_t>::max()) {
      return std::numeric_limits<int32_t>::max();
    }
  }
  return value;
}

// A section name read as a number, the way atoi reads it: leading blanks, an
// optional sign, digits; 0 when there are none.
int64_t SectionNumber(const std::string& name) {
  std::size_t position = 0;
  while (position < name.size() && IsBlank(name[position])) {
    ++position;
  }
  bool negative = false;
  if (position < name.size() && (name[position] == '-' || name[position] == '+')) {
    negative = name[position] == '-';
    ++position;
  }
  // A sign must touch its digits: "-5" gives -5, which Parse skips, while "- 5" has no digits
  // after the sign and gives 0.
  const int64_t digits = ReadDigits(name, position);
  if (digits < 0) {
    return 0;
  }
  return negative ? -digits : digits;
}

// "@" and leading digits; "@" without digits is text 0.
int32_t ReferenceNumber(const std::string& text) {
  // Position 1 skips the "@". Reading stops at the first non-digit, so "@12abc" is text 12, and
  // the saturation in ReadDigits makes the narrowing cast exact.
  const int64_t digits = ReadDigits(text, 1);
  return digits < 0 ? 0 : static_cast<int32_t>(digits);
}

bool IsReference(const std::string& text) { return !text.empty() && text[0] == '@'; }

// Language names become folder names: plain names only.
bool IsPlainLanguageName(const std::string& name) {
  if (name.empty()) {
    return false;
  }
  for (char c : name) {
    // The cast matters for bytes above 0x7F: isalnum is undefined for the negative values a signed
    // char would give.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') {
      return false;
    }
  }
  return true;
}

// Section names become file names: no separators, no way out of the folder.
bool IsPlainSectionName(const std::string& name) {
  return !name.empty() && name.find_first_of("\\/:") == std::string::npos &&
         name.find("..") == std::string::npos;
}

std::string SectionPath(const std::string& name, const std::string& language) {
  // Section "Menu" in "ENG" becomes "ENG\Menu_ENG" plus the extension, below the languages folder.
  return GetLanguagesFolder() + language + "\\" + name + "_" + language + GetConfigExtension();
}

}  // namespace

// ---------------------------------------------------------------------------
// TStringTableSection

TStringTableSection::TStringTableSection(const std::string& path) : path_(path) {
  TTextBuffer buffer;
  if (buffer.Load(path)) {
    Parse(buffer.Text());
    // One numbered entry is enough to count as read, even if its text is empty.
    read_ = std::find(given_.begin(), given_.end(), true) != given_.end();
    // A file with no text in it is no language file: a damaged one, or
    // something else under its name.
    if (!read_) problem_ = "holds no texts";
    return;
  }
  // The shift by 20 turns the byte limit into whole MiB for the message.
  problem_ = IsPathAbsent(path) ? "is missing"
                                : "cannot be read or is larger than " + IntToString(kMaxTextFileBytes >> 20) + " MiB";
}

std::unique_ptr<TStringTableSection> TStringTableSection::BuiltIn(const std::string& name) {
  auto section = std::make_unique<TStringTableSection>();
  const std::string_view text = BuiltInEnglishText(name);
  // With no built-in text for the name, the section stays unread, so the search in LoadSection
  // goes on to the next language.
  if (text.empty()) return section;
  section->Parse(std::string(text));
  section->read_ = true;
  return section;
}

std::string TStringTableSection::Origin() const {
  return path_.empty() ? std::string("the game's own English texts") : ShownPath(path_);
}

bool TStringTableSection::Has(int32_t number) const {
  return number >= 0 && static_cast<std::size_t>(number) < given_.size() && given_[static_cast<std::size_t>(number)];
}

void TStringTableSection::Parse(const std::string& text) {
  texts_.clear();
  TConfigParser parser;
  parser.SetText(text);
  while (parser.NextSection()) {
    const int64_t number = SectionNumber(parser.GetSectionName());
    // Section numbers come straight from the file; this bound limits how large Set can make the
    // vectors, at most 2 * 65535 + 2 = 131072 entries.
    if (number < 0 || number > kMaxNumber) {
      continue;
    }
    Set(static_cast<int32_t>(number), parser.GetSectionBody());
  }
}

void TStringTableSection::Set(int32_t number, const std::string& text) {
  const auto index = static_cast<std::size_t>(number);
  if (index >= texts_.size()) {
    // Growing to twice the index keeps resizes rare when numbers arrive in ascending order: number
    // 5 makes 12 entries. The entries in between hold an empty text and a false given_ flag, which
    // is how Has tells a gap from a text that was given as empty.
    texts_.resize(2 * index + 2);
    given_.resize(2 * index + 2);
  }
  // A number set twice keeps the later text.
  texts_[index] = text;
  given_[index] = true;
}

std::string TStringTableSection::At(int32_t number) const {
  if (number < 0 || static_cast<std::size_t>(number) >= texts_.size()) {
    return kStringTableOutOfRange;
  }
  // A gap inside the vector returns an empty string; only numbers past its end get the marker
  // text.
  return texts_[static_cast<std::size_t>(number)];
}

// ---------------------------------------------------------------------------
// TStringTable

void TStringTable::SetLanguage(const std::string& language) {
  language_ = IsPlainLanguageName(language) ? language : kDefaultLanguage;
  // Both caches depend on the language: the list leaves out the current one. They must be dropped
  // before the reloads below, which may consult the list again.
  standInLanguages_.reset();
  standIns_.clear();
  // The loop walks a copy because LoadSection works on loadedNames_ itself. Each reload also makes
  // its section current, so the last name in the list ends up current.
  const std::vector<std::string> names = loadedNames_;
  for (const std::string& name : names) {
    LoadSection(name);
  }
}

std::string TStringTable::MakeSectionPath(const std::string& name) const { return SectionPath(name, language_); }

std::unique_ptr<TStringTableSection> TStringTable::ReadSection(const std::string& name,
                                                               const std::string& language) const {
  // A name that cannot be a plain file name loads as a missing file would.
  if (!IsPlainSectionName(name)) return std::make_unique<TStringTableSection>();
  // This test comes before the plain-name test, which would reject "*" and return an empty
  // section.
  if (language == kBuiltInLanguage) return TStringTableSection::BuiltIn(name);
  if (!IsPlainLanguageName(language)) return std::make_unique<TStringTableSection>();
  return std::make_unique<TStringTableSection>(SectionPath(name, language));
}

const std::vector<std::string>& TStringTable::StandInLanguages() const {
  // The list is built once per language, so the folder is not listed again for each missing text.
  // The reference holds until SetLanguage resets the list.
  if (standInLanguages_) return *standInLanguages_;
  std::vector<std::string>& languages = standInLanguages_.emplace();
  if (language_ != kDefaultLanguage) languages.push_back(kDefaultLanguage);
  // English, as the game ships it, before any other language: an English
  // player whose file is damaged keeps reading English.
  languages.push_back(kBuiltInLanguage);
  std::vector<std::string> folders;
  ListFolder(GetLanguagesFolder(), folders);
  for (const std::string& folder : folders) {
    // The current language and "ENG" are skipped: the first has already failed, the second is in
    // the list or is the current one.
    if (IsPlainLanguageName(folder) && folder != language_ && folder != kDefaultLanguage) languages.push_back(folder);
  }
  return languages;
}

const TStringTableSection& TStringTable::StandInSection(const std::string& name, const std::string& language) const {
  std::unique_ptr<TStringTableSection>& standIn = standIns_[language + "\\" + name];
  // A failed read is cached too, as an empty section, so a missing file is not tried again for
  // every number until the language changes.
  if (!standIn) standIn = ReadSection(name, language);
  return *standIn;
}

bool TStringTable::LoadSection(const std::string& name) {
  auto section = ReadSection(name, language_);
  // Problem is set only where a file was tried, so a built-in or never-read section starts no
  // search here.
  if (!section->Problem().empty() && IsPlainSectionName(name)) {
    std::unique_ptr<TStringTableSection> standIn;
    for (const std::string& language : StandInLanguages()) {
      // Read afresh instead of through StandInSection, because the winner is moved into sections_
      // and must be owned here.
      standIn = ReadSection(name, language);
      if (standIn->IsRead()) break;
      standIn.reset();
    }
    // Must run before the move below, since the message names both the failed file and its
    // replacement.
    ReportUnread(*section, standIn.get());
    if (standIn) section = std::move(standIn);
  }
  // Moving the unique_ptr leaves the section at the same address, so this pointer stays good.
  // Setting it first also means it no longer points at an older copy of the section when the next
  // assignment deletes that copy.
  currentSection_ = section.get();
  currentName_ = name;
  sections_[name] = std::move(section);
  bool known = false;
  // Names are kept once each, in the order of first loading, so SetLanguage reloads no section
  // twice.
  for (const std::string& loaded : loadedNames_) {
    known = known || loaded == name;
  }
  if (!known) {
    loadedNames_.push_back(name);
  }
  return true;
}

bool TStringTable::EnsureSection(const std::string& name) {
  auto found = sections_.find(name);
  if (found == sections_.end() || !found->second) {
    return LoadSection(name);
  }
  currentSection_ = found->second.get();
  currentName_ = name;
  return true;
}

void TStringTable::ReportUnread(const TStringTableSection& section, const TStringTableSection* standIn) {
  const std::string& path = section.Path();
  // insert tells whether the path is new; a file that fails again, after switching languages back
  // and forth for example, is not told twice.
  if (!reported_.insert(path).second) return;
  const std::string told = "The language file " + section.Origin() + " " + section.Problem() +
                           (standIn != nullptr ? "; the texts are read from " + standIn->Origin() + " instead"
                                               : "; the texts of that file show as " +
                                                     std::string(kStringTableOutOfRange));
  WriteLog(told + "\n");
  // Kept until TakeUntoldProblems collects it, apart from the log line written above.
  untold_.push_back(told + ".");
}

std::vector<std::string> TStringTable::TakeUntoldProblems() { return std::exchange(untold_, {}); }

std::string TStringTable::LookUp(const std::string& name, const TStringTableSection& section, int32_t number) const {
  // A file that was not read is told once, as a whole.
  if (!section.IsRead() || section.Has(number)) return section.At(number);
  // The key is path, "@" and number, so each missing number is logged once and cannot be mistaken
  // for the plain paths ReportUnread stores in the same set.
  if (reported_.insert(section.Path() + "@" + IntToString(number)).second) {
    WriteLog("The language texts " + ShownPath(section.Path()) + " have no text " + IntToString(number) + "\n");
  }
  // A label with another language's words can still be read.
  for (const std::string& language : StandInLanguages()) {
    const TStringTableSection& standIn = StandInSection(name, language);
    // A text given as empty counts as found and ends the search.
    if (standIn.Has(number)) return standIn.At(number);
  }
  // No language has the number: the answer is empty for a gap in the section, the marker text
  // beyond its end.
  return section.At(number);
}

std::string TStringTable::GetText(const std::string& sectionName, int32_t number) const {
  auto found = sections_.find(sectionName);
  if (found == sections_.end() || !found->second) {
    return missingSectionText_;
  }
  return LookUp(sectionName, *found->second, number);
}

std::string TStringTable::Translate(const std::string& text) const {
  if (!IsReference(text)) {
    return text;
  }
  if (!currentSection_) {
    return missingSectionText_;
  }
  return LookUp(currentName_, *currentSection_, ReferenceNumber(text));
}

std::string TStringTable::TranslateIn(const std::string& sectionName,
                                      const std::string& text) const {
  if (!IsReference(text)) {
    return text;
  }
  return GetText(sectionName, ReferenceNumber(text));
}

std::string TStringTable::TranslateLoading(const std::string& sectionName, const std::string& text) {
  if (!IsReference(text)) return text;
  const auto found = sections_.find(sectionName);
  if (found == sections_.end() || !found->second) {
    // A copy, because LoadSection overwrites currentName_ along with the current section.
    const std::string current = currentName_;
    LoadSection(sectionName);
    // An empty name means nothing was current before, and that state is restored. Otherwise
    // EnsureSection finds the earlier section still loaded and only points back to it.
    if (current.empty()) {
      currentSection_ = nullptr;
      currentName_.clear();
    } else {
      EnsureSection(current);
    }
  }
  return TranslateIn(sectionName, text);
}

// ---------------------------------------------------------------------------

TStringTableHolder& GetStringTableHolder() {
  // Built on the first call and destroyed at program exit, together with the table it then holds.
  static TStringTableHolder holder;
  return holder;
}

TStringTable* GetStringTable() {
  TStringTableHolder& holder = GetStringTableHolder();
  if (!holder.Get()) {
    holder.Reset(new TStringTable());
  }
  return holder.Get();
}

// Pointers from GetStringTable are dead after this; the next call there makes a new table with no
// language and no sections.
void DestroyStringTable() { GetStringTableHolder().Reset(nullptr); }

bool IsLanguageCode(const std::string& name) { return IsPlainLanguageName(name); }

std::string LoadFontStyles() {
  const std::string& language = GetStringTable()->GetLanguage();
  // Fails while no language has been set, which leads to the common font-style file.
  if (IsPlainLanguageName(language)) {
    const std::string path =
        GetLanguagesFolder() + language + "\\FontStyles_" + language + GetConfigExtension();
    if (FileExists(path)) {
      return path;
    }
  }
  return GetFontStylesName();
}
