#include "screens/settings_screen.h"

#include <string>

#include "app/application.h"
#include "app/log.h"
#include "app/message_stream.h"
#include "display/map_view.h"
#include "ui/edit_box.h"

const char* const TSettingsScreen::kScreenName = "Settings Screen";
const char* const TSettingsScreen::kMailServerBox = "MailServer";

TSettingsScreen::TSettingsScreen() : TScreen(kScreenName, kLoadLater) { LoadOwnSection(); }

TSettingsScreen::~TSettingsScreen() {
  // Leaving by escape while typing would otherwise drop what was typed.
  if (auto* box = dynamic_cast<TEditBox*>(FindByName(kMailServerBox))) box->Deactivate();
  // A mode chosen but not applied is not what runs: it is neither kept
  // nor saved.
  if (TMapView::Exists()) TMapView::Instance()->DropUnappliedMode();
  SaveSettings();
}

bool TSettingsScreen::SaveSettings() {
  TApplication* application = GetApplication();
  if (application == nullptr || application->GetSettings() == nullptr) return false;
  if (application->SaveSettings()) return true;
  WriteLog("The settings could not be saved\n");
  TMessageStream::Instance()->Write("Your settings could not be saved.\n");
  return false;
}
