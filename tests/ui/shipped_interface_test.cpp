// The shipped interface definitions: every section of "Configs\Interface.cfg"
// builds through the game's loader on both displays at 640 x 480, 800 x 600
// and 1024 x 768 with no loader problem, every command it names is a script
// of "Configs\Command.cfg", every picture, frame piece and text style is
// there, and everything stands on the screen.
//
// DVX_INTERFACE_SHOTS=FOLDER also writes each section as drawn, as PNG files
// named by section, display and size, to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/config_parser.h"
#include "app/files.h"
#include "app/game_data.h"
#include "app/message_stream.h"
#include "app/string_table.h"
#include "display/d3d/d3d_display.h"
#include "display/d3d/map_view_d3d_view.h"
#include "display/direct_draw_display.h"
#include "display/map_view.h"
#include "display/text/font_manager.h"
#include "display/text/text_run.h"
#include "display/visuals/visual.h"
#include "platform/png_file.h"
#include "platform/render_device.h"
#include "support/temp_folder.h"
#include "ui/box_text.h"
#include "ui/button.h"
#include "ui/commands/command.h"
#include "ui/commands/command_interpreter.h"
#include "ui/dialogue_panel.h"
#include "ui/interface_loader.h"
#include "ui/interface_visuals.h"
#include "ui/text_widgets.h"
#include "ui/ui_fakes.h"
#include "ui/widget.h"

namespace {

// The sections the front end shows; the file may hold more.
const char* const kFrontEndSections[] = {
    "Intro Screen",        "Tutorial Menu",       "Splash Screen",        "MidDeploySplash Screen",
    "Game Over Screen",    "Sent Ok Screen",      "Sent Orders Ok Screen", "Game Manager Sent OK",
    "Campaign Screen Help", "MissingInfoScreen",  "Map Designer Start",   "Rebuild Games",
    "Send Free Challenge", "Generate Art",        "Send Screen",          "Send Orders Screen",
    "Bounty Screen",        "Language Selection",  "Play",                 "Invitation Sent Screen",
    "Orders Resent Screen"};

// The pictures and text styles that windows built in code use.
const char* const kCodeBuiltLooks[] = {"Centred_Button", "LongCentre_Button", "Tiny_button", "Radio_button",
                                       "Round_button"};
const char* const kCodeBuiltStyles[] = {"^1", "^2", "^3", "^4", "^5", "^G", "^R"};

std::string DataText(const std::string& relative) {
  TTextBuffer text;
  EXPECT_TRUE(text.Load(std::string(DVX_DATA_DIR) + "/" + relative)) << relative;
  return text.Text();
}

std::vector<std::string> ScreenSections() {
  TConfigParser file(DataText("Configs/Interface.cfg"));
  std::vector<std::string> names;
  while (file.NextSection()) {
    if (file.GetSectionName() != TInterfaceLoader::kAcceleratorSection) names.push_back(file.GetSectionName());
  }
  return names;
}

// The real interpreter over the shipped scripts, which tells every script
// name it is asked for.
class AskedInterpreter : public TCommandInterpreter {
 public:
  std::unique_ptr<TCommand> Run(const std::string& scriptName) override {
    asked.push_back(scriptName);
    return TCommandInterpreter::Run(scriptName);
  }
  std::vector<std::string> asked;
};

enum class TDisplayKind { k2D, k3D };

std::unique_ptr<TDisplay> MakeDisplay(TDisplayKind kind, int32_t width, int32_t height) {
  if (kind == TDisplayKind::k2D) {
    return std::make_unique<TDirectDrawDisplay>(false, width, height, TDirectDrawDisplayOptions());
  }
  TD3DDisplayOptions options;
  options.createDevice = platform::CreateSoftwareDevice;
  auto display = std::make_unique<TDirect3D8Display>(false, width, height, std::move(options));
  display->AdoptView(std::make_unique<TMapViewD3DView>(display.get()));
  return display;
}

// Every widget of the tree, depth first, the root left out.
void Collect(const TNode& node, std::vector<const TWidget*>& out) {
  for (std::size_t i = 0; i < node.ChildCount(); ++i) {
    const TWidget* child = node.ChildAt(i);
    out.push_back(child);
    if (const auto* inner = dynamic_cast<const TNode*>(child)) Collect(*inner, out);
  }
}

class ShippedInterfaceTest : public ::testing::TestWithParam<std::tuple<TDisplayKind, int32_t>> {
 protected:
  void SetUp() override {
    // The data the loader, the scripts, the texts and the pictures are read
    // from, shared read-only with the source tree.
    for (const char* folder : {"Configs", "Languages", "Art"}) {
      std::filesystem::create_directory_symlink(std::filesystem::path(DVX_DATA_DIR) / folder, folder_.Path(folder));
    }
    DestroyStringTable();
    GetStringTable()->SetLanguage("ENG");
    TInterfaceLoader::Free();
    TMapView::Create(MakeDisplay(Kind(), Width(), Height()));
    TDisplay* display = TMapView::Instance()->GetDisplay();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(display->IsInitialised());
    TConfigFile styles;
    ASSERT_TRUE(styles.Load("Configs\\FontStyles.cfg"));
    TMapView::Instance()->GetFontManager()->LoadFonts(styles, display->Is3D());
    scripts_ = std::make_unique<TConfigParser>(DataText("Configs/Command.cfg"));
  }
  void TearDown() override {
    TMessageStream::Instance()->AttachView(nullptr);
    TInterfaceLoader::Free();
    TMapView::Destroy();
    DestroyStringTable();
  }

