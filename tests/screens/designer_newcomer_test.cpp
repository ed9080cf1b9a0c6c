// The map designer as a newcomer meets it, driven by keys and clicks only:
// every tile of the terrain set can be chosen from the tile lists, a name
// that cannot be a map's is refused on the start screen with the reason, a
// save is confirmed and never replaces another map unasked, and a map made
// on the designer's screens is chosen on the hot-seat set-up screen and
// played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/text_utils.h"
#include "platform/sdl_keys.h"
#include "screens/battle_screens.h"    // tests/screens
#include "screens/deployment_screen.h"
#include "screens/designer_screens.h"  // tests/screens
#include "screens/game_screen.h"
#include "screens/message_dialogue.h"
#include "screens/scenario_screen.h"
#include "session/battle_session.h"
#include "session/designer_map.h"  // tests/session
#include "session/game.h"
#include "sim/game_record.h"
#include "session/hot_seat_game.h"  // tests/session
#include "sim/world.h"
#include "ui/button.h"
#include "ui/edit_box.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/map.h"
#include "world/sides.h"

namespace {

namespace fs = std::filesystem;

using designer_screens::TDesignerDriver;

// The placeable types of the terrain set's file, by type word: every type
// but the states a door passes through while it opens and closes.
std::map<std::string, std::set<std::string>> PlaceableTypes(const fs::path& file) {
  std::ifstream in(file);
  std::map<std::string, std::set<std::string>> types;
  std::string line;
  std::string section;
  std::string word;
  std::string door = "no";
  bool inData = false;
  const auto close = [&] {
    if (inData && !section.empty() && (door == "no" || door == "closed")) types[word].insert(section);
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      close();
      section = line.substr(1, line.find(']') - 1);
      if (section == "Terrain Data") {
        inData = true;
        section.clear();
      }
      word.clear();
      door = "no";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    std::string value = line.substr(equals + 1);
    const auto trim = [](std::string& text) {
      text.erase(0, text.find_first_not_of(" \t"));
      text.erase(text.find_last_not_of(" \t") + 1);
    };
    trim(key);
    trim(value);
    if (key == "Type") word = value;
    if (key == "Door Type") door = value;
  }
  close();
  return types;
}

class DesignerNewcomerTest : public designer_map::DesignerFixture {
 protected:
  // The designer's start screen, reached from the home screen by its button.
  static void OpenDesigner(TDesignerDriver& d) { d.OpenStartScreen(); }

  // The name field emptied (however long it was) and the text typed in.
  static void TypeName(TDesignerDriver& d, const std::string& name, std::size_t before) {
    ASSERT_TRUE(d.harness_.ClickElement("DesignerName"));
    for (std::size_t i = 0; i < before + 2; ++i) {
      d.harness_.Press(platform::VK_BACK);
      d.harness_.Press(platform::VK_DELETE);
    }
    d.harness_.Type(name);
    d.harness_.Press(platform::VK_TAB);
    d.harness_.Frame();
  }

  // The strip's "Main Menu" from a saved map, then "Hot Seat": the set-up
  // screen.
  static void OpenHotSeatSetUp(TDesignerDriver& d) {
    testing_screens::ScreenHarness& h = d.harness_;
    ASSERT_TRUE(h.ClickElement("MainMenu"));
    h.Frame(3);
    ASSERT_EQ(h.ScreenName(), "Intro Screen");
    ASSERT_TRUE(h.ClickElement("HotseatGame"));
    h.Frame(2);
    ASSERT_EQ(h.ScreenName(), "Scenario Screen");
  }

