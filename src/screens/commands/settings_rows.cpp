// Rows bound to the singletons of the lower floors: sound, the application's
// mail server setting, the map view's display settings, the message stream
// and the version. A singleton that does not exist when the command is
// built (no sound device, no display) leaves a command that does nothing.
#include <optional>
#include <string>

#include "app/application.h"
#include "app/log.h"
#include "app/message_stream.h"
#include "app/version_info.h"
#include "display/map_view.h"
#include "screens/commands/command_rows.h"
#include "screens/settings_screen.h"
#include "session/mail_server_address.h"
#include "session/screen_host.h"
#include "sound/sound_system.h"
#include "ui/interface_sounds.h"

namespace {

using namespace command_rows;

tSoundSystem* Sound(const TCommandTargets&) { return tSoundSystem::Instance(); }
TApplication* Application(const TCommandTargets&) { return GetApplication(); }
TMapView* MapView(const TCommandTargets&) { return TMapView::Exists() ? TMapView::Instance() : nullptr; }
TMessageStream* Messages(const TCommandTargets&) { return TMessageStream::Instance(); }
TVersionInfo* Version(const TCommandTargets&) { return GetVersionInfo()->Get(); }

// Setters of the map view answer 0.
template <class Value>
auto Answering0(void (TMapView::*set)(Value)) {
  return [set](TMapView* view, const std::remove_cvref_t<Value>& value) {
    (view->*set)(value);
    return int32_t{0};
  };
}

int32_t SetSmtpServer(TApplication* application, const std::string& server) {
  application->SetSmtpServer(server);
  return 0;
}

// The setting as the player reads it: nothing while no server is chosen,
// so that typing a server does not add to the placeholder.
std::string ShownSmtpServer(TApplication* application) {
  const std::string server = application->GetSmtpServer();
  return server == kNoSmtpServer ? std::string() : MailServerShownText(server);
}

void WriteTestText(TMessageStream* messages) {
  messages->Write(
      "Here is a little string to test the message stream.\n"
      "abc\n"
      "defg\n"
      "hijkl\n"
      "mnopqr\n"
      "stuvwxy\n"
      "z\n");
}

// Applies the display choices and says where the player pressed what came
// of them: what was set, or why a full-screen mode the screen will not take
// was not; the switches show what runs. Each Apply's word replaces the last
// one's, so that a refusal is not left standing over a mode that went.
void ChangeDisplayTellingRefusals(TMapView* view) {
  view->ChangeDisplay();
  // A new size places the screen's parts anew.
  if (TScreenHost* host = GetScreenHost()) host->Relayout();
  TMessageStream::Instance()->Clear();
  const std::optional<TMapView::TModeRefusal> refusal = view->TakeModeRefusal();
  if (!refusal) {
    const std::string set = AppliedModeText(*view);
    WriteLog(set + "\n");
    TMessageStream::Instance()->Write(set + "\n");
    return;
  }
  const std::string text = ModeRefusalText(*refusal, TModeOutcome::kAsItWas);
  WriteLog(text + "\n");
  TMessageStream::Instance()->Write(text + "\n");
  TInterfaceSounds::Instance()->Play("Error");
  // The message box holds two lines: the reason stands whole over the screen.
  if (TScreenHost* host = GetScreenHost()) host->ShowChoiceDialogue(text, {{"OK", nullptr}});
}

// Apply puts every choice of the settings screen on disk as well: the
// player who presses it takes his choices as made, sound and mail server
// among them, whatever ends the run after it.
void ApplySettings(TMapView* view) {
  ChangeDisplayTellingRefusals(view);
  TSettingsScreen::SaveSettings();
}

void AddDisplayRows(TCommandRows& rows) {
  rows["ToggleLighting"] = CallbackRow(MapView, &TMapView::ToggleLighting);
  rows["ToggleFPS"] = CallbackRow(MapView, &TMapView::ToggleFPS);
  rows["SetFullScreen"] = ArgumentRow<int32_t, bool>(MapView, Answering0(&TMapView::SetFullScreen));
  rows["GetFullScreen"] = ArgumentRow<bool, bool>(MapView, &TMapView::GetFullScreen);
  rows["SetResolution"] = ArgumentRow<int32_t, std::string>(MapView, Answering0(&TMapView::SetResolution));
  rows["GetResolution"] = ArgumentRow<bool, std::string>(MapView, &TMapView::GetResolution);
  rows["SetTextureResolution"] = ArgumentRow<int32_t, bool>(MapView, Answering0(&TMapView::SetTextureResolution));
  rows["GetTextureResolution"] = ArgumentRow<bool, bool>(MapView, &TMapView::GetTextureResolution);
  rows["SetDisplayType"] = ArgumentRow<int32_t, std::string>(MapView, Answering0(&TMapView::SetDisplayType));
  rows["GetDisplayType"] = ArgumentRow<bool, std::string>(MapView, &TMapView::GetDisplayType);
  rows["ChangeDisplay"] = CallbackRow(MapView, ApplySettings);
}

}  // namespace

void AddSettingsRows(TCommandRows& rows) {
  rows["SetSound"] = ArgumentRow<int32_t, bool>(Sound, &tSoundSystem::SetSoundOn);
  rows["GetSound"] = ArgumentRow<bool, bool>(Sound, &tSoundSystem::IsSoundOnEqual);
  rows["GetSMTP"] = ResultRow<std::string>(Application, &TApplication::GetSmtpServer);
  rows["SetSMTP"] = WidgetTextRow<int32_t>(Application, SetSmtpServer);
  rows["GetMailServer"] = ResultRow<std::string>(Application, ShownSmtpServer);
  AddDisplayRows(rows);
  rows["GetMessageStream"] = ResultRow<std::string>(Messages, &TMessageStream::GetText);
  rows["ClearMessageStreamText"] = CallbackRow(Messages, &TMessageStream::Clear);
  rows["ClearMessageStreamInterface"] = CallbackRow(Messages, &TMessageStream::DetachView);
  rows["TestMessageStream"] = CallbackRow(Messages, WriteTestText);
  rows["GetVersion"] = ResultRow<std::string>(Version, &TVersionInfo::GetVersionTag);
}