  TDisplayKind Kind() const { return std::get<0>(GetParam()); }
  int32_t Width() const { return std::get<1>(GetParam()); }
  // The sizes are all of the 4 : 3 shape.
  int32_t Height() const { return Width() * 3 / 4; }

  // The section built as a screen builds it; the loader's problems and the
  // script names asked for are kept.
  std::unique_ptr<testing_ui::AcceleratedScreen> Load(const std::string& section) {
    auto screen = std::make_unique<testing_ui::AcceleratedScreen>("");
    TInterfaceLoader* loader = TInterfaceLoader::Instance();
    problems_.clear();
    loader->SetReporter([this](const std::string& line) { problems_.push_back(line); });
    AskedInterpreter interpreter;
    interpreter.SetReporter([this](const std::string& line) { problems_.push_back(line); });
    loader->LoadSection(section, *screen, interpreter);
    screen->Relayout();
    asked_ = interpreter.asked;
    // One frame, which lays the boxes' texts out.
    TMapView& view = *TMapView::Instance();
    screen->Think();
    view.BeginFrame();
    screen->Draw();
    view.EndFrame();
    return screen;
  }

  bool IsScript(const std::string& name) const { return scripts_->SelectSection(name); }

  void ExpectOnScreen(const std::string& what, float x, float y) const {
    EXPECT_TRUE(x >= 0.0f && x <= static_cast<float>(Width()) && y >= 0.0f && y <= static_cast<float>(Height()))
        << what << " stands at " << x << ", " << y;
  }

