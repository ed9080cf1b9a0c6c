/*
 * Ties the window's application loop to the TGame singleton. The constructor applies the command
 * line and then reads the settings; Init builds the display, sound and game on them, and Frame
 * passes each turn of the loop to the game. Window messages go on to the key map, the mouse and
 * the map view, largely held back until initialised_ is set at the end of Init. Moves and resizes
 * are noted in the settings store as they happen. Shutdown collects the display's last state,
 * saves the store and takes down what Init created.
 */
#include "program/game_application.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/command_line.h"
#include "app/config_parser.h"
#include "app/data_stream.h"
#include "app/files.h"
#include "app/key_map.h"
#include "app/log.h"
#include "app/message_box.h"
#include "app/message_stream.h"
#include "app/mouse.h"
#include "app/random.h"
#include "app/settings_store.h"
#include "app/string_table.h"
#include "app/system_clock.h"
#include "app/text_utils.h"
#include "app/unit_test_registry.h"
#include "app/version_info.h"
#include "display/display.h"
#include "display/map_mouse.h"
#include "display/map_view.h"
#include "display/text/font_manager.h"
#include "platform/window.h"
#include "screens/intro_screen.h"
#include "screens/leave_questions.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/mail_server_address.h"
#include "session/player_controller.h"
#include "session/screen_host.h"
#include "session/smtp_session.h"
#include "sim/clock.h"
#include "sound/sound_system.h"
#include "ui/interface_loader.h"
#include "world/game_query.h"

namespace {

const char* const kSettingsSection = "APP";
// The port a mail server setting is read with when it names none: whether it
// reads does not depend on it.
constexpr uint16_t kAnyPort = 25;

// Sizes outside these ranges come from a broken settings file.
constexpr int32_t kMinWidth = 150;
constexpr int32_t kMaxWidth = 5000;
constexpr int32_t kMinHeight = 100;
constexpr int32_t kMaxHeight = 4000;
constexpr int32_t kFallbackWidth = 800;
constexpr int32_t kFallbackHeight = 600;

// A value out of range becomes the fallback, not the nearest limit, and both limits are themselves
// accepted. With the width limits, 5001 gives 800 while 150 stays 150.
int32_t ClampDimension(int32_t value, int32_t low, int32_t high, int32_t fallback) {
  return (value < low || value > high) ? fallback : value;
}

}  // namespace

const char* const TGameApplication::kName = "Drannoc: Vorhelm";

// Null when there is no application or when it is of another type, so callers must test the
// result.
TGameApplication* GetGameApplication() { return dynamic_cast<TGameApplication*>(GetApplication()); }

// ---------------------------------------------------------------------------
// TGameApplication: construction and settings

TGameApplication::TGameApplication(std::string name) : TApplication(std::move(name)) {
  // Comes before LoadSettings, so a referral run ends the process before a settings store has been
  // made.
  ApplyCommandLine();
  LoadSettings();
}

TGameApplication::~TGameApplication() = default;

void TGameApplication::ApplyCommandLine() {
  const TCommandLine* commandLine = GetCommandLine();
  if (commandLine == nullptr) return;
  // The working folder was settled once at start-up (RunProgram), before the
  // log was opened; changing it here again would resolve a relative program
  // path from the new folder.
  const bool logging = commandLine->HasOption("logging");
  if (logging) StartBattleLog();
  int32_t seed = 0;
  // The generator is seeded only when the option reads as a number. A negative one wraps to
  // unsigned: -1 seeds with 4294967295, which is also how a seed is printed below.
  if (commandLine->GetOptionInt("seed", seed)) GetRandom()->Seed(static_cast<uint32_t>(seed));
  // The battle log names the seed its battle runs with, so that the battle can be repeated.
  if (logging) std::fprintf(stderr, "Random seed %u\n", GetRandom()->GetSeed());
  if (commandLine->HasOption("unittest")) GetUnitTestRegistry()->Run("All");
  std::string referral;
  // A referral run only stores the given text and ends, with status 0 when the file was saved and
  // 1 when not. Shutdown finds settings_ still null here, so it writes no settings. std::exit does
  // not unwind the stack, so the constructor never returns to its caller.
  if (commandLine->GetOptionValue("referral", referral)) {
    CreateFolder(GetDocsFolder());
    TDataStream stream;
    stream.WriteString(referral);
    const bool saved = stream.Save(GetReferralFilePath());
    Shutdown();
    WriteLog("Application Finished\n");
    WriteLog("\n");
    std::exit(saved ? 0 : 1);
  }
}

