#include "screens/commands/command_names.h"

#include <iterator>
#include <map>

namespace {

// Numbered by place, counted from 1.
const char* const kNames[] = {
    /*   1 */ "Null", "SetCombatReaction", "GetCombatReaction", "SetSightingReaction", "GetSightingReaction",
    /*   6 */ "SelectedType", "SelectedText", "HealthText", "AmmoText", "TurnText", "TimeText",
    /*  12 */ "OneScoreText", "TwoScoreText", "SetSighting", "SetCombat", "FirstTurn", "LastTurn",
    /*  18 */ "AdjustTurn", "NoPlayBack", "NoLastTurnBack", "NoTurnBack", "SetResults", "SetOrders",
    /*  24 */ "SetTestOrders", "SendOrders", "Hold", "Undo", "GetResults", "GetOrders", "GetTestOrders",
    /*  31 */ "SetPaused", "GetPaused", "SetPlay", "GetPlay", "SetHalfPlay", "GetHalfPlay", "SetQuarterPlay",
    /*  38 */ "GetQuarterPlay", "DeploymentSend", "ScenarioText", "ForceText", "UnitType", "UnitText",
    /*  44 */ "UnitFPText", "SetDeploy", "GetDeploy", "QuitGame", "CancelStart", "StartGame", "CancelSend",
    /*  51 */ "Send", "ChooseRace", "GetPlayerName", "GetPrimaryEmail", "GetPassword", "SetPlayerName",
    /*  57 */ "SetPrimaryEmail", "SetPassword", "SetAddress", "GetAddress", "SetMapName", "GetMapName",
    /*  63 */ "SetScenarioMapName", "GetScenarioMapName", "SetOpponent", "GetOpponent", "SetOpponentEmail",
    /*  68 */ "GetOpponentEmail", "SetOpponentName", "GetOpponentName", "SetGameType", "GetGameType",
    /*  73 */ "SetMessage", "SetOrdersMessage", "PlayerText", "ResultText", "ReasonText", "GetMessageStream",
    /*  79 */ "ClearMessageStreamText", "ClearMessageStreamInterface", "SaveChallenge", "SaveOrders",
    /*  83 */ "SendOrdersEmail", "CancelSendOrders", "GetVersion", "ValidateLeaveIntro", "SavePlayerInfo",
    /*  88 */ "RebuildGamesScreen", "SetGameID", "DoResend", "RequestLastTurn", "RequestAllTurns",
    /*  93 */ "SaveLastTurnRequest", "SaveAllTurnsRequest", "GetPosition", "ToggleWallView",
    /*  97 */ "ToggleFeatureView", "Scroll", "SetFireMode", "GetFireMode", "Tutorial", "QuitTutorial",
    /* 103 */ "EstimatedTime", "TestMessageStream", "ToggleLighting", "ToggleFPS", "Scale",
    /* 108 */ "SetNextInterface", "SaveMap", "SetFullScreen", "GetFullScreen", "SetResolution",
    /* 113 */ "GetResolution", "SetTextureResolution", "GetTextureResolution", "SetSound", "GetSound",
    /* 118 */ "SetDisplayType", "GetDisplayType", "ChangeDisplay", "Back", "Concede", "SetScenarioType",
    /* 124 */ "GetScenarioType", "SetFP", "GetFP", "SetMaxCost", "GetMaxCost", "SetTurns", "GetTurns",
    /* 131 */ "SetClock", "GetClock", "SetDesignerName", "SetTerrainType", "GetTerrainType", "CreateMap",
    /* 137 */ "SetXDimension", "GetXDimension", "SetYDimension", "GetYDimension", "SelectedTile",
    /* 142 */ "SetPlacementTile", "StartMapDesigner", "ExitDesigner", "HotseatGame", "ProcessScenarioConfig",
    /* 147 */ "ExitScenario", "SetPlacementType", "GetPlacementType", "ScenarioTypeText", "InitialForceText",
    /* 152 */ "MaxFPsPerUnitText", "TurnLimitText", "TimeLimitText", "CommitSuicide", "CanCommitSuicide",
    /* 157 */ "LayEgg", "CanLayEgg", "Eat", "CanEat", "FoodText", "OutOfAmmoText", "FreeChallenge",
    /* 164 */ "SendFree", "SaveFree", "InitialScreen", "IssueChallenge", "BountyScreen", "SetUnitInfo",
    /* 170 */ "GetUnitInfo", "DeployGraphic", "DeployText", "GetSMTP", "SetSMTP", "Website", "WebInterface",
    /* 177 */ "GetBasicMap", "SetBasicMap", "SetFireRuleStatus", "SetMoveRuleStatus", "ZoomIn", "ZoomOut",
    /* 183 */ "StandardZoom", "NextUnit", "Composite", "ToggleVisionChecking", "ConfirmSelection", "Shield",
    /* 189 */ "HasShield", "PlayMenu", "TutorialMenu", "CanPlay", "PlayText", "UnitLimitText",
    /* 195 */ "SendBountyChallenge", "SetBountyAddress", "SetBountyMessage", "CanTurnWarpOn",
    /* 199 */ "CanTurnWarpOff", "WarpMode",
    // The ways out that ask first: the battle's menu (leave or concede) and
    // the front end's quit.
    /* 201 */ "GameMenu", "AskQuitGame",
    // The mail server as the settings screen shows it: empty while none is
    // chosen.
    /* 202 */ "GetMailServer",
    // The ways out of the screens before a battle, of the first language
    // choice and of the designer (the button asks only when the map has
    // unsaved changes, Escape always).
    /* 204 */ "LeaveBeforeBattle", "LeaveLanguageSelection", "LeaveDesigner", "AskLeaveDesigner",
    // Which of the player's units are out of rounds, and where to take more.
    /* 207 */ "RoundsWarning",
    // The player's ordered attacks that the turn played so far left unfired.
    /* 208 */ "UnfiredAttacks",
    // Escape on the designer's form: asks while a name is typed in it.
    /* 209 */ "LeaveDesignerForm",
    // The way out of the screens between two seats of a hot-seat game.
    /* 210 */ "LeaveHandOver",
    // What the screen between the seats tells: the turn to give orders in,
    // or the end of the battle.
    /* 211 */ "HandOverText",
};

}  // namespace

const std::vector<std::string>& GameCommandNames() {
  static const std::vector<std::string> names(std::begin(kNames), std::end(kNames));
  return names;
}

int GameCommandIndex(const std::string& name) {
  static const std::map<std::string, int> places = [] {
    std::map<std::string, int> byName;
    const std::vector<std::string>& names = GameCommandNames();
    for (std::size_t i = 0; i < names.size(); ++i) byName.emplace(names[i], static_cast<int>(i));
    return byName;
  }();
  const auto found = places.find(name);
  return found == places.end() ? -1 : found->second;
}