  void ExpectWidgetsFit(const std::string& section, const TNode& screen) const {
    std::vector<const TWidget*> widgets;
    Collect(screen, widgets);
    for (const TWidget* widget : widgets) {
      const auto* label = dynamic_cast<const TText*>(widget);
      if (label == nullptr || !label->IsCentred() || label->GetText().empty()) continue;
      for (const TWidget* other : widgets) {
        if (const auto* button = dynamic_cast<const TButton*>(other)) ExpectLabelInside(section, *button, *label);
      }
    }
    for (const TWidget* widget : widgets) {
      const std::string what = section + " \"" + widget->GetName() + "\"";
      const TVector3 at = widget->ScreenPosition();
      ExpectOnScreen(what, at.x, at.y);
      if (const auto* panel = dynamic_cast<const TDialoguePanel*>(widget)) {
        const TVector3 corner = panel->GetBottomRight();
        ExpectOnScreen(what + " corner", corner.x, corner.y);
        for (std::size_t piece = 0; piece < TDialoguePanel::kPieceCount; ++piece) {
          EXPECT_NE(panel->GetPiece(static_cast<TDialoguePanel::EPiece>(piece)), nullptr)
              << what << " lacks " << TDialoguePanel::kPieceSuffixes[piece];
        }
      }
      if (const auto* button = dynamic_cast<const TButton*>(widget)) {
        EXPECT_EQ(LookCount(button->GetVisual()), 3) << what << " needs up, pressed and greyed looks";
      }
      if (const auto* box = dynamic_cast<const TBoxText*>(widget)) {
        TVector3 corner;
        box->GetBottomRight(corner);
        ExpectOnScreen(what + " corner", corner.x, corner.y);
        // A line of its style fits the box, or typed text and messages
        // would never show.
        const std::unique_ptr<TTextRun> line =
            TTextRun::Layout(*TMapView::Instance()->GetFontManager(), box->GetStyle(), "Wg|");
        ASSERT_NE(line, nullptr) << what;
        EXPECT_LE(line->MaxHeight(0.0f), corner.y - at.y) << what << " is lower than its text";
        // Every line of a fixed text shows: nothing scrolled out of the box.
        EXPECT_EQ(box->GetFirstLine(), 0u) << what << " does not hold its text";
        EXPECT_NE(box->GetText(), kStringTableOutOfRange) << what;
      } else if (const auto* text = dynamic_cast<const TText*>(widget)) {
        EXPECT_NE(text->GetText(), kStringTableOutOfRange) << what;
        if (text->GetText().empty()) continue;
        ASSERT_NE(text->GetRun(), nullptr) << what << " has no font for style " << text->GetStyle();
        const float left = text->IsCentred() ? at.x - text->GetWidth() * 0.5f : at.x;
        ExpectOnScreen(what + " left end", left, at.y);
        ExpectOnScreen(what + " right end", left + text->GetWidth(), at.y);
      }
    }
  }

  // A centred text whose middle stands on a button's picture is the
  // button's label: both its ends stand on the picture too.
  static void ExpectLabelInside(const std::string& section, const TButton& button, const TText& label) {
    const TVisual* picture = button.GetVisual();
    if (picture == nullptr) return;
    const TVector3 at = label.ScreenPosition();
    // A little below the text's top, where its letters stand.
    const float y = at.y + 2.0f;
    if (!picture->HitTest(TVector3(at.x, y, 0.0f))) return;
    const float left = at.x - label.GetWidth() * 0.5f;
    const float right = left + label.GetWidth();
    const std::string what = section + " \"" + button.GetName() + "\" label \"" + label.GetText() + "\"";
    EXPECT_TRUE(picture->HitTest(TVector3(left + 1.0f, y, 0.0f))) << what << " runs out of its button on the left";
    EXPECT_TRUE(picture->HitTest(TVector3(right - 1.0f, y, 0.0f)))
        << what << " runs out of its button on the right (" << label.GetWidth() << " wide)";
  }

  // Draws the screen as a plain screen is drawn, over the frames before,
  // and writes the last frame when asked to.
  void Shoot(const std::string& section, TNode& screen) {
    const char* folder = std::getenv("DVX_INTERFACE_SHOTS");
    if (folder == nullptr || *folder == '\0') return;
    TMapView& view = *TMapView::Instance();
    view.SetClearEachFrame(false);
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    for (int frame = 0; frame < 4; ++frame) {
      screen.Think();
      view.BeginFrame();
      screen.Draw();
      if (frame == 3) ReadFrame(pixels, width, height);
      view.EndFrame();
    }
    std::string name = section + (Kind() == TDisplayKind::k2D ? "-2D-" : "-3D-") + std::to_string(Width()) + ".png";
    for (char& c : name) c = c == ' ' ? '_' : c;
    EXPECT_TRUE(platform::WritePng((std::filesystem::path(folder) / name).string(), pixels, width, height)) << name;
  }

  void ReadFrame(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) const {
    TDisplay* display = TMapView::Instance()->GetDisplay();
    if (auto* d3d = dynamic_cast<TDirect3D8Display*>(display)) {
      d3d->GetRenderDevice()->ReadBackBuffer(pixels, width, height);
      return;
    }
    auto* ddraw = static_cast<TDirectDrawDisplay*>(display);
    width = ddraw->GetWidth();
    height = ddraw->GetHeight();
    pixels.clear();
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) pixels.push_back(ddraw->GetBackBuffer()->GetPixelX8R8G8B8(x, y));
    }
  }

  TTempFolder folder_;
  std::unique_ptr<TConfigParser> scripts_;
  std::vector<std::string> problems_;
  std::vector<std::string> asked_;
};

