/*
 * Checks how scenarios are made from set-up texts, streams, defaults and game records, and how
 * they ration points while units are bought. A text goes through a config parser into
 * ParseGameStart, which yields a scenario or null with an error naming the cause. Stream tests
 * save a scenario under a version tag, rewind and load it back, expecting fields the version lacks
 * to come back empty. Deployment tests first add a player and share its points, then ask
 * CanBuyUnit, which judges a purchase, and call UnitBought, which books or undoes one. The
 * fixture's small rules supply the costs that the worked numbers rest on.
 */
#include "sim/scenario.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/config_parser.h"
#include "app/data_stream.h"
#include "app/files.h"
#include "sim/game_record.h"
#include "sim/victory.h"
#include "support/temp_folder.h"
#include "world/game_data.h"
#include "world/unit_type.h"

namespace {

// Small rules with round costs, one fractional cost and a free unit; the
// spawn race has a queen (a headquarters kind).
const char* const kRules =
    "# scenario test rules\n"
    "[Unit Data]\n"
    "[Trooper]\nRace = marn\nCost = 3\n"
    "[Sniper]\nRace = marn\nCost = 5\n"
    "[Scout]\nRace = marn\nCost = 4.9\n"
    "[Bomb Drone]\nRace = mech\nCost = 3\n"
    "[Mascot]\nRace = marn\nCost = 0\n"
    "[Marine HQ]\nRace = marn\nCost = 8\n"
    "[Stinger]\nRace = spwn\nCost = 7\n"
    "[Queen]\nRace = spwn\nCost = 10\n";

const char* const kTerrain = "# terrain\n[Terrain Data]\n[Floor]\nType = ground\n";

// One tag on each side of the format changes: of these, the first keeps race, limits and scenario
// name, the second none of the three, and the last also lacks the reserved byte that came with
// 1.19.
const char* const kVersions[] = {"Vorhelm-3-10", "Vorhelm-2-1", "Vorhelm-1-18"};

// Uses EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
// returns a value. A sample that fails to load is therefore reported by name, and the calling test
// goes on with whatever text the buffer holds.
std::string ReadSample(const std::string& name) {
  TTextBuffer text;
  EXPECT_TRUE(text.Load(std::string(DVX_DATA_DIR) + "/Scenarios/" + name)) << name;
  return text.Text();
}

// GoogleTest builds a new fixture for each test, so no test sees another's rules or folder. The
// folder is declared before the rules and so exists before them and outlives them.
class ScenarioTest : public ::testing::Test {
 protected:
  // Works in its own folder: rejected set-up texts are logged.
  TTempFolder folder_;
  TGameData data_{kRules, "test", kTerrain};

  // Parses against the small rules, so only limits on the types in kRules can be recognised. The
  // parser is gone when this returns, while the tests go on using the scenario. Null means the
  // text was refused; the reason goes to the error string if one is passed.
  std::unique_ptr<TScenario> Parse(const std::string& text, std::string* error = nullptr) {
    TConfigParser parser(text);
    return TScenario::ParseGameStart(parser, data_.GetUnitTypes(), error);
  }

  // CanBuyUnit takes a type's index and UnitBought the type itself, hence two lookups. Type()
  // dereferences the result of the search, so the name must be one of those in kRules.
  int32_t Index(const std::string& name) const { return data_.UnitTypeIndex(name); }
  const TUnitType& Type(const std::string& name) const { return *data_.FindUnitType(name); }

