#include "app/config_parser.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "app/files.h"
#include "app/text_utils.h"

namespace {

constexpr std::size_t kNone = std::string::npos;

// A byte that stands for a character a reader sees: neither a blank nor a
// control byte. The code page's letters above 0x7F are characters like any
// other, so a key or a header that starts with one keeps it.
bool IsVisible(char c) {
  return c != ' ' && !IsControlByte(static_cast<unsigned char>(c));
}

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// Characters that would change how a written line reads back: a line end
// splits it, "#" starts a comment and "[" ends the section.
bool BreaksLine(const std::string& text) {
  return text.find_first_of("\r\n[#") != kNone;
}

// A value that would read back as something else: "{" opens a value that
// runs on over the following lines, and a leading "=" is taken for part of
// the separator.
bool ReadsBackDifferently(const std::string& value) {
  const std::size_t first = value.find_first_not_of(' ');
  return first != kNone && (value[first] == '{' || value[first] == '=');
}

// A key that could never be found again once written.
bool IsWritableKey(const std::string& key) {
  return !key.empty() && key.find_first_of("\r\n[#=") == kNone;
}


}  // namespace

TConfigParser::TConfigParser(const std::string& text) : text_(text) {}

TConfigParser::TConfigParser(const std::string& text, bool selectFirst) : text_(text) {
  if (selectFirst) {
    NextSection();
  }
}

void TConfigParser::SetText(const std::string& text) {
  text_ = text;
  closeCacheValid_ = false;
  sectionName_.clear();
  sectionStart_ = 0;
  const std::size_t firstBracket = text_.find('[');
  sectionEnd_ = static_cast<uint32_t>(firstBracket == kNone ? text_.size() : firstBracket);
  valueStart_ = 0;
  valueEnd_ = 0;
}

bool TConfigParser::LoadFile(const std::string& path) {
  TTextBuffer buffer;
  if (!buffer.Load(path)) {
    return false;
  }
  // Indices are 32-bit; a larger file is no config file.
  if (buffer.Size() > std::numeric_limits<uint32_t>::max()) {
    return false;
  }
  SetText(buffer.Text());
  return true;
}

// Only blanks stand between the index and the start of its line (or of the text).
bool TConfigParser::StandsAtLineStart(std::size_t index) const {
  while (index > 0) {
    const char c = text_[index - 1];
    if (c != ' ') {
      return !IsVisible(c);
    }
    --index;
  }
  return true;
}

bool TConfigParser::FollowsTextOnItsLine(std::size_t index) const {
  for (std::size_t at = std::min(index, text_.size()); at > 0 && !IsLineEnd(text_[at - 1]); --at) {
    if (IsVisible(text_[at - 1])) {
      return true;
    }
  }
  return false;
}

// The first "]" after the index. Headers are tried in increasing order, and
// a text of many "[" and no "]" would otherwise be searched to its end from
// each of them: the last answer stands for every index up to it.
std::size_t TConfigParser::FindCloseAfter(std::size_t index) const {
  const std::size_t from = index + 1;
  if (!(closeCacheValid_ && closeSearchFrom_ <= from && from <= closeFound_)) {
    closeSearchFrom_ = from;
    closeFound_ = text_.find(']', from);
    closeCacheValid_ = true;
  }
  return closeFound_;
}

// A "[" opens a header when it starts its line and its first "]" is followed
// by nothing but blanks before the line end, a comment or the end of the text.
bool TConfigParser::IsHeader(std::size_t index) const {
  if (!StandsAtLineStart(index)) {
    return false;
  }
  const std::size_t close = FindCloseAfter(index);
  if (close == kNone) {
    return false;
  }
  std::size_t after = close + 1;
  while (after < text_.size() && text_[after] == ' ') {
    ++after;
  }
  return after >= text_.size() || IsLineEnd(text_[after]) || text_[after] == '#';
}

// The first of the characters in [from, to); none when there is none there.
std::size_t TConfigParser::FindWithin(const char* characters, std::size_t from, std::size_t to) const {
  if (from >= to || from >= text_.size()) {
    return kNone;
  }
  return std::string_view(text_.data(), std::min(to, text_.size())).find_first_of(characters, from);
}

bool TConfigParser::FindSection(const std::string& pattern, std::size_t from) {
  std::size_t at = text_.find(pattern, from);
  while (at != kNone) {
    if (IsHeader(at)) {
      SelectHeaderAt(at);
      return true;
    }
    at = text_.find(pattern, at + 1);
  }
  return false;
}

