// The numbers of the program's top-level modes. The factory creates a mode by
// its number, the command line and the front end ask for one by it, and the
// rules ask which one is running.
#pragma once

enum EGameModeNumber : int {
  kFrontEndMode = 0,
  kHotSeatMode = 1,
  kReceivedGameMode = 2,
  kMapDesignerMode = 3,
  kTutorialMode = 4,
  kServerMode = 5,
  kSinglePlayerMode = 6,
  // Never a mode: no switch is pending.
  kNoPendingMode = 7,
};