  // A scenario whose first player has the points, the cost cap and the
  // limits, with the points shared for deployment.
  static void SetUpDeployment(TScenario& scenario, int32_t forcePoints, int32_t maxPerUnit) {
    // The player has to be added before the points are shared: the pool that purchases draw on is
    // filled from the player's force points, and CanBuyUnit refuses a scenario that has neither.
    scenario.AddPlayer(std::make_unique<TScenarioValues>(forcePoints, maxPerUnit, "Anna", "marn"));
    scenario.SetSharedForcePoints();
  }
};

// --- "[GameStart]" texts ------------------------------------------------------

TEST_F(ScenarioTest, SampleNewFormWipeOutText) {
  std::unique_ptr<TScenario> scenario = Parse(ReadSample("GameStart WipeOut.cfg"));
  ASSERT_NE(scenario, nullptr);
  EXPECT_EQ(scenario->TypeName(), "WipeOut");
  EXPECT_EQ(scenario->GetMapName(), "Foundry");
  EXPECT_EQ(scenario->GetScenarioName(), "");
  EXPECT_EQ(scenario->GetTurnLimit(), 25);
  ASSERT_EQ(scenario->GetPlayerCount(), 2);
  EXPECT_EQ(scenario->GetPlayerName(0), "Marines");
  EXPECT_EQ(scenario->GetPlayerName(1), "Machina");
  for (int32_t player = 0; player < 2; ++player) {
    EXPECT_EQ(scenario->GetForcePoints(player), 30);
    EXPECT_EQ(scenario->GetMaxFPPerUnit(player), 8);
    // No race keys: any race.
    EXPECT_EQ(scenario->GetRace(player), "any");
  }
  // Parsing sets the players' force points but leaves the deployment pool at zero;
  // SetSharedForcePoints is the separate step that fills it.
  EXPECT_EQ(scenario->GetDeployForcePoints(), 0);
}

TEST_F(ScenarioTest, SampleNewFormHQTextWithUnitLimits) {
  // The shipped unit table, so that the sample's limits name real types.
  TTextBuffer rules;
  ASSERT_TRUE(rules.Load(std::string(DVX_DATA_DIR) + "/Configs/Drannoc Data.cfg"));
  const TUnitTypeList shipped(rules.Text());
  // The Parse helper is no use here, as its small rules know no Grunt, Grenadier or Splatter, and
  // a limit key is a type's name followed by Min or Max and the player's number.
  TConfigParser parser(ReadSample("GameStart HQ.cfg"));
  std::unique_ptr<TScenario> scenario = TScenario::ParseGameStart(parser, shipped);
  ASSERT_NE(scenario, nullptr);
  EXPECT_EQ(scenario->TypeName(), "HQ");
  EXPECT_EQ(scenario->GetMapName(), "Outpost");
  EXPECT_EQ(scenario->GetScenarioName(), "Hold the Outpost");
  EXPECT_EQ(scenario->GetTurnLimit(), 20);
  EXPECT_EQ(scenario->GetForcePoints(1), 36);
  EXPECT_EQ(scenario->GetRace(0), "marn");
  EXPECT_EQ(scenario->GetRace(1), "spwn");
  TUnitLimits minimum;
  TUnitLimits maximum;
  scenario->GetUnitLimits(0, minimum, maximum);
  EXPECT_EQ(minimum, (TUnitLimits{{"Grunt", 2}}));
  EXPECT_EQ(maximum, (TUnitLimits{{"Grenadier", 1}}));
  // The same two maps are passed again on purpose: the first player's Grunt and Grenadier must be
  // gone afterwards, so the call replaces what the maps held instead of adding to it.
  scenario->GetUnitLimits(1, minimum, maximum);
  EXPECT_EQ(minimum, (TUnitLimits{{"Queen", 1}}));
  EXPECT_EQ(maximum, (TUnitLimits{{"Splatter", 4}}));
}

// A text without a scenario key is of the old form. Its turn limit, points, cost cap and race are
// the ones CreateDefault gives (30, 20, 4 and "any"); map and player names come from the text.
TEST_F(ScenarioTest, OldFormGivesDefaultWipeOut) {
  for (const std::string& text : {ReadSample("GameStart Old.cfg")}) {
    std::unique_ptr<TScenario> scenario = Parse(text);
    ASSERT_NE(scenario, nullptr);
    EXPECT_EQ(scenario->TypeName(), "WipeOut");
    EXPECT_EQ(scenario->GetMapName(), "Foundry");
    EXPECT_EQ(scenario->GetTurnLimit(), 30);
    ASSERT_EQ(scenario->GetPlayerCount(), 2);
    EXPECT_EQ(scenario->GetPlayerName(0), "Anna");
    EXPECT_EQ(scenario->GetPlayerName(1), "Bors");
    for (int32_t player = 0; player < 2; ++player) {
      EXPECT_EQ(scenario->GetForcePoints(player), 20);
      EXPECT_EQ(scenario->GetMaxFPPerUnit(player), 4);
      EXPECT_EQ(scenario->GetRace(player), "any");
    }
  }
  // The old form without players still makes the two of a duel.
  std::unique_ptr<TScenario> bare = Parse("# bare\n[GameStart]\nmap = Foundry\n");
  // Missing names stay empty here, whereas CreateDefault fills in "Player 1" and "Player 2".
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->GetPlayerCount(), 2);
  EXPECT_EQ(bare->GetPlayerName(1), "");
}

TEST_F(ScenarioTest, ThirdPlayerIsReadWithoutUnitLimits) {
  // Keys number the players from 1 and the scenario from 0, so "Bomb DroneMax2" is found at player
  // 1. The type's name may hold a blank. The third player's race is read, but TrooperMin3 and
  // TrooperMax3 must leave both of its maps empty.
  const std::string text =
      "# three players\n[GameStart]\nscenario = WipeOut\nmap = Maps/Arena\nplayer1 = A\nplayer2 = B\nplayer3 = C\n"
      "forcePoints1 = 10\nforcePoints2 = 11\nforcePoints3 = 12\nmaxFPPerUnit1 = 4\nmaxFPPerUnit2 = 5\n"
      "maxFPPerUnit3 = 6\nrace3 = spwn\nTrooperMin1 = 1\nBomb DroneMax2 = 2\nTrooperMin3 = 3\nTrooperMax3 = 3\n"
      "turnLimit = 12\n";
  std::unique_ptr<TScenario> scenario = Parse(text);
  ASSERT_NE(scenario, nullptr);
  ASSERT_EQ(scenario->GetPlayerCount(), 3);
  EXPECT_EQ(scenario->GetPlayerName(2), "C");
  EXPECT_EQ(scenario->GetForcePoints(2), 12);
  EXPECT_EQ(scenario->GetMaxFPPerUnit(2), 6);
  EXPECT_EQ(scenario->GetRace(2), "spwn");
  EXPECT_EQ(scenario->GetPlayer(0)->Get("Trooper"), 1);
  EXPECT_EQ(scenario->GetPlayer(1)->GetSecond("Bomb Drone"), 2);
  EXPECT_TRUE(scenario->GetPlayer(2)->minUnits.empty());
  EXPECT_TRUE(scenario->GetPlayer(2)->maxUnits.empty());
}