  static void AnswerChoice(TDesignerDriver& d, std::size_t choice) {
    ASSERT_TRUE(d.harness_.ClickElement(ChoiceButtonName(choice)));
    d.harness_.Frame(2);
  }
};

TEST_F(DesignerNewcomerTest, EveryPlaceableTypeOfTheTerrainSetIsInOneOfTheTileLists) {
  TDesignerDriver d(battle_screens::ShippedInterface());
  ASSERT_NO_FATAL_FAILURE(OpenDesigner(d));
  ASSERT_NO_FATAL_FAILURE(d.CreateMap("Lists", 30, "city"));
  const std::map<std::string, std::set<std::string>> expected =
      PlaceableTypes(fs::current_path() / "Configs" / "cityData.cfg");
  ASSERT_EQ(expected.size(), 3u);
  // The kinds a map is built of are all there: a plain door, crates and
  // the window wall among them.
  EXPECT_EQ(expected.at("wall").count("Door"), 1u);
  EXPECT_EQ(expected.at("wall").count("Wall_window"), 1u);
  EXPECT_EQ(expected.at("object").count("Crate"), 1u);
  EXPECT_EQ(expected.at("wall").count("Open_Door"), 0u);

  const std::pair<const char*, const char*> lists[] = {
      {"GroundTiles", "ground"}, {"WallTiles", "wall"}, {"ObjectTiles", "object"}};
  std::set<std::string> everyListed;
  for (const auto& [element, word] : lists) {
    SCOPED_TRACE(element);
    d.ChooseTiles(element);
    // The wheel's and Q's steps of four back to the list's start, then one
    // tile at a time to its end.
    for (int i = 0; i < 10; ++i) d.Key('Q');
    std::set<std::string> listed;
    for (int i = 0; i < 40; ++i) {
      const std::string tile = d.Tile();
      // The strip names the tile from the frame after the key.
      d.harness_.Frame();
      EXPECT_TRUE(d.harness_.Drew(d.ShownTile())) << tile << " is not named on the strip";
      if (!listed.insert(tile).second) break;
      d.Key('S');
    }
    EXPECT_EQ(listed, expected.at(word));
    // And back one at a time to the first.
    std::set<std::string> back;
    for (int i = 0; i < 40; ++i) {
      if (!back.insert(d.Tile()).second) break;
      d.Key('W');
    }
    EXPECT_EQ(back, expected.at(word));
    everyListed.insert(listed.begin(), listed.end());
  }
  std::size_t placeable = 0;
  for (const auto& [word, names] : expected) placeable += names.size();
  EXPECT_EQ(everyListed.size(), placeable);
}

// Each name is refused on the start screen with its reason; the designer
// does not open, and no map is written under another name.
TEST_F(DesignerNewcomerTest, ANameThatCannotBeAMapsIsRefusedOnTheStartScreenWithTheReason) {
  TDesignerDriver d(battle_screens::ShippedInterface());
  ASSERT_NO_FATAL_FAILURE(OpenDesigner(d));
  const std::set<std::string> mapsBefore = [] {
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator("Map")) files.insert(entry.path().filename().string());
    return files;
  }();
  struct TCase {
    std::string name;
    std::string reason;
    // The refusal's last words, where it wraps onto a line of their own.
    std::string end = {};
  };
  const TCase cases[] = {
      {"", "Please type a name for the map first."},
      {"a/b", "may not hold"},
      {"..", "may not hold"},
      {std::string(300, 'x'), "The map name is too long"},
      // Spaces alone are no name once the ends are trimmed.
      {"   ", "Please type a name for the map first."},
      // The set-up text of a hot-seat game would lose the rest of the name;
      // the refusal is read to its end.
      {"Ridge #2", "may not hold # or square brackets", "choose another name."},
      {"Ridge [2]", "may not hold # or square brackets", "choose another name."},
      // Maps so named are the lessons' and never offered for a game.
      {"My Tutorial Yard", "the word \"tutorial\""},
  };
  std::size_t typed = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 20));
    ASSERT_NO_FATAL_FAILURE(TypeName(d, c.name, typed));
    typed = c.name.size();
    ASSERT_TRUE(d.harness_.ClickElement("CreateMap"));
    d.harness_.Frame(2);
    EXPECT_EQ(d.harness_.ScreenName(), "Map Designer Start");
    EXPECT_TRUE(d.harness_.Drew(c.reason));
    if (!c.end.empty()) {
      EXPECT_TRUE(d.harness_.Drew(c.end));
    }
    ASSERT_NO_FATAL_FAILURE(AnswerChoice(d, 0));
    EXPECT_FALSE(d.harness_.Drew(c.reason));
  }
  std::set<std::string> mapsAfter;
  for (const auto& entry : fs::directory_iterator("Map")) mapsAfter.insert(entry.path().filename().string());
  EXPECT_EQ(mapsAfter, mapsBefore);
  EXPECT_FALSE(fs::exists("Map/default.map"));

  // A good name then opens the designer.
  ASSERT_NO_FATAL_FAILURE(TypeName(d, "Fine", typed));
  ASSERT_NO_FATAL_FAILURE(d.CreateMap("Fine", 30, "city"));
}

