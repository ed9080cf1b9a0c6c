// The game's mail client pointed at servers on loopback for a test: the
// game server's host goes to the port given (0: nowhere), and the hosts the
// client guesses from the player's domain ("smtp.", "mail." and the domain
// itself) go to a port where nothing listens, so that trying them fails at
// once. The time-outs leave room for a loaded machine.
#pragma once

#include <cstdint>
#include <string>

#include "platform/net_socket.h"
#include "session/smtp_session.h"

inline void PointGameMailAt(TSmtpSession& mail, const std::string& gameHost, uint16_t port,
                            const std::string& domain) {
  platform::TcpListener closed;
  const uint16_t closedPort = closed.Listen("127.0.0.1") ? closed.Port() : 1;
  closed.Close();
  mail.SetGameServerHost(gameHost);
  mail.SetServerEndpoint(gameHost, "127.0.0.1", port == 0 ? closedPort : port);
  for (const std::string& host : {"smtp." + domain, "mail." + domain, domain}) {
    mail.SetServerEndpoint(host, "127.0.0.1", closedPort);
  }
  platform::TcpConnection::Timeouts timeouts;
  timeouts.connectMs = 5000;
  timeouts.sendMs = 20000;
  timeouts.receiveMs = 10000;
  mail.SetTimeouts(timeouts);
}
