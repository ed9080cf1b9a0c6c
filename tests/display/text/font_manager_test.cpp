// Font styles from style files: the shipped file, fonts shared by key on
// either kind of display, the default font and style for what is missing or
// unusable, style codes found in texts, and fonts released and restored
// around a display reset.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/config_parser.h"
#include "display/text/font_manager.h"
#include "support/temp_folder.h"

namespace {

// Keeps a journal of what happens to the fonts it made.
struct FontJournal {
  // Counts what the factory made, which the tests compare with the number of fonts the manager
  // says it holds.
  int made = 0;
  std::vector<std::string> events;
};

// Writes its release and restore calls into a journal it does not own, so the journal has to
// outlive the font.
class JournalFont : public TFont {
 public:
  explicit JournalFont(FontJournal& journal) : journal_(journal) {}
  void ReleaseDevice() override { journal_.events.push_back("release " + Name()); }
  bool RestoreDevice() override {
    journal_.events.push_back("restore " + Name());
    return true;
  }

 private:
  // Cuts the size to a whole number, so size 12.00 of Arial reads "Arial 12" in the journal.
  std::string Name() const { return GetFace() + " " + std::to_string(static_cast<int>(GetSize())); }
  FontJournal& journal_;
};

// The manager takes ownership of the factory, so a test could not ask it for results later. It
// therefore counts in a journal that stays with the test.
class JournalFactory : public TFontFactory {
 public:
  explicit JournalFactory(FontJournal& journal) : journal_(journal) {}
  std::unique_ptr<TFont> CreateFont() override {
    ++journal_.made;
    return std::make_unique<JournalFont>(journal_);
  }

 private:
  FontJournal& journal_;
};

std::string Entry(const std::string& name, const std::string& body) { return "[" + name + "]\n" + body + "\n"; }

// Takes the values as text and writes them unchanged, because the spelling matters: the colour
// text becomes part of the key of a 2D font.
std::string FullEntry(const std::string& name, const std::string& code, const std::string& face, const std::string& size,
                      const std::string& scale, const std::string& bold, const std::string& italic,
                      const std::string& colour) {
  return Entry(name, "  Code = " + code + "\n  Font = " + face + "\n  Size = " + size + "\n  Scale = " + scale +
                         "\n  Bold = " + bold + "\n  Italic = " + italic + "\n  Colour = " + colour);
}

class FontManagerTest : public ::testing::Test {
 protected:
  // The parser is gone when this returns, so whatever a test reads from a style afterwards has to
  // be held by the manager itself. Returns the number of sections read, not the number of styles
  // or fonts.
  int Load(const std::string& text, bool is3D) {
    TConfigParser config;
    config.SetText("# font styles\n" + text);
    return fonts.LoadFonts(config, is3D, std::make_unique<JournalFactory>(journal));
  }