// What a set-up gives that no reader asks for is named, in the text's order:
// keys match exactly, so a key of another case is another key; the old form
// reads only its own keys; limits are read for two players only.
TEST_F(ScenarioTest, UnreadSetUpPartsNameWhatSetsNothing) {
  const std::string newForm =
      "[GameStart]\nscenario = WipeOut\nmap = M\nplayer1 = A\nplayer2 = B\nforcePoints1 = 10\nforcePoints2 = 10\n"
      "maxFPPerUnit1 = 4\nmaxFPPerUnit2 = 4\nturnLimit = 12\n";
  // Each case pairs a text with the parts expected to be named. A comment line is not reported,
  // and an unread section is named once without its keys, as "a = 1" under [Other] shows. The last
  // text is built with an explicit length of 33, because it contains a NUL byte that would
  // otherwise end the string early.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {newForm, {}},
      {newForm + "race1 = marn\nTrooperMin1 = 1\nBomb DroneMax2 = 2\n", {}},
      {newForm + "turnlimit = 3\nMAP = Outpost\n# gone = 1\n",
       {"the key \"turnlimit\" of [GameStart]", "the key \"MAP\" of [GameStart]"}},
      {newForm + "ForcePoints1 = 1000\nTrooperMin3 = 1\nplayer4 = D\n",
       {"the key \"ForcePoints1\" of [GameStart]", "the key \"TrooperMin3\" of [GameStart]",
        "the key \"player4\" of [GameStart]"}},
      {"[Other]\na = 1\n" + newForm + "[More]\n",
       {"the section [Other]", "the section [More]"}},
      {"[GameStart]\nmap = M\nplayer1 = A\nplayer2 = B\nturnLimit = 3\nforcePoints1 = 9\n",
       {"the key \"turnLimit\" of [GameStart]", "the key \"forcePoints1\" of [GameStart]"}},
      // Lines that are no key lines set nothing either.
      {newForm + "justaword\n= 5\n\x1b[2J\n",
       {"line 11 (\"justaword\")", "line 12 (\"= 5\")", "line 13 (\"[2J\")"}},
      // What is shown cannot steer a terminal: control bytes are blanks, the
      // code page's letters UTF-8; a "[" inside a header's name opens no
      // section of its own.
      {newForm + "tu\x07rn\x1b]0m 3\n", {"line 11 (\"tu rn ]0m 3\")"}},
      {newForm + "W\xfcrfel\x7f = 3\n", {"the key \"W\xc3\xbcrfel\" of [GameStart]"}},
      // No byte that is no control byte is lost, at a key's start either.
      {newForm + "\xe9t\xe9 = 1\n\xffK = 2\n", {"the key \"\xc3\xa9t\xc3\xa9\" of [GameStart]",
                                                 "the key \"\xc3\xbfK\" of [GameStart]"}},
      {newForm + std::string("[\x1b[5mblink\x1b[0m\r\b\bFAKE OK]\n\0x = 1\n", 33),
       {"the section [[5mblink [0m   FAKE OK]"}},
  };
  for (const auto& [text, named] : cases) {
    SCOPED_TRACE(text);
    TConfigParser parser(text);
    // Has to come before parsing: the keys are asked for during ParseGameStart, and
    // UnreadSetUpParts can only tell the unread ones if the parser has kept track of them.
    parser.KeepAskedKeys();
    // Parts that set nothing do not make a set-up invalid; it still yields a scenario and they are
    // merely listed.
    ASSERT_NE(TScenario::ParseGameStart(parser, data_.GetUnitTypes()), nullptr);
    const TScenario::TUnreadSetUp unread = TScenario::UnreadSetUpParts(parser);
    EXPECT_EQ(unread.named, named);
    EXPECT_TRUE(unread.unnamed.empty());
  }
}

// A piece of a set-up as a message shows it: control bytes blank, every
// other byte its character in UTF-8, blanks around it left out, cut after
// 64 characters (not bytes of UTF-8) with how many there were.
TEST_F(ScenarioTest, ShownSetUpTextBlanksConvertsAndCuts) {
  // Each \xe9 is one byte in the set-up but two in UTF-8, so 64 of them show as 128 bytes and must
  // still not be cut. A limit counted in bytes would cut after 32 letters.
  const std::string e64(64, '\xe9');
  const std::string e64Shown = [] {
    std::string shown;
    for (int i = 0; i < 64; ++i) shown += "\xc3\xa9";
    return shown;
  }();
  // Some literals are split because a hex escape takes in every hex digit after it: "\x1bc" would
  // be read as a single number. The byte \x9b has a character in Windows-1252 and is converted,
  // while \x81 has none and becomes a blank. Blanks that replace control bytes at either end are
  // trimmed like real ones, so the second case starts with "]".
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"\x1b]0;owned\x07", "]0;owned"},
      {"Foun\x1b" "c dry", "Foun c dry"},
      {"a\x9b" "b\x81" "c", "a\xe2\x80\xba" "b c"},
      {"\xe9t\xe9", "\xc3\xa9t\xc3\xa9"},
      {"  \t x \r\n", "x"},
      {std::string(64, 'x'), std::string(64, 'x')},
      {std::string(65, 'x'), std::string(64, 'x') + "... (65 characters)"},
      {e64, e64Shown},
      {e64 + "\xe9", e64Shown + "... (65 characters)"},
  };
  for (const auto& [text, shown] : cases) {
    // PrintToString escapes the control bytes, so that a failure's trace does not send them raw to
    // the terminal.
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(TScenario::ShownSetUpText(text), shown);
  }
}

