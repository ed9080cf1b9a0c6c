#include "ai/ai_player.h"

#include "ai/node_graph.h"
#include "ai/patrol_route.h"
#include "ai/player_input.h"
#include "ai/sighting_memory.h"
#include "app/config_parser.h"
#include "ui/progress_bar.h"
#include "ui/text_widgets.h"

namespace {

class TGameRandomSource : public TAIRandomSource {
 public:
  int32_t Int(int32_t n) override { return RandomInt(n); }
  float Float(float f) override { return RandomFloat(f); }
};

}  // namespace

std::unique_ptr<TAIRandomSource> MakeGameRandomSource() { return std::make_unique<TGameRandomSource>(); }

TAIPlayer::TAIPlayer()
    : nodeGraph_(std::make_unique<TNodeGraph>()),
      sightingMemory_(std::make_unique<TSightingMemory>()),
      random_(MakeGameRandomSource()) {}

TAIPlayer::~TAIPlayer() = default;

void TAIPlayer::StartMission(TBattleSession& /*battle*/) {}
std::vector<std::vector<std::string>> TAIPlayer::SectionLines(const std::string& /*section*/) const { return {}; }
std::string TAIPlayer::MissionMap() const { return std::string(); }

void TAIPlayer::TakeTurn(TBattleSession& /*battle*/) {}
void TAIPlayer::EndTurn() {}
void TAIPlayer::SetProgress(float /*percent*/) {}
bool TAIPlayer::IsGameModeBusy() const { return false; }
int32_t TAIPlayer::GetDifficulty() const { return -1; }
int32_t TAIPlayer::FindGroup(const std::string& /*name*/) const { return -1; }
int32_t TAIPlayer::FindUnitById(const std::string& /*scriptId*/) const { return -1; }
int32_t TAIPlayer::FindUnitRecord(int32_t /*objectId*/) const { return -1; }