  // What the manager logs lands in the documents folder of this folder, not
  // of the folder the tests were started from.
  TTempFolder folder_;
  // Declared before the manager and so destroyed after it, because the manager's fonts hold
  // references to this journal.
  FontJournal journal;
  TFontManager fonts;
};

// A null colour ends this function before it is dereferenced, but the calling test goes on after
// the failure.
void ExpectColour(const TColour* colour, float r, float g, float b, float a) {
  ASSERT_NE(colour, nullptr);
  EXPECT_FLOAT_EQ(colour->r, r);
  EXPECT_FLOAT_EQ(colour->g, g);
  EXPECT_FLOAT_EQ(colour->b, b);
  EXPECT_FLOAT_EQ(colour->a, a);
}

TEST(ShippedFontStylesTest, EveryStyleOfTheDataSetHasItsFont) {
  for (const bool is3D : {true, false}) {
    SCOPED_TRACE(is3D ? "3D" : "2D");
    TConfigFile file;
    ASSERT_TRUE(file.Load(std::string(DVX_DATA_DIR) + "/Configs/FontStyles.cfg"));
    TFontManager fonts;
    const int sections = fonts.LoadFonts(file, is3D);
    EXPECT_GT(sections, 0);
    // A later entry replaces an earlier one with the same code, so equal counts also show that no
    // code is used twice.
    EXPECT_EQ(fonts.StyleCount(), static_cast<std::size_t>(sections)) << "every section names a style";
    EXPECT_EQ(fonts.UsesGdiFonts(), !is3D);
    // The codes as the file writes them: digits and letters alike.
    TConfigFile again;
    // A second copy of the file is walked from its start to collect the codes, apart from the one
    // LoadFonts was given.
    ASSERT_TRUE(again.Load(std::string(DVX_DATA_DIR) + "/Configs/FontStyles.cfg"));
    std::vector<std::string> codes;
    while (again.NextSection()) {
      std::string code;
      EXPECT_TRUE(again.GetString("Code", code)) << again.GetSectionName();
      codes.push_back(code);
    }
    ASSERT_EQ(codes.size(), static_cast<std::size_t>(sections));
    for (const std::string& code : codes) {
      const TFontStyle& style = fonts.GetStyle(code);
      // Compares addresses: an unknown code yields the default style object itself, not a copy of
      // it.
      ASSERT_NE(&style, &fonts.GetDefaultStyle()) << code;
      EXPECT_NE(style.font, fonts.GetDefaultStyle().font) << "style " << code << " lacks a font key";
      EXPECT_FALSE(style.font->GetFace().empty());
      EXPECT_GT(style.font->GetSize(), 0.0f);
      EXPECT_GT(style.scale, 0.0f);
      EXPECT_EQ(style.font->GetColour() != nullptr, !is3D) << "only glyph surfaces bake the colour";
    }
  }
}

TEST_F(FontManagerTest, AStyleBindsItsFontScaleAndColour) {
  Load(FullEntry("Heading", "^1", "Arial", "16", "1.5", "YES", "NO", "1.0, 0.85, 0.4, 1.0"), true);
  const TFontStyle& style = fonts.GetStyle("^1");
  EXPECT_FLOAT_EQ(style.scale, 1.5f);
  ExpectColour(style.colour.get(), 1.0f, 0.85f, 0.4f, 1.0f);
  ASSERT_NE(style.font, nullptr);
  EXPECT_EQ(style.font->GetFace(), "Arial");
  EXPECT_FLOAT_EQ(style.font->GetSize(), 16.0f) << "glyph sheets scale as they draw";
  EXPECT_TRUE(style.font->IsBold());
  EXPECT_FALSE(style.font->IsItalic());
  EXPECT_EQ(style.font->GetColour(), nullptr);
  // The key is the face, the size with two decimals, an underscore and one digit each for bold and
  // italic, here 1 and 0.
  EXPECT_EQ(fonts.FindFont("Arial16.00_10"), style.font);
}

TEST_F(FontManagerTest, GlyphSurfaceFontsBakeScaleAndColourIntoTheirKey) {
  Load(FullEntry("Heading", "^1", "Arial", "12", "1.5", "NO", "YES", "0.5, 0.5, 0.5, 1.0"), false);
  const TFontStyle& style = fonts.GetStyle("^1");
  // The size 12 is multiplied by the scale 1.5 on load, since the 2D font ignores the scale when
  // it draws.
  EXPECT_FLOAT_EQ(style.font->GetSize(), 18.0f);
  ExpectColour(style.font->GetColour(), 0.5f, 0.5f, 0.5f, 1.0f);
  // Read the key as face, 18.00, underscore, bold 0, italic 1, and then the colour text just as
  // the file wrote it. No separator stands between the italic digit and the colour, which is why
  // it shows "010.5".
  EXPECT_EQ(fonts.FindFont("Arial18.00_010.5, 0.5, 0.5, 1.0"), style.font);
}

// A style file of four hundred large sizes: only the fonts whose glyphs fit
// the budget are made, and every style beyond it draws with the empty font.
TEST_F(FontManagerTest, FontsBeyondTheGlyphBudgetAreNotMade) {
  for (const bool is3D : {true, false}) {
    SCOPED_TRACE(is3D ? "3D" : "2D");
    // Each kind of display gets its own journal and manager, so the counts below do not add up
    // over the two runs.
    FontJournal sizes;
    TFontManager manager;
    std::string text = "# many sizes\n";
    for (int i = 0; i < 400; ++i) {
      // Sizes run from 100 to 249 and then start over, so styles 0 and 150 both ask for size 100.
      // Both numbers are even, which makes both italic, and so they share one key.
      text += FullEntry("Style" + std::to_string(i), "^" + std::to_string(i), "Arial", std::to_string(100 + i % 150),
                        "1.0", "NO", i % 2 == 0 ? "YES" : "NO", "1.0, 1.0, 1.0, 1.0");
    }
    TConfigParser config;
    config.SetText(text);
    // Each section counts as read even when its font was refused.
    EXPECT_EQ(manager.LoadFonts(config, is3D, std::make_unique<JournalFactory>(sizes)), 400);
    EXPECT_LE(manager.GlyphPixels(), TFontManager::kMaxGlyphPixels);
    // Sizes 100 to 112 take 32,760,000 glyph pixels (224 cells each); size
    // 113 would pass 32 Mi, and so would every larger one.
    EXPECT_EQ(sizes.made, 13);
    EXPECT_EQ(manager.FontCount(), 13u);
    // A font of size s costs 224 * s * s glyph pixels. The squares from 100 to 112 add up to
    // 146,250, which gives 32,760,000. Size 113 would add 2,860,256 and reach 35,620,256, above
    // the limit of 33,554,432.
    EXPECT_EQ(manager.GlyphPixels(), 32760000u);
    EXPECT_EQ(manager.StyleCount(), 400u);
    // Style 12 has size 112, the last to fit, and style 13 has size 113, the first to be refused.
    // Style 399 has size 199.
    EXPECT_NE(manager.GetStyle("^12").font, manager.GetDefaultStyle().font);
    EXPECT_EQ(manager.GetStyle("^13").font, manager.GetDefaultStyle().font);
    EXPECT_EQ(manager.GetStyle("^399").font, manager.GetDefaultStyle().font);
    // A font already made is shared, budget or not.
    EXPECT_EQ(manager.GetStyle("^150").font, manager.GetStyle("^0").font);
  }
  // The player's log says which fonts were left out and why.
  const std::string log = folder_.Read("VorhelmDocs/DVX.log");
  EXPECT_NE(log.find("Font \"Arial\" of size 113.00 is not made: the fonts would hold more than 32 million glyph pixels\n"),
            std::string::npos)
      << log.substr(0, 500);
  // Checks the other side of the limit: the last font that fits must not be reported as left out.
  EXPECT_EQ(log.find("of size 112.00 is not made"), std::string::npos);
}

// The key of a 3D font leaves the colour out, so two styles that differ in colour alone share one
// font. On the 2D display the colour is baked into the glyphs, and the same pair needs two.
TEST_F(FontManagerTest, EntriesShareAFontByKey) {
  struct ShareCase {
    const char* what;
    bool is3D;
    std::string secondColour;
    std::string secondFace;
    std::size_t fonts;
  };
  const std::vector<ShareCase> cases = {
      {"3D, other colour", true, "1, 0, 0, 1", "Arial", 1},
      {"2D, other colour", false, "1, 0, 0, 1", "Arial", 2},
      {"2D, same colour", false, "1, 1, 1, 1", "Arial", 1},
      {"3D, other face", true, "1, 1, 1, 1", "Courier", 2},
  };
  for (const ShareCase& c : cases) {
    SCOPED_TRACE(c.what);
    FontJournal journal;
    TFontManager manager;
    TConfigParser config;
    config.SetText("#\n" + FullEntry("A", "^a", "Arial", "12", "1", "NO", "NO", "1, 1, 1, 1") +
                   FullEntry("B", "^b", c.secondFace, "12", "1", "NO", "NO", c.secondColour));
    manager.LoadFonts(config, c.is3D, std::make_unique<JournalFactory>(journal));
    EXPECT_EQ(manager.FontCount(), c.fonts);
    EXPECT_EQ(journal.made, static_cast<int>(c.fonts)) << "the factory makes each font once";
    // One font means that both styles hold the same pointer, and two fonts mean that they do not.
    EXPECT_EQ(manager.GetStyle("^a").font == manager.GetStyle("^b").font, c.fonts == 1);
  }
}

// An entry with a code keeps its style whatever else is wrong with it; only the parts that could
// not be used are replaced by defaults.
TEST_F(FontManagerTest, MissingOrUnusableKeysFallBackToTheDefaults) {
  struct MissingCase {
    const char* what;
    std::string body;
    bool defaultFont;
    bool white;
    float scale;
  };
  const std::string fontKeys = "Font = Arial\nSize = 12\nBold = NO\nItalic = NO\n";
  // The results form a chain of scale, colour and font. A bad scale also costs the colour and the
  // font, so "no Scale" is white although a colour is given. A missing colour keeps scale 2 but
  // loses the font. A bad font key loses the font alone. The value 1e99 is a valid number but lies
  // beyond the largest float, about 3.4e38.
  const std::vector<MissingCase> cases = {
      {"complete", "Code = ^x\nScale = 2\nColour = 0, 1, 0, 1\n" + fontKeys, false, false, 2.0f},
      {"no Italic", "Code = ^x\nScale = 2\nColour = 0, 1, 0, 1\nFont = Arial\nSize = 12\nBold = NO", true, false, 2.0f},
      {"no Colour", "Code = ^x\nScale = 2\n" + fontKeys, true, true, 2.0f},
      {"no Scale", "Code = ^x\nColour = 0, 1, 0, 1\n" + fontKeys, true, true, 1.0f},
      {"Scale not a number", "Code = ^x\nScale = nan\nColour = 0, 1, 0, 1\n" + fontKeys, true, true, 1.0f},
      {"Scale beyond floats", "Code = ^x\nScale = 1e99\nColour = 0, 1, 0, 1\n" + fontKeys, true, true, 1.0f},
      {"size zero", "Code = ^x\nScale = 1\nColour = 0, 1, 0, 1\nFont = A\nSize = 0\nBold = NO\nItalic = NO", true,
       false, 1.0f},
      {"size negative", "Code = ^x\nScale = 1\nColour = 0, 1, 0, 1\nFont = A\nSize = -4\nBold = NO\nItalic = NO",
       true, false, 1.0f},
      {"size huge", "Code = ^x\nScale = 1\nColour = 0, 1, 0, 1\nFont = A\nSize = 1e30\nBold = NO\nItalic = NO", true,
       false, 1.0f},
      {"size infinite", "Code = ^x\nScale = 1\nColour = 0, 1, 0, 1\nFont = A\nSize = inf\nBold = NO\nItalic = NO",
       true, false, 1.0f},
  };
  for (const bool is3D : {true, false}) {
    for (const MissingCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (is3D ? " 3D" : " 2D"));
      TFontManager manager;
      TConfigParser config;
      config.SetText("#\n[Style]\n" + c.body + "\n");
      EXPECT_EQ(manager.LoadFonts(config, is3D), 1);
      const TFontStyle& style = manager.GetStyle("^x");
      ASSERT_NE(&style, &manager.GetDefaultStyle());
      EXPECT_EQ(style.font == manager.GetDefaultStyle().font, c.defaultFont);
      // The default font is not counted among the manager's fonts, so a style that falls back to
      // it leaves the count at zero.
      EXPECT_EQ(manager.FontCount(), c.defaultFont ? 0u : 1u);
      if (c.white) {
        ExpectColour(style.colour.get(), 1.0f, 1.0f, 1.0f, 1.0f);
      } else {
        // Green is the colour the entries give, which tells a colour that was read from the white
        // default.
        ExpectColour(style.colour.get(), 0.0f, 1.0f, 0.0f, 1.0f);
      }
      EXPECT_FLOAT_EQ(style.scale, c.scale);
    }
  }
}