void TConfigParser::SelectHeaderAt(std::size_t index) {
  const std::size_t close = text_.find(']', index + 1);
  const std::size_t next = text_.find('[', close);
  sectionStart_ = static_cast<uint32_t>(index);
  sectionEnd_ = static_cast<uint32_t>(next == kNone ? text_.size() : next);
  sectionName_ = text_.substr(index + 1, close - index - 1);
  valueStart_ = sectionStart_;
  valueEnd_ = sectionStart_;
}

bool TConfigParser::SelectSection(const std::string& name) {
  return FindSection("[" + name + "]", 0);
}

bool TConfigParser::NextSection() {
  return FindSection("[", sectionEnd_);
}

// Every "[" that opens a header, in increasing order, so that the search for
// each one's "]" reuses the last (see FindCloseAfter). The first header of a
// name is the one SelectSection finds: its pattern "[name]" matches exactly
// where a header of that name starts.
TConfigParser::TSectionIndex TConfigParser::IndexSections() const {
  TSectionIndex index;
  for (std::size_t at = text_.find('['); at != kNone; at = text_.find('[', at + 1)) {
    if (!IsHeader(at)) {
      continue;
    }
    const std::size_t close = FindCloseAfter(at);
    index.emplace(text_.substr(at + 1, close - at - 1), static_cast<uint32_t>(at));
  }
  return index;
}

bool TConfigParser::SelectSectionAt(std::size_t start) {
  if (start >= text_.size() || text_[start] != '[' || !IsHeader(start)) {
    return false;
  }
  SelectHeaderAt(start);
  return true;
}

std::vector<std::string> TConfigParser::SectionKeys() const {
  std::vector<std::string> keys;
  const std::size_t limit = SectionLimit();
  const std::size_t close = text_.find(']', sectionStart_);
  if (close == kNone || close >= limit) {
    return keys;
  }
  std::size_t at = close + 1;
  while (at < limit) {
    const std::size_t lineEnd = std::min(limit, text_.find_first_of("\r\n", at));
    // A key stands first on its line, and only blanks lie between it and
    // its "=" (see FindKey); a "#" before the "=" makes the line a comment.
    std::size_t start = at;
    while (start < lineEnd && (text_[start] == ' ' || !IsVisible(text_[start]))) {
      ++start;
    }
    const std::size_t equals = FindWithin("=#", start, lineEnd);
    std::size_t next = lineEnd;
    if (equals != kNone && text_[equals] == '=' && equals > start) {
      std::size_t keyEnd = equals;
      while (keyEnd > start && text_[keyEnd - 1] == ' ') {
        --keyEnd;
      }
      keys.push_back(text_.substr(start, keyEnd - start));
      // A value in braces runs on over the lines up to its "}".
      std::size_t value = equals;
      while (value < lineEnd && (text_[value] == ' ' || text_[value] == '=')) {
        ++value;
      }
      if (value < lineEnd && text_[value] == '{') {
        const std::size_t brace = FindWithin("}", value + 1, limit);
        if (brace == kNone) {
          break;
        }
        next = std::min(limit, text_.find_first_of("\r\n", brace));
      }
    }
    at = next + 1;
  }
  return keys;
}

std::string TConfigParser::RepeatedKey() const {
  std::unordered_set<std::string> seen;
  for (const std::string& key : SectionKeys()) {
    if (!seen.insert(key).second) {
      return key;
    }
  }
  return std::string();
}

void TConfigParser::KeepAskedKeys() { askedKeys_.emplace(); }

std::vector<std::string> TConfigParser::UnaskedKeys() const {
  std::vector<std::string> unasked;
  std::unordered_set<std::string> named;
  for (const std::string& key : SectionKeys()) {
    const bool asked = askedKeys_.has_value() && askedKeys_->count(key) > 0;
    if (!asked && named.insert(key).second) {
      unasked.push_back(key);
    }
  }
  return unasked;
}