void TGameApplication::LoadSettings() {
  settings_ = std::make_unique<TSettingsStore>(GetUserDataConfigPath(), GetGeneralConfigPath());
  settings_->SelectSection(kSettingsSection);
  using Ref = TSettingsStore::TValueRef;
  // The window's vertical position and the display type are read only when this first group
  // reports success; otherwise both members keep the values they already had.
  // HighTextureResolution is read in either case.
  const bool wholeRun = settings_->GetValues({Ref{"FullScreen", &fullScreen_},
                                              Ref{"ScreenWidth", &fullScreenWidth_},
                                              Ref{"ScreenHeight", &fullScreenHeight_},
                                              Ref{"WindowWidth", &windowWidth_},
                                              Ref{"WindowHeight", &windowHeight_},
                                              Ref{"WindowXPos", &windowX_}});
  if (wholeRun) settings_->GetValues({Ref{"WindowYPos", &windowY_}, Ref{"DisplayType", &displayType_}});
  settings_->GetBool("HighTextureResolution", highTextureResolution_);

  // Width and height are checked separately, so one can fall back while the other is kept: 100 x
  // 700 becomes 800 x 700.
  windowWidth_ = ClampDimension(windowWidth_, kMinWidth, kMaxWidth, kFallbackWidth);
  windowHeight_ = ClampDimension(windowHeight_, kMinHeight, kMaxHeight, kFallbackHeight);
  // A full-screen mode out of range would fail to start, so it gets the same fallback.
  fullScreenWidth_ = ClampDimension(fullScreenWidth_, kMinWidth, kMaxWidth, kFallbackWidth);
  fullScreenHeight_ = ClampDimension(fullScreenHeight_, kMinHeight, kMaxHeight, kFallbackHeight);

  std::string smtpServer;
  if (settings_->GetString("SMTPServer", smtpServer)) {
    std::string language = "ENG";
    settings_->GetString("Language", language);
    GetStringTable()->SetLanguage(language);
  }
}

TConfigFile& TGameApplication::GetUserSettingsFile() { return settings_->GetUserFile(); }

std::string TGameApplication::GetSmtpServer() {
  TConfigFile& user = GetUserSettingsFile();
  user.SelectSection(kSettingsSection);
  std::string server;
  user.GetString("SMTPServer", server);
  return server;
}

void TGameApplication::SetSmtpServer(const std::string& value) {
  std::string server = MailServerStoredText(value);
  // Blank text skips the address check, because clearing the field is a valid choice. Anything
  // else must parse, and a refusal leaves the setting stored earlier untouched.
  if (!TrimText(server).empty() && !ParseMailServerAddress(server, kAnyPort)) {
    // Refused as it is typed, where the player can mend it: at sending it
    // would pass for a server that did not take the mail.
    const std::string refusal = "The mail server \"" + TrimText(value) +
                                "\" was not kept: write host or host:port, the port a number from 1 to 65535.";
    WriteLog(refusal + "\n");
    TMessageStream::Instance()->Write(refusal + "\n");
    // The dialogue needs a screen host, which may not be there; the log and the message stream
    // have the refusal either way.
    if (TScreenHost* host = GetScreenHost()) host->ShowChoiceDialogue(refusal, {{"OK", nullptr}});
    return;
  }
  // An emptied field is stored as an explicit value of its own instead of an empty text.
  if (server.empty()) server = kNoSmtpServer;
  settings_->SelectSection(kSettingsSection);
  if (GetUserSettingsFile().SetValue("SMTPServer", server)) return;
  // A text the settings file cannot hold is not kept in its place silently.
  WriteLog("The mail server setting could not be stored: " + server + "\n");
  TMessageStream::Instance()->Write("The mail server " + server +
                                    " cannot be kept in the settings; write host or host:port.\n");
}

