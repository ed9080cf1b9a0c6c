#include "app/application.h"

#include <optional>
#include <string>
#include <utility>

#include "app/command_line.h"
#include "app/files.h"
#include "app/log.h"
#include "app/message_box.h"
#include "app/window_placement.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/folder_lock.h"
#include "platform/log_file.h"
#include "platform/text_encoding.h"
#include "platform/window_close.h"

namespace {

std::unique_ptr<TApplication> gApplication;

bool IsMonitorPowerCommand(const platform::Message& message) {
  return message.message == platform::WM_SYSCOMMAND && (message.wParam & 0xFFF0u) == platform::SC_MONITORPOWER;
}

void TranslateAndDispatch(const platform::Message& message) {
  if (IsMonitorPowerCommand(message)) return;
  platform::TranslateMessage(message);
  platform::DispatchMessage(message);
}

}  // namespace

// ---------------------------------------------------------------------------
// TApplication

TApplication::TApplication(std::string name) : name_(std::move(name)) {}

TApplication::~TApplication() = default;

bool TApplication::OnDestroy() {
  platform::PostQuitMessage(0);
  Shutdown();
  return true;
}

// ---------------------------------------------------------------------------
// Singleton, window procedure, main window and the program entry

TApplication* GetApplication() { return gApplication.get(); }

void SetApplication(std::unique_ptr<TApplication> application) { gApplication = std::move(application); }

void DestroyApplication() { gApplication.reset(); }

intptr_t WindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  TApplication* application = GetApplication();
  // Messages that come before the application or after it are the system's.
  if (application == nullptr) return platform::DefWindowProc(window, message, wParam, lParam);
  auto handled = [&](bool result) {
    return result ? intptr_t{0} : platform::DefWindowProc(window, message, wParam, lParam);
  };
  using platform::HighWord;
  using platform::LowWord;
  switch (message) {
    case platform::WM_CREATE:
      return application->OnCreate(reinterpret_cast<const void*>(lParam)) ? 0 : -1;
    case platform::WM_DESTROY:
      application->OnDestroy();
      return 0;
    case platform::WM_MOVE:
      return handled(application->OnMove(LowWord(lParam), HighWord(lParam)));
    case platform::WM_SIZE:
      return handled(application->OnSize(LowWord(lParam), HighWord(lParam), static_cast<uint32_t>(wParam)));
    case platform::WM_ACTIVATE:
      return handled(application->OnActivate(LowWord(wParam)));
    case platform::WM_CLOSE:
      if (!application->AllowsClose()) {
        application->OnCloseRequest();
      } else if (wParam == platform::CLOSE_UNATTENDED || !application->AsksBeforeClose()) {
        platform::DestroyWindow(window);
      }
      return 0;
    case platform::WM_KEYDOWN:
      return handled(application->OnKeyDown(static_cast<uint32_t>(wParam), lParam));
    case platform::WM_KEYUP:
      return handled(application->OnKeyUp(static_cast<uint32_t>(wParam), lParam));
    case platform::WM_CHAR:
      return handled(application->OnChar(static_cast<uint32_t>(wParam), lParam));
    case platform::WM_MOUSEMOVE:
      return handled(application->OnMouseMove(platform::SignedLowWord(lParam), platform::SignedHighWord(lParam), wParam));
    case platform::WM_LBUTTONDOWN:
      return handled(application->OnLeftButtonDown(LowWord(lParam), HighWord(lParam), wParam));
    case platform::WM_LBUTTONUP:
      return handled(application->OnLeftButtonUp(LowWord(lParam), HighWord(lParam), wParam));
    case platform::WM_RBUTTONDOWN:
      return handled(application->OnRightButtonDown(LowWord(lParam), HighWord(lParam), wParam));
    case platform::WM_RBUTTONUP:
      return handled(application->OnRightButtonUp(LowWord(lParam), HighWord(lParam), wParam));
    case platform::WM_MBUTTONDOWN:
      return handled(application->OnMiddleButtonDown(LowWord(lParam), HighWord(lParam), wParam));
    case platform::WM_MBUTTONUP:
      return handled(application->OnMiddleButtonUp(LowWord(lParam), HighWord(lParam), wParam));
    case platform::WM_MOUSEWHEEL:
      return handled(application->OnMouseWheel(wParam));
    default:
      return platform::DefWindowProc(window, message, wParam, lParam);
  }
}

