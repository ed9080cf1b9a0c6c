// The whole program around the screens, for tests that drive them as a
// player does. The real application starts in a temporary copy of the data
// set (with the test's "Interface.cfg" and language texts laid over it) on
// the headless display, with the screen manager installed as the game's
// screen host. Input goes in as the window messages a real window sends,
// through the window procedure: the application, the key map and mouse, the
// game object, the current game mode and the screen manager. Frames run as
// the main loop runs them.
//
// The interface pictures are rectangles of known size (each look of a
// centred button is 120 x 30 about its position, of a tiny button 48 x 20
// and of a round one 20 x 20 from it, each frame piece 16 x 16), so that an
// element is hit at its resolved position; the fonts have fixed metrics and
// record what they draw.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/command_line.h"
#include "app/data_stream.h"
#include "app/game_data.h"
#include "app/mouse.h"
#include "app/text_utils.h"
#include "app/vector3.h"
#include "display/map_mouse.h"
#include "display/map_view.h"
#include "display/text/font_manager.h"
#include "display/visuals/stretchy_sprite.h"
#include "display/visuals/visual_library.h"
#include "platform/sdl_events.h"
#include "platform/sdl_keys.h"
#include "platform/text_encoding.h"
#include "platform/window.h"
#include "ai/controller_factory.h"
#include "program/game_application.h"
#include "screens/screen.h"
#include "screens/screen_manager.h"
#include "screens/screen_manager_host.h"
#include "session/game.h"
#include "session/player_controller.h"
#include "session/screen_host.h"
#include "support/fixed_font.h"
#include "support/frame_clock.h"
#include "support/temp_folder.h"

namespace testing_screens {

// A rectangle of a known size from its position; it draws nothing.
class PictureBox : public TStretchySprite {
 public:
  // A centred picture stands half its width left of its position, as the
  // centred buttons' art does.
  PictureBox(TVector3* position, bool ownsPosition, float width, float height, bool centred = false)
      : TStretchySprite(position, ownsPosition), width_(width), height_(height), centred_(centred) {}
  void Draw(const TVector3& /*offset*/, TLightGrid* /*light*/) override {}
  std::unique_ptr<TVisual> Clone(TVector3* position, bool ownsPosition) const override {
    return std::make_unique<PictureBox>(position, ownsPosition, width_, height_, centred_);
  }
  bool HitTest(const TVector3& point) const override {
    const TVector3 d = Difference(point, *GetPositionObject());
    const float left = centred_ ? -width_ / 2.0f : 0.0f;
    return d.x >= left && d.y >= 0.0f && d.x < left + width_ && d.y < height_;
  }
  float GetWidth() const override { return width_; }
  float GetHeight() const override { return height_; }
  void SetSize(float width, float height) override {
    width_ = width;
    height_ = height;
  }
  void SetWidth(float width) override { width_ = width; }
  void SetHeight(float height) override { height_ = height; }

