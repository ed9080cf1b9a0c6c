// dvx_account: prints the player's account of a "player.dat" file, read
// through the game's data stream, one field a line (name, e-mail address,
// password). Scripts that drive the program check what it wrote with it.
//
//   dvx_account FILE
#include <cstdio>

#include "app/data_stream.h"
#include "app/game_data.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dvx_account FILE\n");
    return 2;
  }
  TDataStream stream;
  TPlayerData account;
  if (!stream.LoadFromFile(argv[1]) || !account.Load(stream)) {
    std::fprintf(stderr, "dvx_account: %s holds no account\n", argv[1]);
    return 1;
  }
  std::printf("%s\n%s\n%s\n", account.playerName.c_str(), account.emailAddress.c_str(), account.password.c_str());
  return 0;
}
