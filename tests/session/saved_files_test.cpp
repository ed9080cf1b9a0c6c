// The rule of the files the program saves, by folder, which the sweep at
// each start takes a killed save's leftover by: every name a writer of the
// program gives is the program's in its folder, in any case; a player's
// file, a name of another folder and a name near one of the program's are
// not.
#include "session/saved_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai_player.h"
#include "app/files.h"
#include "app/text_utils.h"
#include "session/battle_session.h"
#include "session/game_rebuild.h"
#include "session/hot_seat_mode.h"
#include "session/orders_file.h"
#include "session/turn_files.h"
#include "session/turn_requester.h"
#include "session/tutorial_mode.h"
#include "screens/play_screen.h"

namespace {

struct TSavedCase {
  std::string folder;
  std::string name;
  bool saved;
};

// The folder and the name of a game path as its writer gives it.
TSavedCase Split(const std::string& path, bool saved) {
  const std::size_t separator = path.find_last_of("/\\");
  if (separator == std::string::npos) return {".", path, saved};
  return {path.substr(0, separator), path.substr(separator + 1), saved};
}

std::vector<TSavedCase> Cases() {
  const std::string game = MakeGameFolderPath("duel");
  const std::string ordersFile = OrdersFileName(game + GetOrdersFolder(), 1, "duel", 4);
  // A mission's game folder, as the single-player screens name it, and its
  // level folder.
  const std::string missionGame = TPlayScreen::GameFolder(TPlayScreen::ScenarioFolder(1, 2), 3);
  const std::string missionLevel = TPlayScreen::ScenarioFolder(1, 2) + "\\Level3\\";
  const std::string turn = "_Gduel_T3.dvx";
  std::vector<TSavedCase> cases = {
      // The account, the settings, the documents.
      {".", "player.dat", true},
      Split(GetUserDataConfigPath(), true),
      {"Configs", "cityVisual2D.cfg", true},
      {"Configs", "MapViewData.cfg", true},
      Split(GetReferralFilePath(), true),
      Split(GetBountyFilePath(), true),
      // The designer's map set: the files, their parts, the list.
      {"Map", "Mine.map", true},
      {"Map", "Mine.ara.part", true},
      {"Map", "Mine.pts.part", true},
      {"Map", "Mine.vsn", true},
      {"Map", "Mine.nde.part", true},
      {"Map", "Mine.saving", true},
      {"Map", "Straße am Fluss.map.part", true},
      // What the art generation writes in Art: the map view's sheets, the
      // doubled effect images, a floor texture's tile sheets.
      {"Art", "mapView2.tga", true},
      {"Art", "mapView31.tga", true},
      {"Art", "Effects_3.tga", true},
      {"Art", "city_floor_2D_5.tga", true},
      {"art", "CITY_FLOOR_2d_0.TGA", true},
      // A texture whose own name holds "_2D_": its sheet number is after the last.
      {"Art", "city_2D_floor_2D_5.tga", true},
      // A game whose id holds "_t": its turn is the number after the last.
      Split(MakeGameFolderPath("club_tourney") + "results1_Gclub_tourney_T3.dvx", true),
      Split(MakeGameFolderPath("club_tourney") + GetOrdersFolder() + "orders2_Gclub_tourney_T4.sent", true),
      {"Games", StoredTurnFileName("club_tourney", 3), true},
      // The games folder: the requests saved, a rebuilt game's stored turns;
      // the requests mailed.
      {"Games", TBattleSession::kChallengeFile, true},
      {"Games", TTurnRequester::kLastTurnFile, true},
      {"Games", TTurnRequester::kAllTurnsFile, true},
      {"Games", StoredTurnFileName("duel", 3), true},
      {"Games/Mailed", TTurnRequester::kAllTurnsFile, true},
      {"Games/Mailed", TBattleSession::kChallengeFile, true},
      // A game's folder: the turn files, computed (each also staged) and
      // kept, the events, the received file, a set-up, the computer
      // player's files, a mission's mark.
      Split(game + "results1" + turn, true),
      Split(game + "results2" + turn + ".part", true),
      Split(game + "gamestate" + turn, true),
      Split(game + "gamestate" + turn + ".part", true),
      Split(game + "gamestate1" + turn, true),
      Split(game + "status" + turn + ".part", true),
      Split(game + "events1" + turn, true),
      Split(game + "events2_Gduel", true),
      Split(game + "events_Gduel", true),
      Split(KeptTurnFilePath(game, "duel"), true),
      Split(game + GetStartPrefix() + "duel.dvx", true),
      Split(game + TAIPlayer::kStateFile, true),
      Split(game + TAIPlayer::kNodeFile, true),
      // Its orders and the mark of orders mailed.
      Split(ordersFile, true),
      Split(OrdersSentMarkName(ordersFile), true),
      // A mission's game folder and its level folder.
      Split(missionGame + "results1_G" + THotSeatMode::kGameId + "_T1.dvx", true),
      Split(missionGame + "status_G" + THotSeatMode::kGameId + "_T1.dvx.part", true),
      Split(missionGame + "start_" + THotSeatMode::kGameId + ".dvx", true),
      Split(missionGame + TAIPlayer::kStateFile, true),
      Split(missionGame + "marker.dat", true),
      Split(missionGame + GetOrdersFolder() + "orders1_G" + THotSeatMode::kGameId + "_T2.dvx", true),
      Split(missionLevel + StoredTurnFileName(THotSeatMode::kGameId, 1), true),
      // A lesson's game folder and its orders.
      Split(std::string(TTutorialMode::kLessonsFolder) + "lesson\\results1_Glesson_T2.dvx", true),
      Split(std::string(TTutorialMode::kLessonsFolder) + "lesson\\" + GetOrdersFolder() + "orders2_Glesson_T2.dvx", true),
      // In another case than the writer's, as the program finds its files.
      {".", "PLAYER.DAT", true},
      {"configs", "userdata.CFG", true},
      {"GAMES/Duel/ORDERS", "Orders1_gDUEL_t4.DVX", true},
      {"map", "mine.MAP", true},

      // A player's files in the program's folders.
      {"Games/Gr", "Budget", false},
      {"Games/Gr", "photo", false},
      {"Games/Gr", "thesis", false},
      {"Games", "notes.txt", false},
      {".", "notes.txt", false},
      {"Configs", "Weapons.cfg", false},
      {"Configs", "General.cfg", false},
      {"VorhelmDocs", "DVX.log", false},
      {"Map", "readme.txt", false},
      {"Map", ".map", false},
      {missionGame, "plan.txt", false},
      // A name the program saves, in a folder it saves no such file in.
      {"Games", "player.dat", false},
      {"Configs", "player.dat", false},
      {".", "UserData.cfg", false},
      {"Games", "results1" + turn, false},
      {"Games/duel", "orders1" + turn, false},
      {"Games/duel/Orders", "results1" + turn, false},
      {"Games/duel/elsewhere", "orders1" + turn, false},
      {"Games/duel", "Mine.map", false},
      {"Games/duel", TTurnRequester::kLastTurnFile, false},
      {"Games/duel/Orders/deeper", "orders1" + turn, false},
      {"SinglePlayer", "results1" + turn, false},
      {"SinglePlayer/Campaign1", "results1" + turn, false},
      {"SinglePlayer/Campaign1/Scenario1", "results1" + turn, false},
      {"Art/Units", "mapView0.tga", false},
      {"Art", "player.dat", false},
      {"Map", "mapView0.tga", false},
      {"Logs", "BugSearch.log", false},
      {"Tutorial", "player.dat", false},
      // Names near the program's.
      {"Games/duel", "results1_G_T3.dvx", false},
      {"Games/duel", "results1_Gduel_T.dvx", false},
      {"Games/duel", "results1_Gduel_T3", false},
      {"Games/duel", "results1_Gduel_T3.dvx.bak", false},
      {"Games/duel", "results1_Gdu.el_T3.dvx", false},
      {"Games/duel", "resultsX_Gduel_T3.dvx", false},
      {"Games/duel", "events1_Gduel.txt", false},
      {"Games/duel", "received_G.dvx", false},
      {"Games/duel", "start_.dvx", false},
      {"Games/duel", "myAI.dat", false},
      {"Games/duel/Orders", "orders1_Gduel_T4.txt", false},
      {"Games", "DVX_G_T03.dvx", false},
      {"Games", "DVX Game Request.dvx.old", false},
      {"Art", "city_floor.png", false},
      {"Art", "mapView.tga", false},
      {"Art", "mapView2.png", false},
      {"Art", "mapViewX.tga", false},
      {"Art", "Effects_.tga", false},
      {"Art", "Effects_3.png", false},
      {"Art", "_2D_0.tga", false},
      {"Art", "city_floor_2D_.tga", false},
      {"Art", "city_floor_2D_5.tga.bak", false},
      {"Art", "city_2D_5_floor.tga", false},
      {"Games/club_tourney", "results1_Gclub_tourney_T.dvx", false},
  };
  return cases;
}

TEST(SavedFilesTest, TheProgramsNamesAreItsOwnInTheirFoldersAndNoOthers) {
  for (const TSavedCase& c : Cases()) {
    EXPECT_EQ(IsSavedFileName(c.folder, c.name), c.saved) << c.folder << " : " << c.name;
  }
}

// The sweep reaches every folder the rule knows a saved name in: a folder
// deeper than its sweep goes would keep a killed save's leftover for ever.
TEST(SavedFilesTest, TheSweepReachesEveryFolderWithSaves) {
  for (const TSavedCase& c : Cases()) {
    if (!c.saved) continue;
    std::vector<std::string> names;
    std::string name;
    for (const char ch : c.folder + "/") {
      if (ch != '/' && ch != '\\') {
        name += ch;
      } else if (!name.empty() && name != ".") {
        names.push_back(LowerCase(name));
        name.clear();
      } else {
        name.clear();
      }
    }
    const std::string top = names.empty() ? "." : names.front();
    bool reached = false;
    for (const TSavedFolder& swept : FoldersWithSaves()) {
      const auto below = static_cast<int32_t>(names.size()) - (top == "." ? 0 : 1);
      if (LowerCase(swept.path) == top) reached = below <= swept.depth;
    }
    EXPECT_TRUE(reached) << c.folder << " : " << c.name;
  }
}

}  // namespace