std::vector<TConfigParser::TLine> TConfigParser::LinesSettingNothing(const std::string& section) const {
  // Every header's span, from its "[" to the "[" that ends its section.
  struct TSpan {
    std::size_t start;
    std::size_t end;
    bool own;
  };
  std::vector<TSpan> spans;
  bool ownSeen = false;
  for (std::size_t at = text_.find('['); at != kNone; at = text_.find('[', at + 1)) {
    if (!IsHeader(at)) {
      continue;
    }
    const std::size_t close = FindCloseAfter(at);
    const std::size_t next = text_.find('[', close);
    // A reader finds the first header of a name.
    const bool own = !ownSeen && text_.compare(at + 1, close - at - 1, section) == 0;
    ownSeen = ownSeen || own;
    spans.push_back({at, next == kNone ? text_.size() : next, own});
  }
  std::vector<TLine> lines;
  uint32_t number = 0;
  // The first header at or after the line's start; the one before it holds
  // the line.
  std::size_t ahead = 0;
  for (std::size_t lineStart = 0; lineStart < text_.size();) {
    const std::size_t newline = text_.find('\n', lineStart);
    const std::size_t lineEnd = newline == kNone ? text_.size() : newline;
    std::size_t next = lineEnd + 1;
    ++number;
    while (ahead < spans.size() && spans[ahead].start < lineStart) {
      ++ahead;
    }
    std::size_t first = lineStart;
    while (first < lineEnd && (text_[first] == ' ' || !IsVisible(text_[first]))) {
      ++first;
    }
    const bool holdsHeader = ahead < spans.size() && spans[ahead].start < lineEnd;
    const bool inSpan = ahead > 0;
    const std::size_t span = inSpan ? ahead - 1 : 0;
    const bool inOwnSection = inSpan && spans[span].own && lineEnd <= spans[span].end;
    const bool inOtherSection = inSpan && !spans[span].own && lineStart < spans[span].end;
    bool setsNothing = first < lineEnd && text_[first] != '#' && !holdsHeader && !inOtherSection;
    if (setsNothing && inOwnSection) {
      const std::size_t equals = FindWithin("=#", first, lineEnd);
      if (equals != kNone && text_[equals] == '=' && equals > first) {
        setsNothing = false;
        // A value in braces runs on over the lines up to its "}".
        std::size_t value = equals;
        while (value < lineEnd && (text_[value] == ' ' || text_[value] == '=')) {
          ++value;
        }
        if (value < lineEnd && text_[value] == '{') {
          // Without its "}" the value runs to the section's end.
          const std::size_t brace = FindWithin("}", value + 1, spans[span].end);
          const std::size_t braceLineEnd = text_.find('\n', brace == kNone ? spans[span].end : brace);
          const std::size_t last = std::min(braceLineEnd, text_.size());
          number += static_cast<uint32_t>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(lineEnd),
                                                     text_.begin() + static_cast<std::ptrdiff_t>(last), '\n'));
          next = braceLineEnd == kNone ? text_.size() : braceLineEnd + 1;
        }
      }
    }
    if (setsNothing) {
      lines.push_back({number, text_.substr(lineStart, lineEnd - lineStart)});
    }
    lineStart = next;
  }
  return lines;
}

bool TConfigParser::RepeatsSection(const std::string& name) const {
  const std::string pattern = "[" + name + "]";
  int32_t headers = 0;
  for (std::size_t at = text_.find(pattern); at != kNone; at = text_.find(pattern, at + 1)) {
    if (IsHeader(at) && ++headers > 1) {
      return true;
    }
  }
  return false;
}

void TConfigParser::AddSection(const std::string& name) {
  if (SelectSection(name)) {
    return;
  }
  text_ += "\n[" + name + "]\n";
  closeCacheValid_ = false;
  SelectSection(name);
}

std::size_t TConfigParser::SectionLimit() const {
  return sectionEnd_ < text_.size() ? sectionEnd_ : text_.size();
}

// Finds the first line of the current section that starts with the key
// followed by "=". A key standing at the very end of the text also counts
// (with an empty value) so that SetValue can complete it.
bool TConfigParser::FindKey(const std::string& key, KeyMatch& match) {
  if (askedKeys_.has_value()) {
    askedKeys_->insert(key);
  }
  if (key.empty()) {
    return false;
  }
  const std::size_t size = text_.size();
  std::size_t cursor = sectionStart_;
  while (true) {
    // Only a key starting at or before the section end can count: the search
    // stops there, so that looking up a key in every section stays linear.
    const std::size_t searchEnd = std::min(size, static_cast<std::size_t>(sectionEnd_) + key.size());
    const std::size_t at = std::string_view(text_.data(), searchEnd).find(key, cursor);
    if (at == kNone || at > sectionEnd_) {
      return false;
    }
    const std::size_t keyEnd = at + key.size();
    std::size_t after = keyEnd;
    while (after < size && text_[after] == ' ') {
      ++after;
    }
    const bool hasEquals = after < size && text_[after] == '=';
    if (!hasEquals && after < size) {
      // Not a definition of this key: the rest of the line cannot hold one either.
      // A line end past the section end could hold no later match either.
      const std::size_t lineEnd = FindWithin("\r\n", keyEnd, SectionLimit());
      if (lineEnd == kNone) {
        return false;
      }
      cursor = lineEnd;
      continue;
    }
    if (!StandsAtLineStart(at)) {
      cursor = at + 1;
      continue;
    }

    // A run of blanks and "=" separates key and value.
    const std::size_t limit = SectionLimit();
    std::size_t start = keyEnd;
    while (start < size && (text_[start] == ' ' || text_[start] == '=')) {
      ++start;
    }
    std::size_t end = 0;
    if (start < size && text_[start] == '{') {
      ++start;
      const std::size_t close = FindWithin("}", start, limit);
      end = close == kNone ? limit : close;
    } else {
      const std::size_t terminator = FindWithin("\r\n#", start, limit);
      end = terminator == kNone ? limit : terminator;
    }
    if (end < start) {
      end = start;
    }
    match.keyEnd = keyEnd;
    match.valueStart = start;
    match.valueEnd = end;
    match.hasEquals = hasEquals;
    valueStart_ = static_cast<uint32_t>(start);
    valueEnd_ = static_cast<uint32_t>(end);
    return true;
  }
}