TEST_F(FontManagerTest, UnknownCodesGetTheEmptyDefaultStyle) {
  Load(FullEntry("Normal", "^0", "Arial", "12", "1", "NO", "NO", "1, 1, 1, 1") +
           Entry("NoCode", "Font = Arial\nSize = 14\nScale = 1\nBold = NO\nItalic = NO\nColour = 1, 1, 1, 1"),
       true);
  EXPECT_EQ(fonts.StyleCount(), 1u) << "an entry without a code is left out";
  const TFontStyle& style = fonts.GetStyle("^9");
  EXPECT_EQ(&style, &fonts.GetDefaultStyle());
  // The default style has scale 0, unlike a style with an unusable scale, which gets 1.
  EXPECT_FLOAT_EQ(style.scale, 0.0f);
  ExpectColour(style.colour.get(), 1.0f, 1.0f, 1.0f, 1.0f);
  ASSERT_NE(style.font, nullptr);
  EXPECT_FLOAT_EQ(style.font->GetTextWidth("some text"), 0.0f);
  EXPECT_FLOAT_EQ(style.font->GetTextHeight("some text"), 0.0f);
  // The default font draws nothing but reports success, so text in an unknown style does not look
  // like a failed draw to the caller.
  EXPECT_TRUE(style.font->DrawText(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, nullptr, "some text"));
}