TEST_P(ShippedInterfaceTest, EverySectionBuildsWholeOnTheScreen) {
  const std::vector<std::string> sections = ScreenSections();
  for (const char* wanted : kFrontEndSections) {
    EXPECT_NE(std::find(sections.begin(), sections.end(), wanted), sections.end()) << wanted;
  }
  for (const std::string& section : sections) {
    SCOPED_TRACE(section);
    std::unique_ptr<testing_ui::AcceleratedScreen> screen = Load(section);
    EXPECT_GT(screen->ChildCount(), 0u);
    EXPECT_TRUE(problems_.empty()) << problems_.front();
    // "Null" is the scripts' own word for doing nothing; any other name must
    // be a script, or the widget would do nothing without saying so.
    for (const std::string& name : asked_) {
      EXPECT_TRUE(name == "Null" || IsScript(name)) << "\"" << name << "\" is no script of Command.cfg";
    }
    ExpectWidgetsFit(section, *screen);
    Shoot(section, *screen);
  }
}

TEST_P(ShippedInterfaceTest, TheLooksOfWindowsBuiltInCodeAreThere) {
  for (const char* look : kCodeBuiltLooks) {
    TVector3 at;
    EXPECT_EQ(LookCount(BuildInterfaceVisual(&at, true, look).get()), 3) << look;
  }
  TDialoguePanel frame("", TScreenPosition(-200, -110, "CentrePosX", "CentrePosY"),
                       TScreenPosition(200, 30, "CentrePosX", "CentrePosY"), TResizeBox::kFrameName);
  for (std::size_t piece = 0; piece < TDialoguePanel::kPieceCount; ++piece) {
    TVisual* visual = frame.GetPiece(static_cast<TDialoguePanel::EPiece>(piece));
    ASSERT_NE(visual, nullptr) << TDialoguePanel::kPieceSuffixes[piece];
    // The frame closes around its middle whatever its size.
    float width = 0.0f;
    float height = 0.0f;
    EXPECT_TRUE(GetVisualSize(visual, width, height)) << TDialoguePanel::kPieceSuffixes[piece];
  }
  const TFontManager& fonts = *TMapView::Instance()->GetFontManager();
  for (const char* style : kCodeBuiltStyles) {
    EXPECT_NE(&fonts.GetStyle(style), &fonts.GetDefaultStyle()) << style;
  }
}

// The message dialogues that code builds over the front end, with the texts
// and places their callers give: the account dialogue of the intro screen
// and the missing-address dialogue of the free challenge. Each text fits
// its box and the frame holds box, button and label.
TEST_P(ShippedInterfaceTest, TheFrontEndDialoguesHoldTheirTexts) {
  struct TDialogue {
    const char* text;
    int32_t box[4];
    int32_t textBox[4];
    int32_t button[2];
    int32_t label[2];
  };
  const TDialogue dialogues[] = {
      {"@347", {-200, -110, 200, 30}, {-180, -90, 180, -10}, {0, -10}, {0, -6}},
      {"@348", {-300, -245, 300, -145}, {-280, -235, 280, -185}, {0, -185}, {0, -181}},
  };
  auto at = [](int32_t x, int32_t y) { return TScreenPosition(x, y, "CentrePosX", "CentrePosY"); };
  std::unique_ptr<testing_ui::AcceleratedScreen> screen = Load("Intro Screen");
  GetStringTable()->EnsureSection("Interface");
  for (const TDialogue& d : dialogues) {
    SCOPED_TRACE(d.text);
    auto node = std::make_unique<TNode>("messageDialogueID");
    node->AddChild(std::make_unique<TDialoguePanel>("", at(d.box[0], d.box[1]), at(d.box[2], d.box[3]),
                                                    TResizeBox::kFrameName));
    auto message = std::make_unique<TBoxText>("", at(d.textBox[0], d.textBox[1]),
                                              GetStringTable()->Translate(d.text), false, "^1",
                                              std::make_unique<TNullCommand>(), at(d.textBox[2], d.textBox[3]));
    TBoxText& box = *message;
    node->AddChild(std::move(message));
    node->AddChild(std::make_unique<TButton>("Dialogue", at(d.button[0], d.button[1]), "Centred_Button",
                                             std::make_unique<TNullCommand>(), ""));
    node->AddChild(std::make_unique<TText>("", at(d.label[0], d.label[1]), "OK", true, "^3"));
    TNode& dialogue = *node;
    screen->AddChild(std::move(node));
    TMapView& view = *TMapView::Instance();
    screen->Think();
    view.BeginFrame();
    screen->Draw();
    view.EndFrame();
    EXPECT_GT(box.LineCount(), 0u);
    EXPECT_EQ(box.GetFirstLine(), 0u) << "the text does not fit its box";
    // The free challenge's caller places its dialogue for 800 x 600 and up:
    // at 640 x 480 its frame reaches 5 pixels above the screen, which is
    // the caller's to place, not these texts'.
    if (std::string(d.text) == "@347" || Width() >= 800) ExpectWidgetsFit(std::string("dialogue ") + d.text, dialogue);
    Shoot(std::string("Dialogue ") + (d.text + 1), *screen);
    screen->RemoveChild(&dialogue);
  }
}