// A set-up of many pieces that set nothing names the first few of each kind
// and counts the rest.
TEST_F(ScenarioTest, UnreadSetUpPartsNameTheFirstOfEachKindAndCountTheRest) {
  std::string text = ReadSample("GameStart WipeOut.cfg");
  const std::size_t most = TScenario::kMostNamedUnread;
  // The three kinds overrun the limit by different amounts: one word too many, exactly as many
  // keys as are named, and forty sections too many. Only lines and sections are thus counted as
  // unnamed, once in the singular and once in the plural. The words stand before the keys in the
  // text, yet keys are named first, then lines, then sections; the text's order holds only within
  // a kind.
  for (std::size_t i = 0; i < most + 1; ++i) text += "word" + std::to_string(i) + "\n";
  for (std::size_t i = 0; i < most; ++i) text += "key" + std::to_string(i) + " = 1\n";
  for (std::size_t i = 0; i < most + 40; ++i) text += "[S" + std::to_string(i) + "]\n";
  TConfigParser parser(text);
  parser.KeepAskedKeys();
  ASSERT_NE(TScenario::ParseGameStart(parser, data_.GetUnitTypes()), nullptr);
  const TScenario::TUnreadSetUp unread = TScenario::UnreadSetUpParts(parser);
  ASSERT_EQ(unread.named.size(), 3 * most);
  EXPECT_EQ(unread.named.front(), "the key \"key0\" of [GameStart]");
  EXPECT_EQ(unread.named[most - 1], "the key \"key" + std::to_string(most - 1) + "\" of [GameStart]");
  // Only the quoted word is looked for, since the line number in front of it depends on the length
  // of the sample file.
  EXPECT_NE(unread.named[2 * most - 1].find("(\"word" + std::to_string(most - 1) + "\")"), std::string::npos);
  EXPECT_EQ(unread.named.back(), "the section [S" + std::to_string(most - 1) + "]");
  EXPECT_EQ(unread.unnamed, (std::vector<std::string>{"1 more line", "40 more sections"}));
}

TEST_F(ScenarioTest, TextWithoutARequiredKeyIsRejectedNamingTheKey) {
  // There is no map key among these lines, and the error must still name the key that was removed,
  // so a missing map may not be reported in its place.
  const std::vector<std::string> lines = {"scenario = HQ",     "player1 = A",      "player2 = B",
                                          "forcePoints1 = 10", "forcePoints2 = 10", "maxFPPerUnit1 = 4",
                                          "maxFPPerUnit2 = 4", "turnLimit = 30"};
  for (const std::string key : {"turnLimit", "forcePoints1", "forcePoints2", "maxFPPerUnit1", "maxFPPerUnit2",
                                "player1"}) {
    std::string text = "# incomplete\n[GameStart]\n";
    for (const std::string& line : lines) {
      // Finding the key at position 0 makes this a test for how the line starts, and the blank
      // after it makes the whole key match rather than a mere beginning of one.
      if (line.rfind(key + " ", 0) != 0) text += line + "\n";
    }
    std::string error;
    EXPECT_EQ(Parse(text, &error), nullptr) << key;
    EXPECT_NE(error.find("\"" + key + "\""), std::string::npos) << error;
  }
  std::string error;
  EXPECT_EQ(Parse("# no section\n[Other]\nscenario = HQ\n", &error), nullptr);
  EXPECT_NE(error.find("GameStart"), std::string::npos);
}

TEST_F(ScenarioTest, TooManyPlayersAreRejected) {
  std::string text = "# a crowd\n[GameStart]\nscenario = WipeOut\nturnLimit = 3\n";
  // Every player gets all the keys it needs, so that only their number can be the reason for
  // refusal. The message expected below is fixed to "player33", which ties this test to a
  // kMaxPlayers of 32.
  for (int32_t n = 1; n <= TScenario::kMaxPlayers + 1; ++n) {
    const std::string number = std::to_string(n);
    text += "player" + number + " = P\nforcePoints" + number + " = 1\nmaxFPPerUnit" + number + " = 1\n";
  }
  std::string error;
  EXPECT_EQ(Parse(text, &error), nullptr);
  EXPECT_NE(error.find("\"player33\""), std::string::npos) << error;
}

// --- streams ------------------------------------------------------------------