// The sizes typed on the start screen: one within 30 to 60 makes the map of
// that size, however the field is left (return, tab, a click elsewhere, or
// "Create Map" straight away); one outside is refused in the screen's
// messages with the range, and its field shows again the size taken before.
// "Create Map" then says the range and the size the fields show instead of
// making a map of another size unasked; pressed again, it makes the map the
// fields show.
TEST_F(DesignerNewcomerTest, ASizeTypedIsKeptOrRefusedWithTheRangeHoweverTheFieldIsLeft) {
  enum class TLeave { kReturn, kTab, kClickElsewhere, kCreateMap };
  struct TCase {
    const char* field;
    const char* typed;
    TLeave leave;
    int32_t width;
    int32_t height;
  };
  // A width or height of 0 expects the size refused.
  const TCase cases[] = {
      {"XDimension", "16", TLeave::kReturn, 0, 0},       {"YDimension", "24", TLeave::kTab, 0, 0},
      {"XDimension", "24", TLeave::kClickElsewhere, 0, 0}, {"XDimension", "20", TLeave::kCreateMap, 0, 0},
      {"YDimension", "61", TLeave::kCreateMap, 0, 0},    {"XDimension", "30", TLeave::kReturn, 30, 50},
      {"YDimension", "45", TLeave::kClickElsewhere, 50, 45}, {"XDimension", "40", TLeave::kCreateMap, 40, 50},
      {"YDimension", "60", TLeave::kTab, 50, 60},
  };
  int32_t made = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    TDesignerDriver d(battle_screens::ShippedInterface());
    ASSERT_NO_FATAL_FAILURE(OpenDesigner(d));
    const std::string name = "Sized" + std::to_string(made++);
    ASSERT_NO_FATAL_FAILURE(TypeName(d, name, 0));
    ASSERT_TRUE(d.harness_.ClickElement(c.field));
    for (int i = 0; i < 4; ++i) {
      d.harness_.Press(platform::VK_BACK);
      d.harness_.Press(platform::VK_DELETE);
    }
    d.harness_.Type(c.typed);
    switch (c.leave) {
      case TLeave::kReturn:
        d.harness_.Press(platform::VK_RETURN);
        break;
      case TLeave::kTab:
        d.harness_.Press(platform::VK_TAB);
        break;
      case TLeave::kClickElsewhere:
        ASSERT_TRUE(d.harness_.ClickElement("TerrainType"));
        break;
      case TLeave::kCreateMap:
        break;
    }
    d.harness_.Frame();
    const std::string axis = std::string(c.field) == "XDimension" ? "Width" : "Height";
    // The refusal names the size typed and the range (the line breaks
    // between the two).
    const auto toldRange = [&] {
      return d.harness_.Drew(axis + " \"" + c.typed + "\" was not taken") &&
             d.harness_.Drew("whole numbers from 30 to 60.");
    };
    // The fields show the sizes the map is made with, never a size refused.
    const int32_t width = c.width == 0 ? 50 : c.width;
    const int32_t height = c.height == 0 ? 50 : c.height;
    const auto fieldsShowTheMapsSize = [&] {
      for (const auto& [element, size] : {std::pair{"XDimension", width}, std::pair{"YDimension", height}}) {
        const auto* field = dynamic_cast<const TEditBox*>(d.harness_.Screen().FindByName(element));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetEditedText(), std::to_string(size)) << element;
      }
    };
    if (c.leave != TLeave::kCreateMap) {
      EXPECT_EQ(toldRange(), c.width == 0) << "the refusal is not in the screen's messages";
      fieldsShowTheMapsSize();
    }
    ASSERT_TRUE(d.harness_.ClickElement("CreateMap"));
    d.harness_.Frame(2);
    if (c.width == 0) {
      EXPECT_EQ(d.harness_.ScreenName(), "Map Designer Start") << "a map was made of another size";
      EXPECT_TRUE(toldRange());
      EXPECT_NE(d.harness_.DrawnJoined().find("Create Map now makes the map 50 wide and 50 high, as the fields show."),
                std::string::npos)
          << d.harness_.DrawnJoined();
      EXPECT_FALSE(fs::exists("Map/" + name + ".map"));
      ASSERT_NO_FATAL_FAILURE(AnswerChoice(d, 0));
      fieldsShowTheMapsSize();
      ASSERT_TRUE(d.harness_.ClickElement("CreateMap"));
      d.harness_.Frame(2);
    }
    ASSERT_EQ(d.harness_.ScreenName(), "Map Designer");
    const TMap& map = designer_screens::World().GetMap();
    EXPECT_EQ(map.GetWidth(), width);
    EXPECT_EQ(map.GetHeight(), height);
  }
}