bool TConfigParser::FindValue(const std::string& key, std::string& value) {
  KeyMatch match;
  if (!FindKey(key, match)) {
    return false;
  }
  if (match.valueStart >= sectionEnd_ || match.valueEnd <= match.valueStart) {
    return false;
  }
  std::string found =
      TrimText(text_.substr(match.valueStart, match.valueEnd - match.valueStart));
  if (found.empty()) {
    return false;
  }
  value = std::move(found);
  return true;
}

bool TConfigParser::GetString(const std::string& key, std::string& value) {
  return FindValue(key, value);
}

bool TConfigParser::GetInt(const std::string& key, int32_t& value) {
  std::string text;
  if (!FindValue(key, text)) {
    return false;
  }
  value = StringToInt(text);
  return true;
}

bool TConfigParser::GetFloat(const std::string& key, float& value) {
  std::string text;
  if (!FindValue(key, text)) {
    return false;
  }
  value = NarrowToFloat(std::strtod(text.c_str(), nullptr));
  return true;
}

bool TConfigParser::GetBool(const std::string& key, bool& value) {
  std::string text;
  if (!FindValue(key, text)) {
    return false;
  }
  value = YesNo(text).value_or(false);
  return true;
}

std::optional<bool> TConfigParser::YesNo(const std::string& text) {
  std::string upper = text;
  UpperCase(upper);
  if (upper == "YES" || upper == "TRUE" || upper == "1") return true;
  if (upper == "NO" || upper == "FALSE" || upper == "0") return false;
  return std::nullopt;
}

void TConfigParser::Splice(std::size_t from, std::size_t to, const std::string& chars) {
  text_.replace(from, to - from, chars);
  closeCacheValid_ = false;
  if (from <= sectionEnd_) {
    sectionEnd_ = static_cast<uint32_t>(sectionEnd_ - (to - from) + chars.size());
  }
  valueStart_ = static_cast<uint32_t>(from);
  valueEnd_ = static_cast<uint32_t>(from + chars.size());
}

bool TConfigParser::SetValue(const std::string& key, const std::string& value) {
  if (BreaksLine(value) || ReadsBackDifferently(value) || !IsWritableKey(key)) {
    return false;
  }
  KeyMatch match;
  if (FindKey(key, match) && match.valueStart <= sectionEnd_) {
    if (!match.hasEquals) {
      // The key ends the text with nothing after it.
      Splice(match.keyEnd, match.keyEnd, " = " + value);
    } else if (match.valueStart == sectionEnd_ && match.valueStart < text_.size()) {
      // An empty value right before the next "[": keep that "[" on its own line.
      Splice(match.valueStart, match.valueStart, value + "\r\n");
    } else {
      // Also an empty value: filled in place rather than shadowed by a second line.
      Splice(match.valueStart, match.valueEnd, value);
    }
  } else {
    const std::size_t at = SectionLimit();
    Splice(at, at, "\r\n  " + key + " = " + value + "\r\n");
  }
  modified_ = true;
  return true;
}

std::string TConfigParser::GetSectionBody() const {
  const std::size_t close = text_.find(']', sectionStart_);
  if (close == kNone) {
    return "none";
  }
  const std::size_t limit = SectionLimit();
  if (close + 1 >= limit) {
    return std::string();
  }
  return TrimText(text_.substr(close + 1, limit - close - 1));
}

void TConfigParser::SetSectionBody(const std::string& body) {
  const std::size_t close = text_.find(']', sectionStart_);
  const std::size_t limit = SectionLimit();
  if (close == kNone || close + 1 > limit) {
    return;
  }
  text_.replace(close + 1, limit - close - 1, body);
  closeCacheValid_ = false;
  // The section ends at the first "[" after its header, wherever the new body puts it.
  const std::size_t next = text_.find('[', close);
  sectionEnd_ = static_cast<uint32_t>(next == kNone ? text_.size() : next);
  valueStart_ = sectionStart_;
  valueEnd_ = sectionStart_;
}
