/*
 * Binds script names to members of the deployment screen. Adding the rows touches no screen: each
 * row holds a builder, and the screen is looked up from the targets when that builder runs.
 * ForSlot serves the members that take a slot number, Answer those that take nothing, and the send
 * uses the shared callback helper.
 */
#include "screens/commands/deployment_screen_rows.h"

#include <cstdint>
#include <memory>
#include <string>

#include "screens/commands/screen_commands.h"
#include "screens/deployment_screen.h"
#include "ui/commands/command.h"
#include "ui/commands/command_functors.h"

namespace {

// The panel slot comes from the script line.
template <CommandResultKind Result, class Operation>
TCommandTable::Builder ForSlot(const std::string& name, Operation operation) {
  // The name is captured as a copy because the builder outlives this call, while the parameter is
  // only a reference.
  return [name, operation](const TCommandTargets& targets,
                           const TCommandArguments& arguments) -> std::unique_ptr<TCommand> {
    auto* screen = screen_commands::ScreenOfClass<TDeploymentScreen>(targets, name);
    // A screen of another class still gets a command object, so the caller need not handle a null
    // pointer.
    if (screen == nullptr) return std::make_unique<TNullCommand>();
    return MakeScriptArgumentCommand<Result, int32_t>(screen, operation, arguments);
  };
}

template <CommandResultKind Result, class Operation>
TCommandTable::Builder Answer(const std::string& name, Operation operation) {
  // The script arguments are left unnamed: whatever follows the name on the line is not read.
  return [name, operation](const TCommandTargets& targets, const TCommandArguments&) -> std::unique_ptr<TCommand> {
    auto* screen = screen_commands::ScreenOfClass<TDeploymentScreen>(targets, name);
    if (screen == nullptr) return std::make_unique<TNullCommand>();
    return MakeResultCommand<Result>(screen, operation);
  };
}

}  // namespace

void AddDeploymentScreenRows(TCommandRows& rows) {
  // The name appears twice in each row, as the key and for the screen lookup; keep the two equal
  // when renaming.
  rows["DeploymentSend"] =
      screen_commands::ScreenCallback<TDeploymentScreen>("DeploymentSend", &TDeploymentScreen::DeploymentSend);
  rows["UnitType"] = ForSlot<int32_t>("UnitType", &TDeploymentScreen::UnitType);
  rows["UnitText"] = ForSlot<std::string>("UnitText", &TDeploymentScreen::UnitText);
  rows["UnitFPText"] = ForSlot<std::string>("UnitFPText", &TDeploymentScreen::UnitFPText);
  rows["UnitLimitText"] = ForSlot<std::string>("UnitLimitText", &TDeploymentScreen::UnitLimitText);
  rows["SetDeploy"] = ForSlot<int32_t>("SetDeploy", &TDeploymentScreen::SetDeploy);
  rows["GetDeploy"] = ForSlot<int32_t>("GetDeploy", &TDeploymentScreen::GetDeploy);
  rows["DeployGraphic"] = Answer<int32_t>("DeployGraphic", &TDeploymentScreen::DeployGraphic);
  rows["DeployText"] = Answer<std::string>("DeployText", &TDeploymentScreen::DeployText);
}
