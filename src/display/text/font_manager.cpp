/*
 * Turns config sections into fonts and text styles, and finds style codes in text. LoadFonts sets
 * the factory and the display kind, then hands each section to ReadStyle, which gets a font
 * through FindOrCreateFont and FontOf and files the style under its code. Styles hold bare
 * pointers to fonts owned by fonts_ or to the default font, so no font may go while a style still
 * names it. Missing values fall back to the default font, white or a scale of 1.
 */
#include "display/text/font_manager.h"

#include <cmath>

#include "app/config_parser.h"
#include "app/log.h"
#include "app/text_utils.h"

namespace {

// Sizes enter the font keys with this many decimals, so sizes that read the same after rounding
// share one font, made at the size asked for first.
constexpr int kKeySizeDecimals = 2;

std::unique_ptr<TColour> White() { return std::make_unique<TColour>(1.0f, 1.0f, 1.0f, 1.0f); }

// A number that is not finite counts as a missing key: it could only make
// fonts and layouts of no size or of endless size.
bool ReadFiniteFloat(TConfigParser& config, const std::string& key, float& value) {
  // Read into a local so that a failed read leaves the caller's default untouched.
  float read = 0.0f;
  if (!config.GetFloat(key, read) || !std::isfinite(read)) return false;
  value = read;
  return true;
}

// Each reader below reads every one of its keys and is true only when all
// of them were found.
bool ReadFloatAndString(TConfigParser& config, const std::string& floatKey, float& number,
                        const std::string& stringKey, std::string& text) {
  // Each read has a statement of its own; joined by && in one expression, the second would be
  // skipped when the first fails.
  const bool haveNumber = ReadFiniteFloat(config, floatKey, number);
  const bool haveText = config.GetString(stringKey, text);
  return haveNumber && haveText;
}

bool ReadColour(TConfigParser& config, const std::string& key, std::unique_ptr<TColour>& colour) {
  std::string text;
  if (!config.GetString(key, text)) return false;
  colour = ParseColour(text);
  return true;
}

bool ReadSizeScaleBoldItalic(TConfigParser& config, float& size, float& scale, bool& bold, bool& italic) {
  const bool haveSize = ReadFiniteFloat(config, "Size", size);
  const bool haveScale = ReadFiniteFloat(config, "Scale", scale);
  const bool haveBold = config.GetBool("Bold", bold);
  const bool haveItalic = config.GetBool("Italic", italic);
  return haveSize && haveScale && haveBold && haveItalic;
}

bool ReadTwoConfigValues(TConfigParser& config, const std::string& firstKey, std::string& first,
                         const std::string& secondKey, std::string& second) {
  const bool haveFirst = config.GetString(firstKey, first);
  const bool haveSecond = config.GetString(secondKey, second);
  return haveFirst && haveSecond;
}

}  // namespace

// The font description of one style entry.
struct TFontManager::TFontEntry {
  std::string face;
  // Kept as written, since it becomes part of the key of glyph surface fonts: two spellings of one
  // colour make two fonts.
  std::string colourText;
  float size = 0.0f;
  float scale = 1.0f;
  bool bold = false;
  bool italic = false;
};

TFontManager::TFontManager()
    : defaultFont_(std::make_unique<TFont>()), factory_(std::make_unique<TFontFactory>()) {
  // GetStyle gives this style for unknown codes, so its callers get a usable font pointer and
  // colour; the scale of 0 leaves the text no size.
  defaultStyle_.font = defaultFont_.get();
  defaultStyle_.scale = 0.0f;
  defaultStyle_.colour = White();
}

TFontManager::~TFontManager() = default;

void TFontManager::Clear() {
  // Styles go before the fonts they point to. References from GetStyle and pointers from FindFont
  // end here, except those to the default style and font, which stay.
  styles_.clear();
  fonts_.clear();
  glyphPixels_ = 0;
}

int TFontManager::LoadFonts(TConfigParser& config, bool is3D) {
  return LoadFonts(config, is3D, MakeDisplayFontFactory(is3D));
}

int TFontManager::LoadFonts(TConfigParser& config, bool is3D, std::unique_ptr<TFontFactory> factory) {
  // A null factory becomes the base one, whose null fonts make FontOf fall back to the default
  // font. Earlier styles and fonts are not cleared: a load adds to them. Both members must be set
  // before the first ReadStyle, which reads them through FontOf.
  factory_ = factory ? std::move(factory) : std::make_unique<TFontFactory>();
  gdiFonts_ = !is3D;
  int sections = 0;
  while (config.NextSection()) {
    ReadStyle(config);
    ++sections;
  }
  return sections;
}

void TFontManager::ReadStyle(TConfigParser& config) {
  float scale = 1.0f;
  std::string code;
  std::unique_ptr<TColour> colour;
  // The colour is looked up only when both scale and code were found, so a section with a code but
  // no scale is drawn white.
  if (ReadFloatAndString(config, "Scale", scale, "Code", code)) ReadColour(config, "Colour", colour);
  if (!colour) colour = White();
  // The font is made before the code is looked at, so a section without a code can still add a
  // font that FindFont finds.
  TFont* font = FindOrCreateFont(config);
  // An empty code would be found at every place of every text.
  if (code.empty()) {
    WriteLog("Font style \"" + config.GetSectionName() + "\" has no code and is left out\n");
    return;
  }
  auto style = std::make_unique<TFontStyle>();
  style->font = font;
  style->scale = scale;
  style->colour = std::move(colour);
  // A repeated code replaces the earlier style and frees it; the earlier font stays in fonts_.
  styles_[code] = std::move(style);
}

