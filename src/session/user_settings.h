// The user's settings of the running program, for the records kept in
// Configs\UserData.cfg.
#pragma once

class TSettingsStore;

// Null while no application runs.
TSettingsStore* UserSettings();