// A name typed with spaces at its ends and letters beyond ASCII: the map is
// saved under the name without the spaces, its letters kept (the file's
// name in UTF-8, as the desktop writes names), offered by that name on the
// hot-seat set-up screen, and a game on it starts.
TEST_F(DesignerNewcomerTest, ANameWithSpacesAtItsEndsAndLettersBeyondAsciiIsSavedOfferedAndPlayed) {
  const std::string typed = " K\xe4rtchen \xfc ";
  const std::string name = "K\xe4rtchen \xfc";
  TDesignerDriver d(battle_screens::ShippedInterface());
  testing_screens::ScreenHarness& h = d.harness_;
  ASSERT_NO_FATAL_FAILURE(OpenDesigner(d));
  ASSERT_NO_FATAL_FAILURE(d.CreateMap(typed, designer_map::kSize, "city"));
  d.DrawBothSidesBoxes();
  d.Key(' ');
  ASSERT_TRUE(h.ClickElement("SaveMap"));
  h.Frame(2);
  EXPECT_TRUE(h.Drew("The map was saved: " + name));
  ASSERT_NO_FATAL_FAILURE(AnswerChoice(d, 0));
  EXPECT_TRUE(fs::exists("Map/K\xc3\xa4rtchen \xc3\xbc.map"));
  EXPECT_TRUE(fs::exists("Map/K\xc3\xa4rtchen \xc3\xbc.ara"));
  EXPECT_FALSE(fs::exists("Map/ K\xc3\xa4rtchen \xc3\xbc .map"));
  ASSERT_NO_FATAL_FAILURE(OpenHotSeatSetUp(d));
  for (int32_t page = 0; page < 4 && !h.Drew(name); ++page) {
    ASSERT_TRUE(h.ClickElement(TScenarioScreen::kNextPageName));
    h.Frame();
  }
  ASSERT_TRUE(h.Drew(name)) << "the map is not offered by its name";
  ASSERT_TRUE(h.ClickElement(std::string(TScenarioScreen::kMapSwitchPrefix) + name));
  h.Frame();
  EXPECT_EQ(TGame::Instance()->GetGameRecord()->GetMap(), name);
  ASSERT_TRUE(h.ClickElement("FP20"));
  h.Frame();
  ASSERT_TRUE(h.ClickElement("Continue"));
  h.Frame(2);
  EXPECT_EQ(TGame::Instance()->GetCurrentMode()->GetFailure(), "");
  EXPECT_EQ(h.ScreenName(), "Choose Race Screen");
  EXPECT_EQ(TGame::Instance()->GetSession()->GetWorld().GetMap().GetWidth(), designer_map::kSize);
}

