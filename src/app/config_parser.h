// Config text held whole in memory and searched in place, so that a file that
// is edited and saved keeps every other line, comment and blank as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TConfigParser {
 public:
  TConfigParser() = default;
  explicit TConfigParser(const std::string& text);
  TConfigParser(const std::string& text, bool selectFirst);
  virtual ~TConfigParser() = default;

  virtual bool SelectSection(const std::string& name);
  virtual bool NextSection();

  // Where each section name's first header starts: the header SelectSection
  // selects for that name, found in one pass over the text. For readers that
  // look up many names in a text they do not change. A name holding "]" is
  // never in it (a header's name ends at its first "]").
  using TSectionIndex = std::unordered_map<std::string, uint32_t>;
  TSectionIndex IndexSections() const;
  // Selects the header that starts at the index (one of IndexSections');
  // false, and the selection kept, when no header starts there.
  bool SelectSectionAt(std::size_t start);

  // The first key the selected section defines a second time, in the order
  // the section gives them; empty when each key is given once. A look-up
  // finds the first definition, so a second one would pass unseen.
  std::string RepeatedKey() const;
  // The keys the selected section defines, in the order it gives them, each
  // as often as it is given. A key is what stands first on a line before
  // "=", blanks around it not counted; comment lines and the lines inside a
  // value in braces define none.
  std::vector<std::string> SectionKeys() const;
  // From now on every key a getter or SetValue asks for is kept (found or
  // not), so that a reader can name what the text gives that it never read.
  void KeepAskedKeys();
  // The keys of the selected section that were not asked for since
  // KeepAskedKeys, in the order the section gives them, each once; keys
  // match exactly, case included, as a look-up matches them.
  std::vector<std::string> UnaskedKeys() const;
  // The lines of the text that give nothing to a reader of the section of
  // the name and stand in no other section: neither blank, a comment, a
  // header, a value in braces nor a key's line of that section. A "["
  // anywhere ends a section, so a line holding one (but no header) and the
  // lines after it up to the next header are among them, as are the lines
  // before the first header. Each with its number (from 1), as it stands.
  struct TLine {
    uint32_t number = 0;
    std::string text;
  };
  std::vector<TLine> LinesSettingNothing(const std::string& section) const;
  // Whether the text holds a second header of the name: the sections after
  // the first would pass unseen the same way.
  bool RepeatsSection(const std::string& name) const;

  void SetText(const std::string& text);
  bool LoadFile(const std::string& path);
  void AddSection(const std::string& name);

  bool GetString(const std::string& key, std::string& value);
  bool GetInt(const std::string& key, int32_t& value);
  bool GetFloat(const std::string& key, float& value);
  // A value that is no yes (see YesNo) reads as no.
  bool GetBool(const std::string& key, bool& value);
  // A yes or no as config texts write it: yes for "YES", "TRUE" or "1", no
  // for "NO", "FALSE" or "0", case aside; none for any other text (a word
  // such as "t" or "y" that GetBool reads as no).
  static std::optional<bool> YesNo(const std::string& text);
  // False, and nothing changed, for a value holding CR, LF, "[" or "#", or
  // beginning with "{" or "=": such a value would change how the file reads back.
  bool SetValue(const std::string& key, const std::string& value);

  std::string GetSectionBody() const;
  void SetSectionBody(const std::string& body);

  // Whether only blanks stand between the index and the start of its line
  // (or of the text): a "[" there may open a header; anywhere else it ends
  // the section all the same.
  bool StandsAtLineStart(std::size_t index) const;
  // Whether a character a reader sees (no blank, no control byte) stands
  // before the index on its line. StandsAtLineStart looks no further back
  // than the first byte that is no blank, so a "[" after "25<TAB>" may open
  // a header for the reader while its author sees a value go on.
  bool FollowsTextOnItsLine(std::size_t index) const;

  const std::string& GetText() const { return text_; }
  const std::string& GetSectionName() const { return sectionName_; }
  bool IsModified() const { return modified_; }
  // The current selection: index of the header's "[" and of the first "[" after
  // its "]" (the text length when there is none).
  uint32_t GetSectionStart() const { return sectionStart_; }
  uint32_t GetSectionEnd() const { return sectionEnd_; }

 private:
  // Where the last key look-up found its key and value.
  struct KeyMatch {
    std::size_t keyEnd = 0;
    std::size_t valueStart = 0;
    std::size_t valueEnd = 0;
    bool hasEquals = false;
  };

  bool IsHeader(std::size_t index) const;
  std::size_t FindCloseAfter(std::size_t index) const;
  std::size_t FindWithin(const char* characters, std::size_t from, std::size_t to) const;
  bool FindSection(const std::string& pattern, std::size_t from);
  void SelectHeaderAt(std::size_t index);
  std::size_t SectionLimit() const;
  bool FindKey(const std::string& key, KeyMatch& match);
  bool FindValue(const std::string& key, std::string& value);
  void Splice(std::size_t from, std::size_t to, const std::string& chars);

  bool modified_ = false;
  // The keys asked for since KeepAskedKeys; none when they are not kept.
  std::optional<std::unordered_set<std::string>> askedKeys_;
  std::string text_;
  std::string sectionName_;
  uint32_t sectionStart_ = 0;
  uint32_t sectionEnd_ = 0;
  uint32_t valueStart_ = 0;
  uint32_t valueEnd_ = 0;
  // The last search for a "]": from where, and what it found.
  mutable bool closeCacheValid_ = false;
  mutable std::size_t closeSearchFrom_ = 0;
  mutable std::size_t closeFound_ = 0;
};

class TConfigFile : public TConfigParser {
 public:
  TConfigFile() = default;
  explicit TConfigFile(const std::string& text) : TConfigParser(text) {}
  bool Load(const std::string& path) { return LoadFile(path); }
};