// ---------------------------------------------------------------------------
// TGameApplication: start-up, frame, shutdown

bool TGameApplication::Init() {
  // Without its interface the game shows an empty window a player can only
  // close: the run ends at once, saying why.
  const std::string interfaceProblem = TInterfaceLoader::FileProblem(TIntroScreen::kScreenName);
  // Leaves before initialised_ is set, so the input handlers stay shut while the requested quit,
  // with status 1, takes effect.
  if (!interfaceProblem.empty()) {
    ShowMessageText(interfaceProblem);
    TGame::Instance()->RequestQuit(1);
    return false;
  }
  GetStringTable()->EnsureSection("HardCoded");
  CreateVersionInfo(std::make_unique<TWin32VersionInfo>(window_));
  CreateDisplayAndMapView();
  WriteLog("Display Created\n");
  TellStartRefusal();
  LoadFontStyleFile();
  // The sound system here and the mail sender below get plain pointers to the store. Ownership
  // stays with settings_, so the store must not be replaced while they use it.
  tSoundSystem::Create(settings_.get(), window_);
  WriteLog("Sound Created\n");
  TGame::Instance()->GetMailSender()->UseSettings(settings_.get());
  TGame::Instance()->Init(GetCommandLine());
  WriteLog("Game Initialised\n");
  // Set last on purpose: moves, activations, keys and mouse buttons that arrive while the display,
  // sound and game are being built find it false and are ignored.
  initialised_ = true;
  return true;
}

void TGameApplication::CreateDisplayAndMapView() {
  const int32_t width = fullScreen_ ? fullScreenWidth_ : windowWidth_;
  const int32_t height = fullScreen_ ? fullScreenHeight_ : windowHeight_;
  TMapView::Create(CreateDisplay(displayType_, fullScreen_, width, height));
  TDisplay* display = TMapView::Instance()->GetDisplay();
  // When the chosen display is missing or did not initialise, the map view is destroyed and made
  // again around the 2D display at the same size. The second attempt may also yield no display,
  // hence the null test further down.
  if (display == nullptr || !display->IsInitialised()) {
    TMapView::Destroy();
    TMapView::Create(CreateDisplay("DIRECTDRAW_2D", fullScreen_, width, height));
    display = TMapView::Instance()->GetDisplay();
  }
  TMapView* mapView = TMapView::Instance();
  if (display != nullptr && display->GetTypeName() == "DIRECTDRAW_2D") mapView->SetDisplayType("DIRECTDRAW_2D");
  // The full-screen size is handed over even for a windowed run, because WriteDisplaySettings
  // reads it back from here. With a window of 800 x 600 and a full-screen size of 1024 x 768,
  // ScreenWidth is then saved as 1024, not 800.
  mapView->SetRequestedSize(fullScreenWidth_, fullScreenHeight_);
  mapView->SetTextureResolutionFlag(highTextureResolution_);
}

// The window the run fell back to is told on the first screen.
void TGameApplication::TellStartRefusal() {
  if (!startRefusal_) return;
  GetStringTable()->EnsureSection("Interface");
  // The exchange empties startRefusal_ while the text is made, so a second call would return at
  // the test above and the notice is given once.
  const std::string text =
      ModeRefusalText({fullScreenWidth_, fullScreenHeight_, std::exchange(startRefusal_, {})}, TModeOutcome::kInAWindow);
  // Puts back the section Init had chosen before the refusal text needed the interface strings.
  GetStringTable()->EnsureSection("HardCoded");
  WriteLog(text + "\n");
  TGame::Instance()->AddNotice(text);
}

