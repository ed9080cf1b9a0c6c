/*
 * Converts text between Windows-1252 and UTF-8, and blanks the characters that could steer a
 * terminal or reorder a line before text is shown. UTF-8 input goes through one strict decoder,
 * which gives a code point or rejects a single byte; the code point then goes to the code page
 * table, the hidden-character test or the UTF-8 encoder. The functions differ mainly in what they
 * make of a rejected byte: they drop it, fail on it, mark it or read it as Windows-1252. No state
 * is kept between calls, and each loop carries its own position, which the decoder moves on even
 * when it fails.
 */
#include "platform/text_encoding.h"

#include <array>
#include <utility>

namespace platform {

namespace {

// Code points of the bytes 0x80-0x9F; the undefined ones keep their C1 value.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Decodes one UTF-8 sequence at text[pos]; advances pos past what was consumed.
// Returns false (having consumed one byte) for a malformed sequence.
bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& codePoint) {
  const auto lead = static_cast<uint8_t>(text[pos]);
  std::size_t length = 0;
  char32_t value = 0;
  // The smallest value that needs this many bytes. A lower one is an overlong form: C0 AF would
  // decode to 0x2F, below 0x80, and is refused.
  char32_t minimum = 0;
  if (lead < 0x80) {
    codePoint = lead;
    ++pos;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
    minimum = 0x10000;
  } else {
    // A continuation byte (80 to BF) or one from F8 up cannot start a sequence.
    ++pos;
    return false;
  }
  // Checked before the loop, so that text[pos + i] stays inside the view.
  if (pos + length > text.size()) {
    ++pos;
    return false;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[pos + i]);
    if ((next & 0xC0) != 0x80) {
      // Only the lead is given up, so the byte that broke the sequence is decoded afresh: in C3 41
      // the 41 still comes out as "A".
      ++pos;
      return false;
    }
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    value = (value << 6) | (next & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++pos;
    return false;
  }
  pos += length;
  codePoint = value;
  return true;
}

}  // namespace

char32_t Windows1252ToCodePoint(uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) {
    return kHighControls[byte - 0x80];
  }
  // Outside 0x80 to 0x9F the code page agrees with Latin-1, so the byte is its own code point.
  return byte;
}

bool CodePointToWindows1252(char32_t codePoint, uint8_t& byte) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    byte = static_cast<uint8_t>(codePoint);
    return true;
  }
  // The index of the match gives the byte: 0x2122 stands at index 25, so its byte is 0x99. U+0081
  // is found as itself, but U+0080 has no entry and is refused.
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == codePoint) {
      byte = static_cast<uint8_t>(0x80 + i);
      return true;
    }
  }
  return false;
}

// The range decides the length; 0xE9 becomes C3 A9. Surrogates are not refused here, so the caller
// has to pass a valid code point.
void AppendUtf8(char32_t codePoint, std::string& out) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  // A lower bound only: a byte from 0x80 up grows to two or three.
  out.reserve(text.size());
  for (char c : text) {
    AppendUtf8(Windows1252ToCodePoint(static_cast<uint8_t>(c)), out);
  }
  return out;
}

std::string Utf8ToWindows1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t codePoint = 0;
    uint8_t byte = 0;
    // The order matters: codePoint is set only when decoding succeeds, and pos moves on either
    // way, so the loop ends.
    if (DecodeUtf8(text, pos, codePoint) && CodePointToWindows1252(codePoint, byte)) {
      out.push_back(static_cast<char>(byte));
    }
  }
  return out;
}

std::vector<uint32_t> TypedCharacters(std::string_view text) {
  constexpr uint32_t kReplacement = 0xFFFD;
  std::vector<uint32_t> characters;
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t codePoint = 0;
    uint8_t byte = 0;
    if (!DecodeUtf8(text, pos, codePoint)) continue;
    if (CodePointToWindows1252(codePoint, byte)) {
      characters.push_back(byte);
    } else {
      // A refused code point below 0x100 is a C1 control. Passed on as it is, U+0080 would be
      // taken for the byte 0x80, the euro sign.
      characters.push_back(codePoint > 0xFF ? static_cast<uint32_t>(codePoint) : kReplacement);
    }
  }
  return characters;
}

bool IsUtf8(std::string_view text) {
  std::size_t pos = 0;
  char32_t codePoint = 0;
  while (pos < text.size()) {
    if (!DecodeUtf8(text, pos, codePoint)) return false;
  }
  return true;
}

bool Utf8ToWindows1252Whole(std::string_view text, std::string& out) {
  // Built aside and moved at the end, so that out keeps its old content when a later character
  // fails.
  std::string converted;
  converted.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t codePoint = 0;
    uint8_t byte = 0;
    if (!DecodeUtf8(text, pos, codePoint) || !CodePointToWindows1252(codePoint, byte)) return false;
    converted.push_back(static_cast<char>(byte));
  }
  out = std::move(converted);
  return true;
}