TEST_F(ScenarioTest, SetUpTextsRoundTripAtEachVersion) {
  // Needed beside the samples because it has a third player, a race for one player only, and
  // limits on types the small rules know: a minimum for the first player and a maximum for the
  // second.
  const std::string limits =
      "# limits\n[GameStart]\nscenario = HQ\nmap = Maps/Arena\nscenarioName = Arena\nplayer1 = A\nplayer2 = B\n"
      "player3 = C\nforcePoints1 = 10\nforcePoints2 = 11\nforcePoints3 = 12\nmaxFPPerUnit1 = 4\n"
      "maxFPPerUnit2 = 5\nmaxFPPerUnit3 = 6\nrace1 = marn\nTrooperMin1 = 2\nQueenMax2 = 1\nturnLimit = 9\n";
  const std::vector<std::string> texts = {ReadSample("GameStart WipeOut.cfg"), ReadSample("GameStart HQ.cfg"),
                                          ReadSample("GameStart Old.cfg"), limits};
  for (const std::string& text : texts) {
    std::unique_ptr<TScenario> original = Parse(text);
    ASSERT_NE(original, nullptr);
    for (const char* tag : kVersions) {
      SCOPED_TRACE(tag);
      TDataStream stream(tag);
      ASSERT_TRUE(original->Save(stream));
      // Saving leaves the position at the end of the stream, and loading reads from the position,
      // so without this there would be nothing to read.
      stream.Rewind();
      std::unique_ptr<TScenario> loaded = TScenario::Load(stream);
      ASSERT_NE(loaded, nullptr);
      // Nothing may be left over: a field written but not read for this version would show up here
      // even if all the values compared below were right.
      EXPECT_EQ(stream.Remaining(), 0u);
      EXPECT_EQ(loaded->TypeName(), original->TypeName());
      EXPECT_EQ(loaded->GetMapName(), original->GetMapName());
      EXPECT_EQ(loaded->GetTurnLimit(), original->GetTurnLimit());
      ASSERT_EQ(loaded->GetPlayerCount(), original->GetPlayerCount());
      const float version = stream.GetVersion();
      // Of the three tags only 3-10 lies above this threshold and the two below, so the other tags
      // expect an empty name, empty races and empty limits whatever the original held.
      EXPECT_EQ(loaded->GetScenarioName(), version > 3.0401f ? original->GetScenarioName() : "");
      for (int32_t p = 0; p < original->GetPlayerCount(); ++p) {
        EXPECT_EQ(loaded->GetPlayerName(p), original->GetPlayerName(p));
        EXPECT_EQ(loaded->GetForcePoints(p), original->GetForcePoints(p));
        EXPECT_EQ(loaded->GetMaxFPPerUnit(p), original->GetMaxFPPerUnit(p));
        // Before 2.2 no race was kept; before 2.32 no limits.
        EXPECT_EQ(loaded->GetRace(p), version > 2.201f ? original->GetRace(p) : "");
        const bool hasLimits = version > 2.3201f;
        EXPECT_EQ(loaded->GetPlayer(p)->minUnits,
                  hasLimits ? original->GetPlayer(p)->minUnits : TUnitLimits());
        EXPECT_EQ(loaded->GetPlayer(p)->maxUnits,
                  hasLimits ? original->GetPlayer(p)->maxUnits : TUnitLimits());
      }
      // What loaded saves to the same bytes.
      TDataStream again(tag);
      // This holds even where loading lost something: a race of "any" comes back empty from an old
      // version, but that version does not write races, so the bytes agree.
      ASSERT_TRUE(loaded->Save(again));
      EXPECT_EQ(again.Body(), stream.Body());
    }
  }
}

TEST_F(ScenarioTest, VersionThresholdsAddTheirFields) {
  std::unique_ptr<TScenario> scenario = TScenario::CreateDefault();
  scenario->SetScenarioName("N");
  // Saves the same scenario under a given tag and returns its length, so the difference between
  // two neighbouring versions is exactly what the newer one adds. A string takes a 4-byte length
  // and its characters: the name "N" gives 4 + 1 = 5. An empty map is just a 4-byte count: 2
  // players x 2 maps x 4 = 16.
  auto size = [&](const char* tag) {
    TDataStream stream(tag);
    EXPECT_TRUE(scenario->Save(stream));
    return stream.Body().size();
  };
  // The reserved byte from 1.19, the races ("any", 4 + 3 bytes each) from
  // 2.2, two empty limit maps per player from 2.32, the name from 3.04.
  EXPECT_EQ(size("Vorhelm-1-19") - size("Vorhelm-1-18"), 1u);
  EXPECT_EQ(size("Vorhelm-2-2") - size("Vorhelm-2-1"), 14u);
  EXPECT_EQ(size("Vorhelm-2-32") - size("Vorhelm-2-31"), 16u);
  EXPECT_EQ(size("Vorhelm-3-04") - size("Vorhelm-3-03"), 5u);
}