void TGameApplication::LoadFontStyleFile() {
  TConfigFile fontStyles;
  // Without a readable style file the font manager is left as it is.
  if (!fontStyles.Load(LoadFontStyles())) return;
  TMapView* mapView = TMapView::Instance();
  TDisplay* display = mapView->GetDisplay();
  mapView->GetFontManager()->LoadFonts(fontStyles, display != nullptr && display->Is3D());
}

void TGameApplication::Frame() {
  TGame::Instance()->Update();
  // Logged after the first Update has returned, so a log that lacks this line points to a run that
  // did not get through its first frame.
  if (!firstFrameLogged_) {
    firstFrameLogged_ = true;
    WriteLog("First loop completed\n");
  }
}

bool TGameApplication::IsFinished() { return TGame::Instance()->IsQuitting(); }

bool TGameApplication::IsAtRest() {
  TGame* game = TGame::Instance();
  // Without a current mode, or with one still at work, the program is not at rest. Otherwise it
  // is, unless a battle is open whose turn clock is running.
  if (game->GetCurrentMode() == nullptr || game->IsModeAtWork()) return false;
  const TBattleSession* session = game->GetSession();
  return session == nullptr || session->GetTurnClock().IsPaused();
}

std::optional<uint64_t> TGameApplication::GetNextStepTick() {
  const TScreenHost* host = GetScreenHost();
  if (host == nullptr) return std::nullopt;
  const double next = host->NextStepTime(TSystemClock::Instance()->GetSeconds());
  // A time that is not finite means no step is due, and it must not reach the conversion to ticks.
  if (!std::isfinite(next)) return std::nullopt;
  return TSystemClock::FirstTickAt(next);
}

void TGameApplication::Shutdown() {
  // Both the referral run and CloseHostedProgram call this, so a repeated call has to do nothing.
  if (shutDown_) return;
  shutDown_ = true;
  DestroySingletons();
  // Must come before TMapView::Destroy, since it reads the map view and its display and returns at
  // once when the map view is gone. It must also precede SaveUserFile, or the values it sets would
  // miss the file.
  WriteDisplaySettings();
  if (settings_) {
    settingsSaved_ = settings_->SaveUserFile();
    // A user file that could not be read is left out of this report, though settingsSaved_ still
    // records that nothing was saved.
    if (!settingsSaved_ && !settings_->IsUserFileUnreadable()) {
      ReportProblem("The settings could not be saved to " + ShownPath(settings_->GetUserPath()) + ".");
    }
  }
  TMapView::Destroy();
  tSoundSystem::Destroy();
  DestroyVersionInfo();
}

// Saves in the middle of a run: the same values as at Shutdown, but nothing is torn down and the
// outcome goes to the caller alone. False when there is no store.
bool TGameApplication::SaveSettings() {
  if (!settings_) return false;
  WriteDisplaySettings();
  return settings_->SaveUserFile();
}

void TGameApplication::WriteDisplaySettings() {
  if (!settings_ || !TMapView::Exists()) return;
  TMapView* mapView = TMapView::Instance();
  TDisplay* display = mapView->GetDisplay();
  TConfigFile& user = GetUserSettingsFile();
  settings_->SelectSection(kSettingsSection);
  user.SetValue("HighTextureResolution", BoolToString(mapView->GetTextureResolutionFlag()));
  if (display != nullptr) {
    user.SetValue("FullScreen", BoolToString(display->IsFullScreen()));
    // In a window the full-screen size is the one the settings screen shows,
    // last set or applied.
    const bool fullScreen = mapView->GetFullScreen(true);
    user.SetValue("ScreenWidth", IntToString(fullScreen ? display->GetWidth() : mapView->GetRequestedWidth()));
    user.SetValue("ScreenHeight", IntToString(fullScreen ? display->GetHeight() : mapView->GetRequestedHeight()));
  }
  user.SetValue("DisplayType", mapView->GetRequestedDisplayType());
}