TFont* TFontManager::FindOrCreateFont(TConfigParser& config) {
  TFontEntry entry;
  bool complete = ReadSizeScaleBoldItalic(config, entry.size, entry.scale, entry.bold, entry.italic);
  complete = ReadTwoConfigValues(config, "Font", entry.face, "Colour", entry.colourText) && complete;
  // One missing key of the six gives the default font, and that includes the colour, even for
  // glyph sheets, which do not use it here.
  return complete ? FontOf(entry) : defaultFont_.get();
}

// For glyph surfaces, size 12 at scale 1.5 is a font of size 18, shared with size 18 at scale 1
// when face, weight, slant and colour text agree. Glyph sheets keep 12 and leave the 1.5 to the
// style.
TFont* TFontManager::FontOf(const TFontEntry& entry) {
  // Glyph surfaces bake the scale and the colour into the glyphs; glyph
  // sheets scale and colour the text as they draw it.
  const float size = gdiFonts_ ? entry.size * entry.scale : entry.size;
  // Two finite values can still multiply to infinity. Only sizes within the range pass, which also
  // keeps the conversion to an integer below defined.
  if (!(size > 0.0f && size <= kMaxFontSize)) {
    WriteLog("Font \"" + entry.face + "\" of size " + FloatToString(size, kKeySizeDecimals) + " is not made\n");
    return defaultFont_.get();
  }
  std::string key = entry.face + FloatToString(size, kKeySizeDecimals) + "_" + (entry.bold ? "1" : "0") +
                    (entry.italic ? "1" : "0");
  if (gdiFonts_) key += entry.colourText;
  // Looked up before the pixel limit is tested, so a font already made is still given out once the
  // limit is reached.
  const auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second.get();
  // Each glyph is counted as a square cell of the size rounded up: 17.2 counts as 18 by 18, or 324
  // pixels.
  const auto cell = static_cast<uint64_t>(std::ceil(size));
  const uint64_t glyphPixels = cell * cell * kGlyphsPerFont;
  if (glyphPixels_ + glyphPixels > kMaxGlyphPixels) {
    WriteLog("Font \"" + entry.face + "\" of size " + FloatToString(size, kKeySizeDecimals) +
             " is not made: the fonts would hold more than " + IntToString(kMaxGlyphPixels >> 20) +
             " million glyph pixels\n");
    return defaultFont_.get();
  }

  std::unique_ptr<TFont> font = factory_->CreateFont();
  // Nothing was stored or counted yet, so a later request for the same key asks the factory again.
  if (!font) return defaultFont_.get();
  // Taken before the move empties the owning pointer; the font itself stays where it is.
  TFont* made = font.get();
  fonts_.emplace(key, std::move(font));
  glyphPixels_ += glyphPixels;
  std::unique_ptr<TColour> colour;
  if (gdiFonts_) colour = ParseColour(entry.colourText);
  made->Create(entry.face, size, entry.bold, entry.italic, std::move(colour));
  return made;
}

const TFontStyle& TFontManager::GetStyle(const std::string& code) const {
  const auto found = styles_.find(code);
  return found == styles_.end() ? defaultStyle_ : *found->second;
}

// Starts with an empty list of places, so every code is searched for anew on each call.
std::size_t TFontManager::FindFirstStyleCode(const std::string& text, std::size_t start, std::string& code) const {
  std::vector<std::size_t> nextAt;
  return FindFirstStyleCode(text, start, code, nextAt);
}

// The list keeps the next place of each code between calls, so a code is searched for again only
// once the start has passed its place: with codes at 3 and 8, a start of 4 renews the first and
// keeps the 8. The caller must use one list for one text and an unchanged set of styles, with
// starts that never go back; only a changed number of styles is noticed.
std::size_t TFontManager::FindFirstStyleCode(const std::string& text, std::size_t start, std::string& code,
                                             std::vector<std::size_t>& nextAt) const {
  const bool fresh = nextAt.size() != styles_.size();
  if (fresh) nextAt.assign(styles_.size(), 0);
  std::size_t best = text.size();
  code.clear();
  std::size_t slot = 0;
  for (const auto& [candidate, style] : styles_) {
    std::size_t& at = nextAt[slot++];
    // A cached npos stays right: what was not found from an earlier start
    // is not found from a later one.
    if (fresh || at < start) at = text.find(candidate, start);
    // Of several codes at the same place, the first in the order of styles_ wins.
    if (at != std::string::npos && at < best) {
      best = at;
      code = candidate;
    }
  }
  // Without a match this is the text's length and the code is empty.
  return best;
}

// The default font is not in fonts_ and needs no call, as the base font holds nothing of a
// display.
void TFontManager::ReleaseFonts() {
  for (auto& [key, font] : fonts_) font->ReleaseDevice();
}

void TFontManager::RestoreFonts() {
  for (auto& [key, font] : fonts_) font->RestoreDevice();
}

// The key must be spelled as FontOf builds it: face, size, underscore, the bold and italic digits
// and, for glyph surfaces, the colour text.
const TFont* TFontManager::FindFont(const std::string& key) const {
  const auto found = fonts_.find(key);
  return found == fonts_.end() ? nullptr : found->second.get();
}