// The last entry with a code wins. The font of the first entry is no longer used by a style, yet
// the manager keeps it, so the font count is 2 with a single style.
TEST_F(FontManagerTest, ALaterEntryReplacesTheStyleOfTheSameCode) {
  Load(FullEntry("First", "^0", "Arial", "12", "1", "NO", "NO", "1, 1, 1, 1") +
           FullEntry("Second", "^0", "Arial", "20", "3", "NO", "NO", "0, 0, 1, 1"),
       true);
  EXPECT_EQ(fonts.StyleCount(), 1u);
  EXPECT_FLOAT_EQ(fonts.GetStyle("^0").scale, 3.0f);
  EXPECT_FLOAT_EQ(fonts.GetStyle("^0").font->GetSize(), 20.0f);
  EXPECT_EQ(fonts.FontCount(), 2u) << "fonts live until the manager goes";
}

// The base factory makes no font. The style must still exist and point at the default font, so
// that callers never find a null there.
TEST_F(FontManagerTest, AFactoryThatMakesNoFontLeavesTheDefaultFont) {
  TConfigParser config;
  config.SetText("#\n" + FullEntry("Normal", "^0", "Arial", "12", "1", "NO", "NO", "1, 1, 1, 1"));
  fonts.LoadFonts(config, true, std::make_unique<TFontFactory>());
  EXPECT_EQ(fonts.FontCount(), 0u);
  EXPECT_EQ(fonts.GetStyle("^0").font, fonts.GetDefaultStyle().font);
}

