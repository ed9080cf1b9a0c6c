/*
 * Supplies the behaviour a mode falls back on when it overrides nothing, and the factory that
 * turns a mode number into an object. Drawing and input go to the current screen host, if there is
 * one, inside a frame opened and closed on the map view. Changes of screen and a session's failure
 * are passed to the game object as requests.
 */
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
  TScreenHost* host = GetScreenHost();
  // Tested before BeginFrame, so a skipped frame is never left open. A missing host skips nothing:
  // the map is still drawn.
  if (host != nullptr && !host->IsReadyToDraw()) return;
  TMapView* mapView = TMapView::Instance();
  mapView->BeginFrame();
  if (withBattle) mapView->Draw();
  if (host != nullptr) host->Draw();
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
  // Thinking comes first, so the frame shows its outcome; DrawFrame fetches the host again.
  if (TScreenHost* host = GetScreenHost()) host->Think();
  Render();
}

void TIntroMode::Render() {
  if (!IsDrawEnabled() || !TMapView::Exists()) return;
  DrawFrame(false);
}

TGameRecord* TGameMode::GetGameRecord() const {
  TBattleSession* session = GetSession();
  // Null whenever GetSession gives none, as the base does, so callers must check.
  return session == nullptr ? nullptr : &session->GetGameRecord();
}

void TGameMode::OnSessionFailure(const std::string& /*reason*/) { TGame::Instance()->RequestQuit(1); }

void TGameMode::ProcessScenarioConfig() { TGame::Instance()->RequestScreen("Send Screen"); }

void TGameMode::ExitScenario() { TGame::Instance()->RequestScreen("Start Screen"); }

TIntroMode::TIntroMode() : record_(std::make_unique<TGameRecord>()) {}

// Defaulted here, where TGameRecord is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
TIntroMode::~TIntroMode() = default;


std::string TGameMode::ScreenAfterDeployment() const { return "Choose Race Screen"; }

// THotSeatMode also calls this base version by name to reopen the orders after a failed send or
// turn.
std::string TGameMode::ScreenAfterOrders() const { return "Game Screen"; }

// The single-player mode is entered through its campaign menu, the "Play"
// screen.
bool IsGameModeAvailable(int modeNumber) { return modeNumber >= kFrontEndMode && modeNumber <= kSinglePlayerMode; }

std::unique_ptr<TGameMode> CreateGameMode(int modeNumber, const std::string& argument) {
  // Only the received-game and server modes are handed the argument; the others ignore it.
  switch (modeNumber) {
    case kFrontEndMode:
      return std::make_unique<TIntroMode>();
    case kHotSeatMode:
      return std::make_unique<THotSeatMode>();
    case kReceivedGameMode:
      return std::make_unique<TReceivedGameMode>(argument);
    case kMapDesignerMode:
      return std::make_unique<TMapDesignerMode>();
    case kTutorialMode:
      return std::make_unique<TTutorialMode>();
    case kServerMode:
      return std::make_unique<TServerMode>(argument);
    case kSinglePlayerMode:
      return std::make_unique<TSinglePlayerMode>();
    default:
      return nullptr;
  }
}
