// The whole program's window as a test meets it: the screen it shows, and
// clicks sent as the window messages a real window's clicks become.
#pragma once

#include <cstdint>
#include <string>

#include "app/application.h"
#include "platform/sdl_events.h"
#include "platform/window.h"
#include "program/game_application.h"
#include "screens/screen.h"
#include "screens/screen_manager.h"
#include "ui/widget.h"

namespace program_window {

inline std::string CurrentScreenName() {
  if (!TScreenManager::Exists() || !TScreenManager::Instance()->HasScreen()) return std::string();
  return TScreenManager::Instance()->GetCurrentScreen().GetScreenName();
}

// The current screen's element of that name; null without one.
inline TWidget* ShownElement(const std::string& name) {
  if (!TScreenManager::Exists() || !TScreenManager::Instance()->HasScreen()) return nullptr;
  return TScreenManager::Instance()->GetCurrentScreen().FindByName(name);
}

inline void SendToWindow(uint32_t message, uintptr_t wParam, intptr_t lParam = 0) {
  WindowProc(GetGameApplication()->GetWindow(), message, wParam, lParam);
}

// A click just inside the element's top-left corner; false without it.
inline bool ClickElement(const std::string& name) {
  TWidget* element = TScreenManager::Instance()->GetCurrentScreen().FindByName(name);
  if (element == nullptr) return false;
  const intptr_t at = platform::MakeLParam(static_cast<int32_t>(element->ScreenPosition().x) + 2,
                                           static_cast<int32_t>(element->ScreenPosition().y) + 2);
  SendToWindow(platform::WM_MOUSEMOVE, 0, at);
  SendToWindow(platform::WM_LBUTTONDOWN, 0, at);
  SendToWindow(platform::WM_LBUTTONUP, 0, at);
  return true;
}

}  // namespace program_window