// A map whose node graph and points are damaged opens with what could be
// read: the designer's screen comes up and says what was left out, and the
// damaged files stay as they are.
TEST_F(DesignerNewcomerTest, AMapWithDamagedPartsOpensWithWhatCouldBeRead) {
  std::map<std::string, std::string> halves;
  testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
  setup.prepare = [&halves](TTempFolder& folder) {
    for (const char* extension : {".map", ".ara", ".nde", ".pts"}) {
      fs::copy_file(folder.Path(std::string("Map/Foundry") + extension), folder.Path(std::string("Map/Broken") + extension));
    }
    for (const char* extension : {".nde", ".pts"}) {
      const std::string path = std::string("Map/Broken") + extension;
      const std::string whole = folder.Read(path);
      halves[path] = whole.substr(0, whole.size() / 2);
      folder.Write(path, halves[path]);
    }
  };
  TDesignerDriver d(setup);
  ASSERT_NO_FATAL_FAILURE(OpenDesigner(d));
  ASSERT_NO_FATAL_FAILURE(TypeName(d, "Broken", 0));
  ASSERT_TRUE(d.harness_.ClickElement("CreateMap"));
  d.harness_.Frame(3);
  EXPECT_EQ(d.harness_.ScreenName(), "Map Designer");
  std::string drawn;
  for (const std::string& text : d.harness_.DrawnTexts()) drawn += text + "|";
  EXPECT_TRUE(d.harness_.Drew("Parts of the map could not be read")) << drawn;
  EXPECT_TRUE(d.harness_.Drew("Broken.nde")) << drawn;
  EXPECT_TRUE(d.harness_.Drew("Broken.pts")) << drawn;
  ASSERT_NO_FATAL_FAILURE(AnswerChoice(d, 0));
  EXPECT_EQ(d.harness_.ScreenName(), "Map Designer");
  EXPECT_FALSE(d.harness_.Drew("Parts of the map could not be read"));
  const std::string log = d.harness_.Folder().Read("VorhelmDocs/DVX.log");
  EXPECT_EQ(log.find("dropped"), std::string::npos) << log;
  for (const auto& [path, half] : halves) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), half) << path;
  }
}

TEST_F(DesignerNewcomerTest, ASaveIsConfirmedAndAnotherMapOfTheNameIsReplacedOnlyWhenThePlayerSaysSo) {
  TDesignerDriver d(battle_screens::ShippedInterface());
  ASSERT_NO_FATAL_FAILURE(OpenDesigner(d));
  ASSERT_NO_FATAL_FAILURE(d.CreateMap("Twin", 30, "city"));
  // Meanwhile a map of the same name came to be (another designer saved it).
  const std::string other = "another map's bytes";
  std::ofstream("Map/Twin.map", std::ios::binary) << other;

  ASSERT_TRUE(d.harness_.ClickElement("SaveMap"));
  d.harness_.Frame(2);
  EXPECT_TRUE(d.harness_.Drew("already exists"));
  EXPECT_EQ(designer_screens::FileBytes("Map/Twin.map"), other);
  // "Cancel" keeps the other map.
  ASSERT_NO_FATAL_FAILURE(AnswerChoice(d, 1));
  EXPECT_EQ(designer_screens::FileBytes("Map/Twin.map"), other);
  EXPECT_FALSE(d.harness_.Drew("The map was saved"));

  // "Replace" saves, and says so with the map's name.
  ASSERT_TRUE(d.harness_.ClickElement("SaveMap"));
  d.harness_.Frame(2);
  ASSERT_NO_FATAL_FAILURE(AnswerChoice(d, 0));
  EXPECT_TRUE(d.harness_.Drew("The map was saved: Twin"));
  // Without deployment boxes the map is not yet one to play on: the player
  // is told what it lacks.
  EXPECT_TRUE(d.harness_.Drew("before it can be played"));
  EXPECT_NE(designer_screens::FileBytes("Map/Twin.map"), other);
  EXPECT_GT(designer_screens::FileBytes("Map/Twin.map").size(), other.size());
  ASSERT_NO_FATAL_FAILURE(AnswerChoice(d, 0));

  // Its own map's next save asks nothing more.
  d.HoldAt(5, 5);
  ASSERT_TRUE(d.harness_.ClickElement("SaveMap"));
  d.harness_.Frame(2);
  EXPECT_TRUE(d.harness_.Drew("The map was saved:"));
  EXPECT_FALSE(d.harness_.Drew("already exists"));
}