namespace {

// The interface is laid out for no less than this.
constexpr int32_t kLeastFittedWidth = 640;
constexpr int32_t kLeastFittedHeight = 480;

// The saved place and size, on the screen that holds the saved place.
TWindowPlacement PlaceOnScreen(const TApplication& application) {
  const TWindowPlacement saved{application.GetWindowX(), application.GetWindowY(), application.GetWindowWidth(),
                               application.GetWindowHeight()};
  platform::Rect usable;
  if (!platform::GetUsableScreenArea(saved.x, saved.y, usable)) return saved;
  return FitWindowToScreen(saved, TScreenArea{usable.left, usable.top, usable.right, usable.bottom},
                           kLeastFittedWidth, kLeastFittedHeight);
}

}  // namespace

bool CreateMainWindow() {
  TApplication* application = GetApplication();
  if (application == nullptr) return false;
  static bool registered = false;
  if (!registered) registered = platform::RegisterWindowClass({application->GetName(), &WindowProc});

  platform::WindowCreateParams params;
  params.className = application->GetName();
  params.title = application->GetName();
  params.popup = application->IsFullScreen();
  if (params.popup) {
    params.width = application->GetFullScreenWidth();
    params.height = application->GetFullScreenHeight();
  } else {
    const TWindowPlacement placement = PlaceOnScreen(*application);
    params.x = placement.x;
    params.y = placement.y;
    params.width = placement.width;
    params.height = placement.height;
  }
  platform::WindowHandle window = platform::CreateWindow(params);
  if (window == nullptr) return false;
  if (params.popup) {
    platform::FullScreenRefusal refused =
        platform::SetWindowFullScreenMode(window, platform::ScreenMode{params.width, params.height});
    if (refused) {
      // What runs is a window: so the display, the settings screen and
      // the saved settings say.
      application->RunInAWindow(std::move(refused));
      platform::SetWindowFullScreenStyle(window, false);
      const TWindowPlacement placement = PlaceOnScreen(*application);
      params = {params.className, params.title, false, placement.x, placement.y, placement.width, placement.height};
    }
  }
  if (!params.popup) platform::MoveWindow(window, params.x, params.y, params.width, params.height, false);
  application->SetWindow(window);
  platform::ShowWindow(window);
  platform::UpdateWindow(window);
  return true;
}

namespace {

void Rest(const TFrameRest& rest) {
  if (rest.sleepMilliseconds > 0) platform::SleepMilliseconds(rest.sleepMilliseconds);
  if (rest.inputWaitMilliseconds > 0) platform::WaitForMessage(rest.inputWaitMilliseconds);
}

}  // namespace

int RunMainLoop(TApplication* application) {
  return RunMainLoop(application, TMainLoopPacing{TFramePacer(!platform::IsHeadless()), Rest});
}

int RunMainLoop(TApplication* application, const TMainLoopPacing& pacing) {
  platform::Message message;
  while (!application->IsFinished()) {
    if (application->IsInactive() && !application->RunsWhileInactive()) {
      if (!platform::GetMessage(message)) return static_cast<int>(message.wParam);
      TranslateAndDispatch(message);
      continue;
    }
    if (platform::PeekMessage(message)) {
      if (message.message == platform::WM_QUIT) return static_cast<int>(message.wParam);
      platform::GetMessage(message);
      TranslateAndDispatch(message);
    } else {
      const uint64_t started = platform::GetTickMilliseconds();
      application->Frame();
      platform::OnFrameCompleted();
      const bool atRest = application->IsAtRest();
      const std::optional<uint64_t> nextStep = atRest ? application->GetNextStepTick() : std::nullopt;
      pacing.rest(pacing.pacer.AfterFrame(started, platform::GetTickMilliseconds(), atRest, nextStep));
    }
  }
  return 0;
}

