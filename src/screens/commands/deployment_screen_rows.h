// The command table's rows of the deployment screen: the unit panel's
// slots, the cursor's choice, the side's texts and the send.
#pragma once

#include "screens/commands/command_rows.h"

// "DeploymentSend", "UnitType", "UnitText", "UnitFPText", "UnitLimitText",
// "SetDeploy", "GetDeploy", "DeployGraphic" and "DeployText". Built on a
// screen of another class they do nothing.
void AddDeploymentScreenRows(TCommandRows& rows);