// The set-up screen's map list: "Random" and every map of the map folder,
// six a page, turned by the page buttons; every choice stands within the
// 640 x 480 screen, and a long name is cut short.
TEST_F(DesignerNewcomerTest, TheSetUpScreenListsRandomAndEveryMapOfTheMapFolderInPages) {
  testing_screens::ScreenHarness harness(battle_screens::ShippedInterface());
  harness.Frame();
  ASSERT_EQ(harness.ScreenName(), "Intro Screen");
  // The longest name a map may have (40 letters), and one that its row
  // has room for once the columns close up.
  const std::vector<std::string> designed = {"Proving Ground", "Zone1", "Zone2", "Zone3", "Zone4", "Zone5",
                                             "Zone6", "Zone7", "ZoneWithAVeryLongNameThatRunsOnAndOnAndO"};
  for (const std::string& name : designed) fs::copy_file("Map/Foundry.map", "Map/" + name + ".map");
  // Not a map: left out.
  std::ofstream("Map/Notes.txt") << "not a map";
  ASSERT_TRUE(harness.ClickElement("HotseatGame"));
  harness.Frame(2);
  ASSERT_EQ(harness.ScreenName(), "Scenario Screen");
  auto* screen = dynamic_cast<TScenarioScreen*>(&harness.Screen());
  ASSERT_NE(screen, nullptr);

  // The harness's letters are 8 pixels wide: the long name keeps what the
  // row has room for.
  const std::vector<std::vector<std::string>> pages = {
      {"Random", "Causeway", "Citadel", "Foundry", "Outpost", "Proving Ground"},
      {"Refinery", "Zone1", "Zone2", "Zone3", "Zone4", "Zone5"},
      {"Zone6", "Zone7", "ZoneWithAVeryLong.."},
  };
  const std::vector<std::string> allShown = {"Random", "Causeway", "Citadel", "Foundry", "Outpost", "Proving Ground",
                                             "Refinery", "Zone1", "Zone5", "Zone6", "Zone7", "ZoneWithAVeryLong.."};
  for (std::size_t page = 0; page < pages.size(); ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    for (const std::string& label : allShown) {
      const bool onPage = std::find(pages[page].begin(), pages[page].end(), label) != pages[page].end();
      EXPECT_EQ(harness.Drew(label), onPage) << label;
    }
    ASSERT_TRUE(harness.ClickElement(TScenarioScreen::kNextPageName));
    harness.Frame();
  }
  // The last page stays at the end; the previous button goes back.
  EXPECT_TRUE(harness.Drew("Zone7"));
  EXPECT_FALSE(harness.Drew("ZoneWithAVeryLongN")) << "the cut name runs past the frame";
  ASSERT_TRUE(harness.ClickElement(TScenarioScreen::kPreviousPageName));
  harness.Frame();
  EXPECT_TRUE(harness.Drew("Zone1"));
  EXPECT_FALSE(harness.Drew("Zone7"));

  // Every element of the screen within the 640 x 480 middle of the display.
  const TVector3 middle(static_cast<float>(TWidget::DisplayWidth() / 2), static_cast<float>(TWidget::DisplayHeight() / 2),
                        0.0f);
  for (const std::string& name : {std::string("ScenarioMapRandom"), std::string("ScenarioMapZone6"),
                                  std::string(TScenarioScreen::kNextPageName),
                                  std::string(TScenarioScreen::kPreviousPageName), std::string("Clock30"),
                                  std::string("Continue")}) {
    const TWidget* element = harness.Screen().FindByName(name);
    ASSERT_NE(element, nullptr) << name;
    const TVector3 at(element->ScreenPosition().x - middle.x, element->ScreenPosition().y - middle.y, 0.0f);
    EXPECT_GE(at.x, -320.0f) << name;
    EXPECT_LE(at.x, 300.0f) << name;
    EXPECT_GE(at.y, -240.0f) << name;
    EXPECT_LE(at.y, 220.0f) << name;
  }

  // A designed map chosen by its switch on the second page.
  ASSERT_TRUE(harness.ClickElement("ScenarioMapZone5"));
  harness.Frame();
  EXPECT_EQ(TGame::Instance()->GetGameRecord()->GetMap(), "Zone5");
  const auto pressed = [&harness](const std::string& name) {
    const auto* button = dynamic_cast<const TButton*>(harness.Screen().FindByName(name));
    return button != nullptr && button->IsPressed();
  };
  EXPECT_TRUE(pressed("ScenarioMapZone5"));
  EXPECT_FALSE(pressed("ScenarioMapZone4"));
  // Back on the first page, "Random" is no longer chosen.
  ASSERT_TRUE(harness.ClickElement(TScenarioScreen::kPreviousPageName));
  harness.Frame(2);
  EXPECT_TRUE(harness.Drew("Causeway"));
  EXPECT_FALSE(pressed("ScenarioMapRandom"));

}