TEST_F(ScenarioTest, LoadRejectsUnknownTypesBadCountsAndShortStreams) {
  std::unique_ptr<TScenario> hq = Parse(ReadSample("GameStart WipeOut.cfg"));
  ASSERT_NE(hq, nullptr);
  // Gives the first player a minimum, so that one of the limit maps being saved is not empty.
  hq->SetUnitLimit("Trooper", 2, false, 0);
  TDataStream good;
  ASSERT_TRUE(hq->Save(good));

  // Every cut of a good stream is refused.
  for (std::size_t cut = 0; cut < good.Body().size(); ++cut) {
    TDataStream stream;
    stream.Body().assign(good.Body().begin(), good.Body().begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(TScenario::Load(stream), nullptr) << cut;
    EXPECT_TRUE(stream.HasFailed());
  }

  struct Case {
    const char* name;
    std::vector<uint32_t> ints;
  };
  // After the type name and an empty map name: a player count, and for the
  // one player: points, cap, empty name, empty race, a limit count.
  const std::vector<Case> cases = {
      {"negative players", {0xFFFFFFFFu}},
      {"players beyond the sides", {33}},
      {"players beyond the bytes", {20, 1, 1, 0}},
      {"negative limits", {1, 1, 1, 0, 0, 0xFFFFFFFFu}},
      {"limits beyond the bytes", {1, 1, 1, 0, 0, 1000}},
  };
  for (const Case& c : cases) {
    TDataStream stream;
    stream.WriteString("WipeOut");
    stream.WriteString("");
    for (uint32_t value : c.ints) stream.WriteInt(value);
    // Padding keeps bytes available after the bad count. Without it a negative count could be
    // refused merely because the stream ran out, and the check of the count itself would go
    // untested.
    for (int i = 0; i < 16; ++i) stream.WriteInt(0);
    stream.Rewind();
    EXPECT_EQ(TScenario::Load(stream), nullptr) << c.name;
    EXPECT_TRUE(stream.HasFailed()) << c.name;
  }

  for (const char* type : {"wipeout", "HQ ", "Default", ""}) {
    TDataStream stream;
    stream.WriteString(type);
    // Reading the type name moves the position just past it, so what is copied is everything after
    // the name, and the new stream differs from the good one only in its type. The rewind is
    // needed in each round because the previous one moved the position.
    good.Rewind();
    good.ReadString();
    stream.WriteBytes(good.Body().data() + good.GetPosition(), good.Remaining());
    stream.Rewind();
    EXPECT_EQ(TScenario::Load(stream), nullptr) << type;
    EXPECT_TRUE(stream.HasFailed());
  }
}

// --- other ways of making a scenario ------------------------------------------

TEST_F(ScenarioTest, DefaultAndTypeNames) {
  std::unique_ptr<TScenario> scenario = TScenario::CreateDefault();
  EXPECT_EQ(scenario->TypeName(), "WipeOut");
  EXPECT_EQ(scenario->GetMapName(), "default");
  EXPECT_EQ(scenario->GetTurnLimit(), 30);
  EXPECT_EQ(scenario->GetScenarioName(), "");
  ASSERT_EQ(scenario->GetPlayerCount(), 2);
  EXPECT_EQ(scenario->GetPlayerName(0), "Player 1");
  EXPECT_EQ(scenario->GetPlayerName(1), "Player 2");
  EXPECT_EQ(scenario->GetForcePoints(1), 20);
  EXPECT_EQ(scenario->GetMaxFPPerUnit(1), 4);
  EXPECT_EQ(scenario->GetRace(1), "any");

  // Type names match exactly: another case or an extra letter gives null rather than a default
  // scenario.
  EXPECT_EQ(TScenario::CreateByType("HQ")->TypeName(), "HQ");
  EXPECT_EQ(TScenario::CreateByType("WipeOut")->TypeName(), "WipeOut");
  EXPECT_EQ(TScenario::CreateByType("hq"), nullptr);
  EXPECT_EQ(TScenario::CreateByType("WipeOutX"), nullptr);
}

TEST_F(ScenarioTest, FromGameRecordTakesTheRecordsSetUp) {
  TGameRecord record;
  record.SetScenarioType("HQ");
  record.SetFP(17);
  record.SetMaxCost(6);
  record.SetPlayerName("Anna");
  record.SetScenarioRace("spwn");
  record.SetTurns(12);
  record.SetUnitLimits({{"Queen", 1}}, {{"Stinger", 3}});
  // A record describes one player, so the scenario has one. Unlike a parsed set-up it is ready for
  // deployment at once, its 17 points already in the pool, and its map name is left empty.
  std::unique_ptr<TScenario> scenario = TScenario::FromGameRecord(record);
  ASSERT_NE(scenario, nullptr);
  EXPECT_EQ(scenario->TypeName(), "HQ");
  ASSERT_EQ(scenario->GetPlayerCount(), 1);
  EXPECT_EQ(scenario->GetPlayerName(0), "Anna");
  EXPECT_EQ(scenario->GetForcePoints(0), 17);
  EXPECT_EQ(scenario->GetMaxFPPerUnit(0), 6);
  EXPECT_EQ(scenario->GetRace(0), "spwn");
  EXPECT_EQ(scenario->GetTurnLimit(), 12);
  EXPECT_EQ(scenario->GetDeployForcePoints(), 17);
  EXPECT_EQ(scenario->GetMapName(), "");
  EXPECT_EQ(scenario->GetPlayer(0)->Get("Queen"), 1);
  EXPECT_EQ(scenario->GetPlayer(0)->GetSecond("Stinger"), 3);

  // Only the type changes, so the rest of the record is known to be acceptable and the null result
  // comes from the unknown name.
  record.SetScenarioType("Skirmish");
  EXPECT_EQ(TScenario::FromGameRecord(record), nullptr);
}

// --- deployment ---------------------------------------------------------------

TEST_F(ScenarioTest, CanBuyUnitKeepsPointsForUnmetMinimums) {
  TWipeOutScenario scenario;
  SetUpDeployment(scenario, 10, 10);
  // The arguments are the type, the count, whether it is a maximum, and the player. Two Troopers
  // still to be bought hold back 2 x 3 = 6 of the 10 points.
  scenario.SetUnitLimit("Trooper", 2, false, 0);
  // 5 + 2 x 3 > 10; 4 + 6 = 10 fits; the fractional 4.9 costs 4.
  EXPECT_FALSE(scenario.CanBuyUnit(Index("Sniper"), "marn", data_));
  EXPECT_TRUE(scenario.CanBuyUnit(Index("Scout"), "marn", data_));
  // Buying toward the minimum is always allowed.
  EXPECT_TRUE(scenario.CanBuyUnit(Index("Trooper"), "marn", data_));
  // Minimums of another race reserve nothing: 3 marines at 3 would hold
  // back 9 of the 10 points, which leave a drone of 3 for the machines.
  TWipeOutScenario machines;
  SetUpDeployment(machines, 10, 10);
  machines.SetUnitLimit("Trooper", 3, false, 0);
  EXPECT_TRUE(machines.CanBuyUnit(Index("Bomb Drone"), "mech", data_));

  // The two Troopers cost 6 and meet the minimum, so nothing is held back any more. Of the 4
  // points left a Scout takes all 4, while a Sniper at 5 is too dear.
  scenario.UnitBought(Type("Trooper"), true);
  scenario.UnitBought(Type("Trooper"), true);
  EXPECT_EQ(scenario.GetDeployForcePoints(), 4);
  EXPECT_EQ(scenario.GetUnitCount("Trooper"), 2);
  EXPECT_TRUE(scenario.CanBuyUnit(Index("Scout"), "marn", data_));
  EXPECT_FALSE(scenario.CanBuyUnit(Index("Sniper"), "marn", data_));
}

TEST_F(ScenarioTest, CanBuyUnitRefusals) {
  struct Case {
    const char* name;
    int32_t forcePoints;
    int32_t maxPerUnit;
    const char* type;
    int32_t maximum;  // -1: none
    int32_t bought;
    bool allowed;
  };
  const Case cases[] = {
      {"free unit", 10, 10, "Mascot", -1, 0, false},
      {"above the cost cap", 10, 4, "Sniper", -1, 0, false},
      {"at the cost cap", 10, 5, "Sniper", -1, 0, true},
      {"above the points left", 4, 10, "Sniper", -1, 0, false},
      {"exactly the points left", 5, 10, "Sniper", -1, 0, true},
      {"maximum reached", 20, 10, "Trooper", 2, 2, false},
      {"below the maximum", 20, 10, "Trooper", 2, 1, true},
      {"maximum of none", 20, 10, "Trooper", 0, 0, false},
  };
  for (const Case& c : cases) {
    TWipeOutScenario scenario;
    // The pool is raised by the cost of the units bought beforehand, so that forcePoints is what
    // remains when CanBuyUnit is asked. With two Troopers it starts at 20 + 6 = 26 and is back at
    // 20. The factor 3 is the Trooper's cost, so a row that buys another type first would need its
    // own.
    SetUpDeployment(scenario, c.forcePoints + 3 * c.bought, c.maxPerUnit);
    // A maximum of 0 is a real limit that forbids the type, which is why "no limit" is -1 and the
    // test includes zero.
    if (c.maximum >= 0) scenario.SetUnitLimit(c.type, c.maximum, true, 0);
    for (int32_t i = 0; i < c.bought; ++i) scenario.UnitBought(Type(c.type), true);
    EXPECT_EQ(scenario.CanBuyUnit(Index(c.type), "marn", data_), c.allowed) << c.name;
  }
  TWipeOutScenario empty;
  EXPECT_FALSE(empty.CanBuyUnit(Index("Trooper"), "marn", data_));
  // Affordable, within every limit, but of another race than the player's.
  TWipeOutScenario ample;
  SetUpDeployment(ample, 20, 10);
  // The race that counts is the one passed in, not the one stored with the player: this player is
  // "marn" and may still buy a drone when asked as "mech". An empty race matches no unit and is no
  // wildcard.
  EXPECT_TRUE(ample.CanBuyUnit(Index("Bomb Drone"), "mech", data_));
  EXPECT_FALSE(ample.CanBuyUnit(Index("Bomb Drone"), "marn", data_));
  EXPECT_FALSE(ample.CanBuyUnit(Index("Trooper"), "mech", data_));
  EXPECT_FALSE(ample.CanBuyUnit(Index("Trooper"), "", data_));
  TWipeOutScenario scenario;
  SetUpDeployment(scenario, 10, 10);
  // Indexes just outside the table at both ends, -1 and the number of types, are refused.
  EXPECT_FALSE(scenario.CanBuyUnit(-1, "marn", data_));
  EXPECT_FALSE(scenario.CanBuyUnit(data_.GetUnitTypeCount(), "marn", data_));
}

TEST_F(ScenarioTest, UnitBoughtBooksAndUndoesTruncatedCosts) {
  // A Scout at 4.9 is booked as 4 and must be refunded as 4, or the pool would drift with each
  // undone purchase: 30 - 4 - 10 = 16, then back to exactly 30. The Queen also counts as a
  // headquarters, and undoing her purchase takes that back too.
  THQScenario scenario;
  SetUpDeployment(scenario, 30, 10);
  scenario.UnitBought(Type("Scout"), true);
  scenario.UnitBought(Type("Queen"), true);
  EXPECT_EQ(scenario.GetDeployForcePoints(), 30 - 4 - 10);
  EXPECT_EQ(scenario.GetUnitCount("Scout"), 1);
  EXPECT_EQ(scenario.GetHQCount(), 1);
  scenario.UnitBought(Type("Queen"), false);
  scenario.UnitBought(Type("Scout"), false);
  EXPECT_EQ(scenario.GetDeployForcePoints(), 30);
  EXPECT_EQ(scenario.GetUnitCount("Scout"), 0);
  EXPECT_EQ(scenario.GetHQCount(), 0);
  EXPECT_EQ(scenario.GetUnitCount("Sniper"), 0);
  scenario.ClearSharedForcePoints();
  EXPECT_EQ(scenario.GetDeployForcePoints(), 0);
}

TEST_F(ScenarioTest, HQGamesKeepPointsForAHeadquarters) {
  THQScenario scenario;
  SetUpDeployment(scenario, 20, 10);
  // A purchase made and undone must leave no trace: 20 - 3 + 3 - 5 - 5 gives the 10 points the
  // checks below rely on.
  scenario.UnitBought(Type("Trooper"), true);
  scenario.UnitBought(Type("Trooper"), false);
  scenario.UnitBought(Type("Sniper"), true);
  scenario.UnitBought(Type("Sniper"), true);  // 10 left, no headquarters
  // 7 + 4 > 10 for the spawn; 5 + 1 <= 10 for the marines.
  EXPECT_FALSE(scenario.CanBuyUnit(Index("Stinger"), "spwn", data_));
  EXPECT_TRUE(scenario.CanBuyUnit(Index("Sniper"), "marn", data_));
  // A headquarters itself is not held back.
  EXPECT_TRUE(scenario.CanBuyUnit(Index("Queen"), "spwn", data_));

  THQScenario withQueen;
  SetUpDeployment(withQueen, 20, 10);
  // The pool is at 10 as in the scenario above, where the Stinger was refused, so the headquarters
  // already bought is the only thing that lifts the reserve.
  withQueen.UnitBought(Type("Queen"), true);  // 10 left, a headquarters
  EXPECT_TRUE(withQueen.CanBuyUnit(Index("Stinger"), "spwn", data_));

  // The same purchase in a wipe-out game needs no reserve.
  TWipeOutScenario wipeOut;
  SetUpDeployment(wipeOut, 10, 10);
  EXPECT_TRUE(wipeOut.CanBuyUnit(Index("Stinger"), "spwn", data_));
}

// Without a headquarters a purchase must leave the points of one: four for
// the spawn's queen, one for the others. Points exactly enough for the unit
// and the reserve still buy it; one point fewer does not.
TEST_F(ScenarioTest, HQGamesSellAUnitWhoseCostAndReserveMatchThePointsLeftExactly) {
  struct TCase {
    const char* type;
    const char* race;
    int32_t forcePoints;
    bool allowed;
  };
  const TCase cases[] = {
      {"Stinger", "spwn", 12, true},   // 7 + 4 < 12
      {"Stinger", "spwn", 11, true},   // 7 + 4 = 11
      {"Stinger", "spwn", 10, false},  // 7 + 4 > 10
      {"Sniper", "marn", 7, true},     // 5 + 1 < 7
      {"Sniper", "marn", 6, true},     // 5 + 1 = 6
      {"Sniper", "marn", 5, false},    // 5 + 1 > 5
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " with " + std::to_string(c.forcePoints) + " points");
    THQScenario scenario;
    SetUpDeployment(scenario, c.forcePoints, 10);
    // The reserve applies only while no headquarters has been bought, so the expected results hold
    // only from a count of zero. The cost cap of 10 is above both units' costs and cannot be what
    // refuses them.
    ASSERT_EQ(scenario.GetHQCount(), 0);
    EXPECT_EQ(scenario.CanBuyUnit(Index(c.type), c.race, data_), c.allowed);
  }
}

