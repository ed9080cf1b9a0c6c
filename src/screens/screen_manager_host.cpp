#include "screens/screen_manager_host.h"

#include "screens/screen.h"
#include "screens/screen_manager.h"

namespace {

class TScreenManagerHost final : public TScreenHost {
 public:
  void RequestScreen(const std::string& name) override { TScreenManager::Instance()->RequestScreen(name); }
  void ApplyPendingSwitch() override { TScreenManager::Instance()->ApplyPendingSwitch(); }
  void Think() override { TScreenManager::Instance()->Think(); }
  void Update() override { TScreenManager::Instance()->Update(); }
  void HandleKeys() override { TScreenManager::Instance()->HandleKeys(); }
  void Draw() override { TScreenManager::Instance()->Draw(); }
  void Relayout() override {
    if (TScreenManager::Exists()) TScreenManager::Instance()->Relayout();
  }
  void ShowMessageDialogue(const std::string& text, const DialoguePositions& p) override {
    TScreenManager::Instance()->ShowMessageDialogue(text, p[0], p[1], p[2], p[3], p[4], p[5]);
  }
  std::string GetScreenName() const override {
    return TScreenManager::Exists() ? TScreenManager::Instance()->GetCurrentScreen().GetScreenName() : std::string();
  }
  void FreeScreens() override { TScreenManager::Free(); }
};

}  // namespace

std::unique_ptr<TScreenHost> MakeScreenManagerHost() { return std::make_unique<TScreenManagerHost>(); }
