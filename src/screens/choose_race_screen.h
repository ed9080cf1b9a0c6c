// The first screen of a battle for the player at this machine: the map is
// drawn behind a panel of four race buttons, the camera starts over the
// player's deployment area, and the race picked goes into the game record
// before the deployment screen follows. A game that sets the player's race
// refuses the other three with a message.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screens/map_view_screen.h"

class TChooseRaceScreen : public TMapViewScreen {
 public:
  static constexpr std::string_view kTypeName = "TChooseRaceScreen";
  static const char* const kScreenName;
  static const char* const kNextScreen;
  // The text of the message shown when a race other than the game's is
  // picked.
  static const char* const kWrongRaceText;

  struct TRaceButton {
    const char* element;
    const char* race;
  };
  // The buttons and their race codes, in the order a click tests them.
  static const std::array<TRaceButton, 4>& RaceButtons();

  TChooseRaceScreen();

  std::string_view GetTypeName() const override { return kTypeName; }
  // Nothing of the screen's own once a race is chosen.
  void Draw() override;
  // The race check of a click, then the map view screen's update (which
  // runs the buttons).
  void Update() override;
  // Asks for the deployment screen on every frame once a race is chosen.
  void Think() override;
  // The camera goes to the middle of the player's deployment area.
  void OnShown() override;

  // Stores the race code in the game record and marks the race chosen; a
  // game that sets another race shows the message and keeps the choice
  // open. 0.
  int32_t ChooseRace(const std::string& race);
  bool IsRaceChosen() const { return raceChosen_; }

  // The race the game sets for the player; "any" when it sets none (or no
  // game is shown).
  static std::string RequiredRace();

 private:
  // A release of the left or right button over a race button that the game
  // does not allow shows the message.
  void CheckClickedRace();
  static void ShowWrongRaceMessage();
  // In a hot-seat game the line over the buttons names the player whose
  // seat chooses: the two players share the screen.
  void NameTheSeat();

  bool raceChosen_ = false;
};
