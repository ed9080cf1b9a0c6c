// The set-up screen of a hot-seat game and of a challenge. Its rows of the
// scenario, the forces, the limits and the clock come from its interface
// section; the map row is the screen's own: "Random" and the maps, in pages
// of a few that the page buttons turn. A hot-seat game offers every map of
// the map folder (the shipped maps and those made in the designer); a
// challenge is played on the server's maps, those the maps config names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screens/screen.h"

class TGameRecord;
class TNode;

class TScenarioScreen : public TScreen {
 public:
  static constexpr std::string_view kTypeName = "TScenarioScreen";
  static const char* const kScreenName;
  // The map choices stand in a grid of this many columns and rows a page.
  static constexpr int32_t kColumns = 3;
  static constexpr int32_t kRows = 2;
  static constexpr int32_t kChoicesPerPage = kColumns * kRows;
  // The names of the elements: a map's switch is this prefix and the map's
  // name ("Random" for the random choice).
  static constexpr const char* kMapSwitchPrefix = "ScenarioMap";
  static constexpr const char* kPreviousPageName = "PreviousMapPage";
  static constexpr const char* kNextPageName = "NextMapPage";

  // The page of the chosen map is shown.
  TScenarioScreen();

  std::string_view GetTypeName() const override { return kTypeName; }

  // A map as the game record takes it (the maps config's name for a map
  // it names, else the file's) and as the row shows it (the file's name).
  struct TMapChoice {
    std::string value;
    std::string label;
  };
  // "Random" first, then the maps.
  const std::vector<TMapChoice>& GetMapChoices() const { return choices_; }
  int32_t GetPage() const { return page_; }
  int32_t PageCount() const;
  // Held to the first and last page.
  void ShowPage(int32_t page);

  // The choices of the game the players leave for the set-up (the way back
  // from its race choice or deployment, the game kept): the next set-up
  // made shows them in place of its defaults, once.
  static void ShowChoicesOfLeftGame(const TGameRecord& left);

  // The map's switch: the game record's map becomes it. 0.
  int32_t ChooseMap(const std::string& name);
  // Whether the record's map is this one, case aside.
  bool IsChosenMap(const std::string& name);

 private:
  // The left game's choices, when there are any, go into the record.
  static void TakeChoicesOfLeftGame();
  void CollectMapChoices();
  void AddMapRows();
  void AddPageButtons();
  int32_t PageOfChosenMap();

  std::vector<TMapChoice> choices_;
  // One node a page, all but the shown one hidden.
  std::vector<TNode*> pages_;
  int32_t page_ = 0;
};
