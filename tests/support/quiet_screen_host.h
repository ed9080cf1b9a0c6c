// A screen host for tests of the modes behind the screens: it draws
// nothing, switches nothing and holds no elements. Stand-ins derive from it
// and override only what their cases look at.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/vector3.h"
#include "session/screen_host.h"

class TQuietScreenHost : public TScreenHost {
 public:
  void RequestScreen(const std::string& /*name*/) override {}
  void ApplyPendingSwitch() override {}
  void Think() override {}
  void Update() override {}
  void HandleKeys() override {}
  void Draw() override {}
  void Relayout() override {}
  void ShowMessageDialogue(const std::string& /*text*/, const DialoguePositions& /*positions*/) override {}
  void ShowWaitDialogue() override {}
  void HideWaitDialogue() override {}
  void DrawThinking(bool /*withPanel*/, const std::vector<std::string>& /*lines*/) override {}
  std::string GetScreenName() const override { return std::string(); }
  void FreeScreens() override {}
  bool HasElement(const std::string& /*name*/) const override { return false; }
  bool IsElementOn(const std::string& /*name*/) const override { return false; }
  void SetElementActive(const std::string& /*name*/, bool /*active*/) override {}
  TVector3 GetElementExtent(const std::string& /*name*/) const override { return TVector3(); }
  void SetControlsEnabled(bool /*enabled*/) override {}
  std::size_t AddElementLines(const std::string& /*nodeName*/, const std::vector<std::string>& /*lines*/) override {
    return 0;
  }
  void RemoveElement(const std::string& /*name*/) override {}
};
