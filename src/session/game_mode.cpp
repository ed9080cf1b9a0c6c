#include "session/game_mode.h"

#include "display/map_view.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/hot_seat_mode.h"
#include "session/map_designer_mode.h"
#include "session/received_game_mode.h"
#include "session/screen_host.h"
#include "session/server_mode.h"
#include "session/single_player_mode.h"
#include "session/tutorial_mode.h"
#include "sim/game_record.h"

namespace {

// One frame of the map view with the screen on show drawn over the battle.
void DrawFrame(bool withBattle) {
  TMapView* mapView = TMapView::Instance();
  mapView->BeginFrame();
  if (withBattle) mapView->Draw();
  if (TScreenHost* host = GetScreenHost()) host->Draw();
  mapView->DrawFps();
  mapView->EndFrame();
}

}  // namespace

void TGameMode::Render() {
  if (!IsDrawEnabled() || !TMapView::Exists()) return;
  DrawFrame(true);
}

void TGameMode::OnKeyEvent() {
  if (TScreenHost* host = GetScreenHost()) host->HandleKeys();
}

void TGameMode::OnMouseEvent() {
  if (TScreenHost* host = GetScreenHost()) host->Update();
}

void TIntroMode::Update() {
  if (TScreenHost* host = GetScreenHost()) host->Think();
  Render();
}

void TIntroMode::Render() {
  if (!IsDrawEnabled() || !TMapView::Exists()) return;
  DrawFrame(false);
}

TGameRecord* TGameMode::GetGameRecord() const {
  TBattleSession* session = GetSession();
  return session == nullptr ? nullptr : &session->GetGameRecord();
}

void TGameMode::ProcessScenarioConfig() { TGame::Instance()->RequestScreen("Send Screen"); }

void TGameMode::ExitScenario() { TGame::Instance()->RequestScreen("Start Screen"); }

TIntroMode::TIntroMode() : record_(std::make_unique<TGameRecord>()) {}

TIntroMode::~TIntroMode() = default;


// Mode 6 is entered through its campaign menu, the "Play" screen.
bool IsGameModeAvailable(int modeNumber) { return modeNumber >= 0 && modeNumber <= 6; }

std::unique_ptr<TGameMode> CreateGameMode(int modeNumber, const std::string& argument) {
  switch (modeNumber) {
    case 0:
      return std::make_unique<TIntroMode>();
    case 1:
      return std::make_unique<THotSeatMode>();
    case 2:
      return std::make_unique<TReceivedGameMode>(argument);
    case 3:
      return std::make_unique<TMapDesignerMode>();
    case 4:
      return std::make_unique<TTutorialMode>();
    case 5:
      return std::make_unique<TServerMode>(argument);
    case TSinglePlayerMode::kModeNumber:
      return std::make_unique<TSinglePlayerMode>();
    default:
      return nullptr;
  }
}
