/*
 * Holds the one installed screen host behind a function-local static, made at the first call; each
 * request is logged before the null check, so it leaves a trace without a host too.
 */
#include "session/screen_host.h"

#include <utility>

#include "app/log.h"

namespace {

std::unique_ptr<TScreenHost>& HostCell() {
  static std::unique_ptr<TScreenHost> host;
  return host;
}

}  // namespace

void InstallScreenHost(std::unique_ptr<TScreenHost> host) { HostCell() = std::move(host); }

TScreenHost* GetScreenHost() { return HostCell().get(); }

void RequestScreenFromHost(const std::string& name) {
  WriteLog("Screen requested: " + name + "\n");
  if (TScreenHost* host = GetScreenHost()) host->RequestScreen(name);
}

bool IsGameScreenShown() {
  const TScreenHost* host = GetScreenHost();
  return host != nullptr && host->GetScreenName() == "Game Screen";
}