TEST_F(ScenarioTest, ObjectiveTexts) {
  // The objective depends on the race asked about, and each of the three here gets a text of its
  // own; a wipe-out scenario returns an empty one.
  THQScenario hq;
  EXPECT_EQ(hq.ObjectiveText("spwn"), "@342");
  EXPECT_EQ(hq.ObjectiveText("grey"), "@343");
  EXPECT_EQ(hq.ObjectiveText("marn"), "@341");
  TWipeOutScenario wipeOut;
  EXPECT_EQ(wipeOut.ObjectiveText("spwn"), "");
}

TEST_F(ScenarioTest, ScenarioValuesMaps) {
  TScenarioValues values;
  // A type without an entry reads as -1, which keeps it apart from a limit of 0.
  EXPECT_EQ(values.Get("Trooper"), -1);
  EXPECT_EQ(values.GetSecond("Trooper"), -1);
  values.Set("Trooper", 2, false);
  values.Set("Trooper", 5, true);
  // Merging overwrites entries of the same type and keeps the others: the Trooper's maximum goes
  // from 5 to 4, while its minimum of 2 stays and the Queen is added.
  values.MergeFrom({{"Queen", 1}}, {{"Trooper", 4}});
  EXPECT_EQ(values.Get("Trooper"), 2);
  EXPECT_EQ(values.Get("Queen"), 1);
  EXPECT_EQ(values.GetSecond("Trooper"), 4);
  // The entry "Old" is there to be lost: CopyInto must replace the contents of the maps it is
  // given, not add to them.
  TUnitLimits minimum{{"Old", 9}};
  TUnitLimits maximum;
  values.CopyInto(minimum, maximum);
  EXPECT_EQ(minimum, (TUnitLimits{{"Queen", 1}, {"Trooper", 2}}));
  EXPECT_EQ(maximum, (TUnitLimits{{"Trooper", 4}}));
  values.Clear();
  EXPECT_EQ(values.Get("Queen"), -1);
}

}  // namespace