// ---------------------------------------------------------------------------
// TGameApplication: window messages

bool TGameApplication::OnDestroy() {
  TGame::Instance()->RequestQuit();
  return true;
}

// Selects the section each time, so the key lands in the right one whatever was selected before.
// Saving is left to Shutdown or SaveSettings.
void TGameApplication::WriteWindowSetting(const char* key, int32_t value) {
  if (!settings_) return;
  settings_->SelectSection(kSettingsSection);
  GetUserSettingsFile().SetValue(key, IntToString(value));
}

bool TGameApplication::OnMove(int32_t /*x*/, int32_t /*y*/) {
  if (!initialised_ || !TMapView::Exists()) return true;
  TMapView* mapView = TMapView::Instance();
  mapView->OnWindowMoved();
  TDisplay* display = mapView->GetDisplay();
  platform::Rect rect;
  // The position is taken from the window's rectangle, not from the message. A full-screen display
  // is passed over, so its place at the screen's origin does not replace the remembered place of
  // the window.
  if (display != nullptr && !display->IsFullScreen() && platform::GetWindowRect(window_, rect)) {
    WriteWindowSetting("WindowXPos", rect.left);
    WriteWindowSetting("WindowYPos", rect.top);
  }
  return true;
}

bool TGameApplication::OnSize(int32_t width, int32_t height, uint32_t /*kind*/) {
  // Only a size of 0 x 0 counts as minimised, whatever kind the message names; 0 x 30 does not.
  const bool minimised = width + height == 0;
  inactive_ = minimised;
  if (!TMapView::Exists() || minimised) return true;
  TMapView* mapView = TMapView::Instance();
  if (!mapView->GetFullScreen(false) || mapView->IsModeChangePending()) return true;
  mapView->ApplyResolution(width, height);
  TGame::Instance()->Redraw();
  platform::Rect rect;
  // The size kept is that of the window's rectangle, not the width and height passed in: left 100
  // and right 900 store a width of 800.
  if (platform::GetWindowRect(window_, rect)) {
    WriteWindowSetting("WindowWidth", rect.right - rect.left);
    WriteWindowSetting("WindowHeight", rect.bottom - rect.top);
  }
  return true;
}

bool TGameApplication::OnActivate(uint32_t state) {
  if (!initialised_) return true;
  if (state == platform::WA_INACTIVE) {
    inactive_ = true;
    return true;
  }
  // Only a return from the inactive state does this work; a repeated activation finds inactive_
  // false and leaves the display alone. In full screen the display is released and restored, then
  // marked restored and changed before the redraw. A pending mode change skips all of it.
  if (inactive_ && TMapView::Exists()) {
    TMapView* mapView = TMapView::Instance();
    if (mapView->GetFullScreen(true) && !mapView->IsModeChangePending()) {
      mapView->ReleaseDisplay();
      mapView->RestoreDisplay();
      if (TDisplay* display = mapView->GetDisplay()) {
        display->SetRestoredFlag(true);
        display->SetViewChanged(true);
      }
      TGame::Instance()->Redraw();
    }
  }
  inactive_ = false;
  return true;
}

// The initialised_ test comes first, so the game is not asked before Init has finished. The
// handlers below return true even when this makes them drop the input.
bool TGameApplication::AcceptsInput() const { return initialised_ && TGame::Instance()->AcceptsInput(); }

bool TGameApplication::OnChar(uint32_t character, intptr_t /*keyData*/) {
  if (AcceptsInput()) GetKeyMap()->OnChar(character);
  return true;
}

bool TGameApplication::OnKeyDown(uint32_t virtualKey, intptr_t /*keyData*/) {
  if (AcceptsInput()) GetKeyMap()->OnKeyDown(static_cast<int32_t>(virtualKey));
  return true;
}