// A map made on the designer's screens -- deployment boxes of both sides
// drawn, saved by the strip's button -- is chosen on the hot-seat set-up
// screen (on its second page) and played two turns, all by keys and clicks.
TEST_F(DesignerNewcomerTest, AMapMadeInTheDesignerIsChosenOnTheSetUpScreenAndPlayedTwoTurns) {
  const char* const name = "Zenith";
  TDesignerDriver d(battle_screens::ShippedInterface());
  testing_screens::ScreenHarness& h = d.harness_;
  ASSERT_NO_FATAL_FAILURE(OpenDesigner(d));
  ASSERT_NO_FATAL_FAILURE(d.CreateMap(name, designer_map::kSize, "city"));
  // A wall across the map keeps the sides out of each other's sight while
  // they hold.
  d.ChooseTiles("WallTiles");
  ASSERT_EQ(d.Tile(), "Wall");
  d.HeldClicks('F', 0, 24, designer_map::kSize - 1, 24);
  ASSERT_EQ(designer_screens::NamesAt(19.5f, 23.5f), designer_screens::Names{"Wall"});
  d.DrawBothSidesBoxes();
  ASSERT_EQ(designer_screens::DeployTilesOf(0), 45);
  ASSERT_EQ(designer_screens::DeployTilesOf(1), 45);
  d.Key(' ');
  ASSERT_TRUE(h.ClickElement("SaveMap"));
  h.Frame(2);
  ASSERT_TRUE(h.Drew("The map was saved:"));
  EXPECT_FALSE(h.Drew("before it can be played"));
  ASSERT_NO_FATAL_FAILURE(AnswerChoice(d, 0));
  ASSERT_TRUE(fs::exists(std::string("Map/") + name + ".map"));
  ASSERT_TRUE(fs::exists(std::string("Map/") + name + ".ara"));
  ASSERT_NO_FATAL_FAILURE(OpenHotSeatSetUp(d));
  EXPECT_FALSE(h.Drew(name));
  ASSERT_TRUE(h.ClickElement(TScenarioScreen::kNextPageName));
  h.Frame();
  ASSERT_TRUE(h.Drew(name));
  ASSERT_TRUE(h.ClickElement(std::string(TScenarioScreen::kMapSwitchPrefix) + name));
  h.Frame();
  ASSERT_TRUE(h.ClickElement("FP20"));
  h.Frame();
  ASSERT_TRUE(h.ClickElement("Continue"));
  h.Frame(2);
  ASSERT_EQ(TGame::Instance()->GetCurrentMode()->GetFailure(), "");

  TBattleSession* seated = nullptr;
  int32_t placed[2] = {0, 0};
  const auto deploy = [&](int32_t side, uint32_t raceKey) {
    ASSERT_EQ(h.ScreenName(), "Choose Race Screen");
    h.Press(raceKey);
    h.Frame(2);
    ASSERT_EQ(h.ScreenName(), TDeploymentScreen::kScreenName);
    seated = TGame::Instance()->GetSession();
    ASSERT_NE(seated, nullptr);
    // The designed map is the one played.
    ASSERT_EQ(seated->GetWorld().GetMap().GetWidth(), designer_map::kSize);
    const std::vector<TVector3> squares = battle_screens::SpacedDeployPoints(*seated);
    // Units of the first slots that the points still pay for, each on a
    // fresh square, until the points are spent: the send key takes no
    // force with points left to spend.
    std::size_t next = 0;
    placed[side] = 0;
    for (const uint32_t slot : {'0', '1', '2', '1', '1', '1', '1'}) {
      h.Press(slot);
      h.Frame();
      for (int32_t tries = 0; tries < 8 && next < squares.size(); ++tries) {
        const int32_t before = seated->GetScenarioForcePoints();
        const TVector3 at(squares[next].x + 0.1f, squares[next].y + 0.1f, 0.0f);
        h.MoveMouseToWorld(at);
        h.Frame();
        h.ClickWorld(at);
        h.Frame();
        if (seated->GetScenarioForcePoints() >= before) break;
        ++next;
        ++placed[side];
      }
    }
    ASSERT_GE(placed[side], 2);
    h.Press('D');
    h.Frame(2);
  };
  ASSERT_NO_FATAL_FAILURE(deploy(0, '1'));
  ASSERT_EQ(h.ScreenName(), "MidDeploySplash Screen");
  ASSERT_TRUE(h.ClickElement("Continue"));
  h.Frame(2);
  ASSERT_NO_FATAL_FAILURE(deploy(1, '3'));

  for (int32_t turn = 1; turn <= 2; ++turn) {
    for (int32_t side = 0; side < 2; ++side) {
      SCOPED_TRACE("turn " + std::to_string(turn) + " side " + std::to_string(side + 1));
      ASSERT_EQ(TSides::Instance()->GetCurrentSide(), side);
      ASSERT_EQ(h.ScreenName(), "Splash Screen");
      ASSERT_TRUE(h.ClickElement("Continue"));
      h.Frame(3);
      ASSERT_EQ(h.ScreenName(), TGameScreen::kScreenName);
      h.Press('O');
      h.Frame(2);
      seated = TGame::Instance()->GetSession();
      EXPECT_EQ(seated->GetWorld().GetMap().GetWidth(), designer_map::kSize);
      // Every unit placed is on the map once the turn has played back.
      int32_t own = 0;
      const TCombatantList& units = seated->GetWorld().GetUnits();
      for (int32_t i = 0; i < units.Count(); ++i) {
        const Combatant* unit = units.UnitAt(i);
        if (unit != nullptr && unit->GetOwner() == side) ++own;
      }
      EXPECT_EQ(own, placed[side]);
      for (int32_t i = 0; i < placed[side]; ++i) {
        h.Press(platform::VK_TAB);
        h.Frame();
        h.Press('H');
        h.Frame();
      }
      h.PressSendAndConfirm();
      h.Frame(2);
    }
    ASSERT_EQ(TGame::Instance()->GetCurrentMode()->GetFailure(), "") << "turn " << turn;
    EXPECT_TRUE(fs::exists(hot_seat_game::kFolder + hot_seat_game::FileOf("results2", turn))) << turn;
  }
  EXPECT_EQ(h.ScreenName(), "Splash Screen");
  // The game's set-up names the designed map.
  std::ifstream setup(std::string(hot_seat_game::kFolder) + "start_00000001.dvx");
  std::stringstream text;
  text << setup.rdbuf();
  EXPECT_NE(text.str().find(std::string("map = Map\\") + name), std::string::npos) << text.str();
}

}  // namespace