TEST_F(FontManagerTest, TextWithoutStylesOrWithoutSectionsReadsNothing) {
  EXPECT_EQ(Load("", true), 0);
  // Keys ahead of the first section belong to no style, and a header without its closing bracket
  // does not open one.
  EXPECT_EQ(Load("Code = ^0\nScale = 1\n[unclosed\n", false), 0);
  EXPECT_EQ(fonts.StyleCount(), 0u);
  // Starts out filled, so that the check below proves the search empties it when nothing is found.
  std::string code = "stale";
  // With no match the answer is the length of the text, here 6.
  EXPECT_EQ(fonts.FindFirstStyleCode("a ^0 b", 0, code), 6u);
  EXPECT_TRUE(code.empty());
}

// Positions are counted from the start of the text, not from where the search began: "x ~b y ^1"
// searched from 3 gives 7. At "^12" both "^1" and "^12" fit, and the shorter one is found. A start
// past the end, such as 40 in a text of 2, gives the length 2.
TEST_F(FontManagerTest, TheEarliestCodeInATextIsFound) {
  Load(FullEntry("One", "^1", "Arial", "12", "1", "NO", "NO", "1, 1, 1, 1") +
           FullEntry("Twelve", "^12", "Arial", "12", "1", "NO", "NO", "1, 1, 1, 1") +
           FullEntry("Bold", "~b", "Arial", "12", "1", "YES", "NO", "1, 1, 1, 1"),
       true);
  struct FindCase {
    std::string text;
    std::size_t start;
    std::size_t at;
    std::string code;
  };
  const std::vector<FindCase> cases = {
      {"ab^12cd", 0, 2, "^1"},  {"x ~b y ^1", 0, 2, "~b"}, {"x ~b y ^1", 3, 7, "^1"},
      {"plain text", 0, 10, ""}, {"^1", 1, 2, ""},         {"^1", 40, 2, ""},
  };
  for (const FindCase& c : cases) {
    std::string code = "stale";
    EXPECT_EQ(fonts.FindFirstStyleCode(c.text, c.start, code), c.at) << c.text << " from " << c.start;
    EXPECT_EQ(code, c.code) << c.text << " from " << c.start;
  }
}

// The entries are loaded as Courier 10, Arial 14 and Arial 12, so the expected order can come only
// from the keys and not from the file.
TEST_F(FontManagerTest, FontsAreReleasedAndRestoredInKeyOrder) {
  Load(FullEntry("A", "^a", "Courier", "10", "1", "NO", "NO", "1, 1, 1, 1") +
           FullEntry("B", "^b", "Arial", "14", "1", "NO", "NO", "1, 1, 1, 1") +
           FullEntry("C", "^c", "Arial", "12", "1", "NO", "NO", "1, 1, 1, 1"),
       true);
  // All fonts are released before the first one is restored, as the expected list shows.
  fonts.ReleaseFonts();
  fonts.RestoreFonts();
  const std::vector<std::string> expected = {"release Arial 12", "release Arial 14", "release Courier 10",
                                             "restore Arial 12", "restore Arial 14", "restore Courier 10"};
  EXPECT_EQ(journal.events, expected);
}

}  // namespace