namespace {

// What the run was started to do, which a run turned away does not do: a
// file it was to open (a turn received by mail) is not lost, only to be
// opened again.
std::string NotCarriedOut(int argc, const char* const* argv, const std::string& then) {
  if (argc <= 1) return std::string();
  std::string arguments;
  // An argument may name a file anywhere: a line end in its folder's name
  // must not start a line of the log the other run keeps, nor a crafted
  // length flood it.
  for (int i = 1; i < argc; ++i) arguments += " " + QuotedName(argv[i]);
  return " It was started with" + arguments + ", which was not carried out: start it again " + then + ".";
}

// A run turned away has no window of its own: the box stands alone
// (standard error when there is no display). The text is appended to the
// log, which is the other run's and stays whole.
void TellFolderTaken(long holder, int argc, const char* const* argv) {
  std::string text = "The game folder " + platform::ShownName(platform::GetCurrentDirectory()) + " is in use by another run of the program";
  text += holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string();
  text += ". Only one run at a time may keep a player's games, orders and settings there: this run ends and "
          "changes nothing.";
  ShowMessageText(text + NotCarriedOut(argc, argv, "once the other run has ended"));
}

// Without its lock another run could write the same games, orders and
// settings unseen: the run does not go on where it cannot take it.
void TellLockUnavailable(const std::string& problem, int argc, const char* const* argv) {
  const std::string path = platform::ShownName(platform::GetCurrentDirectory() + "/" + kProgramFolderLock);
  const std::string text = "The lock file " + path + " of the game folder cannot be held: " + problem +
                           ". Without it a second run of the program could write the same games, orders and "
                           "settings: this run ends and changes nothing. Remove what stands at " + path +
                           " and start the program again.";
  ShowMessageText(text + NotCarriedOut(argc, argv, "once the lock file is mended"));
}

}  // namespace

int RunProgram(int argc, const char* const* argv, const TApplicationMaker& makeApplication) {
  SetCommandLine(TCommandLine::FromArguments(argc, argv));
  // Settle the working folder once, before the log is opened, so that every
  // line of one run lands in the same file.
  if (!GetCommandLine()->HasOption("noworkingdirectory")) SetWorkingDirectoryToProgramFolder();
  // Two windows on one folder would each send the same turn's orders and
  // write the account, the settings and the log over the other's.
  platform::FolderLock folderLock;
  switch (folderLock.TryTake(".", kProgramFolderLock)) {
    case platform::FolderLock::ETake::kTaken:
      break;
    case platform::FolderLock::ETake::kBusy:
      TellFolderTaken(folderLock.GetHolder(), argc, argv);
      DestroyCommandLine();
      return 1;
    case platform::FolderLock::ETake::kUnavailable:
      TellLockUnavailable(folderLock.GetProblem(), argc, argv);
      DestroyCommandLine();
      return 1;
  }
  const bool logWritten = ResetLog() && WriteLog("Application Started\n");
  SetApplication(makeApplication());

  int exitCode = 0;
  if (!CreateMainWindow()) {
    ShowMessageText("The main window could not be created.");
    exitCode = 1;
  } else {
    WriteLog("Window Created\n");
    TApplication* application = GetApplication();
    if (application->Init() && !application->IsFinished()) exitCode = RunMainLoop(application);
  }

  TApplication* application = GetApplication();
  if (exitCode == 0 && application != nullptr) exitCode = application->GetExitStatus();
  // Also after a quit message: the settings of the run are saved either way.
  if (application != nullptr) application->Shutdown();
  WriteLog("Application Finished\n");
  WriteLog("\n");
  if (!logWritten && (application == nullptr || !application->HasSavedSettings())) {
    // Neither the log nor the settings reached the disk: the run left nothing.
    platform::PrintErrorLine("Nothing could be written in the game folder " + platform::ShownName(platform::GetCurrentDirectory()) + ".");
    if (exitCode == 0) exitCode = 1;
  }
  DestroyApplication();
  platform::ShutdownWindowSystem();
  return exitCode;
}
