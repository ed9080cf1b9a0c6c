// The deployment turn of a map covered with powered field lines, computed
// as the game server computes it. The network switches all turn long, and
// every part that goes leaves a surrogate linked to what replaced it; a new
// surrogate takes over the links to the part it stands in for. Finding them
// must look at the surrogates that hold them, not at every surrogate of the
// turn: the links looked at then grow with the map, where a walk of the
// whole list grows with its square and stalls a large map's turn for
// minutes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "session/server_battle.h"
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "support/data_set_folder_test.h"
#include "support/powered_field_map.h"
#include "world/surrogate.h"

namespace {

namespace fs = std::filesystem;

class PoweredFieldTurnTest : public DataSetFolderTest {
 protected:
  struct TTurnWork {
    int32_t surrogates = 0;
    uint64_t linksExamined = 0;
  };

  TTurnWork DeploymentTurn(const std::string& name, int32_t side) {
    TTurnWork work;
    powered_field::TDeploymentTurn files;
    std::string error;
    EXPECT_TRUE(powered_field::PrepareDeploymentTurn(name, side, powered_field::ECover::kPowerLines, files, error)) << error;
    const std::string output = name + "_T1";
    fs::create_directories(output);
    TServerBattle turn;
    turn.SetRefuseDroppedOrders(true);
    EXPECT_TRUE(turn.ProcessFile({files.gamestate, files.orders1, files.orders2, output})) << turn.GetError();
    const std::string status = folder_.Read(output + "/status_G" + name + "_T1.dvx");
    EXPECT_NE(status.find("units1 = Grunt;3\n"), std::string::npos) << status;
    EXPECT_NE(status.find("units2 = Grunt;3\n"), std::string::npos) << status;
    const TSurrogateList& surrogates = turn.GetSimulator().GetWorld().GetSurrogates();
    work.surrogates = surrogates.Count();
    work.linksExamined = surrogates.LinksExamined();
    return work;
  }
};

TEST_F(PoweredFieldTurnTest, ANewSurrogateLooksOnlyAtTheLinksItTakesOver) {
  const TTurnWork small = DeploymentTurn("Powered24", 24);
  const TTurnWork large = DeploymentTurn("Powered48", 48);
  if (HasFailure()) return;
  // The network keeps switching: hundreds of surrogates on the small map.
  ASSERT_GT(small.surrogates, 200);
  ASSERT_GT(large.surrogates, 3 * small.surrogates);
  // Each surrogate's links are looked at when it joins the list and again
  // when a later one takes one of them over: a few for each, on any map (a
  // walk of every surrogate for each new one looks at thousands each on the
  // larger map, and more the larger the map).
  for (const TTurnWork& work : {small, large}) {
    EXPECT_LE(work.linksExamined, 2u * static_cast<uint64_t>(work.surrogates));
  }
}

}  // namespace