bool IsHiddenCharacter(char32_t codePoint) {
  if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F)) return true;
  // Marks and embeddings that reorder what a reader sees, and the separators
  // that a viewer takes for a line end.
  return codePoint == 0x061C || codePoint == 0x200E || codePoint == 0x200F ||
         (codePoint >= 0x2028 && codePoint <= 0x202E) || (codePoint >= 0x2066 && codePoint <= 0x2069);
}

std::string ShownName(std::string_view bytes, std::size_t mostShown) {
  constexpr char32_t kMark = 0xFFFD;
  std::string shown;
  std::size_t characters = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // Read first, because DecodeUtf8 moves pos on even when it fails.
    const auto lead = static_cast<uint8_t>(bytes[pos]);
    char32_t codePoint = 0;
    // A raw byte of the C1 range is a control all the same to a terminal
    // that reads Latin-1.
    if (!DecodeUtf8(bytes, pos, codePoint)) codePoint = lead >= 0x80 && lead <= 0x9F ? lead : kMark;
    if (characters < mostShown) AppendUtf8(IsHiddenCharacter(codePoint) ? U' ' : codePoint, shown);
    // Counting goes on past the cut, since the closing note gives the full length: "abcde" with
    // mostShown 3 becomes "abc... (5 characters)".
    ++characters;
  }
  if (characters <= mostShown) return shown;
  return shown + "... (" + std::to_string(characters) + " characters)";
}

std::string ShownGameText(std::string_view windows1252, std::size_t mostShown) {
  return ShownName(Windows1252ToUtf8(windows1252), mostShown);
}

namespace {

// The characters of a line of the program's own text with UTF-8 names in
// it: a well-formed UTF-8 sequence is its character, any other byte its
// Windows-1252 character.
template <typename TEach>
void ForEachOutgoingCharacter(std::string_view text, const TEach& each) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    char32_t codePoint = 0;
    if (!DecodeUtf8(text, pos, codePoint)) {
      // Only one byte is read as Windows-1252, and the next gets its own chance at being UTF-8: E9
      // 20 gives e-acute, then a blank.
      pos = start + 1;
      codePoint = Windows1252ToCodePoint(static_cast<uint8_t>(text[start]));
    }
    each(codePoint);
  }
}

}  // namespace

std::string OutgoingLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachOutgoingCharacter(text, [&out](char32_t codePoint) {
    AppendUtf8(codePoint != U'\t' && IsHiddenCharacter(codePoint) ? U' ' : codePoint, out);
  });
  return out;
}

// Neither reading covers the other. In C3 81 the second sees one harmless letter, and only the
// byte loop finds the undefined 81.
bool IsPrintableText(std::string_view windows1252) {
  for (const char c : windows1252) {
    if (IsHiddenCharacter(Windows1252ToCodePoint(static_cast<uint8_t>(c)))) return false;
  }
  // The walk cannot be stopped early, so the flag gathers the answer over the whole text.
  bool hidden = false;
  ForEachOutgoingCharacter(windows1252,
                           [&hidden](char32_t codePoint) { hidden = hidden || IsHiddenCharacter(codePoint); });
  return !hidden;
}

std::string DesktopBoxText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachOutgoingCharacter(text, [&out](char32_t codePoint) {
    const bool kept = codePoint == U'\t' || codePoint == U'\n' || !IsHiddenCharacter(codePoint);
    AppendUtf8(kept ? codePoint : U' ', out);
  });
  return out;
}

std::string WindowText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachOutgoingCharacter(text, [&out](char32_t codePoint) {
    uint8_t byte = 0;
    // Tested first, because IsHiddenCharacter counts both as controls.
    if (codePoint == U'\t' || codePoint == U'\n') {
      out.push_back(static_cast<char>(codePoint));
    } else if (IsHiddenCharacter(codePoint)) {
      // Ahead of the code page lookup, which would find an undefined byte such as 81 and put it
      // out unchanged.
      out.push_back(' ');
    } else if (CodePointToWindows1252(codePoint, byte)) {
      out.push_back(static_cast<char>(byte));
    } else {
      out.push_back('?');
    }
  });
  return out;
}

std::string TextFileToWindows1252(std::string_view bytes, std::size_t* lacking) {
  if (lacking != nullptr) *lacking = 0;
  // One malformed byte anywhere makes the whole file Windows-1252, so no file is read partly one
  // way and partly the other.
  if (!IsUtf8(bytes)) return std::string(bytes);
  // An editor's byte order mark is no character of the text.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // The mark is U+FEFF, which the code page lacks; left in, it would become a "?" and be counted.
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t codePoint = 0;
    uint8_t byte = 0;
    // The result needs no test: IsUtf8 has accepted the bytes, and the mark taken off was a whole
    // character.
    DecodeUtf8(bytes, pos, codePoint);
    if (CodePointToWindows1252(codePoint, byte)) {
      out.push_back(static_cast<char>(byte));
    } else {
      out.push_back('?');
      if (lacking != nullptr) ++*lacking;
    }
  }
  return out;
}

}  // namespace platform