bool TGameApplication::OnKeyUp(uint32_t virtualKey, intptr_t /*keyData*/) {
  if (AcceptsInput()) GetKeyMap()->OnKeyUp(static_cast<int32_t>(virtualKey));
  return true;
}

void TGameApplication::CaptureMouse() {
  // Capture does not wait for AcceptsInput. It keeps the mouse's messages coming to this window
  // during a drag, so that a release outside it still arrives.
  if (initialised_) platform::SetCapture(window_);
}

void TGameApplication::ReleaseMouseUnlessHeld() {
  // With two buttons held, letting go of one keeps the capture; it ends with the last.
  if (initialised_ && !GetMouse()->IsAnyButtonDown()) platform::ReleaseCapture();
}

bool TGameApplication::OnLeftButtonDown(int32_t, int32_t, uintptr_t) {
  CaptureMouse();
  if (AcceptsInput()) GetMouse()->SetLeftButton(true);
  return true;
}

bool TGameApplication::OnLeftButtonUp(int32_t, int32_t, uintptr_t) {
  // The button must be cleared before ReleaseMouseUnlessHeld, which asks the mouse whether any
  // button is still down. The right and middle handlers keep the same order.
  if (AcceptsInput()) GetMouse()->SetLeftButton(false);
  ReleaseMouseUnlessHeld();
  return true;
}

bool TGameApplication::OnRightButtonDown(int32_t, int32_t, uintptr_t) {
  CaptureMouse();
  if (AcceptsInput()) GetMouse()->SetRightButton(true);
  return true;
}

bool TGameApplication::OnRightButtonUp(int32_t, int32_t, uintptr_t) {
  if (AcceptsInput()) GetMouse()->SetRightButton(false);
  ReleaseMouseUnlessHeld();
  return true;
}

bool TGameApplication::OnMiddleButtonDown(int32_t, int32_t, uintptr_t) {
  CaptureMouse();
  if (AcceptsInput()) GetMouse()->SetMiddleButton(true);
  return true;
}

bool TGameApplication::OnMiddleButtonUp(int32_t, int32_t, uintptr_t) {
  if (AcceptsInput()) GetMouse()->SetMiddleButton(false);
  ReleaseMouseUnlessHeld();
  return true;
}

bool TGameApplication::OnMouseMove(int32_t x, int32_t y, uintptr_t) {
  if (AcceptsInput()) SetMousePositionOnMapView(x, y);
  return true;
}

bool TGameApplication::OnMouseWheel(uintptr_t wheelData) {
  // The cast takes the low 32 bits as a signed number, so a value made from -120 comes out as -120
  // again.
  if (AcceptsInput()) GetMouse()->OnWheel(static_cast<int32_t>(wheelData));
  return true;
}

bool TGameApplication::AllowsClose() { return TGame::Instance()->AllowsQuit(); }

void TGameApplication::OnCloseRequest() { TGame::Instance()->OnCloseRequest(); }

bool TGameApplication::AsksBeforeClose() {
  // Before Init has finished no question is put and the answer is false. The quit is passed as a
  // callback that captures nothing and goes to the game singleton, so it does not depend on this
  // object.
  return initialised_ && AskBeforeClosing([] { TGame::Instance()->RequestQuit(); });
}

bool TGameApplication::RunsWhileInactive() { return TGame::Instance()->RunsWhileInactive(); }

int TGameApplication::GetExitStatus() { return RunningExitStatus(); }

void CloseHostedProgram() {
  // The order matters: Shutdown needs the application and its window, the window system closes
  // only after the application is destroyed, and the command line goes after the application that
  // reads it. Passing null last removes the installed controller factory and screen host.
  if (TApplication* application = GetApplication()) application->Shutdown();
  DestroyApplication();
  platform::ShutdownWindowSystem();
  DestroyCommandLine();
  InstallPlayerControllerFactory(nullptr);
  InstallScreenHost(nullptr);
}