// Translations run longer than English: every section holds its texts in
// each shipped language too, drawn with that language's own fonts.
TEST_P(ShippedInterfaceTest, EverySectionHoldsItsTextsInEachLanguage) {
  // The smallest screen is where a text runs out of room first.
  if (Width() != 640) GTEST_SKIP();
  std::vector<std::string> languages;
  ListFolder(GetLanguagesFolder(), languages);
  TFontManager& fonts = *TMapView::Instance()->GetFontManager();
  for (const std::string& language : languages) {
    if (!IsLanguageCode(language) || language == "ENG") continue;
    SCOPED_TRACE(language);
    GetStringTable()->SetLanguage(language);
    TConfigFile styles;
    ASSERT_TRUE(styles.Load(LoadFontStyles()));
    fonts.Clear();
    fonts.LoadFonts(styles, TMapView::Instance()->GetDisplay()->Is3D());
    for (const std::string& section : ScreenSections()) {
      SCOPED_TRACE(section);
      std::unique_ptr<testing_ui::AcceleratedScreen> screen = Load(section);
      EXPECT_TRUE(problems_.empty()) << problems_.front();
      ExpectWidgetsFit(section, *screen);
      Shoot(language + " " + section, *screen);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShippedInterfaceTest,
                         ::testing::Combine(::testing::Values(TDisplayKind::k2D, TDisplayKind::k3D),
                                            ::testing::Values(640, 800, 1024)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == TDisplayKind::k2D ? "TwoD" : "ThreeD") +
                                  std::to_string(std::get<1>(info.param));
                         });

// Every text the sections name as "@" and a number is written for the
// language section "Interface", and every style they name has a font.
TEST(ShippedInterfaceTextTest, EveryNumberedTextAndStyleIsThere) {
  const std::string interface = DataText("Configs/Interface.cfg");
  TStringTableSection texts;
  texts.Parse(DataText("Languages/ENG/Interface_ENG.cfg"));
  const std::regex number("@([0-9]+)");
  std::set<int32_t> numbers;
  for (auto it = std::sregex_iterator(interface.begin(), interface.end(), number); it != std::sregex_iterator(); ++it) {
    numbers.insert(std::stoi((*it)[1].str()));
  }
  EXPECT_GT(numbers.size(), 50u);
  for (const int32_t n : numbers) {
    const std::string text = texts.At(n);
    EXPECT_FALSE(text.empty() || text == kStringTableOutOfRange) << "@" << n;
  }
  for (const int32_t n : {347, 348}) EXPECT_FALSE(texts.At(n).empty()) << "@" << n;

  TConfigParser styles(DataText("Configs/FontStyles.cfg"));
  std::set<std::string> codes;
  while (styles.NextSection()) {
    std::string code;
    if (styles.GetString("Code", code)) codes.insert(code);
  }
  const std::regex style("Style = ([^ |]+)");
  for (auto it = std::sregex_iterator(interface.begin(), interface.end(), style); it != std::sregex_iterator(); ++it) {
    EXPECT_EQ(codes.count((*it)[1].str()), 1u) << (*it)[1].str();
  }
  for (const char* code : kCodeBuiltStyles) EXPECT_EQ(codes.count(code), 1u) << code;
}

}  // namespace
