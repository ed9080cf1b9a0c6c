// The deployment screen's rename window: an edit box holding the selected
// unit's name and a button that closes the window. Tab steps to the
// player's next unit and a click on the map picks another; the name typed
// goes to the unit and to its Deploy order, so that it travels with the
// orders file.
#include <memory>
#include <string>

#include "display/map_view.h"
#include "screens/deployment_screen.h"
#include "screens/stack_layout.h"
#include "session/battle_session.h"
#include "ui/button.h"
#include "ui/commands/command.h"
#include "ui/commands/command_functors.h"
#include "ui/dialogue_panel.h"
#include "ui/edit_box.h"
#include "ui/screen_position.h"
#include "ui/text_widgets.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/deploy_orders.h"
#include "units/order_list.h"

namespace {

// The window's rectangle first, then the edit box row and the button row.
struct TRenameLayout {
  TLayoutRect window;
  TLayoutRect editRow;
  TLayoutRect buttonRow;
};

TRenameLayout LayOutRenameWindow() {
  TStackLayout layout(TStackLayout::kTopToBottom);
  layout.MoveTo(150.0f, 150.0f);
  layout.SetSpacing(20.0f, 20.0f);
  const TLayoutRect row = TLayoutRect::FromCorners(0.0f, 0.0f, 200.0f, 30.0f);
  layout.AddBox(row, TLayoutAlignment::kNone);
  layout.AddBox(row, TLayoutAlignment::kNone);
  layout.Arrange();
  layout.ResetIteration();
  TRenameLayout result;
  result.window = layout.GetRect();
  result.editRow = layout.NextItemRect();
  result.buttonRow = layout.NextItemRect();
  return result;
}

}  // namespace

void TDeploymentScreen::OpenRenameWindow() {
  TBattleSession* session = GetShownSession();
  if (session == nullptr) return;
  if (session->GetCombatantList().GetSelected() == nullptr) SelectNextUnit();
  if (session->GetCombatantList().GetSelected() == nullptr) return;
  ShowPanel(false);

  const TRenameLayout layout = LayOutRenameWindow();
  auto window = std::make_unique<TResizeBox>(kRenameWindowName, layout.window.left, layout.window.top,
                                             layout.window.Width(), layout.window.Height());
  auto box = std::make_unique<TEditBox>(
      kRenameBoxName, TScreenPosition(layout.editRow.left, layout.editRow.top), std::string(), false, "^2",
      MakeResultCommand<std::string>(this, &TDeploymentScreen::GetRenameText),
      TScreenPosition(layout.editRow.right, layout.editRow.bottom),
      MakeArgumentCommand<int32_t, std::string>(this, &TDeploymentScreen::SetRenameText));
  TEditBox* editBox = box.get();
  editBox->SetMaxLength(kMaxNameLength);
  window->AddChild(std::move(box));
  const float middleX = (layout.buttonRow.left + layout.buttonRow.right) / 2.0f;
  const float middleY = (layout.buttonRow.top + layout.buttonRow.bottom) / 2.0f;
  window->AddChild(std::make_unique<TButton>(std::string(), TScreenPosition(middleX, middleY), "LongCentre_Button",
                                             MakeCallbackCommand(this, &TDeploymentScreen::CloseRenameWindow),
                                             std::string()));
  window->AddChild(std::make_unique<TText>(std::string(), TScreenPosition(middleX, middleY + 3.0f), "Confirm", true,
                                           "^3"));
  renameWindow_ = window.get();
  renameEditBox_ = editBox;
  AddChild(std::move(window));
  // Typing goes on at the end of the name.
  FillRenameBox();
}

void TDeploymentScreen::CloseRenameWindow() {
  if (renameWindow_ != nullptr && !renameWindow_->IsDeletePending()) renameWindow_->ToggleDeletePending();
  renameWindow_ = nullptr;
  renameEditBox_ = nullptr;
  ShowPanel(true);
  if (!selection_->RenewSelected()) EnsureCursor();
  if (TBattleSession* session = GetShownSession()) session->ClearSelection();
}

void TDeploymentScreen::SelectNextUnit() {
  TBattleSession* session = GetShownSession();
  if (session == nullptr) return;
  if (!session->NextUnit(1)) return;
  const Combatant* unit = session->GetCombatantList().GetSelected();
  if (unit != nullptr && TMapView::Exists()) TMapView::Instance()->CentreOn(unit->Position());
  FillRenameBox();
}

void TDeploymentScreen::FillRenameBox() {
  if (renameEditBox_ == nullptr) return;
  renameEditBox_->SetResult(GetRenameText());
  renameEditBox_->ResetScroll();
  renameEditBox_->Activate();
}

std::string TDeploymentScreen::GetRenameText() const {
  const TBattleSession* session = GetShownSession();
  const Combatant* unit = session != nullptr ? session->GetCombatantList().GetSelected() : nullptr;
  return unit != nullptr ? unit->GetName() : std::string();
}

int32_t TDeploymentScreen::SetRenameText(const std::string& text) {
  const TBattleSession* session = GetShownSession();
  if (session == nullptr || session->GetCombatantList().GetSelected() == nullptr) return 0;
  RenameSelected(CutName(text));
  return 0;
}

void TDeploymentScreen::RenameSelected(const std::string& text) {
  const TBattleSession* session = GetShownSession();
  Combatant* unit = session != nullptr ? session->GetCombatantList().GetSelected() : nullptr;
  if (unit == nullptr) return;
  unit->SetName(text);
  // Only a Deploy order carries the name; a unit of an earlier turn has none
  // at the end of its chain.
  if (auto* deploy = dynamic_cast<TDeployOrder*>(session->GetOrderList().LastOrder(unit->GetId()))) {
    deploy->SetUnitName(text);
  }
}
