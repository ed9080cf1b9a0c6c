// Shared by the fuzz targets that play a server over loopback: one listening
// socket for the whole run.
#pragma once

#include "fuzz_check.h"
#include "platform/net_socket.h"

inline platform::TcpListener& LoopbackListener() {
  static platform::TcpListener listener;
  static const bool listening = listener.Listen("127.0.0.1");
  Check(listening);
  return listener;
}
