// The game's application: it reads the user's settings, makes the display,
// the map view, the fonts and the sound, runs the game object frame by
// frame, and passes the window's messages on to the game's input. The
// program's entry hands it to RunProgram; the subsystems it makes are given
// the settings and the window they need.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/application.h"

class TConfigFile;
class TSettingsStore;

class TGameApplication : public TApplication {
 public:
  static const char* const kName;

  explicit TGameApplication(std::string name = kName);
  ~TGameApplication() override;

  bool Init() override;
  void Frame() override;
  bool IsFinished() override;
  void Shutdown() override;
  bool OnDestroy() override;
  bool OnMove(int32_t x, int32_t y) override;
  bool OnSize(int32_t width, int32_t height, uint32_t kind) override;
  bool OnChar(uint32_t character, intptr_t keyData) override;
  bool OnKeyDown(uint32_t virtualKey, intptr_t keyData) override;
  bool OnKeyUp(uint32_t virtualKey, intptr_t keyData) override;
  bool OnLeftButtonDown(int32_t x, int32_t y, uintptr_t keyState) override;
  bool OnLeftButtonUp(int32_t x, int32_t y, uintptr_t keyState) override;
  bool OnRightButtonDown(int32_t x, int32_t y, uintptr_t keyState) override;
  bool OnRightButtonUp(int32_t x, int32_t y, uintptr_t keyState) override;
  bool OnMiddleButtonDown(int32_t x, int32_t y, uintptr_t keyState) override;
  bool OnMiddleButtonUp(int32_t x, int32_t y, uintptr_t keyState) override;
  bool OnMouseMove(int32_t x, int32_t y, uintptr_t keyState) override;
  bool OnMouseWheel(uintptr_t wheelData) override;
  bool OnActivate(uint32_t state) override;
  bool AllowsClose() override;
  void OnCloseRequest() override;
  bool AsksBeforeClose() override;
  bool RunsWhileInactive() override;
  // The front end's screens, and a battle whose clock stands (the orders,
  // a playback paused), while no turn is computed and no computer side
  // moves.
  bool IsAtRest() override;
  // The next picture of an animation on the screen on show (the map
  // cursor's marker, the pulse of what it stands over).
  std::optional<uint64_t> GetNextStepTick() override;
  int GetExitStatus() override;

  void ApplyCommandLine();
  void LoadSettings();

  TSettingsStore* GetSettings() const override { return settings_.get(); }
  TConfigFile& GetUserSettingsFile();
  std::string GetSmtpServer() override;
  void SetSmtpServer(const std::string& value) override;
  bool SaveSettings() override;

  bool IsInitialised() const { return initialised_; }
  bool HasSavedSettings() const override { return settingsSaved_; }
  const std::string& GetRequestedDisplayType() const { return displayType_; }

 private:
  void CreateDisplayAndMapView();
  void TellStartRefusal();
  void LoadFontStyleFile();
  void WriteDisplaySettings();
  bool AcceptsInput() const;
  void CaptureMouse();
  void ReleaseMouseUnlessHeld();
  void WriteWindowSetting(const char* key, int32_t value);

  bool initialised_ = false;
  std::string displayType_;
  bool highTextureResolution_ = false;
  std::unique_ptr<TSettingsStore> settings_;
  bool firstFrameLogged_ = false;
  bool shutDown_ = false;
  bool settingsSaved_ = false;
};

// The running application as the game's (null when none runs or it is
// another kind).
TGameApplication* GetGameApplication();

// Ends a program that a test or a tool started around the screens in its
// own process: the application shut down and gone, the window system, the
// command line, and the screen host and controllers it installed.
void CloseHostedProgram();
