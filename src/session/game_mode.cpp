#include "session/game_mode.h"

#include "display/map_view.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/game_record.h"
#include "session/hot_seat_mode.h"
#include "session/received_game_mode.h"
#include "session/server_mode.h"

void TGameMode::Render() {
  if (!IsDrawEnabled() || !TMapView::Exists()) return;
  TMapView* mapView = TMapView::Instance();
  mapView->BeginFrame();
  mapView->Draw();
  mapView->DrawFps();
  mapView->EndFrame();
}

TGameRecord* TGameMode::GetGameRecord() const {
  TBattleSession* session = GetSession();
  return session == nullptr ? nullptr : &session->GetGameRecord();
}

void TGameMode::ProcessScenarioConfig() { TGame::Instance()->RequestScreen("Send Screen"); }

void TGameMode::ExitScenario() { TGame::Instance()->RequestScreen("Start Screen"); }

TIntroMode::TIntroMode() : record_(std::make_unique<TGameRecord>()) {}

TIntroMode::~TIntroMode() = default;

void TIntroMode::Update() { Render(); }

bool IsGameModeAvailable(int modeNumber) { return modeNumber == 0 || modeNumber == 1 || modeNumber == 2 || modeNumber == 5; }

std::unique_ptr<TGameMode> CreateGameMode(int modeNumber, const std::string& argument) {
  switch (modeNumber) {
    case 0:
      return std::make_unique<TIntroMode>();
    case 1:
      return std::make_unique<THotSeatMode>();
    case 2:
      return std::make_unique<TReceivedGameMode>(argument);
    case 5:
      return std::make_unique<TServerMode>(argument);
    default:
      return nullptr;
  }
}