 private:
  float width_;
  float height_;
  bool centred_;
};

inline std::string HarnessPictures() {
  std::string text = "# pictures of the screen tests\n";
  for (const char* look : {"Centred_Button", "LongCentre_Button"}) {
    text += std::string("[") + look + "]\nSwitch\nPictureVisual | 120 | 30 | centred\n"
            "PictureVisual | 120 | 30 | centred\nPictureVisual | 120 | 30 | centred\nEnd\n";
  }
  text += "[Radio_button]\nSwitch\nPictureVisual | 120 | 30\nPictureVisual | 120 | 30\nPictureVisual | 120 | 30\nEnd\n";
  text += "[Tiny_button]\nSwitch\nPictureVisual | 48 | 20\nPictureVisual | 48 | 20\nPictureVisual | 48 | 20\nEnd\n";
  text += "[Round_button]\nSwitch\nPictureVisual | 20 | 20\nPictureVisual | 20 | 20\nPictureVisual | 20 | 20\nEnd\n";
  // The tutorial's highlights of an element and of a map point.
  text += "[Highlight]\nPictureVisual | 64 | 64 | centred\n[HighlightMap]\nPictureVisual | 64 | 32 | centred\n";
  for (const char* suffix : {"_TL", "_TR", "_BR", "_BL", "_T", "_R", "_B", "_L", "_M"}) {
    text += std::string("[ResizeBox") + suffix + "]\nPictureVisual | 16 | 16\n";
  }
  return text;
}

// The text styles the screens use, with fixed metrics.
inline std::string HarnessStyles() {
  std::string styles = "# font styles of the screen tests\n";
  int size = 20;
  for (const char* code : {"^0", "^1", "^2", "^3", "^4", "^5", "^G", "^R"}) {
    styles += testing_fonts::StyleSection(code, std::string("Face") + (code + 1), size, 1.0f);
    size = 16;
  }
  return styles;
}

// "player.dat" of the account, as the intro screen writes it.
inline std::vector<uint8_t> AccountFile(const std::string& name, const std::string& email,
                                        const std::string& password) {
  TPlayerData account;
  account.SetName(name);
  account.emailAddress = email;
  account.SetPassword(password);
  TDataStream stream;
  account.Save(stream);
  TTempFolder scratch;
  EXPECT_TRUE(stream.SaveToFile("player.dat"));
  return scratch.ReadBytes("player.dat");
}

inline std::string ReadFixture(const std::string& relative) {
  std::ifstream in(std::filesystem::path(DVX_TEST_FIXTURES) / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct HarnessSetup {
  // Laid over the data set's "Configs\Interface.cfg".
  std::string interfaceText = ReadFixture("screens/Interface.cfg");
  // In place of the data set's "Configs\Command.cfg".
  std::string commandText = ReadFixture("screens/Command.cfg");
  // Added to the English "Interface" texts.
  std::string interfaceTexts = "\n[347]\nPlease fill in your name, e-mail address and password.\n";
  // Written as "player.dat" before the program starts, when not empty.
  std::vector<uint8_t> playerFile;
  // The user's settings of a player who has run the game before; empty
  // leaves none, as on the first run.
  std::string userSettings = "[APP]\n  SMTPServer = NotSet\n  Language = ENG\n";
  // Arguments after the program name.
  std::vector<std::string> arguments;
  // Changes the copied data set last, before the program starts.
  std::function<void(TTempFolder&)> prepare;
  // Off: the display's own visual library and art stay, so that a battle's
  // world is drawn as a player sees it.
  bool harnessPictures = true;
  // Off: the display's own fonts draw the texts, as a player sees them;
  // nothing is then recorded of what they draw.
  bool fixedFonts = true;
};

class ScreenHarness {
 public:
  explicit ScreenHarness(const HarnessSetup& setup = HarnessSetup()) {
    std::filesystem::copy(DVX_DATA_DIR, folder_.Path(), std::filesystem::copy_options::recursive);
    folder_.Write("Configs/Interface.cfg", setup.interfaceText);
    folder_.Write("Configs/Command.cfg", setup.commandText);
    folder_.Write("Languages/ENG/Interface_ENG.cfg",
                  folder_.Read("Languages/ENG/Interface_ENG.cfg") + setup.interfaceTexts);
    if (!setup.playerFile.empty()) folder_.WriteBytes("player.dat", setup.playerFile);
    if (!setup.userSettings.empty()) folder_.Write("Configs/UserData.cfg", setup.userSettings);
    if (setup.prepare) setup.prepare(folder_);
    // Whatever earlier tests left goes, so that the game object hears the
    // key map and the mouse made now.
    DestroySingletons();
    InstallScreenHost(MakeScreenManagerHost());
    InstallPlayerControllerFactory(MakeControllerFactory());
    arguments_ = {"dvx", "noworkingdirectory"};
    arguments_.insert(arguments_.end(), setup.arguments.begin(), setup.arguments.end());
    std::vector<const char*> argv;
    for (const std::string& argument : arguments_) argv.push_back(argument.c_str());
    SetCommandLine(TCommandLine::FromArguments(static_cast<int>(argv.size()), argv.data()));
    SetApplication(std::make_unique<TGameApplication>());
    EXPECT_TRUE(CreateMainWindow());
    application_ = GetGameApplication();
    auto library = std::make_unique<TVisualLibrary>("2D.cfg");
    library->SetLeafBuilder("PictureVisual", [](TVisualLibrary&, const std::vector<std::string>& fields,
                                                const TVector3& position) -> std::unique_ptr<TVisual> {
      TVector3 at = position;
      return std::make_unique<PictureBox>(&at, true, fields.size() > 1 ? StringToFloat(fields[1]) : 0.0f,
                                          fields.size() > 2 ? StringToFloat(fields[2]) : 0.0f,
                                          fields.size() > 3 && fields[3] == "centred");
    });
    library->SetDefinitionText("Interface", HarnessPictures());
    EXPECT_TRUE(application_->Init());
    // The first screen is made in the first frame, with these pictures and fonts.
    if (setup.harnessPictures) TMapView::Instance()->ReplaceVisualLibrary(std::move(library));
    if (setup.fixedFonts) testing_fonts::LoadFixedFonts(*TMapView::Instance()->GetFontManager(), journal_, HarnessStyles());
    window_ = application_->GetWindow();
  }

  ~ScreenHarness() { CloseHostedProgram(); }
  ScreenHarness(const ScreenHarness&) = delete;
  ScreenHarness& operator=(const ScreenHarness&) = delete;

  // Frames of the main loop, each a frame's time after the one before; the
  // texts of the last one are kept.
  void Frame(int32_t count = 1) {
    for (int32_t i = 0; i < count; ++i) {
      testing_clock::FrameClock::Step();
      journal_.drawn.clear();
      application_->Frame();
    }
  }

  // --- input, as window messages -----------------------------------------
  void Send(uint32_t message, uintptr_t wParam, intptr_t lParam) { WindowProc(window_, message, wParam, lParam); }
  void KeyDown(uint32_t virtualKey) { Send(platform::WM_KEYDOWN, virtualKey, 0); }
  void KeyUp(uint32_t virtualKey) { Send(platform::WM_KEYUP, virtualKey, 0); }
  void Press(uint32_t virtualKey) {
    KeyDown(virtualKey);
    KeyUp(virtualKey);
  }
  // The game screen's send key, and Return for yes to the question a
  // player at this machine is asked before the turn goes.
  void PressSendAndConfirm() {
    Press('S');
    Press(platform::VK_RETURN);
  }
  // Each byte as a keyboard gives it: its key down, the character, its key up.
  void Type(const std::string& text) {
    for (const char byte : text) {
      const auto c = static_cast<uint8_t>(byte);
      const uint32_t key = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
      KeyDown(key);
      Send(platform::WM_CHAR, c, platform::MakeLParam(1, 0));
      KeyUp(key);
    }
  }
  // A text typed on a desktop keyboard (UTF-8): the bytes of the game's code
  // page as Type gives them, any other character as the window gives it, its
  // code point alone.
  void TypeUtf8(const std::string& utf8) {
    for (const uint32_t character : platform::TypedCharacters(utf8)) {
      if (character <= 0xFF) {
        Type(std::string(1, static_cast<char>(character)));
      } else {
        Send(platform::WM_CHAR, character, platform::MakeLParam(1, 0));
      }
    }
  }
  void MoveMouse(int32_t x, int32_t y) {
    x_ = x;
    y_ = y;
    Send(platform::WM_MOUSEMOVE, 0, platform::MakeLParam(x, y));
  }
  void Click(int32_t x, int32_t y) {
    MoveMouse(x, y);
    Send(platform::WM_LBUTTONDOWN, 0, platform::MakeLParam(x, y));
    Send(platform::WM_LBUTTONUP, 0, platform::MakeLParam(x, y));
  }
  // Clicks just inside the element's resolved top-left corner; false when
  // the screen has no element of that name.
  bool ClickElement(const std::string& name) {
    TWidget* element = Screen().FindByName(name);
    if (element == nullptr) return false;
    const TVector3& at = element->ScreenPosition();
    Click(static_cast<int32_t>(at.x) + 2, static_cast<int32_t>(at.y) + 2);
    return true;
  }
  // Moves the mouse to where the world point lies on the display through
  // the camera.
  void MoveMouseToWorld(const TVector3& point) {
    const auto [x, y] = DisplayPointOf(point);
    MoveMouse(x, y);
  }
  // The place on the display where the mouse stands over the world point's
  // ground, through the projection the real cursor undoes.
  static std::pair<int32_t, int32_t> DisplayPointOf(const TVector3& point) {
    const TScreenPoint at = ScreenPointOfGround(point);
    return {at.x, at.y};
  }
  // The arrow keys, a frame each, until the ground point stands `top` and
  // `bottom` pixels clear of the display's top and bottom and `side` pixels
  // in from its left and right (the map's part of a screen); false when
  // `steps` presses cannot bring it there.
  bool ScrollIntoView(const TVector3& point, int32_t top, int32_t bottom, int32_t side, int32_t steps = 80) {
    const int32_t width = TMapView::Instance()->GetScreenWidth();
    const int32_t height = TMapView::Instance()->GetScreenHeight();
    for (int32_t step = 0; step < steps; ++step) {
      const auto [x, y] = DisplayPointOf(point);
      uint32_t key = 0;
      if (y >= height - bottom) {
        key = platform::VK_DOWN;
      } else if (y < top) {
        key = platform::VK_UP;
      } else if (x < side) {
        key = platform::VK_LEFT;
      } else if (x >= width - side) {
        key = platform::VK_RIGHT;
      } else {
        return true;
      }
      Press(key);
      Frame();
    }
    return false;
  }
  // A press and a release of the right button where the mouse is.
  void RightClick() {
    Send(platform::WM_RBUTTONDOWN, 0, platform::MakeLParam(x_, y_));
    Send(platform::WM_RBUTTONUP, 0, platform::MakeLParam(x_, y_));
  }
  // Clicks there.
  void ClickWorld(const TVector3& point) {
    MoveMouseToWorld(point);
    Click(x_, y_);
  }

  // --- reading back --------------------------------------------------------
  TScreenManager& Manager() { return *TScreenManager::Instance(); }
  TScreen& Screen() { return Manager().GetCurrentScreen(); }
  std::string ScreenName() { return Screen().GetScreenName(); }
  std::vector<std::string> DrawnTexts() const { return journal_.Texts(); }
  // The texts of the last frame joined by single spaces: a line that a box
  // wrapped reads whole again.
  std::string DrawnJoined() const {
    std::string joined;
    for (const std::string& drawn : journal_.Texts()) {
      for (const char c : drawn + " ") {
        if (c != ' ' || joined.empty() || joined.back() != ' ') joined += c;
      }
    }
    return joined;
  }
  // The texts of the last frame as they were drawn: where, in which face.
  const std::vector<testing_fonts::DrawnText>& DrawnRuns() const { return journal_.drawn; }
  bool Drew(const std::string& text) const {
    for (const std::string& drawn : journal_.Texts()) {
      if (drawn.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // The faces of the font styles the text was drawn in, in the last frame.
  std::vector<std::string> FacesOf(const std::string& text) const {
    std::vector<std::string> faces;
    for (const testing_fonts::DrawnText& drawn : journal_.drawn) {
      if (drawn.text == text) faces.push_back(drawn.face);
    }
    return faces;
  }
  TTempFolder& Folder() { return folder_; }

 private:
  // First made, last gone: the program runs by it from its start to its close.
  testing_clock::FrameClock clock_;
  TTempFolder folder_;
  std::vector<std::string> arguments_;
  testing_fonts::TextJournal journal_;
  TGameApplication* application_ = nullptr;
  platform::WindowHandle window_ = nullptr;
  int32_t x_ = 0;
  int32_t y_ = 0;
};

}  // namespace testing_screens
